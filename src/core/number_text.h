// Number text: reals in the general format with 15 significant digits and
// the reading of reals and integers typed by the user. The decimal separator
// is a parameter (the locale's in the program, '.' in the command-line tool).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ext80.h"

// A text that is not a number: "'%s' is not a valid floating point value" or
// "'%s' is not a valid integer value".
struct ConvertError : AppError {
    using AppError::AppError;
};

// General format, 15 significant digits, trailing zeros dropped; fixed
// notation for decimal exponents -3..15, else d.dddE[-]x; "INF", "-INF", "NAN".
// A pseudo-denormal shows the value the arithmetic reads it as.
std::string FloatToText(Ext80 value, char separator);

// Blanks around, an optional sign, digits with at most one separator, an
// optional exponent part; nothing else. Throws ConvertError.
Ext80 TextToFloat(std::string_view text, char separator);

// Blanks around, an optional sign, decimal digits, within 32 bits.
// Throws ConvertError.
std::int32_t TextToInt(std::string_view text);
