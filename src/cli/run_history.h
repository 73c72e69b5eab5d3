// Recording a command-line run into a history file (run ... --history H
// [--every K] [--truncate-history], history continue): the state before the
// first step, after every step whose number is a multiple of K, and the last
// completed step however the run ends. A history in use by another recorder
// is not recorded into (a message on stderr; the run goes on). A recording
// failure during the run stops the recording with a message on stderr and
// leaves the run going. Failed() then tells the caller to end with exit
// code 1. A history that holds another run from the first step on, or a
// disk without room for the first snapshot, refuses the run before it starts
// (Start throws; a history made for the run is then removed again).
#pragma once

#include <optional>
#include <string>

#include "history/history_recorder.h"

class RunHistory {
public:
    // An empty path records nothing. Snapshots are packed into `record`,
    // which must outlive this. Opening failures other than "in use" throw
    // HistoryError.
    RunHistory(const std::string& path, long long every, TaonFileRecord& record);

    // Throws HistoryError (Kind::Conflict) when the history holds another
    // run from `step` on and rule is StartRule::Refuse; AppError when the
    // first snapshot does not fit on the disk.
    void Start(long long step, const SimState& s, const StepSwitches& sw, StartRule rule);
    void After(long long step, const SimState& s, const StepSwitches& sw);
    // The last completed step, then everything committed.
    void End(long long step, const SimState& s, const StepSwitches& sw);
    bool Failed() const { return failed_; }
    // The recorder, while recording.
    HistoryRecorder* Recorder() { return rec_ ? &*rec_ : nullptr; }

private:
    template <class F>
    void Guard(F f);

    std::optional<HistoryRecorder> rec_;
    TaonFileRecord& record_;
    bool failed_ = false;
};
