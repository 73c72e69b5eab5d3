// Stepping from Python: the time step runs without the GIL, in chunks of
// about 50 ms; between chunks the interpreter handles pending signals, so
// Ctrl+C ends the call after a completed step. The shared worker pool serves
// one step at a time, so steps of several Python threads take turns.
#include <chrono>
#include <mutex>
#include <optional>

#include "core/time_step.h"
#include "python/py_errors.h"
#include "python/py_state.h"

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

}  // namespace

void RunSteps(PyState& st, long long n, const StepSwitches& sw, int threads) {
    BusyGuard busy(st);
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
