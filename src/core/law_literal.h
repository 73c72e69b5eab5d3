// The interaction law and the time step written literally, over an
// arithmetic policy: CheckedOps raises the first fault (the benchmarks also
// time the literal form over bare extended arithmetic). Operands are
// evaluated left to right in separate statements, so the first fault raised
// is the first in the written order of the law.
#pragma once

#include "core/sim_state.h"

// 205.8 rounded toward zero (one ulp below the nearest extended value).
inline constexpr Ext80 k205_8 = 0xCDCCCCCCCCCCCCCCp-56L;

struct CheckedOps {
    static Ext80 Add(Ext80 a, Ext80 b) { return chk::Add(a, b); }
    static Ext80 Sub(Ext80 a, Ext80 b) { return chk::Sub(a, b); }
    static Ext80 Mul(Ext80 a, Ext80 b) { return chk::Mul(a, b); }
    static Ext80 Div(Ext80 a, Ext80 b) { return chk::Div(a, b); }
    static Ext80 Ln(Ext80 x) { return chk::Ln(x); }
    static Ext80 Exp(Ext80 x) { return chk::Exp(x); }
    static Ext80 Sqrt(Ext80 x) { return chk::Sqrt(x); }
};

inline int ModeSignOf(const StepSwitches& sw) { return sw.Rovozivu ? 1 : -1; }
inline int PairSignOf(int i, int j, const StepSwitches& sw) { return ((i - j) % 2 == 0) ? 1 : -ModeSignOf(sw); }

// The numbers of the law, in its own terms. Each group term is a derivative
// along r of a closed profile, and the numbers are the profiles' scales and
// the factors the derivatives bring out:
// - 9.45: the core scale, g = 9.45 r. The profile g^(-g^19) steps from 1 to
//   0 around g = 1, that is r = 1/9.45 (about 0.106), the core's radius;
//   19 sets the step's steepness and 18 = 19 - 1 comes from the derivative.
// - 0.09: the scale of the wide core hump, t = 0.09 r; the hump
//   t^(75/t) peaks at t = e, r about 30.2. 75 is its exponent's numerator.
// - 125 (with 10^-14): the hump's height, 125 * 10^-14 = 1.25 * 10^-12. In
//   k = ((10^-14 * 125) * 0.09) * 75 the 0.09 is dt/dr and the 75 the
//   exponent's factor that the derivative brings down.
// - 1.029: the shell scale, s = (1.029 / P) r. The shell profile
//   s^(10 (2.5 - s^20) / s) is 1 at s = 1 and peaks near s = 1.025, so the
//   shell of parameter P sits at r about P; 2.5 is the profile's offset and
//   20 its exponent (18 = 20 - 2 after the derivative).
// - 0.1029 = 1.029 / 10: (0.1029 / P) r = s / 10, so that the exponent is
//   Power((0.1029 / P) r, -1) * m = 10 m / s.
// - 205.8 = 20 * 10 * 1.029: the derivative of s^20 (20 s^19 times ds/dr =
//   1.029 / P) times the exponent's 10 / s; taken one unit in the last place
//   below its nearest Ext80 value, as the law has always had it.
template <class O>
struct LiteralLaw {
    static Ext80 Power(Ext80 base, Ext80 exponent) { return O::Exp(O::Mul(exponent, O::Ln(base))); }

    static Ext80 CoreTerm(Ext80 r, const StepSwitches& sw) {
        const Ext80 g = O::Mul(9.45L, r);
        const Ext80 g19 = Power(g, 19);
        const Ext80 pg = Power(g, -g19);
        const Ext80 lg = O::Add(O::Mul(19, O::Ln(g)), 1);
        const Ext80 mg = O::Mul(static_cast<Ext80>(-ModeSignOf(sw)), 9.45L);
        const Ext80 c1 = O::Mul(pg, O::Mul(lg, O::Mul(mg, Power(g, 18))));
        const Ext80 t = O::Mul(0.09L, r);
        const Ext80 k = O::Mul(O::Mul(O::Mul(Power(10, -14), 125), 0.09L), 75);
        const Ext80 pt = Power(t, O::Mul(Power(t, -1), 75));
        const Ext80 lt = O::Sub(1, O::Ln(t));
        const Ext80 c2 = O::Mul(pt, O::Mul(lt, O::Mul(Power(t, -2), k)));
        return O::Sub(c1, c2);
    }

