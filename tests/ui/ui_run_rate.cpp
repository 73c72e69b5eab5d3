// Steps per second of a run in the main window on the 60-taon lattice, with
// the listing shown and hidden. Run by hand; prints the rates and writes the
// state it starts from to the file named by the first argument (for the
// command-line tool's rate on the same state).
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "support/sample_states.h"
#include "ui_fixture.h"

namespace {

double Rate(Window& w, bool listing, int ms) {
    TMainForm& f = *w.form;
    f.ShowList->setChecked(listing);
    const int first = w.g.Sim.StepCounter;
    QElapsedTimer clock;
    QTimer::singleShot(ms, &f, [&f] { f.Go->click(); });
    clock.start();
    f.Go->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return (w.g.Sim.StepCounter - first) / seconds;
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
    Rate(w, true, 300);  // warm-up
    const double shown = Rate(w, true, ms);
    const double hidden = Rate(w, false, ms);
    std::printf("listing shown:  %.0f steps/s\nlisting hidden: %.0f steps/s\n", shown, hidden);
    std::printf("state: %s\n", file.toLocal8Bit().constData());
    return 0;
}
