// The shown positions of the present taons after one step: what the view's
// trails need of the steps a delivery passed over.
#pragma once

#include "core/sim_state.h"

struct ShownPositions {
    SlotReals x{}, y{}, z{};
};
