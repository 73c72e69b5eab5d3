// Whole-number options of the command-line tool: one reader for all of them
// (digits only, range checked), with one form of message, so that the tool
// says plainly what it expects.
#pragma once

#include <string>

// The largest step count: the step counter is a 32-bit signed integer, as in
// the window program.
inline constexpr long long kMaxSteps = 2147483647;

enum class NumberFault { None, NotWhole, TooLarge };

struct WholeNumber {
    long long value = 0;
    NumberFault fault = NumberFault::None;
};

// Reads text as a whole number in [min, max]: decimal digits only (no sign,
// no spaces, no "0x"). A value below min is NotWhole, one above max TooLarge.
WholeNumber ParseWholeNumber(const std::string& text, long long min, long long max);

// Reads the text of an option; on a fault prints one line and returns false:
//   morvane1-cli: OPTION: expected a whole number from 0 to MAX   (min 0)
//   morvane1-cli: OPTION: expected a whole number of at least MIN (min > 0)
//   morvane1-cli: OPTION: at most MAX[ tooLargeNote]
bool ReadWholeOption(const std::string& option, const std::string& text, long long min, long long max,
                     long long& value, const std::string& tooLargeNote = "");
