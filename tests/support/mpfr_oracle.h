// The reference for the logarithm and exponential: GNU MPFR at 64 bits with
// the Ext80 exponent range and denormals, rounding to nearest, ties to even.
// Also a recorder of the arguments the literal law passes to Ln and Exp.
#pragma once

#include <mpfr.h>

#include <cstring>
#include <vector>

#include "core/law_literal.h"
#include "core/ln_exp.h"
#include "core/time_step.h"

inline bool SameBits(Ext80 a, Ext80 b) { return std::memcmp(&a, &b, 10) == 0; }

inline Ext80 MpfrCall(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), Ext80 x) {
    const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
    mpfr_t a, y;
    mpfr_init2(a, 64);
    mpfr_init2(y, 64);
    mpfr_set_ld(a, x, MPFR_RNDN);
    int inex = f(y, a, MPFR_RNDN);
    inex = mpfr_subnormalize(y, inex, MPFR_RNDN);
    const Ext80 r = mpfr_get_ld(y, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(y);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    return r;
}
inline Ext80 MpfrLn(Ext80 x) { return MpfrCall(mpfr_log, x); }
inline Ext80 MpfrExp(Ext80 x) { return MpfrCall(mpfr_exp, x); }

// Ext80 nearest to the real that f gives at 256 bits from the integer n
// divided by 2^scale (thresholds and constants for edge arguments).
inline Ext80 MpfrAt256(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), long n, long scale) {
    mpfr_t a;
    mpfr_init2(a, 256);
    mpfr_set_si_2exp(a, n, -scale, MPFR_RNDN);
    f(a, a, MPFR_RNDN);
    const Ext80 r = mpfr_get_ld(a, MPFR_RNDN);
    mpfr_clear(a);
    return r;
}

// The literal law's arithmetic with every Ln and Exp argument recorded.
struct RecordingOps : CheckedOps {
    static inline std::vector<Ext80>* lnArgs = nullptr;
    static inline std::vector<Ext80>* expArgs = nullptr;
    static Ext80 Ln(Ext80 x) {
        if (lnArgs) lnArgs->push_back(x);
        return CheckedOps::Ln(x);
    }
    static Ext80 Exp(Ext80 x) {
        if (expArgs) expArgs->push_back(x);
        return CheckedOps::Exp(x);
    }
};

// The arguments of Ln and Exp over `steps` literal steps of s.
inline void RecordLawArguments(SimState s, const StepSwitches& sw, int steps, std::vector<Ext80>& ln,
                               std::vector<Ext80>& exp) {
    RecordingOps::lnArgs = &ln;
    RecordingOps::expArgs = &exp;
    for (int k = 0; k < steps; ++k) {
        LiteralLaw<RecordingOps>::Advance(s, sw);
        CommitStep(s, sw);
    }
    RecordingOps::lnArgs = nullptr;
    RecordingOps::expArgs = nullptr;
}
