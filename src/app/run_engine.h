// The one run engine of every front end (the window, the command-line tool's
// run and history continue, the Python module's step): steps of a state,
// each numbered by the engine's own count, the history recording of the
// first, every K-th and last step, the commit at the end, a stop request
// that may come from any thread, and one policy for a failing recording.
//
// A run is: StartRecording (when recording) with the caller's answer to a
// history that holds another run, then Run as often as the caller likes
// (Python runs in chunks), then Finish. The engine works on the caller's
// state and record; it does no locking of its own beyond the stop flag, so
// a caller sharing the state with another thread keeps that thread out
// while a step runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/sim_state.h"
#include "history/history_error.h"
#include "history/history_recorder.h"
#include "app/recording_question.h"
#include "persist/state_file.h"

// The start of a recorded run, the one way every front end starts one.
// `recorder`: the recorder to go on with (one over the new file after a
// NewFile answer), or null when refused; `refusal` says why: Kind::Conflict
// when the history holds another run from this step on and the answer was
// Cancel (the message names the history and the step), another kind when
// the history could not be written (DiskFull: a history made for the run is
// removed again).
struct RecordingStart {
    std::unique_ptr<HistoryRecorder> recorder;
    std::optional<HistoryError> refusal;
};

// Records the state before the first step (at `step`) into rec's history,
// asking `ask` when it holds another run (unset: Cancel). Never throws a
// HistoryError.
RecordingStart StartRecording(std::unique_ptr<HistoryRecorder> rec, std::int64_t step, const SimState& s,
                              const StepSwitches& sw, TaonFileRecord& record, const AskConflict& ask);

// The answers of the two front ends that ask nobody: the command-line
// tool's --truncate-history (DropLater, else Cancel) and Python's (Cancel).
AskConflict FixedAnswer(ConflictChoice choice);

// What a recording failure during the run does.
enum class RecordingFailurePolicy {
    StopRecording,  // the recording ends, the run goes on (the window, the command line)
    StopRun,        // the run ends after the step that failed to record (Python)
};

struct EngineOutcome {
    std::int64_t steps = 0;                  // steps completed by this call
    std::optional<FloatFault> fault;         // the failing step's fault; the state is that of the last step
    bool stopped = false;                    // a stop request ended it
};

class RunEngine {
public:
    // s.StepCounter is the count the run starts from; sw the switches of
    // its steps unless Hooks::switches says otherwise. threads <= 0: all cores.
    RunEngine(SimState& s, TaonFileRecord& record, const StepSwitches& sw, int threads,
              RecordingFailurePolicy policy);
    ~RunEngine();
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // The recorder the run records into (already started), or none.
    void Record(std::unique_ptr<HistoryRecorder> rec);
    // Gives the recorder back (after Finish), or null when it was dropped.
    std::unique_ptr<HistoryRecorder> TakeRecorder();
    HistoryRecorder* Recorder() const { return rec_.get(); }

    // Steps until maxSteps are done (none: no limit), a stop request, a
    // fault, the recording's failure under StopRun, or pause() says so.
    // switches() gives the switches of each step (asked before it);
    // afterStep(step) is told after each step and its recording.
    struct Hooks {
        std::function<StepSwitches()> switches;
        std::function<void(std::int64_t step)> afterStep;
        std::function<bool()> pause;
    };
    EngineOutcome Run(std::optional<std::int64_t> maxSteps, const Hooks& hooks);
    // One step with sw. Throws FloatFault (the state stays as after the last
    // completed step).
    void Step(const StepSwitches& sw);

    // The last completed step recorded (unless it already is) and every
    // snapshot committed. A failure here counts as a recording failure.
    void Finish();

    // From any thread: the run ends after the step under way.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    // The run must end: stop requested, or the recording failed under StopRun.
    bool MustEnd() const;

    // The run's own count: the number of the last completed step.
    std::int32_t Count() const { return count_; }
    // The state the count continues from is replaced (Open during a run);
    // the count goes on.
    SimState& State() { return s_; }

    // The first recording failure, kept with its path and errno; the
    // recording stopped there.
    const std::optional<HistoryError>& RecordingFailure() const { return failure_; }
    // Told once, when a recording failure stops the recording.
    std::function<void(const HistoryError&)> onRecordingFailure;

private:
    template <class F>
    void Recording(F f);

    SimState& s_;
    TaonFileRecord& record_;
    int threads_;
    RecordingFailurePolicy policy_;
    std::unique_ptr<HistoryRecorder> rec_;
    std::optional<HistoryError> failure_;
    std::atomic<bool> stop_{false};
    std::int32_t count_;
    StepSwitches lastSw_;  // those of the last completed step (for the last snapshot), or the run's
};
