// Recording a command-line run into a history file (run ... --history H
// [--every K]): the state before the first step, after every step whose
// number is a multiple of K, and the last completed step however the run
// ends. A recording failure during the run stops the recording with a
// message on stderr and leaves the run going; Failed() then tells the
// caller to end with exit code 1.
#pragma once

#include <optional>
#include <string>

#include "history/history_recorder.h"

class RunHistory {
public:
    // An empty path records nothing. Snapshots are packed into `record`,
    // which must outlive this. Opening failures throw HistoryError.
    RunHistory(const std::string& path, long long every, TaonFileRecord& record);

    void Start(long long step, const SimState& s, const StepSwitches& sw);
    void After(long long step, const SimState& s, const StepSwitches& sw);
    // The last completed step, then everything committed.
    void End(long long step, const SimState& s, const StepSwitches& sw);
    bool Failed() const { return failed_; }

private:
    template <class F>
    void Guard(F f);

    std::optional<HistoryRecorder> rec_;
    TaonFileRecord& record_;
    bool failed_ = false;
};
