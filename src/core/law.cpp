// The checked literal law.
#include "core/law.h"

#include "core/float_mode.h"

using Checked = LiteralLaw<CheckedOps>;

// Unlike the Force entries below, these open no ProvenFloatMode scope, so they compute under
// whatever x87 and MXCSR modes the calling thread holds.
Ext80 Power(Ext80 base, Ext80 exponent) { return Checked::Power(base, exponent); }
int ModeSign(const StepSwitches& sw) { return ModeSignOf(sw); }
int PairSign(int i, int j, const StepSwitches& sw) { return PairSignOf(i, j, sw); }
Ext80 CoreTerm(Ext80 r, const StepSwitches& sw) { return Checked::CoreTerm(r, sw); }
Ext80 ShellTerm(Ext80 r, Ext80 P) { return Checked::ShellTerm(r, P); }
Ext80 ForceX(const SimState& s, int i, const StepSwitches& sw) {
    // Sets the proven modes for the whole sum over taons; the destructor puts back the caller's
    // modes and flags after the result is returned.
    const ProvenFloatMode mode;
    return Checked::Force(s, i, sw, 0);
}
Ext80 ForceY(const SimState& s, int i, const StepSwitches& sw) {
    const ProvenFloatMode mode;
    return Checked::Force(s, i, sw, 1);
}
Ext80 ForceZ(const SimState& s, int i, const StepSwitches& sw) {
    const ProvenFloatMode mode;
    return Checked::Force(s, i, sw, 2);
}
