// The time step: a damped semi-implicit Euler step of all present taons,
// committed together. A failing step leaves the state exactly as after the
// last completed step and rethrows the fault.
#pragma once

#include "core/sim_state.h"

// 0.99 with Cool, else 1.
Ext80 CoolFactor(const StepSwitches& sw);

// The step written literally over ForceX/ForceY/ForceZ, every operation
// checked. Slow; the reference for the fast step.
void ReferenceTimeStep(SimState& s, const StepSwitches& sw);

// The step the program and the command-line tool use: the same bits as the
// reference, sharing every radial quantity of a pair. threads <= 0 means all
// cores; the result does not depend on the thread count.
void TimeStep(SimState& s, const StepSwitches& sw, int threads = 0);

// Commit pass: Pos*, Vel* and Shown* of every advanced slot from the
// NewPos*/NewVel* copies.
void CommitStep(SimState& s, const StepSwitches& sw);
