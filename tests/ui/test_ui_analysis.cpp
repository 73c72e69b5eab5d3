// The Analysis menu: graphs sampled during a run (samples, last sample,
// gaps, zoom, exports), pictures of the view at 1x and 2x, and trails (off:
// the plain picture; on: fading lines; cleared by a view change or a new
// state).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QSet>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QScreen>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QtCharts/QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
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
#include "ui/analysis/chart_axes.h"
#include "ui/analysis/chart_legend.h"
#include "ui/analysis/graphs_window.h"
#include "ui/analysis/history_window.h"
#include "ui/analysis/window_beside.h"
#include "ui/canvas/qt_canvas.h"
#include "support/document_access.h"
#include "ui_fixture.h"
#include "view/scene_drawing.h"

namespace {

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
    SimState sim = w.g.Sim();
    ViewState view = w.view;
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
    void figuresFitToPublish();
    void stepTicksAreWholeAtAnyZoom();
    void aLoneSampleAndTheNote();
    void hoverReadsTheNearestSample();
    void graphsOpenBesideTheMainWindow();
    void stackedPanelsShareTheSteps();
    void exportsFillTheSizeAsked();
    void yAxesTickRoundNumbers();
    void stackedPanelsAlignAndFitTheScreen();
    void previewMarkerFollowsTheHistory();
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

    RunTo(f, 23);
    const int last = w.g.Sim().StepCounter;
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
        QVERIFY(end.values[i] == Evaluate(w.g.Sim(), g->Curves()[i], g->Samples().reference));
    QVERIFY(end.values[0] != g->Samples().samples.front().values[0]);

    // A second run goes on sampling; Open starts afresh at step 0.
    RunTo(f, last + 3);
    QCOMPARE(g->Samples().samples.back().step, w.g.Sim().StepCounter);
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
    RunTo(*w.form, 10);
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
    QCOMPARE(fullMax, double(w.g.Sim().StepCounter));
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
    RunTo(*w.form, 6);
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
    QCOMPARE(std::strtold(lastCells[1].toLatin1().constData(), nullptr), *SlotDistance(w.g.Sim(), 1, 2));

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
    const int x = w.view.ScreenX[1], y = w.view.ScreenY[1];
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) QCOMPARE(b.pixelColor(2 * x + dx, 2 * y + dy), yellow);
    QCOMPARE(b.pixelColor(2 * x + 4, 2 * y), QColor(Qt::black));
    QCOMPARE(b.pixelColor(2 * x - 1, 2 * y), QColor(Qt::black));
    QCOMPARE(b.pixelColor(2 * w.view.ScreenX[21] + 3, 2 * w.view.ScreenY[21] + 3), fuchsia);

    // The spiral turning with spin on: drawing it again at 4x neither turns
    // it once more nor changes the view; its lines are four pixels wide.
    f.Spiral1->trigger();
    f.ShowSpin->trigger();
    w.view.DeltaPhi = 0.2L;
    f.RedrawViewNow();
    const SimState before = w.g.Sim();
    const ViewState viewBefore = w.view;
    const QImage four = f.PictureAtScale(4);
    QCOMPARE(four.size(), w.picture().size() * 4);
    for (int k = 1; k <= 19; ++k) {
        QCOMPARE(w.g.Sim().ShownX[k], before.ShownX[k]);
        QCOMPARE(w.g.Sim().ShownZ[k], before.ShownZ[k]);
    }
    QCOMPARE(w.view.DeltaPhi, viewBefore.DeltaPhi);
    const int shown = NonBlack(w.picture()), scaled = NonBlack(four);
    QVERIFY2(scaled > 10 * shown && scaled < 20 * shown, qPrintable(QStringLiteral("%1 %2").arg(shown).arg(scaled)));
    // Where the view shows the figure's points, the 4x picture does too
    // (a further turn by the standing increment would move them).
    for (int k = 1; k <= 19; ++k) {
        const int px = w.view.ScreenX[k], py = w.view.ScreenY[k];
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
    RunTo(f, 10);
    QCOMPARE(w.picture(), PlainPicture(w));
    // On, run, off again: the picture is the plain one once more.
    f.Trails1->trigger();
    RunTo(f, 20);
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
    RunTo(f, 30);
    QCOMPARE(TrailSize(f.ViewTrails, 1), w.g.Sim().StepCounter);
    QCOMPARE(TrailSize(f.ViewTrails, 5), 0);  // empty slot
    // Slot 1 moves right along x: its trail lies left of its point, in dimmed
    // yellow (red = green, blue 0), dimmer further back.
    const QImage& p = w.picture();
    const int x = w.view.ScreenX[1], y = w.view.ScreenY[1];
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
    RunTo(f, w.g.Sim().StepCounter + 5);
    QCOMPARE(TrailSize(f.ViewTrails, 1), 5);
    w.dialogs.openAnswers << home.path(QStringLiteral("run.mrv1"));
    f.Open1->trigger();
    QCOMPARE(TrailSize(f.ViewTrails, 1), 0);
    // The length keeps the newest positions.
    RunTo(f, 80);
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
    RecordHistory(path, EasySquareState(0.001L), 3, 7, [&](const SimState& s) { recorded.push_back(s); });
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
    RunTo(f, 4);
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

namespace {

// All text of an SVG file, its <text> elements' contents joined by newlines.
QString SvgTexts(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    QString out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            out += xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified() + QLatin1Char('\n');
    }
    return out;
}

// The sizes of an SVG's texts as drawn: each <text>'s font-size (its own or
// an enclosing group's) times the scale of the transforms around it.
QList<double> SvgTextSizes(const QString& path, QRectF* viewBox, QString* width, QString* height) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    struct Level {
        double size, scale;
    };
    QList<Level> stack{{0, 1}};
    QList<double> out;
    const QRegularExpression matrix(QStringLiteral("matrix\\(([^,]+),([^,]+),([^,]+),([^,]+),"));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            stack.removeLast();
            continue;
        }
        if (!xml.isStartElement()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        Level l = stack.last();
        if (a.hasAttribute(QStringLiteral("font-size"))) l.size = a.value(QStringLiteral("font-size")).toDouble();
        const QRegularExpressionMatch m = matrix.match(a.value(QStringLiteral("transform")).toString());
        if (m.hasMatch())
            l.scale *= std::sqrt(std::abs(m.captured(1).toDouble() * m.captured(4).toDouble() -
                                          m.captured(2).toDouble() * m.captured(3).toDouble()));
        if (xml.name() == QLatin1String("svg")) {
            const QStringList v = a.value(QStringLiteral("viewBox")).toString().split(QLatin1Char(' '));
            if (v.size() == 4) *viewBox = QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
            *width = a.value(QStringLiteral("width")).toString();
            *height = a.value(QStringLiteral("height")).toString();
        }
        if (xml.name() == QLatin1String("text") && !xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().isEmpty()) {
            out << l.size * l.scale;
            continue;  // readElementText consumed its end
        }
        stack << l;
    }
    return out;
}

// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) r |= QRect(x, y, 1, 1);
    return r;
}

// A graphs window over a short run with curves of three kinds.
GraphsWindow* GraphOfThreeKinds(Window& w) {
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    if (!g) return nullptr;
    g->SetRule({SampleEvery::Steps, 0, 1});
    g->SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}, {QuantityKind::MaxPairDistance},
                  {QuantityKind::CentreDrift}, {QuantityKind::Speed, 1}});
    RunTo(*w.form, 12);
    g->Refresh();
    // The items of the axes replaced go with the event loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return g;
}

// The step axis's labels as drawn: the chart's text items under the plot.
QStringList StepLabels(GraphsWindow* g) {
    QStringList out;
    const QRectF plot = g->Chart()->plotArea();
    for (QGraphicsItem* item : g->Chart()->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(item);
        if (!t || !t->isVisible()) continue;
        const QRectF r = t->sceneBoundingRect();
        if (r.top() >= plot.bottom() && r.center().x() >= plot.left() && r.center().x() <= plot.right() &&
            t->toPlainText() != QStringLiteral("step"))
            out << t->toPlainText();
    }
    return out;
}

}  // namespace

void AnalysisTest::figuresFitToPublish() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));

    // One y axis per kind, on both sides; each curve on the axis of its kind.
    const struct {
        AxisGroup group;
        const char* title;
    } kinds[] = {{AxisGroup::Kinetic, "kinetic measure (unit mass)"}, {AxisGroup::Length, "distance"},
                 {AxisGroup::Speed, "speed"}};
    QSet<int> sides;
    for (const auto& k : kinds) {
        QAbstractAxis* a = g->AxisOf(k.group);
        QVERIFY2(a, k.title);
        QCOMPARE(a->titleText(), QString::fromLatin1(k.title));
        sides << int(a->alignment());
    }
    QCOMPARE(sides, (QSet<int>{int(Qt::AlignLeft), int(Qt::AlignRight)}));
    QVERIFY(!g->AxisOf(AxisGroup::Coordinate));
    for (QAbstractSeries* s : g->Chart()->series()) {
        const QString name = s->name();
        const AxisGroup want = name.startsWith(QStringLiteral("kinetic")) ? AxisGroup::Kinetic
                               : name.startsWith(QStringLiteral("speed")) ? AxisGroup::Speed
                                                                          : AxisGroup::Length;
        QVERIFY2(s->attachedAxes().contains(g->AxisOf(want)), qPrintable(name));
    }

    // The exports, in a narrow window where the legend needs several rows.
    g->resize(560, 600);
    QTest::qWait(50);
    QVERIFY(g->Legend()->height() > 2 * g->Legend()->fontMetrics().height());
    const QString svg = home.path(QStringLiteral("f.svg")), px = home.path(QStringLiteral("px.png")),
                  cm = home.path(QStringLiteral("cm.png")), pdf = home.path(QStringLiteral("f.pdf"));
    QVERIFY(g->SaveImage(svg));
    const QString texts = SvgTexts(svg);
    for (int i = 0; i < 5; ++i) QVERIFY2(texts.contains(g->LegendText(i)), qPrintable(g->LegendText(i) + "\n" + texts));
    for (const char* title : {"step", "distance", "speed", "kinetic measure (unit mass)", "(axis \"distance\", right)"})
        QVERIFY2(texts.contains(QString::fromLatin1(title)), title);
    QVERIFY(!texts.contains(QChar(0x2026)));  // nothing shortened with an ellipsis

    const struct {
        int mode;
        double w, h;
        int dpi;
        QString path;
        QSize size;
        int dotsPerMetre;  // 0: not checked
    } pngs[] = {{1, 1200, 700, 300, px, QSize(1200, 700), 0}, {2, 10, 5, 254, cm, QSize(1000, 500), 10000}};
    for (const auto& c : pngs) {
        g->ImageSizeMode->setCurrentIndex(c.mode);
        g->ImageWidth->setValue(c.w);
        g->ImageHeight->setValue(c.h);
        g->ImageDpi->setValue(c.dpi);
        QVERIFY(g->SaveImage(c.path));
        const QImage img(c.path);
        QCOMPARE(img.size(), c.size);
        if (c.dotsPerMetre) QCOMPARE(img.dotsPerMeterX(), c.dotsPerMetre);
        // The figure is drawn in it: the curves' colours appear.
        bool blue = false;
        for (int y = 0; y < img.height() && !blue; ++y)
            for (int x = 0; x < img.width() && !blue; ++x) blue = img.pixelColor(x, y) == QColor(31, 119, 180);
        QVERIFY(blue);
    }

    // PDF on an A4 page, landscape and portrait (a size in cm is a page of
    // its own).
    g->ImageSizeMode->setCurrentIndex(0);
    for (const auto& [index, wide] : {std::pair{0, true}, std::pair{1, false}}) {
        g->PageSize->setCurrentIndex(index);
        QVERIFY(g->SaveImage(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(QString::fromLatin1(bytes));
        QVERIFY(m.hasMatch());
        const double pw = m.captured(1).toDouble(), ph = m.captured(2).toDouble();
        QVERIFY2(std::abs(std::max(pw, ph) - 842) < 2 && std::abs(std::min(pw, ph) - 595) < 2, qPrintable(m.captured(0)));
        QCOMPARE(pw > ph, wide);
    }
    // Another kind of file is refused with a message.
    QVERIFY(!g->SaveImage(home.path(QStringLiteral("f.bmp"))));
    QCOMPARE(w.dialogs.errors.size(), 1);
}

void AnalysisTest::stepTicksAreWholeAtAnyZoom() {
    const struct {
        double span;
        std::int64_t every;
    } intervals[] = {{0.3, 1}, {7, 1}, {9, 2}, {35, 5}, {80, 10}, {5065.8, 1000}, {1e6, 200000}};
    for (const auto& c : intervals) QCOMPARE(StepTickInterval(c.span), c.every);

    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    auto* x = qobject_cast<QValueAxis*>(g->Chart()->axes(Qt::Horizontal).value(0));
    // Zooms that end on fractions of a step, down to less than one step.
    for (int k = 0; k < 4; ++k) {
        const QRectF plot = g->Chart()->plotArea();
        g->Chart()->zoomIn(QRectF(plot.left() + plot.width() * 0.137, plot.top(), plot.width() * 0.41, plot.height()));
        QCoreApplication::processEvents();
        const QStringList labels = StepLabels(g);
        QVERIFY2(!labels.isEmpty() || x->max() - x->min() < 1, qPrintable(QString::number(x->max() - x->min())));
        for (const QString& l : labels) {
            bool whole = false;
            l.toLongLong(&whole);
            QVERIFY2(whole, qPrintable(QStringLiteral("%1 (range %2 to %3)").arg(l).arg(x->min()).arg(x->max())));
        }
    }
}

void AnalysisTest::aLoneSampleAndTheNote() {
    const struct {
        long long n;
        const char* text;
    } ordinals[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"}, {12, "12th"},
                    {13, "13th"}, {22, "22nd"}, {64, "64th"}, {101, "101st"}, {112, "112th"}};
    for (const auto& c : ordinals) QCOMPARE(Ordinal(c.n), QString::fromLatin1(c.text));

    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    Setup(w.g).Sim().StepCounter = 40;
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    g->Refresh();
    QCOMPARE(g->Samples().samples.size(), 1u);
    QVERIFY2(g->Note->text().startsWith(QStringLiteral("1 sample.")), qPrintable(g->Note->text()));
    // The lone sample in the middle of a range around its step.
    auto* x = qobject_cast<QValueAxis*>(g->Chart()->axes(Qt::Horizontal).value(0));
    QVERIFY2(x->min() < 40 && x->max() > 40 && std::abs((x->min() + x->max()) / 2 - 40) < 1e-9,
             qPrintable(QStringLiteral("%1 %2").arg(x->min()).arg(x->max())));
    QCOMPARE(x->max() - x->min(), 2.0);
}

void AnalysisTest::hoverReadsTheNearestSample() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    QChartView* view = g->findChild<QChartView*>();
    // The pointer over the plot, a third of the way along.
    const QRectF plot = g->Chart()->plotArea();
    const QPointF scenePoint = g->Chart()->mapToScene(QPointF(plot.left() + plot.width() / 3, plot.center().y()));
    const QPoint at = view->mapFromScene(scenePoint);
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    const QString text = QString(g->Readout->text()).replace(QChar(0x00A0), QLatin1Char(' '));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^step (\\d+)")).match(text);
    QVERIFY2(m.hasMatch(), qPrintable(text));
    const int step = m.captured(1).toInt();
    const double hovered = g->Chart()->mapToValue(g->Chart()->mapFromScene(scenePoint), g->Chart()->series().front()).x();
    QVERIFY2(std::abs(step - hovered) <= 0.5, qPrintable(QStringLiteral("%1 %2").arg(step).arg(hovered)));
    const Sample* sample = nullptr;
    for (const Sample& s : g->Samples().samples)
        if (s.step == step) sample = &s;
    QVERIFY(sample);
    // All 21 digits on demand: each value reads back to the sample's 80-bit
    // value, which the short form does not for some of them.
    auto valueIn = [](const QString& text, const QString& name) {
        const QRegularExpressionMatch v =
            QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(" = (\\S+)")).match(text);
        return v.hasMatch() ? std::strtold(v.captured(1).toLatin1().constData(), nullptr) : -1.0L;
    };
    bool shortDiffers = false;
    g->FullDigits->setChecked(true);
    const QString full = QString(g->Readout->text()).replace(QChar(0x00A0), QLatin1Char(' '));
    for (std::size_t i = 0; i < g->Curves().size(); ++i) {
        const QString name = QString::fromStdString(CurveName(g->Curves()[i]));
        QVERIFY(sample->values[i].has_value());
        QVERIFY2(valueIn(full, name) == *sample->values[i], qPrintable(name + ": " + full));
        shortDiffers = shortDiffers || valueIn(text, name) != *sample->values[i];
    }
    QVERIFY(shortDiffers);

    // In a narrow window the readout wraps between curves, never inside a
    // name or value, and the note under it stays in the window.
    g->resize(g->minimumSizeHint().width(), g->height());
    QTest::qWait(50);
    QApplication::sendEvent(view->viewport(), &move);
    QCoreApplication::processEvents();
    const QStringList items = g->Readout->text().split(QStringLiteral("   "));
    QCOMPARE(items.size(), 1 + static_cast<int>(g->Curves().size()));
    for (const QString& item : items) QVERIFY2(!item.contains(QLatin1Char(' ')), qPrintable(item));
    QVERIFY(g->Readout->height() > g->Readout->fontMetrics().height());  // it did wrap
    QVERIFY2(g->Note->geometry().bottom() < g->height(), qPrintable(QString::number(g->Note->geometry().bottom())));
}

