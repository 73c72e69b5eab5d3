// Number text: the general format with 15 significant digits, and the strict
// reading of reals and integers typed by the user.
#include "core/number_text.h"

#include <locale.h>

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/x87_encoding.h"

namespace {

constexpr int kDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks around it.
std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

[[noreturn]] void FailFloat(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void FailInt(std::string_view text) {
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// The "C" locale, so that the reading does not depend on LC_NUMERIC.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

std::string FloatToText(Ext80 value, char separator) {
    value = ArithmeticValue(value);  // printf misreads pseudo-denormals
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero too

    // glibc rounds the binary value correctly to 15 significant digits,
    // carries included: "d.ddddddddddddde[+-]x".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", kDigits - 1, value);

    // Collect the digits and the exponent without relying on the radix
    // character that the current locale puts into the text.
    std::string digits;
    const char* p = buf;
    if (*p == '-') ++p;
    for (; *p != '\0' && *p != 'e'; ++p) {
        if (IsDigit(*p)) digits.push_back(*p);
    }
    const int e = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;  // 0.d1d2... x 10^e
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());

    std::string out;
    if (value < 0) out.push_back('-');
    if (e >= -3 && e <= kDigits) {
        if (e <= 0) {
            out.push_back('0');
            out.push_back(separator);
            out.append(static_cast<std::size_t>(-e), '0');
            out.append(digits);
        } else {
            if (n <= e) {
                out.append(digits);
                out.append(static_cast<std::size_t>(e - n), '0');
            } else {
                out.append(digits, 0, static_cast<std::size_t>(e));
                out.push_back(separator);
                out.append(digits, static_cast<std::size_t>(e));
            }
        }
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back(separator);
            out.append(digits, 1);
        }
        out.push_back('E');
        out.append(std::to_string(e - 1));
    }
    return out;
}

Ext80 TextToFloat(std::string_view text, char separator) {
    const std::string_view t = TrimBlanks(text);

    // Check the form: [sign] digits [sep digits] [(e|E) [sign] digits], with
    // at least one digit in the mantissa.
    std::size_t i = 0;
    const std::size_t len = t.size();
    std::string plain;  // the same number with '.' as the separator
    plain.reserve(len);
    if (i < len && (t[i] == '+' || t[i] == '-')) plain.push_back(t[i++]);
    std::size_t mantissaDigits = 0;
    while (i < len && IsDigit(t[i])) {
        plain.push_back(t[i++]);
        ++mantissaDigits;
    }
    if (i < len && t[i] == separator) {
        plain.push_back('.');
        ++i;
        while (i < len && IsDigit(t[i])) {
            plain.push_back(t[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) FailFloat(text);
    if (i < len && (t[i] == 'e' || t[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < len && (t[i] == '+' || t[i] == '-')) plain.push_back(t[i++]);
        std::size_t exponentDigits = 0;
        while (i < len && IsDigit(t[i])) {
            plain.push_back(t[i++]);
            ++exponentDigits;
        }
        if (exponentDigits == 0) FailFloat(text);
    }
    if (i != len) FailFloat(text);

    // Correctly rounded conversion; underflow gives zero or a denormal.
    char* end = nullptr;
    errno = 0;
    const Ext80 v = strtold_l(plain.c_str(), &end, CLocale());
    if (end != plain.c_str() + plain.size()) FailFloat(text);
    if (std::isinf(v) || std::isnan(v)) FailFloat(text);
    return v;
}

std::int32_t TextToInt(std::string_view text) {
    const std::string_view t = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) FailInt(text);

    // Magnitude, with room for the one extra negative value.
    const long long limit = negative ? -static_cast<long long>(INT32_MIN) : INT32_MAX;
    long long magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!IsDigit(t[i])) FailInt(text);
        magnitude = magnitude * 10 + (t[i] - '0');
        if (magnitude > limit) FailInt(text);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}
