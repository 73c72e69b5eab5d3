// The program's shared state, one instance owned by the program entry and
// referenced by every window: the simulation, the view, the figure flags,
// the file names and the record every state file goes through.
#pragma once

#include <string>

#include "core/sim_state.h"
#include "figures/figures.h"
#include "persist/state_file.h"
#include "view/view_state.h"

struct Global {
    SimState Sim;
    ViewState View;
    FigureState Figure;
    std::string CurrentFileName;  // the path Save writes
    std::string StartLine;        // the path last read from or written to the StartFile
    std::string StartFile;        // where the StartFile lives, bound at start-up
    // Zero at start; every load reads into it and every save and snapshot
    // packs into it, so the padding of the last file read is written again.
    TaonFileRecord Record;
};
