// Messages of the arithmetic faults.
#include "core/ext80.h"

const char* FaultMessage(FaultKind k) {
    switch (k) {
        case FaultKind::DivByZero: return "Floating point division by zero";
        case FaultKind::Invalid: return "Invalid floating point operation";
        case FaultKind::Overflow: return "Floating point overflow";
    }
    // Reached only for a value outside the three enumerators, as from a cast, and then gives the
    // invalid-operation message.
    return "Invalid floating point operation";
}

// what() then returns the fixed message for k.
FloatFault::FloatFault(FaultKind k) : AppError(FaultMessage(k)), kind(k) {}

namespace chk {
void Raise(FaultKind k) { throw FloatFault(k); }
}  // namespace chk
