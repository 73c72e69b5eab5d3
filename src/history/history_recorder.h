// Recording a run into a history file: the state before the first step,
// after every step whose number is a multiple of K, and the last completed
// step when the run ends (also by a fault or an interrupt).
//
// A history holds one run. Start refuses (HistoryError of Kind::Conflict)
// to record a run into a history that already holds, from the run's first
// step on, snapshots of another run: a different record at the first step,
// or later snapshots that this run would overwrite without being their
// continuation (the same record and switches at the first step). After the
// last snapshot it refuses a state that the recorded run cannot have
// reached: another dt, another constant of the law or other taons present
// than in the snapshot before it. With StartRule::DropLater it removes every
// snapshot from the first step on (none after the last) and records afresh.
// Start and Place (a run's start, Python's History.append) keep this one rule.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "history/history_file.h"

enum class StartRule {
    Refuse,     // a history holding another run from the first step on is refused
    DropLater,  // every snapshot from the first step on is dropped first
};

class HistoryRecorder {
public:
    // Opens or creates the history; every >= 1. Throws HistoryError.
    HistoryRecorder(const std::string& path, std::int64_t every);
    // Records into a history opened for recording by the caller, who keeps
    // it (and its writer lock) open after the recorder is gone.
    HistoryRecorder(HistoryFile& borrowed, std::int64_t every);

    // The start of a run at `step` (the state before its first step): checks
    // the history as StartRule says, then records the state and commits it.
    void Start(std::int64_t step, const SimState& s, const StepSwitches& sw, StartRule rule, TaonFileRecord& buffer);
    // One snapshot placed by the same rule, committed with the next commit
    // (Python's History.append).
    void Place(std::int64_t step, const SimState& s, const StepSwitches& sw, StartRule rule, TaonFileRecord& buffer);
    // The state after step `step`: recorded when step is a multiple of K.
    // Packs into `buffer`: the program's record, so that a snapshot has the
    // padding bytes Save would write.
    void AfterStep(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);
    // Records the state at `step` unless that step was the last one recorded
    // (the end of a run whose last step was a multiple of K).
    void Mark(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);
    void Flush() { file_.Flush(); }

    HistoryFile& File() { return file_; }
    std::int64_t Every() const { return every_; }

private:
    void Record(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer);

    std::unique_ptr<HistoryFile> own_;  // none when borrowed
    HistoryFile& file_;
    std::int64_t every_;
    std::optional<std::int64_t> last_;
};

// Whether recording a run that starts at `step` with this record and these
// switches would mix two runs; the message says why (without the path).
std::optional<std::string> StartConflict(const HistoryFile& h, std::int64_t step, const TaonFileRecord& record,
                                         const std::string& switches);
