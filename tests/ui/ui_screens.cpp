// Pictures of the Analysis windows on a real screen, run by hand under an X
// server with a window manager, e.g.
//   xvfb-run -s "-screen 0 1600x1000x24" sh -c 'openbox & sleep 1; ui_screens OUT'
// Writes OUT/main.png (the screen: the main window with a graphs window and
// the History window, as they open), OUT/stacked.png (a graphs window of
// stacked panels; OUT/stacked_16x10cm.png, the same saved at 16 x 10 cm,
// 300 dpi; OUT/stacked2_16x10cm.png and .pdf, two panels so) and OUT/frame.png (a movie frame of 1280 x 720 with its
// label), and OUT/movie.mp4 (every 5th snapshot at 1280 x 720); also the
// stacked figure as PDF (OUT/stacked_16x10cm.pdf) and the graphs window
// after a deep zoom and after Reset Zoom (OUT/deep_zoom.png,
// OUT/zoom_reset.png).
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QWheelEvent>
#include <QPushButton>

#include "history/history_recorder.h"
#include "core/time_step.h"
#include "support/sample_states.h"
#include "ui/analysis/graphs_window.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/movie_export.h"
#include "ui_fixture.h"

namespace {

void Grab(const QString& path, QWidget* window = nullptr) {
    QTest::qWait(2500);  // the window manager's frames, the charts' layout
    QScreen* s = QGuiApplication::primaryScreen();
    const QPixmap p = window ? s->grabWindow(0, window->frameGeometry().x(), window->frameGeometry().y(),
                                             window->frameGeometry().width(), window->frameGeometry().height())
                             : s->grabWindow(0);
    p.save(path);
    std::printf("%s: %dx%d\n", qPrintable(path), p.width(), p.height());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    ConfigHome home;
    StartWith(home, Movers());
    const QString history = home.path(QStringLiteral("movers.mrvh"));
    RecordHistory(history, Movers(), 5, 200);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QTest::qWait(500);
    w.dialogs.openAnswers << history;
    f.History1->trigger();
    f.HistoryWindow()->SelectStep(120);
    f.HistoryGraphs1->trigger();
    GraphsWindow* g = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* gw = qobject_cast<GraphsWindow*>(t)) g = gw;
    if (!g) return 1;
    g->SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}, {QuantityKind::MaxPairDistance},
                  {QuantityKind::Speed, 1}, {QuantityKind::Centre, 0, 0, 2}});
    Grab(out + QStringLiteral("/main.png"));
    // Where the windows stand (frames) and how small each may be made.
    for (QWidget* t : std::initializer_list<QWidget*>{&f, f.HistoryWindow(), g}) {
        const QRect r = t->frameGeometry();
        const QSize least = t->minimumSizeHint().expandedTo(t->minimumSize()) + (r.size() - t->size());
        std::printf("%s: %d,%d %dx%d, least %dx%d\n", t->metaObject()->className(), r.x(), r.y(), r.width(),
                    r.height(), least.width(), least.height());
    }
    if (const QWidget* b = f.findChild<QWidget*>(QStringLiteral("Blockade")))
        std::printf("blockade: %d,%d %dx%d\n", b->mapToGlobal(QPoint(0, 0)).x(), b->mapToGlobal(QPoint(0, 0)).y(),
                    b->width(), b->height());
    if (const QWidget* v = f.findChild<QWidget*>(QStringLiteral("ViewArea")))
        std::printf("view: %d,%d %dx%d\n", v->mapToGlobal(QPoint(0, 0)).x(), v->mapToGlobal(QPoint(0, 0)).y(),
                    v->width(), v->height());
    std::printf("go: %d,%d %dx%d\n", f.Go->mapToGlobal(QPoint(0, 0)).x(), f.Go->mapToGlobal(QPoint(0, 0)).y(),
                f.Go->width(), f.Go->height());
    g->Panels->setCurrentIndex(1);
    Grab(out + QStringLiteral("/stacked.png"), g);
    // The stacked figure saved at 16 x 10 cm, 300 dpi.
    g->ImageSizeMode->setCurrentIndex(2);
    g->ImageWidth->setValue(16);
    g->ImageHeight->setValue(10);
    g->ImageDpi->setValue(300);
    g->SaveImage(out + QStringLiteral("/stacked_16x10cm.png"));
    g->SaveImage(out + QStringLiteral("/stacked_16x10cm.pdf"));
    g->SaveImage(out + QStringLiteral("/stacked_16x10cm.svg"));
    // Two panels at the same size.
    const std::vector<CurveSpec> five = g->Curves();
    g->SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}});
    g->Panels->setCurrentIndex(1);
    QTest::qWait(200);  // the old axes' items go at the next turn of the event loop
    g->SaveImage(out + QStringLiteral("/stacked2_16x10cm.png"));
    g->SaveImage(out + QStringLiteral("/stacked2_16x10cm.pdf"));
    g->SetCurves(five);
    g->Panels->setCurrentIndex(1);
    for (const QString& e : w.dialogs.errors) std::printf("error: %s\n", qPrintable(e));
    // A deep zoom (sixty turns of the wheel in over the top panel), then
    // Reset Zoom.
    if (auto* view = g->findChild<QChartView*>()) {
        QChart* top = g->Chart();
        for (int k = 0; k < 60; ++k) {
            const QPoint at = view->mapFromScene(top->mapToScene(top->plotArea().center()));
            QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &e);
            QCoreApplication::processEvents();
        }
        Grab(out + QStringLiteral("/deep_zoom.png"), g);
        g->ResetZoom->click();
        Grab(out + QStringLiteral("/zoom_reset.png"), g);
    }

    MovieOptions o;
    o.historyPath = history;
    o.firstStep = 120;
    o.lastStep = 120;
    o.kind = MovieKind::Frames;
    o.frameSize = QSize(1280, 720);
    o.camera = MovieCamera::FitAll;
    o.label = MovieLabel::StepAndTime;
    o.output = home.path(QStringLiteral("frames"));
    const MovieResult r = ExportMovie(o, MovieViewOf(f, *f.viewArea(), f.viewState()), nullptr);
    if (!r.ok) return 2;
    QFile::remove(out + QStringLiteral("/frame.png"));
    QFile::copy(QDir(o.output).filePath(QStringLiteral("frame_00001.png")), out + QStringLiteral("/frame.png"));
    // The whole run as an MP4 of every 5th snapshot at 1280 x 720.
    MovieOptions m = o;
    m.firstStep = 0;
    m.lastStep = 200;
    m.stride = 5;
    m.kind = MovieKind::Mp4;
    m.ffmpeg = FindFfmpeg();
    m.framesPerSecond = 25;
    m.output = out + QStringLiteral("/movie.mp4");
    const MovieResult mr = ExportMovie(m, MovieViewOf(f, *f.viewArea(), f.viewState()), nullptr);
    std::printf("movie: %s, %d frames\n", mr.ok ? "written" : qPrintable(mr.error), mr.frames);
    // The windows as they stand, for a picture of the whole screen taken
    // from outside (import -window root) when MORVANE1_SCREENS_WAIT is set.
    if (qEnvironmentVariableIsSet("MORVANE1_SCREENS_WAIT")) {
        std::printf("ready\n");
        std::fflush(stdout);
        QTest::qWait(qEnvironmentVariableIntValue("MORVANE1_SCREENS_WAIT") * 1000);
    }
    return 0;
}
