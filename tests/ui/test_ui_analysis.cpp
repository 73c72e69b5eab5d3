// The Analysis menu: graphs sampled during a run (samples, last sample,
// gaps, zoom, exports), pictures of the view at 1x and 2x, and trails (off:
// the plain picture; on: fading lines; cleared by a view change or a new
// state).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <functional>

#include "analysis/samples_csv.h"
#include "core/time_step.h"
#include "history/history_recorder.h"
#include "support/sample_states.h"
#include "ui/analysis/graphs_window.h"
#include "ui/canvas/qt_canvas.h"
#include "ui_fixture.h"
#include "view/scene_drawing.h"

namespace {

void RunSteps(TMainForm& f, int steps) {
    AtStep(f, steps, [&f] { f.Go->click(); });
    f.Go->click();
}

// Three taons far apart, moving fast enough to leave trails of several
// pixels per step: slots 1, 2 and 21 (two groups).
SimState Movers() {
    SimState s = EasySquareState(0.02L);
    for (int k = 1; k <= 60; ++k) s.Present[k] = 0;
    SetTaon(s, 1, -1.5L, 0, -1, 1, 0, 0);
    SetTaon(s, 2, 1.5L, 0, 0, 0, 0, 1);
    SetTaon(s, 21, 0, 0, 1.2L, -1, 0, 0.5L);
    return s;
}

QList<GraphsWindow*> GraphWindows() {
    QList<GraphsWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<GraphsWindow*>(w)) out << g;
    return out;
}

QImage PlainPicture(Window& w) {
    // The view drawn as the program draws it without trails.
    QImage img = w.picture().copy();
    img.fill(Qt::white);
    SimState sim = w.g.Sim;
    ViewState view = w.g.View;
    QtCanvas c(img, w.form->font());
    DrawTaons(sim, view, c, ViewArea{w.form->frameGeometry().width(), w.form->viewArea()->height()},
              w.form->Rovozivu->isChecked());
    return img;
}

int NonBlack(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::black)) ++n;
    return n;
}

}  // namespace

class AnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void menuSitsBeforeHelp();
    void graphSamplesARun();
    void graphGapsZoomAndLogScale();
    void graphExports();
    void pictureAtOneAndTwoTimes();
    void trailsOffIsThePlainPicture();
    void trailsFadeAndAreCleared();
    void graphsOfAHistoryFile();
    void cleanup() {
        for (GraphsWindow* g : GraphWindows()) delete g;
    }
};

void AnalysisTest::menuSitsBeforeHelp() {
    ConfigHome home;
    Window w;
    const QList<QAction*> top = w.form->menuBar()->actions();
    const int analysis = top.indexOf(w.form->Analysis1->menuAction());
    QVERIFY(analysis > 0);
    QCOMPARE(top.indexOf(w.form->Help0->menuAction()), analysis + 1);
    QVERIFY(w.form->Trails1->isCheckable() && !w.form->Trails1->isChecked());
    QCOMPARE(w.form->ViewTrails.length, 200);
    // Several graphs windows may be open at once.
    w.form->Graphs1->trigger();
    w.form->Graphs1->trigger();
    QCOMPARE(GraphWindows().size(), 2);
    QVERIFY(!GraphWindows()[0]->isModal());
    // They go with the main window, which ends the program.
    w.form.reset();
    QCOMPARE(GraphWindows().size(), 0);
}

