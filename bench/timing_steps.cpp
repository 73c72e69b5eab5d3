// The benchmarks' yardstick steps (bench/timing_steps.h). The step with the
// C library's functions computes each pair's radial quantities one pair at
// a time, as the step did before the correctly rounded functions, and uses
// the program's step around them (core/fast_step.h). The unchecked literal
// step is the literal law over bare extended arithmetic.
#include "timing_steps.h"

#include <cmath>

#include "core/fast_step.h"
#include "core/law_literal.h"
#include "core/ln_exp.h"
#include "core/time_step.h"

namespace {

using namespace fast_step;

struct LibMath {
    static Ext80 Ln(Ext80 x) { return std::log(x); }
    static Ext80 Exp(Ext80 x) { return std::exp(x); }
};

PairData Radial(const SimState& s, const StepConst& c, int i, int j, bool needPe) {
    PairData p;
    const Ext80 dx = s.PosX[i] - s.PosX[j];
    const Ext80 dy = s.PosY[i] - s.PosY[j];
    const Ext80 dz = s.PosZ[i] - s.PosZ[j];
    const Ext80 r = std::sqrt((dy * dy + dx * dx) + dz * dz);
    p.r = r;
    const Ext80 lnr = LibMath::Ln(r);

    // Core term.
    const Ext80 g = 9.45L * r;
    const Ext80 lng = LibMath::Ln(g);
    const Ext80 g19 = E<LibMath>(19 * lng);
    const Ext80 pg = E<LibMath>(-g19 * lng);
    const Ext80 lg = 19 * lng + 1;
    const Ext80 c1 = pg * (lg * (c.mg * E<LibMath>(18 * lng)));
    const Ext80 t = 0.09L * r;
    const Ext80 lnt = LibMath::Ln(t);
    const Ext80 pt = E<LibMath>((E<LibMath>(-1 * lnt) * 75) * lnt);
    const Ext80 c2 = pt * ((1 - lnt) * (E<LibMath>(-2 * lnt) * c.k));
    const Ext80 C = c1 - c2;

    // Shell terms, one per distinct parameter.
    const Ext80 r2 = E<LibMath>(-2 * lnr);
    Ext80 H[6];
    for (int q = 0; q < c.shellCount; ++q) {
        const ShellConst& sc = c.shell[q];
        const Ext80 sv = sc.a * r;
        const Ext80 lns = LibMath::Ln(sv);
        const Ext80 m = 2.5L - E<LibMath>(20 * lns);
        const Ext80 h1 = (1 - lns) * (m * (r2 * sc.c));
        const Ext80 h2 = lns * (E<LibMath>(18 * lns) * sc.d);
        const Ext80 e = E<LibMath>(-1 * LibMath::Ln(sc.b * r)) * m;
        H[q] = E<LibMath>(e * lns) * -(h1 - h2);
    }
    p.sum2 = ((C + H[c.shellOf[0]]) + H[c.shellOf[1]]) + H[c.shellOf[2]];
    p.sum3 = ((C + H[c.shellOf[3]]) + H[c.shellOf[4]]) + H[c.shellOf[5]];

    // PE quantities, only where the PE term is added.
    p.r2 = r2;
    if (needPe) {
        p.l = 1 - lnr;
        p.pb = E<LibMath>((s.B1 / r) * lnr);
    }
    return p;
}

void LibmRadials(const SimState& s, const StepConst& c, const std::pair<int, int>* pairs, int count,
                 const bool* needPe, PairData* out) {
    for (int p = 0; p < count; ++p) out[p] = Radial(s, c, pairs[p].first, pairs[p].second, needPe[p]);
}

// Logarithm and exponential behind opaque calls, so that the compiler
// cannot merge the repeated calls of the literal form.
__attribute__((noipa)) Ext80 OpaqueLn(Ext80 x) { return crmath::Ln(x); }
__attribute__((noipa)) Ext80 OpaqueExp(Ext80 x) { return crmath::Exp(x); }

struct PlainOps {
    static Ext80 Add(Ext80 a, Ext80 b) { return a + b; }
    static Ext80 Sub(Ext80 a, Ext80 b) { return a - b; }
    static Ext80 Mul(Ext80 a, Ext80 b) { return a * b; }
    static Ext80 Div(Ext80 a, Ext80 b) { return a / b; }
    static Ext80 Ln(Ext80 x) { return OpaqueLn(x); }
    static Ext80 Exp(Ext80 x) { return OpaqueExp(x); }
    static Ext80 Sqrt(Ext80 x) { return std::sqrt(x); }
};

}  // namespace

void LibmTimeStepForTiming(SimState& s, const StepSwitches& sw, int threads) {
    StepWith(s, sw, threads, MakeConst<LibMath>, LibmRadials);
}

void UncheckedReferenceTimeStep(SimState& s, const StepSwitches& sw) {
    LiteralLaw<PlainOps>::Advance(s, sw);
    CommitStep(s, sw);
}
