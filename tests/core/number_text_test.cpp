// Number text: the 15-digit general format and the strict reading of typed
// reals and integers.
#include "core/number_text.h"
#include "core/x87_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Lim = std::numeric_limits<Ext80>;

// The separator is passed with each case because the same value must be written with either '.' or
// ',', as the pairs -12.5 → "-12,5" and -0.0001 → "-0,0001" show.
struct FormatCase {
    Ext80 value;
    char sep;
    const char* text;
};

TEST(FloatToText, GeneralFormatWith15Digits) {
    const FormatCase cases[] = {
        // zero, both signs
        {0.0L, '.', "0"},
        {-0.0L, '.', "0"},
        // integers and plain fractions
        {1.0L, '.', "1"},
        {-1.0L, '.', "-1"},
        {100.0L, '.', "100"},
        {1234.5L, '.', "1234.5"},
        {0.5L, '.', "0.5"},
        {0.05L, '.', "0.05"},
        {2.718L, '.', "2.718"},
        {0.1L, '.', "0.1"},
        {1.0L / 3, '.', "0.333333333333333"},
        {2.0L / 3, '.', "0.666666666666667"},
        {-12.5L, ',', "-12,5"},
        // small values: fixed down to e = -3, scientific below
        {0.001L, '.', "0.001"},
        {0.00125L, '.', "0.00125"},
        {0.0001L, '.', "0.0001"},
        {0.000123456L, '.', "0.000123456"},
        {-0.0001L, ',', "-0,0001"},
        {0.00001L, '.', "1E-5"},
        {0.0000123L, '.', "1.23E-5"},
        {-1.5e-20L, ',', "-1,5E-20"},
        // large values: fixed up to 15 digits before the separator
        {123456789012345.0L, '.', "123456789012345"},
        {999999999999999.0L, '.', "999999999999999"},
        {12345678901234.5L, '.', "12345678901234.5"},
        {1234567890123456.0L, '.', "1.23456789012346E15"},
        {1e15L, '.', "1E15"},
        {1e16L, '.', "1E16"},
        {1e20L, '.', "1E20"},
        {-2.5e30L, ',', "-2,5E30"},
        // rounding to 15 digits carries into a new leading digit
        {9.99999999999999999L, '.', "10"},
        {9999999999999999.0L, '.', "1E16"},
        {0.0000999999999999999999L, '.', "0.0001"},
        {99999999999999.99L, '.', "100000000000000"},
        // extremes of the format
        {Lim::max(), '.', "1.18973149535723E4932"},
        {-Lim::max(), ',', "-1,18973149535723E4932"},
        {Lim::min(), '.', "3.36210314311209E-4932"},
        {Lim::denorm_min(), '.', "3.64519953188247E-4951"},
        {Lim::infinity(), '.', "INF"},
        {-Lim::infinity(), '.', "-INF"},
        {Lim::quiet_NaN(), '.', "NAN"},
        {-Lim::quiet_NaN(), '.', "NAN"},
    };
    for (const FormatCase& c : cases) {
        // The expected text is streamed so that a failing case can be told apart from the other
        // cases in the table.
        EXPECT_EQ(FloatToText(c.value, c.sep), c.text) << "expected " << c.text;
    }
}

// Surrounding blanks and tabs, a leading sign, and an empty side of the separator (".5", "5.") are
// all accepted, and a value too small for Ext80 ("1e-5000") reads as zero rather than failing.
TEST(TextToFloat, AcceptsTheNumberForms) {
    struct Case {
        const char* text;
        char sep;
        Ext80 value;
    } const cases[] = {
        {"1.5", '.', 1.5L},
        {"1,5", ',', 1.5L},
        {"  -2.25 ", '.', -2.25L},
        {"\t+3\t", '.', 3.0L},
        {"5.", '.', 5.0L},
        {".5", '.', 0.5L},
        {"-,75", ',', -0.75L},
        {"1E3", '.', 1000.0L},
        {"1e-3", '.', 0.001L},
        {"2.5e+2", '.', 250.0L},
        {"0.1", '.', 0.1L},
        {"2.718", '.', 2.718L},
        {"0,671", ',', 0.671L},
        {"1.18973149535723176502e4932", '.', Lim::max()},
        {"3.64519953188247460253e-4951", '.', Lim::denorm_min()},
        {"1e-5000", '.', 0.0L},
        {"0e99999", '.', 0.0L},
    };
    for (const auto& c : cases) {
        // The comparison is exact, so "0.1" and "2.718" must read as the same nearest Ext80 that
        // the compiler gives the literals 0.1L and 2.718L.
        EXPECT_EQ(TextToFloat(c.text, c.sep), c.value) << c.text;
    }
    // -0 compares equal to +0, so the sign of the zero that is read is checked on its own.
    EXPECT_TRUE(std::signbit(TextToFloat("-0", '.')));
}

TEST(TextToFloat, ReadsBackTheWrittenText) {
    // A text of at most 15 significant digits survives reading and writing.
    const char* texts[] = {"2.718", "0.1", "-12.5", "0.0001", "1E-5", "1.23456789012346E15",
                           "0.333333333333333", "123456789012345", "-6.02214076E23",
                           "1.18973149535723E4932", "3.64519953188247E-4951"};
    for (const char* t : texts) {
        // Each text already has at most 15 significant digits in the written format, so reading it
        // and writing it back must give the identical string.
        EXPECT_EQ(FloatToText(TextToFloat(t, '.'), '.'), t);
    }
    // Writing keeps a value to within half a unit of the 15th digit.
    const Ext80 values[] = {1.0L / 7, -3.14159265358979323846L, 6.02214076e23L / 7, 1e-300L / 3};
    for (Ext80 v : values) {
        // The value is written and read with ',', so the separator is used the same way in both
        // directions.
        const Ext80 back = TextToFloat(FloatToText(v, ','), ',');
        EXPECT_LE(std::fabs(back - v), std::fabs(v) * 5e-15L) << FloatToText(v, '.');
    }
}

