// Whole-number options of the command-line tool: digits only, range checked,
// so that the tool can say plainly what it expects.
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
// no spaces). A value below min is NotWhole, one above max TooLarge.
WholeNumber ParseWholeNumber(const std::string& text, long long min, long long max);
