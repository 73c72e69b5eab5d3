// Ext80, the 80-bit extended real of every physical quantity, and the
// program's error types. Arithmetic faults are exceptions carrying the
// fixed user-visible messages; underflow is silent.
#pragma once

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

using Ext80 = long double;
static_assert(LDBL_MANT_DIG == 64, "Ext80 needs the x87 80-bit extended format");
static_assert(LDBL_MAX_EXP == 16384, "Ext80 needs the x87 80-bit extended format");

// Correctly rounded natural logarithm and exponential (core/ln_exp.h).
namespace crmath {
Ext80 Ln(Ext80 x);
Ext80 Exp(Ext80 x);
}  // namespace crmath

// Base of every error the user sees as a message box text.
struct AppError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class FaultKind { DivByZero, Invalid, Overflow };

// An arithmetic fault of the law or the step.
struct FloatFault : AppError {
    explicit FloatFault(FaultKind k);
    FaultKind kind;
};

const char* FaultMessage(FaultKind k);

// Checked operations: each raises FloatFault on the first fault and lets an
// underflow go to zero or a denormal. A non-finite operand (only possible
// from a loaded state) is an invalid operation.
namespace chk {

[[noreturn]] void Raise(FaultKind k);

inline bool Finite(Ext80 x) { return std::isfinite(x); }

inline Ext80 Result(Ext80 r, Ext80 a, Ext80 b) {
    if (Finite(r)) [[likely]] return r;
    if (std::isnan(r) || !Finite(a) || !Finite(b)) Raise(FaultKind::Invalid);
    Raise(FaultKind::Overflow);
}

inline Ext80 Add(Ext80 a, Ext80 b) { return Result(a + b, a, b); }
inline Ext80 Sub(Ext80 a, Ext80 b) { return Result(a - b, a, b); }
inline Ext80 Mul(Ext80 a, Ext80 b) { return Result(a * b, a, b); }
inline Ext80 Div(Ext80 a, Ext80 b) {
    if (b == 0 && Finite(a)) Raise(a == 0 ? FaultKind::Invalid : FaultKind::DivByZero);
    return Result(a / b, a, b);
}
inline Ext80 Ln(Ext80 x) {
    if (!Finite(x) || x < 0) Raise(FaultKind::Invalid);
    if (x == 0) Raise(FaultKind::DivByZero);
    return crmath::Ln(x);
}
inline Ext80 Exp(Ext80 x) {
    if (!Finite(x)) Raise(FaultKind::Invalid);
    return Result(crmath::Exp(x), x, 0);
}
inline Ext80 Sqrt(Ext80 x) {
    if (!Finite(x) || x < 0) Raise(FaultKind::Invalid);
    return std::sqrt(x);
}

}  // namespace chk
