// The check of the calling thread's x87 control word (see py_float_mode.h).
#include "py_float_mode.h"

#include <cstdio>
#include <stdexcept>

void RequireDefaultFloatMode(const char* what) {
    unsigned short cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    // Exception masks (bits 0-5) all set, precision 11, rounding 00.
    if ((cw & 0x0F3F) == 0x033F) return;
    char text[320];
    std::snprintf(text, sizeof text,
                  "%s: the x87 control word of this thread is 0x%04x, not 0x037f (rounding to nearest, 64-bit "
                  "precision, exceptions masked); a library has changed it, and the values would not be the "
                  "ones a step uses",
                  what, cw);
    throw std::runtime_error(text);
}
