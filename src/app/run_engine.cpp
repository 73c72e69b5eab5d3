// The run engine: steps, the recording of a run and its failure policy.
#include "app/run_engine.h"

#include "app/file_errors.h"
#include "core/time_step.h"

// The start is tried first under the Refuse rule. A Conflict asks `ask`. DropLater retries once
// under that rule. NewFile swaps in a recorder over the new path and retries under the unchanged
// rule, so the new history may be asked about too. Any HistoryError that escapes the inner catch
// becomes the refusal, including one thrown by the new recorder's constructor.
RecordingStart StartRecording(std::unique_ptr<HistoryRecorder> rec, std::int64_t step, const SimState& s,
                              const StepSwitches& sw, TaonFileRecord& record, const AskConflict& ask) {
    RecordingStart out;
    try {
        StartRule rule = StartRule::Refuse;
        for (;;) {
            try {
                rec->Start(step, s, sw, rule, record);
                out.recorder = std::move(rec);
                return out;
            } catch (const HistoryError& e) {
                if (e.kind == HistoryError::Kind::DiskFull) {
                    // No room for even the first snapshot: the run is refused,
                    // and a history made for it is removed again with its
                    // companions.
                    rec->File().DiscardIfNewAndEmpty();
                    throw;
                }
                // A second conflict after DropLater was chosen is not asked about again; it ends
                // as a refusal through the outer catch.
                if (e.kind != HistoryError::Kind::Conflict || rule == StartRule::DropLater) throw;
                // With no `ask`, the default answer is Cancel.
                const ConflictAnswer a = ask ? ask(ErrorText(e), step) : ConflictAnswer{};
                if (a.choice == ConflictChoice::DropLater) {
                    rule = StartRule::DropLater;
                    continue;
                }
                // A NewFile answer with an empty path refuses just as Cancel does; `rec` dies with
                // this scope, so `recorder` stays null.
                if (a.choice != ConflictChoice::NewFile || a.newPath.empty()) {
                    out.refusal = e;
                    return out;
                }
                // The new recorder keeps the old one's snapshot interval.
                const std::int64_t every = rec->Every();
                rec.reset();  // the old history is let go before the new one is opened
                rec = std::make_unique<HistoryRecorder>(a.newPath, every);
            }
        }
    } catch (const HistoryError& e) {
        out.refusal = e;
    }
    return out;
}

AskConflict FixedAnswer(ConflictChoice choice) {
    // The answer's path is always empty, so NewFile given here refuses like Cancel.
    return [choice](const std::string&, std::int64_t) { return ConflictAnswer{choice, {}}; };
}

RunEngine::RunEngine(SimState& s, TaonFileRecord& record, const StepSwitches& sw, int threads,
                     RecordingFailurePolicy policy)
    : s_(s), record_(record), threads_(threads), policy_(policy), count_(s.StepCounter), lastSw_(sw) {}

RunEngine::~RunEngine() = default;

void RunEngine::Record(std::unique_ptr<HistoryRecorder> rec) { rec_ = std::move(rec); }

std::unique_ptr<HistoryRecorder> RunEngine::TakeRecorder() { return std::move(rec_); }

bool RunEngine::MustEnd() const {
    return StopRequested() || (failure_ && policy_ == RecordingFailurePolicy::StopRun);
}

template <class F>
void RunEngine::Recording(F f) {
    // Once a failure has reset `rec_`, later steps record nothing until Record gives a new
    // recorder.
    if (!rec_) return;
    try {
        f(*rec_);
    } catch (const HistoryError& e) {
        // What was recorded before is committed if it still can be.
        try {
            // A Flush failure is swallowed so that `e`, not this one, is what gets kept and
            // reported.
            rec_->Flush();
        } catch (const std::exception&) {
            // The first failure is the one reported.
        }
        rec_.reset();
        failure_ = e;
        if (onRecordingFailure) onRecordingFailure(e);
    }
}

void RunEngine::Step(const StepSwitches& sw) {
    // The count is incremented through unsigned arithmetic to avoid signed overflow: 2147483647
    // wraps to -2147483648. It is stored only after TimeStep returns, so a FloatFault leaves
    // `count_` and StepCounter unchanged.
    const std::int32_t next = static_cast<std::int32_t>(static_cast<std::uint32_t>(count_) + 1u);
    TimeStep(s_, sw, threads_);
    count_ = next;
    s_.StepCounter = count_;
    lastSw_ = sw;
    // A HistoryError from AfterStep is caught inside Recording and never leaves Step.
    Recording([&](HistoryRecorder& r) { r.AfterStep(count_, s_, sw, record_); });
}

EngineOutcome RunEngine::Run(std::optional<std::int64_t> maxSteps, const Hooks& hooks) {
    EngineOutcome out;
    while (!maxSteps || out.steps < *maxSteps) {
        if (MustEnd()) break;
        // Without a switches hook, each step reuses the switches of the previous one.
        const StepSwitches sw = hooks.switches ? hooks.switches() : lastSw_;
        try {
            Step(sw);
        } catch (const FloatFault& f) {
            // A fault returns at once: `stopped` stays false and the failed step is not counted.
            out.fault = f;
            return out;
        }
        ++out.steps;
        if (hooks.afterStep) hooks.afterStep(count_);
        if (hooks.pause && hooks.pause()) break;
    }
    out.stopped = StopRequested();
    return out;
}

void RunEngine::Finish() {
    // A failing Mark or Flush goes through Recording like any step's failure.
    Recording([&](HistoryRecorder& r) {
        r.Mark(count_, s_, lastSw_, record_);
        r.Flush();
    });
}
