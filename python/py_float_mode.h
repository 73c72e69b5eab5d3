// The floating-point modes every value of the module is computed in: the
// x87 control word (rounding to nearest, 64-bit precision, every exception
// masked) and the SSE control register MXCSR (rounding to nearest, every
// exception masked, no flush to zero), those of core/float_mode.h. A
// library loaded into the interpreter may have changed either for the
// calling thread; the quantities (forces, distances, kinetic measure,
// centre, time) and the steps then refuse instead of giving values the
// programs would not give, or a signal.
#pragma once

// Throws std::runtime_error (RuntimeError) naming `what` and the register
// when the calling thread's x87 control word or MXCSR is not the default.
void RequireDefaultFloatMode(const char* what);
