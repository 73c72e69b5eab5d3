// The window's run rate against the command line's: steps per second of
// runs of the 60-taon lattice in the main window (the run Go starts, on
// the document's worker, the window drawing what it is told of), with the
// listing shown and hidden, and the same steps without a window (the run
// engine on a copy of the state, as the command-line tool's run does).
// Each iteration is a pair of runs of kSteps steps from the same state; the
// rates are in steps/s, and the window's share is the median ratio.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>
#include <memory>

#include "app/run_engine.h"
#include "app/run_thread.h"
#include "bench_end.h"
#include "support/sample_states.h"
#include "ui_fixture.h"

namespace {

constexpr int kSteps = 300;

// One window for every benchmark: building it is no part of a run.
struct Shown {
    ConfigHome home;
    std::unique_ptr<Window> w;
    QString file;
    Shown() {
        file = home.path(QStringLiteral("lattice.mrv1"));
        WriteState(file, LatticeState(0.0001L));
        home.writeStartFile(file.toLocal8Bit());
        w = std::make_unique<Window>();
        w->form->show();
        (void)QTest::qWaitForWindowExposed(w->form.get());
        Window::settle();
    }
};

Shown& TheWindow() {
    static Shown* s = [] {
        auto* shown = new Shown;
        AtBenchEnd([shown] { delete shown; });
        return shown;
    }();
    return *s;
}

// The cost of a step depends a little on the state, which a run leaves
// changed: every run here, in the window or not, starts from the lattice
// as the file holds it.
const SimState& FromTheStart() {
    Shown& s = TheWindow();
    s.w->g.Open(s.file.toStdString());
    return s.w->g.Sim();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// kSteps steps without a window, as the command-line tool's run does them.
double HeadlessSeconds() {
    Window& w = *TheWindow().w;
    SimState s = FromTheStart();
    TaonFileRecord record = w.g.Record();
    const auto t0 = std::chrono::steady_clock::now();
    RunEngine engine(s, record, w.g.Switches(), 0, RecordingFailurePolicy::StopRecording);
    engine.Run(kSteps, {});
    engine.Finish();
    return Seconds(t0);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The same steps in the window; false when the run did not end. `gui`: the
// window's own thread's CPU time meanwhile.
bool WindowSeconds(double& seconds, double& gui) {
    Window& w = *TheWindow().w;
    FromTheStart();
    const double cpu0 = ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    w.form->StartRun(kSteps);
    const bool ended = WaitForRunEnd(*w.form);
    seconds = Seconds(t0);
    gui = ThreadCpuSeconds() - cpu0;
    return ended && w.g.Sim().StepCounter == kSteps;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The same steps on a worker thread as the window's run does them, with
// nobody taking them.
double WorkerSeconds(int keepPositions) {
    Window& w = *TheWindow().w;
    const SimState s = FromTheStart();
    RunSettings settings;
    settings.maxSteps = kSteps;
    settings.keepPositions = keepPositions;
    settings.wakeInterval = std::chrono::milliseconds(33);
    const auto t0 = std::chrono::steady_clock::now();
    RunThread t(s, w.g.Record(), w.g.Switches(), nullptr, settings, [] {});
    t.Start();
    t.Join();
    return Seconds(t0);
}

// The worker alone against the command line's loop: what the thread, the
// mailbox and the kept positions cost, without a window.
void BM_WorkerRun(benchmark::State& st) {
    std::vector<double> shares;
    for (auto _ : st) {
        const double alone = HeadlessSeconds();
        const double worker = WorkerSeconds(static_cast<int>(st.range(0)));
        st.SetIterationTime(worker);
        shares.push_back(alone / worker);
    }
    st.counters["share %"] = 100 * Median(shares);
}


// Each iteration is a pair: the run without a window, then the same run in
// the window (the time measured). A busy machine slows both of a pair
// alike, so the window's share is the median of the pairs' ratios.
void BM_WindowRun(benchmark::State& st) {
    TheWindow().w->form->ShowList->setChecked(st.range(0) == 1);
    std::vector<double> shares;
    double headless = 0, window = 0, gui = 0;
    for (auto _ : st) {
        const double alone = HeadlessSeconds();
        double inWindow = 0, guiCpu = 0;
        if (!WindowSeconds(inWindow, guiCpu)) {
            st.SkipWithError("the window's run did not do its steps");
            break;
        }
        st.SetIterationTime(inWindow);
        headless += alone;
        window += inWindow;
        gui += guiCpu;
        shares.push_back(alone / inWindow);
    }
    const double runs = static_cast<double>(shares.size());
    st.counters["window steps/s"] = kSteps * runs / window;
    st.counters["cli steps/s"] = kSteps * runs / headless;
    st.counters["share %"] = 100 * Median(shares);
    // The window's thread's CPU per second of the run: what the screen costs.
    st.counters["gui cpu %"] = 100 * gui / window;
}

}  // namespace

BENCHMARK(BM_WorkerRun)->ArgName("keep")->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
BENCHMARK(BM_WindowRun)->ArgName("listing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(4.0);
