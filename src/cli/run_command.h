// The run command: load a state file, check that the output can be written,
// run the steps one by one, write the state after the last completed step.
//
// Between two steps the loop hands the state to the history recording (with
// --history) and looks at the interrupt flag. Exit codes: 0 done, 1 file or
// recording failure, 3 arithmetic fault (the state of the last completed step
// is written and recorded), 130/143 after SIGINT/SIGTERM (likewise).
#pragma once

#include <string>

#include "core/sim_state.h"
#include "persist/taon_record.h"

struct RunOptions {
    std::string in, out;
    long long steps = 0;  // 0 .. kMaxSteps
    StepSwitches sw;
    int threads = 0;  // 0: all cores
    std::string historyPath;  // empty: no history
    long long every = 1;      // a snapshot every `every` steps
    bool truncateHistory = false;  // drop the history's snapshots from the first step on
};

int CmdRun(const RunOptions& o);

class RunHistory;

// The run loop shared by run and history continue: o.steps steps of s
// numbered from first + 1 (the step counter follows them), recorded into
// `history` from `first` on, the last state written to o.out when it is
// named. A history holding another run from `first` on refuses the run
// before its first step (thrown, exit code 1). Snapshots and the output are
// packed into `record` (the one `history` packs into).
int RunFrom(SimState& s, long long first, const RunOptions& o, RunHistory& history, TaonFileRecord& record);