void AnalysisTest::graphSamplesARun() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    QCOMPARE(g->Curves().size(), 4u);  // a graph of four curves to start with
    g->SetRule({SampleEvery::Steps, 0, 5});
    g->SetCurves({{QuantityKind::Distance, 1, 2}, {QuantityKind::Speed, 7}, {QuantityKind::Kinetic},
                  {QuantityKind::Centre, 0, 0, 2}});
    // Opening samples the state in place (step 0).
    QCOMPARE(g->Samples().samples.size(), 1u);

    RunSteps(f, 23);
    const int last = w.g.Sim.StepCounter;
    QVERIFY(last >= 23);
    std::vector<std::int32_t> expected;
    for (int s = 0; s <= last; s += 5) expected.push_back(s);
    if (last % 5 != 0) expected.push_back(last);
    std::vector<std::int32_t> steps;
    for (const Sample& s : g->Samples().samples) steps.push_back(s.step);
    QCOMPARE(steps, expected);
    // The last sample is the final state, to the last bit.
    const Sample& end = g->Samples().samples.back();
    for (std::size_t i = 0; i < g->Curves().size(); ++i)
        QVERIFY(end.values[i] == Evaluate(w.g.Sim, g->Curves()[i], g->Samples().reference));
    QVERIFY(end.values[0] != g->Samples().samples.front().values[0]);

    // A second run goes on sampling; Open starts afresh at step 0.
    RunSteps(f, last + 3);
    QCOMPARE(g->Samples().samples.back().step, w.g.Sim.StepCounter);
    w.dialogs.openAnswers << home.path(QStringLiteral("run.mrv1"));
    f.Open1->trigger();
    QCOMPARE(g->Samples().samples.size(), 1u);
    QCOMPARE(g->Samples().samples[0].step, 0);
}

void AnalysisTest::graphGapsZoomAndLogScale() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    g->SetRule({SampleEvery::Steps, 0, 1});
    // Slot 9 is empty: its distance cannot be computed. Slot 1 starts at rest.
    g->SetCurves({{QuantityKind::Distance, 1, 9}, {QuantityKind::Distance, 1, 3}, {QuantityKind::Speed, 1}});
    RunSteps(*w.form, 10);
    g->Refresh();
    QCOMPARE(g->SegmentCount(0), 0);
    QVERIFY(g->LegendText(0).contains(QStringLiteral("not computable")));
    QCOMPARE(g->SegmentCount(1), 1);
    QCOMPARE(g->LegendText(1), QStringLiteral("distance 1-3"));
    QVERIFY(w.dialogs.errors.isEmpty());  // no error box for a sample

    // Zoom by rubber band (the chart's zoomIn), by wheel, and the reset.
    auto* x = qobject_cast<QValueAxis*>(g->Chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    const double fullMin = x->min(), fullMax = x->max();
    QCOMPARE(fullMax, double(w.g.Sim.StepCounter));
    const QRectF plot = g->Chart()->plotArea();
    g->Chart()->zoomIn(QRectF(plot.left() + plot.width() / 4, plot.top(), plot.width() / 4, plot.height()));
    QVERIFY(x->max() - x->min() < (fullMax - fullMin) / 2);
    g->ResetZoom->click();
    QCOMPARE(x->min(), fullMin);
    QCOMPARE(x->max(), fullMax);
    QChartView* chartView = g->findChild<QChartView*>();
    QVERIFY(chartView);
    const QPoint mid = chartView->rect().center();
    QWheelEvent wheel(mid, chartView->mapToGlobal(mid), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(chartView->viewport(), &wheel);
    QVERIFY(x->max() - x->min() < fullMax - fullMin);
    g->ResetZoom->click();

    // Log scale: the speed at rest (step 0) is left out with its note.
    g->LogY->setChecked(true);
    QVERIFY(qobject_cast<QLogValueAxis*>(g->Chart()->axes(Qt::Vertical).value(0)));
    QVERIFY(g->LegendText(2).contains(QStringLiteral("not positive")));
    QVERIFY(g->SegmentCount(2) >= 1);
}

void AnalysisTest::graphExports() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    g->SetRule({SampleEvery::Steps, 0, 2});
    g->SetCurves({{QuantityKind::Distance, 1, 2}, {QuantityKind::Speed, 5}});
    RunSteps(*w.form, 6);
    g->show();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->Refresh();

    const QString csv = home.path(QStringLiteral("g.csv")), png = home.path(QStringLiteral("g.png")),
                  svg = home.path(QStringLiteral("g.svg"));
    w.dialogs.saveAnswers << csv << png << svg;
    g->SaveDataButton->click();
    g->SaveImageButton->click();
    g->SaveImageButton->click();
    QVERIFY(w.dialogs.errors.isEmpty());

    QFile c(csv);
    QVERIFY(c.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(c.readAll());
    QCOMPARE(text, QString::fromStdString(SamplesCsv(g->Curves(), g->Samples().samples)));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), int(g->Samples().samples.size()) + 1);
    QCOMPARE(lines[0], QStringLiteral("step,distance 1-2,speed 5"));
    QVERIFY(lines[1].startsWith(QStringLiteral("0,")));
    QVERIFY(lines[1].endsWith(QLatin1Char(',')));  // slot 5 is empty: an empty cell
    const QStringList lastCells = lines.last().split(QLatin1Char(','));
    QCOMPARE(std::strtold(lastCells[1].toLatin1().constData(), nullptr), *SlotDistance(w.g.Sim, 1, 2));

    const QImage image(png);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), g->findChild<QChartView*>()->size());

    QFile s(svg);
    QVERIFY(s.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&s);
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
}

