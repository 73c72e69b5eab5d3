// Recording a run into a history file: the state before the first step,
// after every step whose number is a multiple of K, and the last completed
// step when the run ends (also by a fault or an interrupt).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "history/history_file.h"

class HistoryRecorder {
public:
    // Opens or creates the history; every >= 1. Throws HistoryError.
    HistoryRecorder(const std::string& path, std::int64_t every);

    // The state after step `step`: recorded when step is a multiple of K.
    // Packs into `buffer`: the program's record, so that a snapshot has the
    // padding bytes Save would write.
    void AfterStep(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);
    // Records the state at `step` in any case (the start of a run, whose
    // state may have been changed since the last snapshot of that step).
    void Take(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer) {
        Record(step, s, sw, buffer);
    }
    // Records the state at `step` unless that step was the last one recorded
    // (the end of a run whose last step was a multiple of K).
    void Mark(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);
    // Commits when due; call between steps that record nothing.
    void Tick() { file_.CommitIfDue(); }
    void Flush() { file_.Flush(); }

    HistoryFile& File() { return file_; }
    std::int64_t Every() const { return every_; }

private:
    void Record(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);

    HistoryFile file_;
    std::int64_t every_;
    std::optional<std::int64_t> last_;
};
