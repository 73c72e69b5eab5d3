// The check of the calling thread's x87 control word and MXCSR (see
// py_float_mode.h).
#include "py_float_mode.h"

#include <stdexcept>
#include <string>

#include "core/float_mode.h"

void RequireDefaultFloatMode(const char* what) {
    const std::string problem = FloatModeProblem();
    if (problem.empty()) return;
    throw std::runtime_error(std::string(what) + ": " + problem +
                             ", and the values would not be the ones a step uses");
}
