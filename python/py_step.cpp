// Stepping from Python: the time step runs without the GIL, in chunks of
// about 50 ms (or of `every` steps when a callback wants them); between
// chunks the interpreter handles pending signals, so Ctrl+C ends the call
// after a completed step, and the callback sees the progress. Steps of
// several Python threads take turns on the shared worker pool, which keeps
// its callers apart itself. A run may be recorded into a history file
// through the history library, as the command-line tool records one.
//
// The step's bits need the x87 unit in its default mode: rounding to
// nearest, 64-bit precision, every exception masked (the fast step reads the
// status flags). A library loaded into the interpreter may have changed that
// for the calling thread; such a call is refused instead of giving other bits
// or a SIGFPE.
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "core/time_step.h"
#include "history/history_recorder.h"
#include "py_errors.h"
#include "py_state.h"
#include "py_values.h"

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

void CheckFloatMode() {
    unsigned short cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    // Exception masks (bits 0-5) all set, precision 11, rounding 00.
    if ((cw & 0x0F3F) != 0x033F) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the x87 control word of this thread is 0x%04x, not 0x037f (rounding to nearest, 64-bit "
                      "precision, exceptions masked); a library has changed it, and steps would not be exact",
                      cw);
        throw std::runtime_error(text);
    }
}

}  // namespace

void RunSteps(PyState& st, const StepRun& run) {
    BusyGuard busy(st);
    CheckFloatMode();
    if (run.n > kMaxStepCounter - st.stepCounter)
        throw py::value_error("the step counter would pass " + std::to_string(kMaxStepCounter) +
                              ", the programs' limit (it is " + std::to_string(st.stepCounter) + ")");

    std::optional<HistoryRecorder> rec;
    const auto record = [&](auto&& f) {
        try {
            py::gil_scoped_release nogil;
            f(*rec);
        } catch (const HistoryError& e) {
            rec.reset();
            RaiseHistoryError(e.what(), run.history, e.sysErrno);
        }
    };
    // The last completed step, then everything committed; an error here
    // only counts when no other is on its way.
    const auto finish = [&](bool raising) {
        if (!rec) return;
        try {
            record([&](HistoryRecorder& r) {
                r.Mark(st.stepCounter, st.s, run.sw, st.record);
                r.Flush();
            });
        } catch (const py::error_already_set&) {
            if (!raising) throw;
        }
    };
    if (!run.history.is_none()) {
        const std::string path = FsPath(run.history);
        try {
            py::gil_scoped_release nogil;
            rec.emplace(path, run.every > 0 ? run.every : 1);
        } catch (const HistoryError& e) {
            RaiseHistoryError(e.what(), run.history, e.sysErrno);
        }
        // A history holding another run from this step on is refused, as
        // the command-line tool refuses it; a continuation is recorded on.
        record([&](HistoryRecorder& r) { r.Start(st.stepCounter, st.s, run.sw, StartRule::Refuse, st.record); });
    }
    const bool perEvery = !run.callback.is_none() && run.every > 0;

    long long done = 0;
    while (done < run.n) {
        std::optional<FloatFault> fault;
        std::optional<HistoryError> historyFault;
        {
            py::gil_scoped_release nogil;
            const auto until = std::chrono::steady_clock::now() + kChunk;
            try {
                do {
                    TimeStep(st.s, run.sw, run.threads);
                    ++done;
                    ++st.stepCounter;
                    if (rec) rec->AfterStep(st.stepCounter, st.s, run.sw, st.record);
                } while (done < run.n && !(perEvery && done % run.every == 0) &&
                         std::chrono::steady_clock::now() < until);
            } catch (const FloatFault& f) {
                fault = f;
            } catch (const HistoryError& e) {
                historyFault = e;
            }
        }
        if (historyFault) {
            rec.reset();
            RaiseHistoryError(historyFault->what(), run.history, historyFault->sysErrno);
        }
        if (fault) {
            finish(true);
            RaiseFloatFault(*fault, st.stepCounter + 1);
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