void AnalysisTest::graphsOpenBesideTheMainWindow() {
    const QRect main(0, 0, 703, 431), go(620, 300, 60, 25);
    // The graphs window's own least size.
    QSize graphsLeast, graphsSize;
    {
        Document doc;
        ScriptedDialogs dialogs;
        GraphsWindow probe(doc, dialogs);
        graphsLeast = probe.minimumSizeHint().expandedTo(probe.minimumSize());
        graphsSize = probe.size().expandedTo(graphsLeast);
    }
    const struct {
        const char* name;
        QRect screen, main;
        QSize frame, least;
        QRect expected;
    } cases[] = {
        {"room on the right", QRect(0, 0, 1920, 1080), main, QSize(900, 560), QSize(500, 300), QRect(703, 0, 900, 560)},
        {"room on the left only", QRect(0, 0, 1920, 1080), main.translated(1217, 0), QSize(900, 560),
         QSize(500, 300), QRect(317, 0, 900, 560)},
        {"room below only, made lower", QRect(0, 0, 1024, 768), main, QSize(900, 560), QSize(500, 300),
         QRect(0, 431, 900, 337)},
        {"a screen with a top bar", QRect(0, 30, 1920, 1050), main.translated(0, 30), QSize(900, 560),
         QSize(500, 300), QRect(703, 30, 900, 560)},
        // The main window in the middle of the screen: above it, lower,
        // rather than over it; beside it, narrower, for a window that cannot
        // be that low.
        {"main window centred", QRect(0, 0, 1600, 1000), QRect(450, 324, 701, 406), QSize(900, 560),
         QSize(500, 300), QRect(0, 0, 900, 324)},
        {"centred, a taller least size", QRect(0, 0, 1600, 1000), QRect(450, 324, 701, 406), QSize(900, 560),
         QSize(440, 420), QRect(0, 0, 450, 560)},
        // The graphs window as it is, never narrower than its controls:
        // beside a centred main window where there is room, else over
        // its view (where exactly depends on its controls' sizes).
        {"centred, the graphs window", QRect(0, 0, 1600, 1000), QRect(450, 324, 701, 406), graphsSize,
         graphsLeast, QRect()},
        {"1024 x 768, the graphs window", QRect(0, 0, 1024, 768), QRect(160, 168, 703, 431), graphsSize,
         graphsLeast, QRect()},
    };
    for (const auto& c : cases) {
        const QRect goHere = go.translated(c.main.topLeft());
        const QRect r = PlaceBeside(c.frame, c.least, c.main, goHere, c.screen);
        if (c.expected.isValid()) QCOMPARE(r, c.expected);
        else  // no smaller than it can be
            QVERIFY2(r.width() >= c.least.width() && r.height() >= c.least.height(),
                     qPrintable(QStringLiteral("%1: least %2x%3, placed at %4,%5 %6x%7")
                                    .arg(QLatin1String(c.name)).arg(c.least.width()).arg(c.least.height())
                                    .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        QVERIFY2(c.screen.contains(r) && !r.intersects(goHere), c.name);
    }
    // No room beside the main window: smaller, on screen, Go left clear.
    const QRect tiny(0, 0, 800, 480);
    const QRect r = PlaceBeside(QSize(900, 560), QSize(500, 300), main, go, tiny);
    QVERIFY(tiny.contains(r) && !r.intersects(go) && r.width() >= 300 && r.height() >= 300);

    // The real window, on the test's screen.
    ConfigHome home;
    Window w;
    w.show();
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    const QRect goRect(w.form->Go->mapToGlobal(QPoint(0, 0)), w.form->Go->size());
    QVERIFY(!g->frameGeometry().intersects(goRect));
    QVERIFY(w.form->screen()->availableGeometry().contains(g->frameGeometry()));
    // Wide enough for its controls: every button whole, none behind a
    // scroll bar.
    QTest::qWait(50);
    for (QPushButton* b : g->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        QVERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(b->text()));
    }
    QVERIFY(g->width() >= g->minimumSizeHint().width());
    // The History window too: on the screen, clear of Go.
    w.form->History1->trigger();  // its file dialog is cancelled
    THistoryWindow* hw = w.form->HistoryWindow();
    QVERIFY(hw && QTest::qWaitForWindowExposed(hw));
    QVERIFY(!hw->frameGeometry().intersects(goRect));
    QVERIFY(w.form->screen()->availableGeometry().contains(hw->frameGeometry()));
}

void AnalysisTest::stackedPanelsShareTheSteps() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    w.form->Graphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    g->SetRule({SampleEvery::Steps, 0, 1});
    g->SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}, {QuantityKind::MaxPairDistance}});
    RunTo(*w.form, 12);
    g->Panels->setCurrentIndex(1);
    g->Refresh();
    QVERIFY(QTest::qWaitForWindowExposed(g));
    QTest::qWait(50);

    // Each kind in a panel of its own, one above the other, its curves there.
    QChart *kinetic = g->ChartOf(AxisGroup::Kinetic), *lengths = g->ChartOf(AxisGroup::Length);
    QVERIFY(kinetic && lengths && kinetic != lengths);
    QVERIFY(kinetic->geometry().bottom() <= lengths->geometry().top());
    QVERIFY(lengths->geometry().height() > 100);
    const struct {
        QChart* chart;
        AxisGroup group;
        QStringList names;
    } panels[] = {{kinetic, AxisGroup::Kinetic, {g->LegendText(0)}},
                  {lengths, AxisGroup::Length, {g->LegendText(1), g->LegendText(2)}}};
    for (const auto& p : panels) {
        QStringList names;
        for (QAbstractSeries* s : p.chart->series()) {
            QVERIFY(s->attachedAxes().contains(g->AxisOf(p.group)));
            QVERIFY(s->attachedAxes().contains(g->StepAxisOf(p.group)));
            QVERIFY(static_cast<QLineSeries*>(s)->count() > 0);
            if (!names.contains(s->name())) names << s->name();
        }
        QCOMPARE(names, p.names);
        QCOMPARE(p.chart->axes(Qt::Vertical), QList<QAbstractAxis*>{g->AxisOf(p.group)});
    }

    // Hovering the lower panel reads out the step under the pointer (the
    // window large enough that its charts need no scrolling).
    g->resize(900, 800);
    QTest::qWait(50);
    g->Readout->clear();
    auto* chartView = g->Chart()->scene()->views().value(0);
    QVERIFY(chartView);
    const QRectF lower = lengths->mapRectToScene(lengths->plotArea());
    QTest::mouseMove(chartView->viewport(), chartView->mapFromScene(QPointF(lower.right() - 2, lower.center().y())));
    QVERIFY2(QString(g->Readout->text()).replace(QChar(0x00A0), QLatin1Char(' ')).startsWith(QStringLiteral("step 12")),
             qPrintable(g->Readout->text()));

    // One step range for both, also after a zoom on the top panel.
    auto range = [](QAbstractAxis* a) {
        auto* v = qobject_cast<QValueAxis*>(a);
        return v ? QPair<double, double>(v->min(), v->max()) : QPair<double, double>(0, -1);
    };
    QCOMPARE(range(g->StepAxisOf(AxisGroup::Length)), range(g->StepAxisOf(AxisGroup::Kinetic)));
    const QRectF plot = kinetic->plotArea();
    kinetic->zoomIn(QRectF(plot.left() + plot.width() / 4, plot.top(), plot.width() / 2, plot.height()));
    const auto zoomed = range(g->StepAxisOf(AxisGroup::Kinetic));
    QVERIFY(zoomed.second - zoomed.first < 12);
    QCOMPARE(range(g->StepAxisOf(AxisGroup::Length)), zoomed);
    QCOMPARE(static_cast<QValueAxis*>(g->StepAxisOf(AxisGroup::Length))->tickInterval(),
             static_cast<QValueAxis*>(g->StepAxisOf(AxisGroup::Kinetic))->tickInterval());

    // The picture as drawn: both panels' titles and every legend name whole.
    const QString svg = home.path(QStringLiteral("stacked.svg"));
    QVERIFY(g->SaveImage(svg));
    const QString texts = SvgTexts(svg);
    for (int i = 0; i < 3; ++i) QVERIFY2(texts.contains(g->LegendText(i)), qPrintable(g->LegendText(i) + "\n" + texts));
    for (const char* title : {"step", "distance", "kinetic measure (unit mass)"})
        QVERIFY2(texts.contains(QString::fromLatin1(title)), title);
    QVERIFY(!texts.contains(QChar(0x2026)));

    // A log scale keeps the panels, each with its own log axis.
    g->LogY->setChecked(true);
    QVERIFY(g->ChartOf(AxisGroup::Kinetic) != g->ChartOf(AxisGroup::Length));
    for (AxisGroup k : {AxisGroup::Kinetic, AxisGroup::Length}) {
        QVERIFY(qobject_cast<QLogValueAxis*>(g->AxisOf(k)));
        QCOMPARE(g->ChartOf(k)->axes(Qt::Vertical), QList<QAbstractAxis*>{g->AxisOf(k)});
    }

    // Back to one chart, the kinds left and right.
    g->LogY->setChecked(false);
    g->Panels->setCurrentIndex(0);
    QCOMPARE(g->ChartOf(AxisGroup::Kinetic), g->Chart());
    QCOMPARE(g->ChartOf(AxisGroup::Length), g->Chart());
    QVERIFY(g->AxisOf(AxisGroup::Kinetic)->alignment() != g->AxisOf(AxisGroup::Length)->alignment());
}

