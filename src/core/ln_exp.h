// Natural logarithm and exponential of Ext80 values, correctly rounded (to
// nearest, ties to even) for every argument, built from basic IEEE
// arithmetic and integer operations only: no x87 transcendental
// instruction and no C library transcendental function. The results
// therefore depend only on the arguments, never on the C library or the
// processor. Three tiers give them: double-double arithmetic, four at a
// time in AVX2 registers where the processor has AVX2 and FMA; 128-bit
// fixed-point integer arithmetic for what that tier leaves; MPFR for what
// neither can decide. Each tier's result is the correctly rounded one, so
// the bits do not depend on which tier gave them.
//
// Special values follow IEEE 754: Ln of a negative number or -inf is NaN
// with the invalid flag, Ln(+-0) is -inf with the division-by-zero flag,
// Ln(+inf) = +inf; Exp whose rounded result exceeds the largest Ext80 is
// +inf with the overflow flag, Exp of a very negative argument rounds to
// the correctly rounded denormal or to +0. NaN arguments give NaN.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ext80.h"

namespace crmath {

Ext80 Ln(Ext80 x);
Ext80 Exp(Ext80 x);

// Many arguments at once, y[k] = Ln(x[k]) (or Exp): the same bits as one
// call each, faster where the double-double tier runs four at a time.
// Flags are raised as the calls one by one would raise them.
void Ln(const Ext80* x, Ext80* y, std::size_t n);
void Exp(const Ext80* x, Ext80* y, std::size_t n);

// For tests and statistics: how a result was obtained (Wide: double-double
// tier, Fast: integer tier, Slow: MPFR).
enum class Path { Special, Wide, Fast, Slow };
Ext80 Ln(Ext80 x, Path& path);
Ext80 Exp(Ext80 x, Path& path);

// Whether the double-double tier runs: by default where the processor has
// AVX2 and FMA. Tests and timings switch it off to take the integer tier
// first, as a processor without them does. Not for use while other threads
// compute.
void UseWideTier(bool on);
bool WideTierInUse();

// Number of results the exact slow path has given in this process.
std::int64_t SlowPathCount();

// The exact slow path alone (GNU MPFR at 64 bits and the Ext80 exponent
// range), for finite arguments inside each function's domain.
Ext80 SlowLn(Ext80 x);
Ext80 SlowExp(Ext80 x);

}  // namespace crmath
