// The words of a double and the rounding test of the double-double tier
// for one result (core/ln_exp_kernels.h gives the test's threshold), shared
// by its one-argument and two-lane forms. Plain x86-64 code. Internal to the
// files of the logarithm and exponential.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/ln_exp_tables.h"

namespace crmath::detail {

// The rounding test decides where the fraction of l on the 64-bit grid is
// within 1/2 - 2^-20 of a whole unit.
constexpr double kRoundingMargin = 0.5 - 0x1p-20;

inline u64 Bits(double d) {
    u64 b;
    std::memcpy(&b, &d, 8);
    return b;
}
inline double FromBits(u64 b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
inline double Pow2(int e) { return FromBits(static_cast<u64>(e + 1023) << 52); }  // -1022 <= e <= 1023

// The rounding test and the Ext80 result of h + l times 2^scale; false
// where the test cannot decide or the result is not a normal Ext80.
inline bool RoundResult(double h, double l, int scale, Ext80* out) {
    const u64 hb = Bits(h);
    const bool neg = (hb >> 63) != 0;
    const int eb = static_cast<int>((hb >> 52) & 0x7ff);
    if (eb < 64 || eb > 2000) return false;  // zero or far outside the results' range
    const u64 mh = (hb & ((u64{1} << 52) - 1)) | (u64{1} << 52);
    const double al = neg ? -l : l;
    const double L = al * Pow2(63 - (eb - 1023));  // l in units of the 64-bit grid, exact
    const double n = (L + 0x1.8p52) - 0x1.8p52;     // nearest whole unit
    const double f = L - n;                           // exact
    if (!(f < kRoundingMargin && f > -kRoundingMargin)) return false;
    if (mh == (u64{1} << 52) && al < 0) return false;
    const u64 M = (mh << 11) + static_cast<u64>(static_cast<std::int64_t>(n));
    const int biased = eb - 1023 + kBias + scale;
    if (biased <= 0 || biased >= 0x7fff) return false;
    const std::uint16_t se = static_cast<std::uint16_t>(biased | (neg ? 0x8000 : 0));
    std::memcpy(out, &M, 8);
    std::memcpy(reinterpret_cast<char*>(out) + 8, &se, 2);
    return true;
}

}  // namespace crmath::detail