void AnalysisTest::exportsFillTheSizeAsked() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->ImageSizeMode->setCurrentIndex(2);  // in cm
    g->ImageWidth->setValue(16);
    g->ImageHeight->setValue(10);
    g->ImageDpi->setValue(300);

    for (int stacked : {0, 1}) {
        g->Panels->setCurrentIndex(stacked);
        const QString tag = stacked ? QStringLiteral("stacked") : QStringLiteral("one chart");
        // SVG: 16 x 10 cm, its text at the window's point sizes on that page.
        const QString svg = home.path(QStringLiteral("cm%1.svg").arg(stacked));
        QVERIFY(g->SaveImage(svg));
        QRectF box;
        QString width, height;
        const QList<double> sizes = SvgTextSizes(svg, &box, &width, &height);
        QCOMPARE(width, QStringLiteral("160mm"));
        QCOMPARE(height, QStringLiteral("100mm"));
        QVERIFY2(std::abs(box.width() / box.height() - 1.6) < 0.01, qPrintable(tag));
        QVERIFY(sizes.size() > 8);
        for (double s : sizes) {
            const double points = s * 160.0 / box.width() / 25.4 * 72;
            QVERIFY2(points > 5 && points < 14, qPrintable(QStringLiteral("%1: %2 pt").arg(tag).arg(points)));
        }

        // PNG: the chart edge to edge, nothing of the window.
        const QString png = home.path(QStringLiteral("cm%1.png").arg(stacked));
        QVERIFY(g->SaveImage(png));
        const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(img.size(), QSize(1890, 1181));
        QCOMPARE(img.dotsPerMeterX(), 11811);
        const QRect ink = InkBounds(img);
        const int mx = img.width() / 25, my = img.height() / 25;
        QVERIFY2(ink.left() < mx && ink.right() > img.width() - mx && ink.top() < my && ink.bottom() > img.height() - my,
                 qPrintable(QStringLiteral("%1: ink %2,%3 to %4,%5").arg(tag).arg(ink.left()).arg(ink.top())
                                .arg(ink.right()).arg(ink.bottom())));
        // No band of the window's colour around it.
        const QRgb windowColour = g->palette().color(QPalette::Window).rgb();
        int windowPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (x < 4 || y < 4 || x >= img.width() - 4 || y >= img.height() - 4)
                    windowPixels += img.pixel(x, y) == windowColour;
        QVERIFY2(windowPixels == 0, qPrintable(QStringLiteral("%1: %2").arg(tag).arg(windowPixels)));
        for (QPoint corner : {QPoint(0, 0), QPoint(img.width() - 1, 0), QPoint(0, img.height() - 1),
                              QPoint(img.width() - 1, img.height() - 1)})
            QCOMPARE(img.pixel(corner), qRgb(255, 255, 255));
    }

    // Transparent when asked: the corners clear, the curves drawn.
    g->Transparent->setChecked(true);
    const QString clear = home.path(QStringLiteral("clear.png"));
    QVERIFY(g->SaveImage(clear));
    const QImage see(clear);
    QVERIFY(see.hasAlphaChannel());
    QCOMPARE(qAlpha(see.pixel(0, 0)), 0);
    bool blue = false;
    for (int y = 0; y < see.height() && !blue; ++y)
        for (int x = 0; x < see.width() && !blue; ++x) blue = see.pixelColor(x, y) == QColor(31, 119, 180);
    QVERIFY(blue);

    // PDF: a page of the size asked for.
    const QString pdf = home.path(QStringLiteral("cm.pdf"));
    QVERIFY(g->SaveImage(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]"))
            .match(QString::fromLatin1(f.readAll()));
    QVERIFY(m.hasMatch());
    QVERIFY2(std::abs(m.captured(3).toDouble() - m.captured(1).toDouble() - 453.543) < 0.01 &&
                 std::abs(m.captured(4).toDouble() - m.captured(2).toDouble() - 283.465) < 0.01,
             qPrintable(m.captured(0)));
}