// Every rejection must throw ConvertError quoting the text unchanged, blanks included (" 1x "). A
// separator that does not match is refused both ways ("1.5" with ',', "1,5" with '.'), and so are
// infinities, NaNs, hex floats, exponents without digits and values too large for Ext80.
TEST(TextToFloat, RejectsWithTheOriginalText) {
    struct Case {
        const char* text;
        char sep;
    } const cases[] = {
        {"", '.'},        {"   ", '.'},      {".", '.'},       {"-", '.'},
        {"+", '.'},       {"-.", '.'},       {"1.5", ','},     {"1,5", '.'},
        {"1..5", '.'},    {"1.2.3", '.'},    {"1,000.5", '.'}, {"1e", '.'},
        {"1e+", '.'},     {"e5", '.'},       {"1e5.0", '.'},   {"inf", '.'},
        {"INF", '.'},     {"nan", '.'},      {"0x1p3", '.'},   {"1 5", '.'},
        {"- 1", '.'},     {"--1", '.'},      {"1.5x", '.'},    {"1-2", '.'},
        {"1e5000", '.'},  {"-1e5000", '.'},  {" 1x ", '.'},    {"1d5", '.'},
    };
    for (const auto& c : cases) {
        try {
            TextToFloat(c.text, c.sep);
            // This line is reached only when TextToFloat returned instead of throwing.
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + "' is not a valid floating point value");
        }
    }
}

// An optional sign, surrounding blanks and tabs, and leading zeros are accepted across the full
// int32 range. The lowest value is written as -2147483647 - 1 so that the expression stays within
// int.
TEST(TextToInt, ReadsThirtyTwoBitDecimals) {
    struct Case {
        const char* text;
        std::int32_t value;
    } const cases[] = {
        {"0", 0},           {"42", 42},          {" -7 ", -7},
        {"+5", 5},          {"007", 7},          {"\t60\t", 60},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
    }

    // The bad texts include one past each end of the int32 range, a value far beyond 64 bits,
    // fractions with either separator, exponent and hex forms, and a space inside the number or
    // after the sign.
    const char* bad[] = {"",     "  ",   "-",    "+",           "2147483648",
                         "-2147483649", "99999999999999999999", "1.0",  "1,0",  "1e3",
                         "0x10", "$10",  "12a",  "1 2",         "- 1"};
    for (const char* t : bad) {
        try {
            TextToInt(t);
            ADD_FAILURE() << "accepted '" << t << "'";
        } catch (const ConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(t) + "' is not a valid integer value");
        }
    }
}

}  // namespace

// Pseudo-denormals (exponent field 0, integer bit set) show the value the
// arithmetic uses, not the one printf makes of their bits; every other
// encoding is left as it is.
TEST(FloatToText, PseudoDenormalsShowTheValueTheArithmeticUses) {
    // The significand goes into the first eight bytes and the sign and exponent into the next two.
    // The value-initialised rest stays zero, so each 10-byte memcmp sees only these fields.
    auto bits = [](std::uint16_t signExp, std::uint64_t significand) {
        Ext80 v{};
        std::memcpy(&v, &significand, 8);
        std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signExp, 2);
        return v;
    };
    const struct {
        Ext80 value;
        // The expected value keeps the sign bit and the significand: 0x8000 becomes 0x8001, so the
        // negative case stays negative.
        Ext80 arithmetic;  // the normal number with exponent field 1
    } cases[] = {
        {bits(0x0000, 0x8000000000000001ull), bits(0x0001, 0x8000000000000001ull)},
        {bits(0x8000, 0xc000000000000000ull), bits(0x8001, 0xc000000000000000ull)},
        {bits(0x0000, 0xffffffffffffffffull), bits(0x0001, 0xffffffffffffffffull)},
    };
    for (const auto& c : cases) {
        // Volatile operands keep the compiler from folding the addition, so computed holds what
        // the processor itself makes of the pseudo-denormal.
        volatile Ext80 zero = 0, in = c.value;
        const Ext80 computed = in + zero;
        // A byte compare is used because == would treat the two encodings as equal whether or not
        // the processor normalised the value.
        EXPECT_EQ(std::memcmp(&computed, &c.arithmetic, 10), 0);  // the fixture holds what the processor does
        EXPECT_EQ(FloatToText(c.value, '.'), FloatToText(c.arithmetic, '.'));
        const Ext80 same = ArithmeticValue(c.value);
        EXPECT_EQ(std::memcmp(&same, &c.arithmetic, 10), 0);
    }
    // These are a true denormal with the integer bit clear and the smallest normal number, the
    // encodings next to the pseudo-denormals, which ArithmeticValue must not change.
    for (const Ext80 v : {bits(0x0000, 0x7fffffffffffffffull), bits(0x0001, 0x8000000000000000ull), 1.5L, -0.0L}) {
        const Ext80 same = ArithmeticValue(v);
        EXPECT_EQ(std::memcmp(&same, &v, 10), 0);  // denormals and normal numbers as they are
    }
}

