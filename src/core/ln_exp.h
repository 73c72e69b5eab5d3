// Natural logarithm and exponential of Ext80 values, correctly rounded (to
// nearest, ties to even) for every argument, built from integer arithmetic
// only: no x87 transcendental instruction and no C library transcendental
// function. The results therefore depend only on the arguments, never on
// the C library or the processor.
//
// Special values follow IEEE 754: Ln of a negative number or -inf is NaN
// with the invalid flag, Ln(+-0) is -inf with the division-by-zero flag,
// Ln(+inf) = +inf; Exp whose rounded result exceeds the largest Ext80 is
// +inf with the overflow flag, Exp of a very negative argument rounds to
// the correctly rounded denormal or to +0. NaN arguments give NaN.
#pragma once

#include <cstdint>

#include "core/ext80.h"

namespace crmath {

Ext80 Ln(Ext80 x);
Ext80 Exp(Ext80 x);

// For tests and statistics: how a result was obtained.
enum class Path { Special, Fast, Slow };
Ext80 Ln(Ext80 x, Path& path);
Ext80 Exp(Ext80 x, Path& path);

// Number of results the exact slow path has given in this process.
std::int64_t SlowPathCount();

// The exact slow path alone (GNU MPFR at 64 bits and the Ext80 exponent
// range), for finite arguments inside each function's domain.
Ext80 SlowLn(Ext80 x);
Ext80 SlowExp(Ext80 x);

}  // namespace crmath