namespace {

// The texts drawn left and right of a chart's plot: the y axes' labels
// (their titles left out).
QStringList YLabels(QChart* chart) {
    QStringList titles;
    for (QAbstractAxis* a : chart->axes(Qt::Vertical)) titles << a->titleText();
    QStringList out;
    const QRectF plot = chart->mapRectToScene(chart->plotArea());
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(item);
        if (!t || !t->isVisible() || t->toPlainText().isEmpty() || titles.contains(t->toPlainText())) continue;
        const QRectF r = t->sceneBoundingRect();
        if ((r.right() <= plot.left() || r.left() >= plot.right()) && r.center().y() >= plot.top() - 8 &&
            r.center().y() <= plot.bottom() + 8)
            out << t->toPlainText();
    }
    return out;
}

bool IsRoundInterval(double d) {
    const double m = d / std::pow(10.0, std::floor(std::log10(d) + 1e-9));
    return std::abs(m - 1) < 1e-9 || std::abs(m - 2) < 1e-9 || std::abs(m - 5) < 1e-9;
}

}  // namespace

void AnalysisTest::yAxesTickRoundNumbers() {
    const struct {
        double span, every;
    } intervals[] = {{1, 0.2}, {0.0037, 0.001}, {0.003, 0.0005}, {420.999 - 368.57, 10}, {6e7, 1e7}, {12, 2}};
    for (const auto& c : intervals)
        QVERIFY2(std::abs(RoundTickInterval(c.span, 6) / c.every - 1) < 1e-12, qPrintable(QString::number(c.span)));
    const struct {
        double lo, hi, dlo, dhi;
    } decades[] = {{0.5, 1.5, 0.1, 10}, {1, 1000, 1, 1000}, {2, 3, 1, 10}, {0.002, 0.0021, 0.001, 0.01}};
    for (const auto& c : decades) {
        const DecadeRange d = DecadesAround(c.lo, c.hi);
        QVERIFY2(std::abs(d.lo / c.dlo - 1) < 1e-12 && std::abs(d.hi / c.dhi - 1) < 1e-12,
                 qPrintable(QStringLiteral("%1 %2: %3 %4").arg(c.lo).arg(c.hi).arg(d.lo).arg(d.hi)));
    }

    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    QChart* chart = g->Chart();
    QChartView* view = g->findChild<QChartView*>();
    const QList<QAbstractAxis*> ys = chart->axes(Qt::Vertical);
    QCOMPARE(ys.size(), 3);
    // One grid, from the first axis.
    int grids = 0;
    for (QAbstractAxis* a : ys) grids += a->isGridLineVisible();
    QCOMPARE(grids, 1);
    QVERIFY(ys.front()->isGridLineVisible());

    // Wheel zooms about odd points: every y label a multiple of its axis's
    // round interval.
    for (int k = 0; k < 3; ++k) {
        const QRectF plot = chart->plotArea();
        const QPoint at = view->mapFromScene(chart->mapToScene(
            QPointF(plot.left() + plot.width() * (0.31 + 0.1 * k), plot.top() + plot.height() * 0.37)));
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCoreApplication::processEvents();
        QList<double> every;
        for (QAbstractAxis* a : ys) {
            auto* v = qobject_cast<QValueAxis*>(a);
            QVERIFY(v);
            QCOMPARE(v->tickType(), QValueAxis::TicksDynamic);
            QVERIFY2(IsRoundInterval(v->tickInterval()), qPrintable(QString::number(v->tickInterval())));
            every << v->tickInterval();
        }
        const QStringList labels = YLabels(chart);
        QVERIFY(labels.size() >= 6);
        for (const QString& l : labels) {
            bool ok = false;
            const double v = l.toDouble(&ok);
            QVERIFY2(ok, qPrintable(l));
            bool round = false;
            for (double d : every) round = round || std::abs(v / d - std::round(v / d)) < 1e-6;
            QVERIFY2(round, qPrintable(l));
        }
    }

    // Log y: whole decades, labelled by powers of ten, two at least per axis.
    g->LogY->setChecked(true);
    g->Refresh();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList logLabels = YLabels(chart);

    QVERIFY2(logLabels.size() >= 2 * chart->axes(Qt::Vertical).size(), qPrintable(logLabels.join(QLatin1Char(' '))));
    for (const QString& l : logLabels) {
        const double v = l.toDouble();
        QVERIFY2(v > 0 && std::abs(std::log10(v) - std::round(std::log10(v))) < 1e-9, qPrintable(l));
    }

    // Each legend entry names its axis by title and side: the two left
    // axes are told apart.
    g->LogY->setChecked(false);
    QSet<QString> named;
    for (const LegendEntry& e : g->Legend()->Entries()) named << e.axisSide;
    QCOMPARE(named.size(), 3);
    for (QAbstractAxis* a : chart->axes(Qt::Vertical)) {
        const QString side = a->alignment() == Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("left");
        QVERIFY(named.contains(QStringLiteral("axis \"%1\", %2").arg(a->titleText(), side)));
    }
}

