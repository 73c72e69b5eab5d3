// The state file record of a state, as Save writes it (padding zero), for
// tests that compare a state with snapshots and files.
#pragma once

#include "persist/state_file.h"

inline TaonFileRecord RecordOf(const SimState& s) {
    TaonFileRecord r;
    PackTaonRecord(s, r);
    return r;
}
