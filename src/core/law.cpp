// Literal, checked interaction law.
#include "core/law.h"

using namespace chk;

Ext80 Power(Ext80 base, Ext80 exponent) {
    return Exp(Mul(exponent, Ln(base)));
}

int ModeSign(const StepSwitches& sw) { return sw.Rovozivu ? 1 : -1; }

int PairSign(int i, int j, const StepSwitches& sw) {
    return ((i - j) % 2 == 0) ? 1 : -ModeSign(sw);
}

// Operands are evaluated left to right in separate statements, so the first
// fault raised is the first in the written order of the law.
Ext80 CoreTerm(Ext80 r, const StepSwitches& sw) {
    const Ext80 g = Mul(9.45L, r);
    const Ext80 g19 = Power(g, 19);
    const Ext80 pg = Power(g, -g19);
    const Ext80 lg = Add(Mul(19, Ln(g)), 1);
    const Ext80 mg = Mul(static_cast<Ext80>(-ModeSign(sw)), 9.45L);
    const Ext80 c1 = Mul(pg, Mul(lg, Mul(mg, Power(g, 18))));
    const Ext80 t = Mul(0.09L, r);
    const Ext80 k = Mul(Mul(Mul(Power(10, -14), 125), 0.09L), 75);
    const Ext80 pt = Power(t, Mul(Power(t, -1), 75));
    const Ext80 lt = Sub(1, Ln(t));
    const Ext80 c2 = Mul(pt, Mul(lt, Mul(Power(t, -2), k)));
    return Sub(c1, c2);
}

Ext80 ShellTerm(Ext80 r, Ext80 P) {
    const Ext80 s = Mul(Div(1.029L, P), r);
    const Ext80 m = Sub(2.5L, Power(s, 20));
    const Ext80 l1 = Sub(1, Ln(s));
    const Ext80 r2 = Power(r, -2);
    const Ext80 h1 = Mul(l1, Mul(m, Mul(r2, Power(Div(0.1029L, P), -1))));
    const Ext80 ls = Ln(s);
    const Ext80 s18 = Power(s, 18);
    const Ext80 h2 = Mul(ls, Mul(s18, Div(k205_8, P)));
    const Ext80 e = Mul(Power(Mul(Div(0.1029L, P), r), -1), m);
    const Ext80 pe = Power(s, e);
    return Mul(pe, -Sub(h1, h2));
}

namespace {

enum class Axis { X, Y, Z };

Ext80 Force(const SimState& s, int i, const StepSwitches& sw, Axis axis) {
    Ext80 S = 0;
    const int n = s.TaonCount;
    for (int j = 1; j <= n; ++j) {
        if (!s.Present[j] || j == i) continue;
        const Ext80 dx = Sub(s.PosX[i], s.PosX[j]);
        const Ext80 dy = Sub(s.PosY[i], s.PosY[j]);
        const Ext80 dz = Sub(s.PosZ[i], s.PosZ[j]);
        const Ext80 dy2 = Mul(dy, dy);
        const Ext80 dx2 = Mul(dx, dx);
        const Ext80 r = Sqrt(Add(Add(dy2, dx2), Mul(dz, dz)));
        const Ext80 C = CoreTerm(r, sw);
        const Ext80 HB2 = ShellTerm(r, s.B2);
        const Ext80 HC2 = ShellTerm(r, s.C2);
        const Ext80 HD2 = ShellTerm(r, s.D2);
        const Ext80 HB3 = ShellTerm(r, s.B3);
        const Ext80 HC3 = ShellTerm(r, s.C3);
        const Ext80 HD3 = ShellTerm(r, s.D3);
        const Ext80 d = axis == Axis::X ? dx : axis == Axis::Y ? dy : dz;
        const int sigma = PairSign(i, j, sw) * ModeSign(sw);
        const Ext80 q = Div(Mul(static_cast<Ext80>(sigma), d), r);
        switch (GroupOf(j, n)) {
            case SourceGroup::PE:
                if (!sw.PeOut) {
                    const Ext80 l = Sub(1, Ln(r));
                    const Ext80 pb = Power(r, Div(s.B1, r));
                    const Ext80 qa = Mul(Mul(Mul(q, Power(r, -2)), s.A1), s.B1);
                    S = Sub(S, Mul(l, Mul(pb, qa)));
                }
                break;
            case SourceGroup::PES1:
                if (!sw.Pes1Out) {
                    const Ext80 qa = Mul(q, s.A2);
                    S = Add(Mul(qa, Add(Add(Add(C, HB2), HC2), HD2)), S);
                }
                break;
            case SourceGroup::PES2:
                if (!sw.Pes2Out) {
                    const Ext80 qa = Mul(q, s.A3);
                    S = Add(Mul(qa, Add(Add(Add(C, HB3), HC3), HD3)), S);
                }
                break;
        }
    }
    return S;
}

}  // namespace

Ext80 ForceX(const SimState& s, int i, const StepSwitches& sw) { return Force(s, i, sw, Axis::X); }
Ext80 ForceY(const SimState& s, int i, const StepSwitches& sw) { return Force(s, i, sw, Axis::Y); }
Ext80 ForceZ(const SimState& s, int i, const StepSwitches& sw) { return Force(s, i, sw, Axis::Z); }
