// The pieces of the fast time step (core/fast_step.cpp) that a variant with
// other logarithm and exponential functions reuses: the per-step constants,
// the radial quantities of a pair, and the step around a function that
// gives those quantities for a run of pairs. The benchmarks build the step
// with the C library's functions from them; the program has only TimeStep
// (core/time_step.h).
#pragma once

#include <cstring>
#include <utility>

#include "core/law_literal.h"

namespace fast_step {

// exp x, or 0 without a call below -11500, where the correctly rounded
// result is 0 too.
template <class M>
inline Ext80 E(Ext80 x) { return x < -11500.0L ? 0.0L : M::Exp(x); }

struct ShellConst {
    Ext80 a;   // 1.029 / P
    Ext80 b;   // 0.1029 / P
    Ext80 c;   // Power(0.1029 / P, -1)
    Ext80 d;   // 205.8 / P
};

struct StepConst {
    Ext80 mg;            // -ModeSign * 9.45
    Ext80 k;             // ((Power(10, -14) * 125) * 0.09) * 75
    ShellConst shell[6];
    int shellCount = 0;
    int shellOf[6];      // B2 C2 D2 B3 C3 D3 -> index into shell
};

inline bool SameBits(Ext80 a, Ext80 b) { return std::memcmp(&a, &b, 10) == 0; }

// The per-step constants, with M's Ln and Exp. Equal shell parameters
// share one entry.
template <class M>
StepConst MakeConst(const SimState& s, const StepSwitches& sw) {
    StepConst c;
    c.mg = static_cast<Ext80>(-ModeSignOf(sw)) * 9.45L;
    c.k = ((E<M>(-14 * M::Ln(10.0L)) * 125) * 0.09L) * 75;
    const Ext80 params[6] = {s.B2, s.C2, s.D2, s.B3, s.C3, s.D3};
    Ext80 seen[6];
    for (int p = 0; p < 6; ++p) {
        int found = -1;
        for (int q = 0; q < c.shellCount; ++q)
            if (SameBits(seen[q], params[p])) found = q;
        if (found < 0) {
            const Ext80 P = params[p];
            found = c.shellCount++;
            seen[found] = P;
            const Ext80 b = 0.1029L / P;
            c.shell[found] = {1.029L / P, b, E<M>(-1 * M::Ln(b)), k205_8 / P};
        }
        c.shellOf[p] = found;
    }
    return c;
}

// A pair's radial quantities: r, 1 - ln r and r^(B1/r) (only where the PE
// term is added), r^-2, and the two groups' sums of the core and shell terms.
struct PairData {
    Ext80 r, l, pb, r2, sum2, sum3;
};

// The step's two functions: the constants, and the radial quantities of
// `count` pairs (i, j), needPe[p] telling where the PE ones are needed.
using MakeConstFn = StepConst (*)(const SimState& s, const StepSwitches& sw);
using RadialsFn = void (*)(const SimState& s, const StepConst& c, const std::pair<int, int>* pairs, int count,
                           const bool* needPe, PairData* out);

// The fast step over the given functions (at most kRadialRun pairs per
// call of radials): the same operations and fault handling as TimeStep.
constexpr int kRadialRun = 32;
void StepWith(SimState& s, const StepSwitches& sw, int threads, MakeConstFn makeConst, RadialsFn radials);

}  // namespace fast_step
