// The state object behind morvane1.State: one simulation state, the record
// it was read from (whose padding bytes a save writes back, as the programs
// do with their record buffer), and its step count.
#pragma once

#include <pybind11/pybind11.h>

#include "history/history_file.h"

#include "core/sim_state.h"
#include "persist/state_file.h"

namespace py = pybind11;

struct PyState {
    SimState s;
    TaonFileRecord record;      // zero, or the record last read
    long long stepCounter = 0;  // steps done since the state was created or read
    bool busy = false;          // a step() of another thread works on it
};

// A fresh state: every value zero, 60 slots.
PyState EmptyState();

// A state unpacked from a record, with the per-step copies set as loading
// a file sets them.
PyState PyStateFromRecord(const TaonFileRecord& r);

// Raises RuntimeError while another thread steps the state.
void CheckIdle(const PyState& st);

// Defines morvane1.State.
void DefineState(py::module_& m);

// Defines morvane1._HistoryFile (after State).
void DefineHistoryFile(py::module_& m);

// The programs' step counter is a 32-bit signed integer.
inline constexpr long long kMaxStepCounter = 2147483647;

// One call of State.step().
struct StepRun {
    long long n = 1;
    StepSwitches sw;
    int threads = 0;
    py::object callback = py::none();  // callback(steps done), or None
    long long every = 0;               // 0: not given
    HistoryFile* history = nullptr;    // the History's open file to record into, or none
    py::object shown = py::none();     // its path as given, for errors
};

// Runs the steps with the GIL released, in chunks, handling signals and
// calling the callback between chunks, recording into the history when one
// is given (the state before the first step, every `every`-th step, the
// last completed step); raises FloatFault, HistoryError, the callback's
// exception or the signal's (KeyboardInterrupt) with the state as after the
// last completed step.
void RunSteps(PyState& st, const StepRun& run);
