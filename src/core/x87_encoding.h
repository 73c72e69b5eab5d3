// The 80-bit encodings that the x87 arithmetic reads differently from the C
// library's number printing. A pseudo-denormal (exponent field 0, integer bit
// set) is read by the arithmetic as a normal number with exponent field 1;
// printf and to_chars drop its integer bit and print a different value.
// Unnormals, pseudo-infinities and pseudo-NaNs are NaNs to both.
#pragma once

#include "core/ext80.h"

// The value the arithmetic gives v: a pseudo-denormal as the same number
// with exponent field 1 (the sign and every significand bit kept); every
// other encoding as it is.
Ext80 ArithmeticValue(Ext80 v);
