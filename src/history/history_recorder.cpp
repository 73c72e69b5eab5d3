// Recording a run into a history file at the first, every K-th and last step.
#include "history/history_recorder.h"

#include "history/history_switches.h"

HistoryRecorder::HistoryRecorder(const std::string& path, std::int64_t every)
    : file_(path, HistoryFile::Mode::Record), every_(every < 1 ? 1 : every) {}

void HistoryRecorder::Record(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer) {
    PackTaonRecord(s, buffer);
    file_.Append(step, buffer, SwitchesText(sw));
    last_ = step;
}

void HistoryRecorder::AfterStep(std::int64_t step, const SimState& s, const StepSwitches& sw,
                                TaonFileRecord& buffer) {
    if (step % every_ == 0) Record(step, s, sw, buffer);
    else file_.CommitIfDue();
}

void HistoryRecorder::Mark(std::int64_t step, const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer) {
    if (last_ != step) Record(step, s, sw, buffer);
}
