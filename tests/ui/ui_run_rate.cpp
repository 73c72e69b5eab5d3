// Steps per second of a run in the main window on the 60-taon lattice, with
// the listing shown and hidden. Run by hand; prints the rates and writes the
// state it starts from to the file named by the first argument (for the
// command-line tool's rate on the same state).
//
//   ui_run_rate [state file] [ms per run] [pairs]
//
// With a number of pairs, it also runs the steps without a window (the
// command-line tool's loop: the same step on a copy of the state, the same
// threads) right before each window run, and prints each window run's share
// of that rate and the median shares. Runs side by side in one process see
// the same machine, which a busy shared machine otherwise spoils.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/time_step.h"
#include "support/sample_states.h"
#include "ui_fixture.h"

namespace {

double Rate(Window& w, bool listing, int ms) {
    TMainForm& f = *w.form;
    f.ShowList->setChecked(listing);
    const int first = w.g.Sim().StepCounter;
    QElapsedTimer clock;
    QTimer::singleShot(ms, &f, [&f] { f.Go->click(); });
    clock.start();
    f.Go->click();
    WaitForRunEnd(f);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return (w.g.Sim().StepCounter - first) / seconds;
}

// The command-line tool's loop on a copy of the window's state.
double HeadlessRate(const Window& w, int ms) {
    SimState s = w.g.Sim();
    const StepSwitches sw = w.form->CurrentSwitches();
    QElapsedTimer clock;
    clock.start();
    long long steps = 0;
    while (clock.elapsed() < ms) {
        TimeStep(s, sw);
        ++steps;
    }
    return steps / (clock.nsecsElapsed() / 1e9);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ConfigHome home;
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : home.path(QStringLiteral("lattice.mrv1"));
    WriteState(file, LatticeState(0.0001L));
    home.writeStartFile(file.toLocal8Bit());
    Window w;
    w.show();
    const int ms = argc > 2 ? atoi(argv[2]) : 4000;
    const int pairs = argc > 3 ? atoi(argv[3]) : 0;
    Rate(w, true, 300);  // warm-up
    const double shown = Rate(w, true, ms);
    const double hidden = Rate(w, false, ms);
    std::printf("listing shown:  %.0f steps/s\nlisting hidden: %.0f steps/s\n", shown, hidden);
    std::printf("state: %s\n", file.toLocal8Bit().constData());
    if (pairs <= 0) return 0;

    std::vector<double> shownShare, hiddenShare;
    for (int k = 0; k < pairs; ++k) {
        for (bool listing : {true, false}) {
            const double alone = HeadlessRate(w, ms);
            const double window = Rate(w, listing, ms);
            (listing ? shownShare : hiddenShare).push_back(window / alone);
            std::printf("pair %d, listing %s: window %.0f, without window %.0f steps/s, %.1f %%\n", k + 1,
                        listing ? "shown " : "hidden", window, alone, 100 * window / alone);
            std::fflush(stdout);
        }
    }
    std::printf("median share, listing shown:  %.1f %%\nmedian share, listing hidden: %.1f %%\n",
                100 * Median(shownShare), 100 * Median(hiddenShare));
    return 0;
}
