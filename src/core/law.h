// The interaction law, written literally and checked: every power through
// the natural logarithm and the exponential, every sum and product in its
// written order. The reference the fast step must match bit for bit.
#pragma once

#include "core/law_literal.h"

// e^(exponent * ln base), checked.
Ext80 Power(Ext80 base, Ext80 exponent);

int ModeSign(const StepSwitches& sw);
int PairSign(int i, int j, const StepSwitches& sw);

Ext80 CoreTerm(Ext80 r, const StepSwitches& sw);
Ext80 ShellTerm(Ext80 r, Ext80 P);

// Components of the action of all other present taons on taon i, from the
// committed positions.
Ext80 ForceX(const SimState& s, int i, const StepSwitches& sw);
Ext80 ForceY(const SimState& s, int i, const StepSwitches& sw);
Ext80 ForceZ(const SimState& s, int i, const StepSwitches& sw);
