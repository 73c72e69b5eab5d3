// Whole-number options: digits only, range checked without overflow.
#include "cli/cli_args.h"

WholeNumber ParseWholeNumber(const std::string& text, long long min, long long max) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return {0, NumberFault::NotWhole};
    long long value = 0;
    for (const char c : text) {
        const int digit = c - '0';
        if (value > (max - digit) / 10) return {0, NumberFault::TooLarge};
        value = value * 10 + digit;
    }
    if (value < min) return {0, NumberFault::NotWhole};
    return {value, NumberFault::None};
}
