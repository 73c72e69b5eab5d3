// The x87 mode every value of the module is computed in: rounding to
// nearest, 64-bit precision, every exception masked. A library loaded into
// the interpreter may have changed it for the calling thread; the
// quantities (forces, distances, kinetic measure, centre, time) then refuse
// instead of giving values the programs would not give.
#pragma once

// Throws std::runtime_error (RuntimeError) naming `what` when the calling
// thread's x87 control word is not the default one.
void RequireDefaultFloatMode(const char* what);
