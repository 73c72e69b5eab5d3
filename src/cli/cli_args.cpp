// Whole-number options: digits only, range checked without overflow.
#include "cli/cli_args.h"

#include <iostream>

WholeNumber ParseWholeNumber(const std::string& text, long long min, long long max) {
    // Since only digits are allowed, a sign, a space or an empty text is NotWhole; leading zeros
    // are accepted ("007" is 7).
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return {0, NumberFault::NotWhole};
    long long value = 0;
    for (const char c : text) {
        const int digit = c - '0';
        // This tests whether value * 10 + digit would pass max, without computing it. For max 100
        // and the text "101": at the last digit value is 10 and (100 - 1) / 10 = 9, so the result
        // is TooLarge; "91" passes because 9 > 9 is false.
        if (value > (max - digit) / 10) return {0, NumberFault::TooLarge};
        value = value * 10 + digit;
    }
    // A value below min is reported as NotWhole, and the message words it as the range expected.
    if (value < min) return {0, NumberFault::NotWhole};
    return {value, NumberFault::None};
}

bool ReadWholeOption(const std::string& option, const std::string& text, long long min, long long max,
                     long long& value, const std::string& tooLargeNote) {
    const WholeNumber n = ParseWholeNumber(text, min, max);
    if (n.fault == NumberFault::NotWhole) {
        const std::string range =
            min == 0 ? "from 0 to " + std::to_string(max) : "of at least " + std::to_string(min);
        std::cerr << "morvane1-cli: " << option << ": expected a whole number " << range << "\n";
        return false;
    }
    if (n.fault == NumberFault::TooLarge) {
        std::cerr << "morvane1-cli: " << option << ": at most " << std::to_string(max) << tooLargeNote << "\n";
        return false;
    }
    value = n.value;
    return true;
}
