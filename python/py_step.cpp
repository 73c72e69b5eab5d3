// Stepping from Python: the time step runs without the GIL, in chunks of
// about 50 ms; between chunks the interpreter handles pending signals, so
// Ctrl+C ends the call after a completed step. The shared worker pool serves
// one step at a time, so steps of several Python threads take turns.
//
// The step's bits need the x87 unit in its default mode: rounding to
// nearest, 64-bit precision, every exception masked (the fast step reads the
// status flags). A library loaded into the interpreter may have changed that
// for the calling thread; such a call is refused instead of giving other bits
// or a SIGFPE.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/time_step.h"
#include "py_errors.h"
#include "py_state.h"

namespace {

std::mutex stepMutex;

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

void RunSteps(PyState& st, long long n, const StepSwitches& sw, int threads) {
    BusyGuard busy(st);
    CheckFloatMode();
    long long done = 0;
    while (done < n) {
        std::optional<FloatFault> fault;
        {
            py::gil_scoped_release nogil;
            std::lock_guard<std::mutex> lock(stepMutex);
            const auto until = std::chrono::steady_clock::now() + kChunk;
            try {
                do {
                    TimeStep(st.s, sw, threads);
                    ++done;
                    ++st.stepCounter;
                } while (done < n && std::chrono::steady_clock::now() < until);
            } catch (const FloatFault& f) {
                fault = f;
            }
        }
        if (fault) RaiseFloatFault(*fault, st.stepCounter + 1);
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
}