void AnalysisTest::pictureAtOneAndTwoTimes() {
    ConfigHome home;
    StartWith(home, Movers());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QString one = home.path(QStringLiteral("one.png")), two = home.path(QStringLiteral("two.png"));
    w.dialogs.saveAnswers << one << two;
    f.SavePicture1->trigger();
    f.PictureScale1->actions()[1]->trigger();  // 2x
    f.SavePicture1->trigger();

    const QImage a(one), b(two);
    QCOMPARE(a.size(), w.picture().size());
    QCOMPARE(a.convertToFormat(QImage::Format_RGB32), w.picture().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(b.size(), w.picture().size() * 2);
    const QColor yellow(255, 255, 0), fuchsia(255, 0, 255);
    const int x = w.g.View.ScreenX[1], y = w.g.View.ScreenY[1];
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) QCOMPARE(b.pixelColor(2 * x + dx, 2 * y + dy), yellow);
    QCOMPARE(b.pixelColor(2 * x + 4, 2 * y), QColor(Qt::black));
    QCOMPARE(b.pixelColor(2 * x - 1, 2 * y), QColor(Qt::black));
    QCOMPARE(b.pixelColor(2 * w.g.View.ScreenX[21] + 3, 2 * w.g.View.ScreenY[21] + 3), fuchsia);

    // The spiral turning with spin on: drawing it again at 4x neither turns
    // it once more nor changes the view; its lines are four pixels wide.
    f.Spiral1->trigger();
    f.ShowSpin->trigger();
    w.g.View.DeltaPhi = 0.2L;
    f.RedrawViewNow();
    const SimState before = w.g.Sim;
    const ViewState viewBefore = w.g.View;
    const QImage four = f.PictureAtScale(4);
    QCOMPARE(four.size(), w.picture().size() * 4);
    for (int k = 1; k <= 19; ++k) {
        QCOMPARE(w.g.Sim.ShownX[k], before.ShownX[k]);
        QCOMPARE(w.g.Sim.ShownZ[k], before.ShownZ[k]);
    }
    QCOMPARE(w.g.View.DeltaPhi, viewBefore.DeltaPhi);
    const int shown = NonBlack(w.picture()), scaled = NonBlack(four);
    QVERIFY2(scaled > 10 * shown && scaled < 20 * shown, qPrintable(QStringLiteral("%1 %2").arg(shown).arg(scaled)));
    // Where the view shows the figure's points, the 4x picture does too
    // (a further turn by the standing increment would move them).
    for (int k = 1; k <= 19; ++k) {
        const int px = w.g.View.ScreenX[k], py = w.g.View.ScreenY[k];
        QVERIFY(w.picture().pixelColor(px, py) != QColor(Qt::black));
        QVERIFY2(four.pixelColor(4 * px + 2, 4 * py + 2) != QColor(Qt::black), qPrintable(QString::number(k)));
    }
}

void AnalysisTest::trailsOffIsThePlainPicture() {
    ConfigHome home;
    StartWith(home, Movers());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RunSteps(f, 10);
    QCOMPARE(w.picture(), PlainPicture(w));
    // On, run, off again: the picture is the plain one once more.
    f.Trails1->trigger();
    RunSteps(f, 20);
    QVERIFY(w.picture() != PlainPicture(w));
    f.Trails1->trigger();
    QCOMPARE(w.picture(), PlainPicture(w));
}

