// Stepping from Python: the time step runs without the GIL, in chunks of
// about 50 ms (or of `every` steps when a callback wants them); between
// chunks the interpreter handles pending signals, so Ctrl+C ends the call
// after a completed step, and the callback sees the progress. Steps of
// several Python threads take turns on the shared worker pool, which keeps
// its callers apart itself. The steps and the recording are the
// application's run engine, as in the window and the command-line tool; a
// run is recorded into the History's own open file, whose writer lock the
// History holds from open to close.
//
// The step's bits need the x87 unit and the SSE unit in their default modes
// (core/float_mode.h): rounding to nearest, 64-bit precision, every
// exception masked. A library loaded into the interpreter may have changed
// either for the calling thread; such a call is refused, naming the
// register, instead of giving other bits or a SIGFPE.
#include <chrono>

#include "app/run_engine.h"
#include "history/history_recorder.h"
#include "py_errors.h"
#include "py_float_mode.h"
#include "py_state.h"

namespace {

struct BusyGuard {
    explicit BusyGuard(PyState& st) : st(st) {
        CheckIdle(st);
        st.busy = true;
    }
    ~BusyGuard() { st.busy = false; }
    PyState& st;
};

constexpr auto kChunk = std::chrono::milliseconds(50);

}  // namespace

void RunSteps(PyState& st, const StepRun& run) {
    BusyGuard busy(st);
    RequireDefaultFloatMode("State.step()");
    if (run.n > kMaxStepCounter - st.stepCounter)
        throw py::value_error("the step counter would pass " + std::to_string(kMaxStepCounter) +
                              ", the programs' limit (it is " + std::to_string(st.stepCounter) + ")");

    // The application's run engine: a failing recording ends the run after
    // the step that failed to record, and raises.
    st.s.StepCounter = static_cast<std::int32_t>(st.stepCounter);
    RunEngine engine(st.s, st.record, run.sw, run.threads, RecordingFailurePolicy::StopRun);
    const auto raiseRecording = [&] {
        const HistoryError& e = *engine.RecordingFailure();
        RaiseHistoryError(e, run.shown);
    };
    if (run.history) {
        // The History's own file, with the writer lock it holds from open to
        // close: nobody else can record into it between two calls.
        try {
            py::gil_scoped_release nogil;
            // A history holding another run from this step on is refused, as
            // the command-line tool refuses it; a continuation is recorded on.
            RecordingStart start =
                StartRecording(std::make_unique<HistoryRecorder>(*run.history, run.every > 0 ? run.every : 1),
                               st.stepCounter, st.s, run.sw, st.record, FixedAnswer(ConflictChoice::Cancel));
            if (start.refusal) throw *start.refusal;
            auto rec = std::move(start.recorder);
            engine.Record(std::move(rec));
        } catch (const HistoryError& e) {
            RaiseHistoryError(e, run.shown);
        }
    }
    // The last completed step, then everything committed; an error here
    // only counts when no other is on its way.
    const auto finish = [&](bool raising) {
        {
            py::gil_scoped_release nogil;
            engine.Finish();
        }
        st.stepCounter = engine.Count();
        if (engine.RecordingFailure() && !raising) raiseRecording();
    };
    const bool perEvery = !run.callback.is_none() && run.every > 0;

    long long done = 0;
    while (done < run.n) {
        EngineOutcome out;
        {
            py::gil_scoped_release nogil;
            const auto until = std::chrono::steady_clock::now() + kChunk;
            RunEngine::Hooks hooks;
            long long chunkDone = done;
            hooks.pause = [&] {
                ++chunkDone;
                return (perEvery && chunkDone % run.every == 0) || std::chrono::steady_clock::now() >= until;
            };
            out = engine.Run(run.n - done, hooks);
        }
        done += out.steps;
        st.stepCounter = engine.Count();
        if (out.fault) {
            finish(true);
            RaiseFloatFault(*out.fault, st.stepCounter + 1);
        }
        if (engine.RecordingFailure()) {
            finish(true);
            raiseRecording();
        }
        try {
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
            if (!run.callback.is_none() && (!perEvery || done % run.every == 0 || done == run.n)) run.callback(done);
        } catch (...) {
            finish(true);
            throw;
        }
    }
    finish(false);
}
