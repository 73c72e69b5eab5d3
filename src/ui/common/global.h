// The program's shared state, one instance owned by the program entry and
// referenced by every window: the simulation, the view, the figure flags
// and the file names.
#pragma once

#include <string>

#include "core/sim_state.h"
#include "figures/figures.h"
#include "view/view_state.h"

struct Global {
    SimState Sim;
    ViewState View;
    FigureState Figure;
    std::string CurrentFileName;  // the path Save writes
    std::string StartLine;        // the path last read from or written to the StartFile
    std::string StartFile;        // where the StartFile lives, bound at start-up
};
