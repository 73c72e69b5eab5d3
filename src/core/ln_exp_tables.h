// Tables and constants of the correctly rounded logarithm and exponential
// (core/ln_exp.cpp), computed once, exactly rounded, with GNU MPFR; and the
// exact slow path. Internal to those two files.
#pragma once

#include <cstdint>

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
};

const Tables& GetTables();

// The exact slow path, for finite arguments in the domain.
Ext80 SlowLn(Ext80 x);
Ext80 SlowExp(Ext80 x);

}  // namespace crmath::detail