    static Ext80 ShellTerm(Ext80 r, Ext80 P) {
        const Ext80 s = O::Mul(O::Div(1.029L, P), r);
        const Ext80 m = O::Sub(2.5L, Power(s, 20));
        const Ext80 l1 = O::Sub(1, O::Ln(s));
        const Ext80 r2 = Power(r, -2);
        const Ext80 h1 = O::Mul(l1, O::Mul(m, O::Mul(r2, Power(O::Div(0.1029L, P), -1))));
        const Ext80 ls = O::Ln(s);
        const Ext80 s18 = Power(s, 18);
        const Ext80 h2 = O::Mul(ls, O::Mul(s18, O::Div(k205_8, P)));
        const Ext80 e = O::Mul(Power(O::Mul(O::Div(0.1029L, P), r), -1), m);
        const Ext80 pe = Power(s, e);
        return O::Mul(pe, -O::Sub(h1, h2));
    }

    // axis 0, 1, 2: x, y, z.
    static Ext80 Force(const SimState& s, int i, const StepSwitches& sw, int axis) {
        Ext80 S = 0;
        const int n = s.TaonCount;
        for (int j = 1; j <= n; ++j) {
            if (!s.Present[j] || j == i) continue;
            const Ext80 dx = O::Sub(s.PosX[i], s.PosX[j]);
            const Ext80 dy = O::Sub(s.PosY[i], s.PosY[j]);
            const Ext80 dz = O::Sub(s.PosZ[i], s.PosZ[j]);
            const Ext80 dy2 = O::Mul(dy, dy);
            const Ext80 dx2 = O::Mul(dx, dx);
            const Ext80 r = O::Sqrt(O::Add(O::Add(dy2, dx2), O::Mul(dz, dz)));
            const Ext80 C = CoreTerm(r, sw);
            const Ext80 HB2 = ShellTerm(r, s.B2);
            const Ext80 HC2 = ShellTerm(r, s.C2);
            const Ext80 HD2 = ShellTerm(r, s.D2);
            const Ext80 HB3 = ShellTerm(r, s.B3);
            const Ext80 HC3 = ShellTerm(r, s.C3);
            const Ext80 HD3 = ShellTerm(r, s.D3);
            const Ext80 d = axis == 0 ? dx : axis == 1 ? dy : dz;
            const int sigma = PairSignOf(i, j, sw) * ModeSignOf(sw);
            const Ext80 q = O::Div(O::Mul(static_cast<Ext80>(sigma), d), r);
            switch (GroupOf(j, n)) {
                case SourceGroup::PE:
                    if (!sw.PeOut) {
                        const Ext80 l = O::Sub(1, O::Ln(r));
                        const Ext80 pb = Power(r, O::Div(s.B1, r));
                        const Ext80 qa = O::Mul(O::Mul(O::Mul(q, Power(r, -2)), s.A1), s.B1);
                        S = O::Sub(S, O::Mul(l, O::Mul(pb, qa)));
                    }
                    break;
                case SourceGroup::PES1:
                    if (!sw.Pes1Out) {
                        const Ext80 qa = O::Mul(q, s.A2);
                        S = O::Add(O::Mul(qa, O::Add(O::Add(O::Add(C, HB2), HC2), HD2)), S);
                    }
                    break;
                case SourceGroup::PES2:
                    if (!sw.Pes2Out) {
                        const Ext80 qa = O::Mul(q, s.A3);
                        S = O::Add(O::Mul(qa, O::Add(O::Add(O::Add(C, HB3), HC3), HD3)), S);
                    }
                    break;
            }
        }
        return S;
    }

    // Advance pass of the step; the caller commits.
    static void Advance(SimState& s, const StepSwitches& sw) {
        const Ext80 cool = sw.Cool ? 0.99L : 1.0L;
        SlotReals* newVel[3] = {&s.NewVelX, &s.NewVelY, &s.NewVelZ};
        SlotReals* newPos[3] = {&s.NewPosX, &s.NewPosY, &s.NewPosZ};
        for (int i = 1; i <= s.TaonCount; ++i) {
            if (!s.Present[i] || (sw.Blockade && BlockadeHolds(i))) continue;
            for (int a = 0; a < 3; ++a) {
                const Ext80 f = O::Mul(Force(s, i, sw, a), s.dt);
                (*newVel[a])[i] = O::Add(O::Mul(cool, (*newVel[a])[i]), f);
                (*newPos[a])[i] = O::Add((*newPos[a])[i], O::Mul((*newVel[a])[i], s.dt));
            }
        }
    }
};
