// Recording a run into a history file at the first, every K-th and last step,
// with the check that a history holds one run.
#include "history/history_recorder.h"

#include "history/history_switches.h"

HistoryRecorder::HistoryRecorder(const std::string& path, std::int64_t every)
    : own_(std::make_unique<HistoryFile>(path, HistoryFile::Mode::Record)), file_(*own_), every_(every < 1 ? 1 : every) {}

HistoryRecorder::HistoryRecorder(HistoryFile& borrowed, std::int64_t every)
    : file_(borrowed), every_(every < 1 ? 1 : every) {}

std::optional<std::string> StartConflict(const HistoryFile& h, std::int64_t step, const TaonFileRecord& record,
                                         const std::string& switches) {
    const std::optional<std::int64_t> first = h.FirstStepFrom(step);
    if (!first) return std::nullopt;
    const std::string at = std::to_string(step);
    if (*first == step) {
        const HistorySnapshot there = h.Read(step);
        if (there.record.bytes != record.bytes)
            return "holds a different state at step " + at + ", the first step of this run";
        if (!h.FirstStepFrom(step + 1) || there.info.switches == switches) return std::nullopt;
        return "holds later steps of a run with other switches from step " + at + " on";
    }
    return "holds snapshots from step " + std::to_string(*first) + " on that this run, starting at step " + at +
           ", would overwrite";
}

void HistoryRecorder::Start(std::int64_t step, const SimState& s, const StepSwitches& sw, StartRule rule,
                            TaonFileRecord& buffer) {
    Place(step, s, sw, rule, buffer);
    file_.Flush();  // the starting point is kept even if the run's first batch fails
}

void HistoryRecorder::Place(std::int64_t step, const SimState& s, const StepSwitches& sw, StartRule rule,
                            TaonFileRecord& buffer) {
    PackTaonRecord(s, buffer);
    const std::string text = SwitchesText(sw);
    if (rule == StartRule::DropLater) {
        if (file_.FirstStepFrom(step)) file_.DropFrom(step);
    } else if (const auto why = StartConflict(file_, step, buffer, text)) {
        throw HistoryError(HistoryError::Kind::Conflict, file_.Path(), *why);
    }
    file_.Append(step, buffer, text);
    last_ = step;
}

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
