// The floating-point modes every step and every quantity is computed in,
// and the only ones the correctly rounded Ln and Exp were proven for: the
// x87 control word 0x037f (rounding to nearest, 64-bit precision, every
// exception masked) and the SSE control register MXCSR 0x1f80 (rounding to
// nearest, every exception masked, denormals neither flushed nor read as
// zero). A library loaded into the process may change either for its
// thread; the step then runs under a ProvenFloatMode scope (the modes set
// for its duration and the caller's put back after), and the entries that
// refuse instead name the register that differs (FloatModeProblem).
// Limits: the modes of the calling thread only; a scope does not cover
// other threads (each of the step's chunks opens its own).
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint16_t kProvenX87ControlWord = 0x037f;
constexpr std::uint32_t kProvenMxcsr = 0x1f80;

std::uint16_t X87ControlWord();
std::uint32_t Mxcsr();

// Empty where both registers of the calling thread hold the proven modes
// (status flags aside); otherwise a sentence naming the register, its value
// and the one expected.
std::string FloatModeProblem();

// For one scope: the caller's x87 environment and MXCSR saved, the proven
// modes set with the status flags clear; on leaving, the caller's control
// words and flags as they were. Nothing in between raises a signal for a
// floating-point exception.
class ProvenFloatMode {
public:
    ProvenFloatMode();
    ~ProvenFloatMode();
    ProvenFloatMode(const ProvenFloatMode&) = delete;
    ProvenFloatMode& operator=(const ProvenFloatMode&) = delete;

private:
    unsigned char x87_[28];  // the fnstenv image
    std::uint32_t mxcsr_;
};
