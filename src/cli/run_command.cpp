// The run loop of the command-line tool.
#include "cli/run_command.h"

#include <cstdint>
#include <cstdio>
#include <iostream>

#include "cli/cli_errors.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "cli/run_history.h"
#include "cli/state_io.h"
#include "app/run_engine.h"

int CmdRun(const RunOptions& o) {
    // The record of the file read: its padding goes into every snapshot and
    // into the output, as the window's Save would write it.
    TaonFileRecord record;
    SimState s = FreshState();
    LoadState(o.in, s, record);
    // Before any work that a failing save would lose, and before the history
    // takes its room: the output's own room.
    const auto room = ReserveOutput(o.out);
    RunHistory history(o.historyPath, o.every);
    return RunFrom(s, 0, o, history, record);
}

int RunFrom(SimState& s, long long first, const RunOptions& o, RunHistory& history, TaonFileRecord& record) {
    s.StepCounter = static_cast<std::int32_t>(first);
    RunEngine engine(s, record, o.sw, o.threads, RecordingFailurePolicy::StopRecording);
    engine.onRecordingFailure = [](const HistoryError& e) {
        std::cerr << "\n";
        SayError(e, "recording stopped: ");
    };
    if (std::unique_ptr<HistoryRecorder> rec = history.Take()) {
        // --truncate-history records the run afresh from its first step on,
        // also over snapshots of this same run (a repeat with another
        // --every or fewer steps leaves none of the old ones behind).
        if (o.truncateHistory && rec->File().FirstStepFrom(first)) rec->File().DropFrom(first);
        // A history holding another run from the first step on refuses the
        // run unless --truncate-history answers "drop later steps".
        RecordingStart start = StartRecording(
            std::move(rec), first, s, o.sw, record,
            FixedAnswer(o.truncateHistory ? ConflictChoice::DropLater : ConflictChoice::Cancel));
        if (start.refusal) {
            if (start.refusal->kind != HistoryError::Kind::Conflict) throw *start.refusal;
            throw HistoryError(HistoryError::Kind::Conflict, start.refusal->path,
                               std::string(start.refusal->what()) + "; --truncate-history drops its snapshots from step " +
                                   std::to_string(first) + " on and records this run afresh");
        }
        rec = std::move(start.recorder);
        engine.Record(std::move(rec));
    }

    Progress progress(o.steps);
    RunEngine::Hooks hooks;
    hooks.afterStep = [&](std::int64_t step) { progress.Update(step - first); };
    hooks.pause = [] { return InterruptSignal() != 0; };
    // A signal that came before the first step (even while the tool was
    // loading) stops the run before it steps.
    const EngineOutcome out = InterruptSignal() != 0 ? EngineOutcome{} : engine.Run(o.steps, hooks);
    const long long done = out.steps;
    progress.Finish();
    if (out.fault) std::cerr << "step " << first + done + 1 << ": " << out.fault->what() << "\n";

    engine.Finish();
    if (!o.out.empty()) SaveState(o.out, s, record);

    // A signal counts when it cut the run short: one that came once the last
    // step was done (while the history was flushed or the output written)
    // found the run complete, which then ends as one without a signal.
    const int sig = done < o.steps ? InterruptSignal() : 0;
    if (sig != 0 && !out.fault) std::cerr << "interrupted after step " << first + done << "\n";
    if (out.fault) return 3;
    if (history.Failed() || engine.RecordingFailure()) return 1;
    if (sig != 0) return InterruptExitCode(sig);
    std::fprintf(stderr, "%lld steps, %.1f steps/s\n", done, progress.Rate(done));
    return 0;
}
