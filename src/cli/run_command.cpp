// The run loop of the command-line tool.
#include "cli/run_command.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/run_history.h"
#include "cli/state_io.h"
#include "core/time_step.h"

int CmdRun(const RunOptions& o) {
    // The record of the file read: its padding goes into every snapshot and
    // into the output, as the window's Save would write it.
    TaonFileRecord record;
    SimState s = FreshState();
    LoadState(o.in, s, record);
    // Before any work that a failing save would lose, and before the history
    // takes its room: the output's own room.
    const auto room = ReserveOutput(o.out);
    RunHistory history(o.historyPath, o.every, record);
    return RunFrom(s, 0, o, history, record);
}

int RunFrom(SimState& s, long long first, const RunOptions& o, RunHistory& history, TaonFileRecord& record) {
    try {
        history.Start(first, s, o.sw, o.truncateHistory ? StartRule::DropLater : StartRule::Refuse);
    } catch (const HistoryError& e) {
        throw AppError(std::string(e.what()) + "; --truncate-history drops its snapshots from step " +
                       std::to_string(first) + " on and records this run afresh");
    }

    Progress progress(o.steps);
    long long done = 0;
    std::optional<std::string> fault;
    try {
        while (done < o.steps && InterruptSignal() == 0) {
            TimeStep(s, o.sw, o.threads);
            ++done;
            s.StepCounter = static_cast<std::int32_t>(first + done);
            history.After(first + done, s, o.sw);
            progress.Update(done);
        }
    } catch (const FloatFault& f) {
        fault = f.what();
    }
    progress.Finish();
    if (fault) std::cerr << "step " << first + done + 1 << ": " << *fault << "\n";

    history.End(first + done, s, o.sw);
    if (!o.out.empty()) SaveState(o.out, s, record);

    const int sig = InterruptSignal();
    if (sig != 0 && !fault) std::cerr << "interrupted after step " << first + done << "\n";
    if (fault) return 3;
    if (history.Failed()) return 1;
    if (sig != 0) return InterruptExitCode(sig);
    std::fprintf(stderr, "%lld steps, %.1f steps/s\n", done, progress.Rate(done));
    return 0;
}
