// The program's shared state, one instance owned by the program entry and
// referenced by every window: the document (the simulation, the file names,
// the record, the run switches, the recording and the preview) and the view.
#pragma once

#include "app/document.h"
#include "view/view_state.h"

struct Global : Document {
    ViewState View;
};
