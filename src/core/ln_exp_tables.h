// Tables and constants of the correctly rounded logarithm and exponential
// (core/ln_exp.cpp), computed once when the process loads, exactly rounded,
// with GNU MPFR; and the exact slow path; and the splitting of an Ext80 into
// its words. Internal to the files of the logarithm and exponential.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/ext80.h"

namespace crmath::detail {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

struct Tables {
    u128 expT[256];   // 2^(j/256), scaled by 2^124, nearest
    u64 lnC[256];     // c_i = nearest to 2^16 / (1 + (i + 1/2)/256), i = 1..254
    u128 lnL[256];    // -ln(c_i / 2^16), scaled by 2^124, nearest; 0 for i = 0, 255
    u128 ln2Hi;       // ln 2 * 2^112, truncated
    u64 ln2Lo;        // the next 64 bits of ln 2 * 2^112
    u128 l256Hi;      // (ln 2 / 256) * 2^112, truncated
    u64 l256Lo;       // the next 64 bits
    u64 inv256;       // (256 / ln 2) * 2^54, nearest

    // The double-double tier (core/ln_exp_wide.cpp).
    double expHi[256], expLo[256];  // 2^(j/256) = hi + lo, each nearest
    double lnCd[256];               // nearest to 1 / (1 + (i + 1/2)/256); 1 for i = 0, 1/2 for i = 255
    double lnHi[256], lnLo[256];    // -ln lnCd[i] = hi + lo; 0 for i = 0, 255
    double ln2H, ln2M, ln2L;        // ln 2 = H + M + L, H with 38 significant bits
    double l256A, l256B, l256C;     // ln 2 / 256 = A + B + C, A with 28 significant bits
    double inv256d;                 // 256 / ln 2, nearest
};

const Tables& GetTables();

constexpr int kBias = 16383;  // of the Ext80 exponent

// An Ext80's words: the 64-bit significand, the biased exponent, the sign.
struct Parts {
    u64 m;
    unsigned exp;  // biased, 0..0x7fff
    bool neg;
};

inline Parts Split(Ext80 x) {
    Parts p;
    std::uint16_t se;
    std::memcpy(&p.m, &x, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
    p.exp = se & 0x7fffu;
    p.neg = (se & 0x8000u) != 0;
    return p;
}

// The exact slow path, for finite arguments in the domain.
Ext80 SlowLn(Ext80 x);
Ext80 SlowExp(Ext80 x);

}  // namespace crmath::detail
