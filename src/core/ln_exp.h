// Natural logarithm and exponential of Ext80 values, correctly rounded (to
// nearest, ties to even) for every argument, built from basic IEEE
// arithmetic and integer operations only: no x87 transcendental
// instruction and no C library transcendental function. The results
// therefore depend only on the arguments, never on the C library or the
// processor. Three tiers give them: double-double arithmetic, two at a
// time in SSE2 registers, or four or eight at a time in AVX2 or AVX-512
// registers where the processor has them; 128-bit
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

#include "core/ext80.h"

namespace crmath {

Ext80 Ln(Ext80 x);
Ext80 Exp(Ext80 x);

// Many arguments at once, y[k] = Ln(x[k]) (or Exp): the same bits as one
// call each, faster where the double-double tier runs four or eight at a
// time. Flags are raised as the calls one by one would raise them.
void Ln(const Ext80* x, Ext80* y, std::size_t n);
void Exp(const Ext80* x, Ext80* y, std::size_t n);

// For tests and statistics: how a result was obtained (Wide: double-double
// tier, Fast: integer tier, Slow: MPFR).
enum class Path { Special, Wide, Fast, Slow };
Ext80 Ln(Ext80 x, Path& path);
Ext80 Exp(Ext80 x, Path& path);
void Ln(const Ext80* x, Ext80* y, std::size_t n, Path* paths);
void Exp(const Ext80* x, Ext80* y, std::size_t n, Path* paths);

// The first tier of the calls: Integer (the integer tier alone), Sse2 (the
// double-double tier two lanes at a time in SSE2 registers, without a fused
// multiply-add: on every x86-64 processor), Avx2 (the same four lanes at a
// time, where the processor has AVX2 and FMA) or Avx512 (eight lanes at a
// time, where it has AVX-512 F, DQ and VL). A lone Ln always takes the
// integer tier, which is the faster one for a single argument; a lone Exp
// takes the double-double tier's one-lane form where the tier is Avx2 or
// Avx512, else the integer tier.
enum class Tier { Integer, Sse2, Avx2, Avx512 };
bool TierAvailable(Tier t);
// The widest tier this processor runs. The one in use by default is Avx2
// where the processor has it (Avx512 only when asked for), else Sse2.
Tier WidestTier();
// Tests and timings choose another tier; refused (false, nothing changed)
// where the processor lacks it. Not for use while other threads compute.
bool UseTier(Tier t);
Tier TierInUse();
const char* TierName(Tier t);

// The exact slow path alone (GNU MPFR at 64 bits and the Ext80 exponent
// range), for finite arguments inside each function's domain.
Ext80 SlowLn(Ext80 x);
Ext80 SlowExp(Ext80 x);

}  // namespace crmath
