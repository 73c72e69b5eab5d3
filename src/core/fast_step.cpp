// The step the program uses. Until the pair-sharing step lands this is the
// reference step itself.
#include "core/time_step.h"

void TimeStep(SimState& s, const StepSwitches& sw, int /*threads*/) { ReferenceTimeStep(s, sw); }
