// Steps that only the benchmarks time, as yardsticks for the program's step:
// the fast step with the C library's logl/expl in place of the correctly
// rounded Ln and Exp (as the step was before them; its bits depend on the
// C library), and the literal step without any fault check.
#pragma once

#include "core/sim_state.h"

void LibmTimeStepForTiming(SimState& s, const StepSwitches& sw, int threads = 0);
void UncheckedReferenceTimeStep(SimState& s, const StepSwitches& sw);
