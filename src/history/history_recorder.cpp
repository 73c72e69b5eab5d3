// Recording a run into a history file at the first, every K-th and last step,
// with the check that a history holds one run.
#include "history/history_recorder.h"

#include <cstring>

#include "history/history_switches.h"
#include "persist/state_file.h"

namespace {

// What keeps two records from being states of one run: dt, a constant of
// the law, or the taons present (their slots, and so their groups), as
// names. Positions and velocities change from step to step. Empty when the
// two can be states of one run.
std::string RunDifferences(const TaonFileRecord& a, const TaonFileRecord& b) {
    static const char* const names[] = {"A1", "B1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
    constexpr std::size_t kReal = 10;  // the bytes of one value in the record
    auto same = [&](std::size_t at, std::size_t n) { return std::memcmp(&a.bytes[at], &b.bytes[at], n) == 0; };
    std::string out;
    auto add = [&](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
    if (!same(rec::kDt, kReal)) add("dt");
    for (std::size_t i = 0; i < 10; ++i)
        if (!same(rec::kParams + kReal * i, kReal)) add(names[i]);
    for (std::size_t k = 0; k < static_cast<std::size_t>(kMaxTaons); ++k) {
        if ((a.bytes[rec::kPresent + k] != 0) != (b.bytes[rec::kPresent + k] != 0)) {
            add("the taons present");
            break;
        }
    }
    return out;
}

}  // namespace

HistoryRecorder::HistoryRecorder(const std::string& path, std::int64_t every)
    : own_(std::make_unique<HistoryFile>(path, HistoryFile::Mode::Record)), file_(*own_), every_(every < 1 ? 1 : every) {}

HistoryRecorder::HistoryRecorder(HistoryFile& borrowed, std::int64_t every)
    : file_(borrowed), every_(every < 1 ? 1 : every) {}

std::optional<std::string> StartConflict(const HistoryFile& h, std::int64_t step, const TaonFileRecord& record,
                                         const std::string& switches) {
    const std::optional<std::int64_t> first = h.FirstStepFrom(step);
    const std::string at = std::to_string(step);
    if (!first) {
        // After the last snapshot: the state must be one that the run
        // recorded up to there can have reached.
        const std::optional<std::int64_t> before = step > 0 ? h.LastStepUpTo(step - 1) : std::nullopt;
        if (!before) return std::nullopt;
        const std::string other = RunDifferences(h.Read(*before).record, record);
        if (other.empty()) return std::nullopt;
        return "holds a run up to step " + std::to_string(*before) + " that this state at step " + at +
               " does not continue (other " + other + ")";
    }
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