void AnalysisTest::stackedPanelsAlignAndFitTheScreen() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = GraphOfThreeKinds(w);
    QVERIFY(g);
    g->SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}, {QuantityKind::MaxPairDistance},
                  {QuantityKind::Speed, 1}, {QuantityKind::Centre, 0, 0, 2}});
    RunTo(*w.form, 12);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    const QSize before = g->size();
    g->Panels->setCurrentIndex(1);
    g->Refresh();
    QTest::qWait(50);
    const AxisGroup groups[] = {AxisGroup::Kinetic, AxisGroup::Length, AxisGroup::Speed, AxisGroup::Coordinate};

    // The window keeps its size and stays on the screen; the panels scroll
    // if they need more room.
    QCOMPARE(g->size(), before);
    const QRect screen = g->screen()->availableGeometry();
    QVERIFY2(g->minimumSizeHint().height() <= screen.height(), qPrintable(QString::number(g->minimumSizeHint().height())));

    // The plot areas' left and right edges in line, at every zoom.
    for (int zoom = 0; zoom < 2; ++zoom) {
        QList<QRectF> plots;
        for (AxisGroup k : groups) plots << g->ChartOf(k)->mapRectToScene(g->ChartOf(k)->plotArea());
        for (const QRectF& p : plots)
            QVERIFY2(std::abs(p.left() - plots.front().left()) < 1 && std::abs(p.right() - plots.front().right()) < 1,
                     qPrintable(QStringLiteral("%1..%2 against %3..%4").arg(p.left()).arg(p.right())
                                    .arg(plots.front().left()).arg(plots.front().right())));
        for (int i = 1; i < plots.size(); ++i) QVERIFY(plots[i - 1].bottom() < plots[i].top());
        QChart* top = g->ChartOf(AxisGroup::Kinetic);
        const QRectF pa = top->plotArea();
        top->zoomIn(QRectF(pa.left() + pa.width() / 3, pa.top(), pa.width() / 3, pa.height()));
        g->Refresh();
        QCoreApplication::processEvents();
    }

    // Each panel its own legend, with its own curves, in its colours.
    QSet<ChartLegend*> legends;
    for (AxisGroup k : groups) {
        ChartLegend* l = g->LegendOf(k);
        QVERIFY(l && l->isVisible());
        legends << l;
        QStringList want, got;
        for (std::size_t i = 0; i < g->Curves().size(); ++i)
            if (GroupOf(g->Curves()[i].kind) == k) want << g->LegendText(static_cast<int>(i));
        for (const LegendEntry& e : l->Entries()) got << e.text;
        QCOMPARE(got, want);
        // Under its own panel's plot.
        const QRectF plot = g->ChartOf(k)->mapRectToScene(g->ChartOf(k)->plotArea());
        const QRectF chart = g->ChartOf(k)->geometry();
        QVERIFY(l->geometry().top() > plot.bottom() && l->geometry().bottom() <= chart.bottom() + 1);
    }
    QCOMPARE(legends.size(), 4);

    // The picture holds every panel's legend.
    const QString svg = home.path(QStringLiteral("panels.svg"));
    QVERIFY(g->SaveImage(svg));
    const QString texts = SvgTexts(svg);
    for (int i = 0; i < 5; ++i) QVERIFY2(texts.contains(g->LegendText(i)), qPrintable(g->LegendText(i)));
}

