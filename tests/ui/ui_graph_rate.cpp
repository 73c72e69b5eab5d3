// Steps per second of a run in the main window on the 60-taon lattice,
// with no graph and with one graphs window of four curves open (sampling
// every 10 ms, and every step), runs interleaved back to back and repeated.
// Besides the wall-clock rate (noisy on a shared machine) it reports the CPU
// time of the window's thread per step, and the time spent in the graph's own
// handler after each step, measured between two handlers connected before
// and after the graphs window's. Run by hand:
// ui_graph_rate [seconds per run] [rounds].
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "support/sample_states.h"
#include "ui/analysis/graphs_window.h"
#include "ui_fixture.h"

namespace {

// CPU time of the calling thread (the window's): the worker threads of the
// step wait by spinning, so the process's CPU time grows with any pause of
// the window thread and says little about the window's own work.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

struct Run {
    double rate = 0;          // steps per wall second
    double cpuPerStep = 0;    // window thread CPU microseconds per step
};

Run Rate(Window& w, int ms) {
    TMainForm& f = *w.form;
    const int first = w.g.Sim().StepCounter;
    QElapsedTimer clock;
    QTimer::singleShot(ms, &f, [&f] { f.Go->click(); });
    const double cpu0 = CpuSeconds();
    clock.start();
    f.Go->click();
    WaitForRunEnd(f);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const int steps = w.g.Sim().StepCounter - first;
    return {steps / seconds, 1e6 * (CpuSeconds() - cpu0) / steps};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ConfigHome home;
    const QString file = home.path(QStringLiteral("lattice.mrv1"));
    WriteState(file, LatticeState(0.0001L));
    home.writeStartFile(file.toLocal8Bit());
    Window w;
    w.show();
    const int ms = argc > 1 ? static_cast<int>(std::atof(argv[1]) * 1000) : 3000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    w.form->ShowList->setChecked(false);  // the fastest run: the largest share for sampling
    Rate(w, 300);                          // warm-up

    // The graph's handler runs between these two.
    using Clock = std::chrono::steady_clock;
    Clock::time_point before;
    double handlerSeconds = 0;
    struct OnStep : DocumentListener {
        std::function<void()> f;
        void StepDone() override { f(); }
    } first, last;
    first.f = [&] { before = Clock::now(); };
    last.f = [&] { handlerSeconds += std::chrono::duration<double>(Clock::now() - before).count(); };
    w.g.AddListener(&first);
    auto* g = new GraphsWindow(w.g, w.dialogs);
    w.g.AddListener(&last);
    g->show();
    const std::vector<CurveSpec> four = {{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance},
                                         {QuantityKind::MaxPairDistance}, {QuantityKind::CentreDrift}};
    std::vector<double> none, every10ms, everyStep, cpuNone, cpu10ms, cpuStep, share10ms, shareStep;
    auto measure = [&](std::vector<double>& rates, std::vector<double>& cpu, std::vector<double>* share) {
        handlerSeconds = 0;
        const int first = w.g.Sim().StepCounter;
        QElapsedTimer clock;
        clock.start();
        const Run r = Rate(w, ms);
        const double wall = clock.nsecsElapsed() / 1e9;
        rates.push_back(r.rate);
        cpu.push_back(r.cpuPerStep);
        if (share) share->push_back(100 * handlerSeconds / wall);
        (void)first;
    };
    auto withoutGraph = [&] {
        g->hide();
        g->SetCurves({});
        measure(none, cpuNone, nullptr);
    };
    auto withGraph = [&] {
        g->show();
        g->SetCurves(four);
        g->SetRule({SampleEvery::Milliseconds, 10, 1});
        measure(every10ms, cpu10ms, &share10ms);
        g->SetCurves(four);
        g->SetRule({SampleEvery::Steps, 10, 1});
        measure(everyStep, cpuStep, &shareStep);
    };
    for (int r = 0; r < rounds; ++r) {
        // Alternate which comes first, so that a drift of the machine's load
        // does not favour one side.
        if (r % 2 == 0) {
            withoutGraph();
            withGraph();
        } else {
            withGraph();
            withoutGraph();
        }
        std::printf("round %d: steps/s none %.0f | 10 ms %.0f (%+.1f %%) | every step %.0f (%+.1f %%); "
                    "CPU us/step %.0f | %.0f | %.0f; handler share of wall time %.2f %% | %.2f %%\n",
                    r + 1, none.back(), every10ms.back(), 100 * (every10ms.back() / none.back() - 1), everyStep.back(),
                    100 * (everyStep.back() / none.back() - 1), cpuNone.back(), cpu10ms.back(), cpuStep.back(),
                    share10ms.back(), shareStep.back());
        std::fflush(stdout);
    }
    {
        // The cost of bringing the chart up to date and painting it once.
        g->SetCurves(four);
        g->SetRule({SampleEvery::Milliseconds, 10, 1});
        Rate(w, ms);
        QElapsedTimer clock;
        const double cpu0 = CpuSeconds();
        clock.start();
        for (int k = 0; k < 20; ++k) {
            g->ResetZoom->click();  // rebuilds the series
            g->repaint();
        }
        std::printf("chart repaint: %.1f ms wall, %.1f ms CPU each (%zu samples)\n", clock.nsecsElapsed() / 20e6,
                    (CpuSeconds() - cpu0) * 1000 / 20, g->Samples().samples.size());
    }
    const double n = Median(none), t = Median(every10ms), s = Median(everyStep);
    std::printf("median steps/s: none %.0f, 10 ms %.0f (%+.1f %%), every step %.0f (%+.1f %%)\n", n, t,
                100 * (t / n - 1), s, 100 * (s / n - 1));
    std::printf("median CPU us/step: none %.0f, 10 ms %.0f (%+.1f %%), every step %.0f (%+.1f %%)\n", Median(cpuNone),
                Median(cpu10ms), 100 * (Median(cpu10ms) / Median(cpuNone) - 1), Median(cpuStep),
                100 * (Median(cpuStep) / Median(cpuNone) - 1));
    std::printf("median share of the graph's step handler in wall time: 10 ms %.2f %%, every step %.2f %%\n",
                Median(share10ms), Median(shareStep));
    w.g.RemoveListener(&first);
    w.g.RemoveListener(&last);
    return 0;
}
