// The proven floating-point modes: reading, checking and a scope that sets
// them (see core/float_mode.h).
#include "core/float_mode.h"

#include <cstdio>

std::uint16_t X87ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

std::uint32_t Mxcsr() {
    std::uint32_t m;
    asm volatile("stmxcsr %0" : "=m"(m));
    return m;
}

std::string FloatModeProblem() {
    char text[320];
    const std::uint16_t cw = X87ControlWord();
    // Exception masks (bits 0-5) all set, precision 11, rounding 00; bit 6
    // and the bits above 11 are not used.
    if ((cw & 0x0F3F) != (kProvenX87ControlWord & 0x0F3F)) {
        std::snprintf(text, sizeof text,
                      "the x87 control word of this thread is 0x%04x, not 0x%04x (rounding to nearest, 64-bit "
                      "precision, exceptions masked); a library has changed it",
                      cw, kProvenX87ControlWord);
        return text;
    }
    const std::uint32_t m = Mxcsr();
    // The six status flags (bits 0-5) aside, every bit counts: the masks,
    // the rounding mode, flush-to-zero and denormals-are-zero.
    if ((m & ~0x3Fu) != kProvenMxcsr) {
        std::snprintf(text, sizeof text,
                      "the SSE control register MXCSR of this thread is 0x%04x, not 0x%04x (rounding to nearest, "
                      "exceptions masked, no flush to zero); a library has changed it",
                      m & ~0x3Fu, kProvenMxcsr);
        return text;
    }
    return {};
}

ProvenFloatMode::ProvenFloatMode() {
    // fnstenv also masks every x87 exception, so no pending one can fire
    // before the control word below is loaded.
    asm volatile("fnstenv %0" : "=m"(x87_) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(mxcsr_));
    const std::uint32_t mx = kProvenMxcsr;
    const std::uint16_t cw = kProvenX87ControlWord;
    asm volatile("ldmxcsr %0" : : "m"(mx) : "memory");
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
}

ProvenFloatMode::~ProvenFloatMode() {
    asm volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
    asm volatile("fldenv %0" : : "m"(x87_) : "memory");
}