void AnalysisTest::trailsFadeAndAreCleared() {
    ConfigHome home;
    StartWith(home, Movers());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.Trails1->trigger();
    RunSteps(f, 30);
    QCOMPARE(TrailSize(f.ViewTrails, 1), w.g.Sim.StepCounter);
    QCOMPARE(TrailSize(f.ViewTrails, 5), 0);  // empty slot
    // Slot 1 moves right along x: its trail lies left of its point, in dimmed
    // yellow (red = green, blue 0), dimmer further back.
    const QImage& p = w.picture();
    const int x = w.g.View.ScreenX[1], y = w.g.View.ScreenY[1];
    const TrailPoint old = TrailAt(f.ViewTrails, 1, 0);
    QVERIFY(old.x < x - 20);
    const QColor near = p.pixelColor(x - 2, y), far = p.pixelColor(old.x + 1, old.y);
    QVERIFY(near.red() > 0 && near.red() == near.green() && near.blue() == 0);
    QVERIFY(far.red() > 0 && far.red() < near.red());
    QCOMPARE(p.pixelColor(x, y), QColor(255, 255, 0));  // the point is drawn over its trail
    const int withTrails = NonBlack(p);
    QVERIFY(withTrails > 3 * 4 + 40);

    // A change of view clears them: only the three squares remain.
    f.DaoForvard->click();
    QCOMPARE(TrailSize(f.ViewTrails, 1), 0);
    QCOMPARE(NonBlack(w.picture()), 3 * 4);
    // They grow again with the next run, and a new state clears them.
    RunSteps(f, w.g.Sim.StepCounter + 5);
    QCOMPARE(TrailSize(f.ViewTrails, 1), 5);
    w.dialogs.openAnswers << home.path(QStringLiteral("run.mrv1"));
    f.Open1->trigger();
    QCOMPARE(TrailSize(f.ViewTrails, 1), 0);
    // The length keeps the newest positions.
    RunSteps(f, 80);
    w.dialogs.intAnswers << 50;
    f.TrailLength1->trigger();
    QCOMPARE(TrailSize(f.ViewTrails, 1), 50);
    f.TrailLength1->trigger();  // cancelled: the length stays
    QCOMPARE(f.ViewTrails.length, 50);
    // A snapshot restored from a history is a new state as well.
    TaonFileRecord r;
    PackTaonRecord(Movers(), r);
    f.RestoreSnapshot(r, 7, StepSwitches{});
    QCOMPARE(TrailSize(f.ViewTrails, 1), 0);
}

void AnalysisTest::graphsOfAHistoryFile() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    const QString path = home.path(QStringLiteral("run.mrvh"));
    std::vector<SimState> recorded;
    {
        SimState s = EasySquareState(0.001L);
        HistoryRecorder rec(path.toStdString(), 3);
        TaonFileRecord buf;
        rec.Start(0, s, StepSwitches{}, StartRule::Refuse, buf);
        recorded.push_back(s);
        for (int k = 1; k <= 7; ++k) {
            TimeStep(s, StepSwitches{}, 1);
            s.StepCounter = k;
            rec.AfterStep(k, s, StepSwitches{}, buf);
            if (k % 3 == 0) recorded.push_back(s);
        }
        rec.Flush();
    }
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.openAnswers << path;
    f.HistoryGraphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    QVERIFY(g->windowTitle().contains(QStringLiteral("run.mrvh")));
    auto check = [&] {
        QCOMPARE(g->Samples().samples.size(), recorded.size());
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            QCOMPARE(g->Samples().samples[i].step, std::int32_t(3 * i));
            for (std::size_t c = 0; c < g->Curves().size(); ++c)
                QVERIFY(g->Samples().samples[i].values[c] ==
                        Evaluate(recorded[i], g->Curves()[c], CentreOfPresent(recorded[0])));
        }
    };
    check();
    // A run of the main window does not reach it; other curves are read anew.
    RunSteps(f, 4);
    check();
    g->SetCurves({{QuantityKind::Speed, 2}, {QuantityKind::Distance, 1, 4}});
    check();
    // A file that is no history: an error box and no window.
    const QString bad = home.path(QStringLiteral("run.mrv1"));
    w.dialogs.openAnswers << bad;
    delete g;
    f.HistoryGraphs1->trigger();
    QCOMPARE(GraphWindows().size(), 0);
    QCOMPARE(w.dialogs.errors.size(), 1);
}

QTEST_MAIN(AnalysisTest)
#include "test_ui_analysis.moc"