void AnalysisTest::previewMarkerFollowsTheHistory() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    const QString path = home.path(QStringLiteral("run.mrvh"));
    RecordHistory(path, EasySquareState(0.001L), 3, 7);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.openAnswers << path;
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw && hw->HasFile());
    f.HistoryGraphs1->trigger();
    GraphsWindow* g = GraphWindows().value(0);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    QChart* chart = g->ChartOf(AxisGroup::Kinetic);
    auto xOf = [&](double step) {
        return chart->mapToScene(chart->mapToPosition(QPointF(step, 0), chart->series().front())).x();
    };
    QVERIFY(!g->MarkerOf(AxisGroup::Kinetic) || !g->MarkerOf(AxisGroup::Kinetic)->isVisible());
    // The marker goes with the History window's snapshot, in every panel.
    g->Panels->setCurrentIndex(1);
    for (std::int64_t step : {3, 6}) {
        hw->SelectStep(step);
        for (AxisGroup k : {AxisGroup::Kinetic, AxisGroup::Length}) {
            QGraphicsLineItem* m = g->MarkerOf(k);
            QVERIFY(m && m->isVisible());
            QChart* c = g->ChartOf(k);
            const double x = c->mapToScene(c->mapToPosition(QPointF(double(step), 0), c->series().front())).x();
            QVERIFY2(std::abs(m->line().x1() - x) < 0.5 && std::abs(m->line().x2() - x) < 0.5,
                     qPrintable(QStringLiteral("step %1: %2 against %3").arg(step).arg(m->line().x1()).arg(x)));
        }
    }
    // A double click on a plot previews the nearest snapshot.
    chart = g->ChartOf(AxisGroup::Kinetic);
    QChartView* view = g->findChild<QChartView*>();
    const QPoint at = view->mapFromScene(QPointF(xOf(2.4), chart->mapToScene(chart->plotArea().center()).y()));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(hw->Selected());
    QCOMPARE(hw->Selected()->info.step, 3);  // the samples are at steps 0, 3 and 6
    QVERIFY(std::abs(g->MarkerOf(AxisGroup::Kinetic)->line().x1() - xOf(3)) < 0.5);
    // Back ends the preview and the marker.
    hw->BackButton->click();
    QVERIFY(!g->MarkerOf(AxisGroup::Kinetic)->isVisible());
}

QTEST_MAIN(AnalysisTest)
#include "test_ui_analysis.moc"
