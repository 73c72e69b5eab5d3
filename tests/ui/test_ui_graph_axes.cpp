// The graphs' axes at any zoom and the figures at paper sizes: deep zooms
// and their reset stay quick with few ticks; zoomed labels stay whole, the
// right axis labelled; automatic limits from zero for quantities that are
// never negative; log axes by decades in one notation; limits set by hand;
// stacked panels saved at 16 x 10 and 8 x 5 cm with every label whole (or
// the save says why); a PDF page of exactly the size asked; the preview's
// marker unlike every curve.
#include <QCheckBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QProcess>
#include <QRegularExpression>
#include <QTransform>
#include <QSet>
#include <QSpinBox>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QXmlStreamReader>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <cmath>

#include "support/sample_states.h"
#include "ui/analysis/chart_axes.h"
#include "ui/analysis/chart_zoom.h"
#include "ui/analysis/graphs_window.h"
#include "ui_fixture.h"

namespace {

GraphsWindow* OpenGraph(Window& w, const std::vector<CurveSpec>& curves, int steps) {
    w.form->Graphs1->trigger();
    GraphsWindow* g = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* gw = qobject_cast<GraphsWindow*>(t)) g = gw;
    if (!g) return nullptr;
    g->SetRule({SampleEvery::Steps, 0, 1});
    g->SetCurves(curves);
    RunTo(*w.form, steps);
    g->Refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return g;
}

const std::vector<CurveSpec> kFourKinds{{QuantityKind::Kinetic},
                                        {QuantityKind::MinPairDistance},
                                        {QuantityKind::Speed, 1},
                                        {QuantityKind::Centre, 0, 0, 0}};

// The labels drawn beside a chart's plot, left or right of it.
QStringList SideLabels(QChart* chart, bool right) {
    QStringList titles;
    for (QAbstractAxis* a : chart->axes()) titles << a->titleText();
    QStringList out;
    const QRectF plot = chart->mapRectToScene(chart->plotArea());
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* t = dynamic_cast<QGraphicsTextItem*>(item);
        if (!t || !t->isVisible() || t->toPlainText().isEmpty() || titles.contains(t->toPlainText())) continue;
        const QRectF r = t->sceneBoundingRect();
        if (!chart->sceneBoundingRect().contains(r.center())) continue;
        if (r.center().y() < plot.top() - 8 || r.center().y() > plot.bottom() + 8) continue;
        if (right ? r.left() >= plot.right() : r.right() <= plot.left()) out << t->toPlainText();
    }
    return out;
}

int VisibleTexts(QGraphicsScene* scene) {
    int n = 0;
    for (QGraphicsItem* item : scene->items())
        if (dynamic_cast<QGraphicsTextItem*>(item) && item->isVisible()) ++n;
    return n;
}

void Wheel(QChartView* view, QPoint at, int delta) {
    QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &e);
}

QPoint PlotCentre(QChartView* view, QChart* c) { return view->mapFromScene(c->mapToScene(c->plotArea().center())); }

// Every text of an SVG file.
QStringList SvgTexts(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    QStringList out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            out << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return out;
}

// The tick labels of the y axes of an SVG figure of `panels` stacked
// panels, panel by panel, the top one first (a panel's labels are those
// above its legend, the row of words under it, and below the legend
// before): the upright numbers left of the plots, the step axis's (in
// line with other numbers further right) left out. Each label's baseline.
std::vector<std::vector<double>> SvgYLabels(const QString& path, int panels) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&f);
    std::vector<QTransform> stack{QTransform()};  // each group's, its parents' composed
    double width = 0;
    struct Label {
        double x, y;
    };
    std::vector<Label> numbers, words;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("g") && stack.size() > 1) stack.pop_back();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("svg")) {
            const QStringList box = xml.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
            if (box.size() == 4) width = box[2].toDouble();
        } else if (xml.name() == QLatin1String("g")) {
            const QString m = xml.attributes().value(QLatin1String("transform")).toString();
            const QRegularExpressionMatch mm =
                QRegularExpression(QStringLiteral("matrix\\(([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^)]+)\\)")).match(m);
            const QTransform own = mm.hasMatch() ? QTransform(mm.captured(1).toDouble(), mm.captured(2).toDouble(),
                                                              mm.captured(3).toDouble(), mm.captured(4).toDouble(),
                                                              mm.captured(5).toDouble(), mm.captured(6).toDouble())
                                                 : QTransform();
            stack.push_back(own * stack.back());
        } else if (xml.name() == QLatin1String("text")) {
            const QTransform& t = stack.back();
            const QPointF at = t.map(QPointF(xml.attributes().value(QLatin1String("x")).toDouble(),
                                             xml.attributes().value(QLatin1String("y")).toDouble()));
            bool number = false;
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            QString(text).replace(QChar(0x2212), QLatin1Char('-')).toDouble(&number);
            if (t.m12() != 0 || t.m21() != 0) continue;  // the axes' titles
            if (number) numbers.push_back({at.x(), at.y()});
            else if (text != QLatin1String("step")) words.push_back({at.x(), at.y()});
        }
    }
    std::vector<double> legends;  // the rows of words at the left
    for (const Label& w : words)
        if (w.x < width * 0.15 && (legends.empty() || std::abs(legends.back() - w.y) > 3)) legends.push_back(w.y);
    std::sort(legends.begin(), legends.end());
    if (static_cast<int>(legends.size()) != panels) return {};
    std::vector<std::vector<double>> out(static_cast<std::size_t>(panels));
    for (const Label& l : numbers) {
        if (l.x > width * 0.15) continue;
        bool stepAxis = false;
        for (const Label& o : numbers) stepAxis = stepAxis || (o.x > width * 0.15 && std::abs(o.y - l.y) < 1);
        if (stepAxis) continue;
        const auto below = std::upper_bound(legends.begin(), legends.end(), l.y);
        if (below != legends.end()) out[static_cast<std::size_t>(below - legends.begin())].push_back(l.y);
    }
    for (auto& b : out) std::sort(b.begin(), b.end());
    return out;
}

bool HasCut(const QStringList& texts) {
    for (const QString& t : texts)
        if (t.contains(QChar(0x2026)) || t.contains(QLatin1String("..."))) return true;
    return false;
}

}  // namespace

class GraphAxesTest : public QObject {
    Q_OBJECT
private slots:
    void deepZoomAndResetStayQuick();
    void zoomedLabelsStayWholeOnBothSides();
    void limitsFromZeroLogDecadesAndByHand();
    void stackedFiguresAtPaperSizes();
    void figurePanelsKeepThreeLabels();
    void markerUnlikeEveryCurve();
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void GraphAxesTest::deepZoomAndResetStayQuick() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = OpenGraph(w, kFourKinds, 30);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    auto* view = g->findChild<QChartView*>();
    QChart* c = g->Chart();
    QElapsedTimer t;
    t.start();
    // Two tiny rubber bands, then 60 turns of the wheel in, then Reset Zoom.
    for (int k = 0; k < 2; ++k) {
        const QPoint at = PlotCentre(view, c);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(view->viewport(), at + QPoint(8, 5));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(8, 5));
    }
    auto* x = qobject_cast<QValueAxis*>(c->axes(Qt::Horizontal).value(0));
    QVERIFY(x->max() - x->min() < 29);
    for (int k = 0; k < 60; ++k) {
        Wheel(view, PlotCentre(view, c), 120);
        QCoreApplication::processEvents();
        QVERIFY2(VisibleTexts(c->scene()) < 150, qPrintable(QString::number(VisibleTexts(c->scene()))));
    }
    // At the deepest zoom: the step axis at its floor, every y axis's labels
    // distinct numbers.
    QVERIFY(x->max() - x->min() >= kLeastStepSpan - 1e-9);
    for (QAbstractAxis* a : c->axes(Qt::Vertical)) {
        auto* y = qobject_cast<QValueAxis*>(a);
        QVERIFY(y);
        QVERIFY2(y->max() - y->min() >= LeastSpan(y->min(), y->max()) * 0.999, qPrintable(a->titleText()));
        QVERIFY((y->max() - y->min()) / y->tickInterval() < 20);
    }
    const QStringList left = SideLabels(c, false);
    QVERIFY(!left.isEmpty());
    // Distinct numbers on each axis: a text at most once per left axis.
    int leftAxes = 0;
    for (QAbstractAxis* a : c->axes(Qt::Vertical)) leftAxes += a->alignment() == Qt::AlignLeft;
    for (const QString& l : left)
        QVERIFY2(left.count(l) <= leftAxes, qPrintable(left.join(QLatin1Char('|'))));
    QVERIFY(g->CutTexts().isEmpty());
    g->ResetZoom->click();
    QCoreApplication::processEvents();
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(VisibleTexts(c->scene()) < 150);
    QCOMPARE(x->min(), 0.0);
    QCOMPARE(x->max(), 30.0);
    QVERIFY((x->max() - x->min()) / x->tickInterval() <= 10);
    // The wheel out, far beyond the data, keeps the ticks few as well.
    for (int k = 0; k < 60; ++k) Wheel(view, PlotCentre(view, c), -120);
    QCoreApplication::processEvents();
    QVERIFY((x->max() - x->min()) / x->tickInterval() <= 10);
    QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
}

void GraphAxesTest::zoomedLabelsStayWholeOnBothSides() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    // Two kinds: distance on the left, kinetic measure on the right.
    GraphsWindow* g = OpenGraph(w, {{QuantityKind::MinPairDistance}, {QuantityKind::Kinetic}}, 30);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    auto* view = g->findChild<QChartView*>();
    QChart* c = g->Chart();
    QTest::qWait(20);
    QVERIFY2(!SideLabels(c, true).isEmpty(), "the right axis has labels");
    QVERIFY2(g->CutTexts().isEmpty(), qPrintable(g->CutTexts().join(QLatin1Char(' '))));
    for (int k = 0; k < 4; ++k) {
        const QPoint at = PlotCentre(view, c) + QPoint(-3 * k, 2 * k);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
        QTest::qWait(20);
        QVERIFY2(g->CutTexts().isEmpty(), qPrintable(QStringLiteral("zoom %1: %2").arg(k).arg(g->CutTexts().join(QLatin1Char(' ')))));
        QVERIFY2(!SideLabels(c, true).isEmpty() && !SideLabels(c, false).isEmpty(), qPrintable(QString::number(k)));
        // The labels clear of the axis titles.
        for (QAbstractAxis* a : c->axes(Qt::Vertical)) {
            QGraphicsTextItem* title = nullptr;
            for (QGraphicsItem* item : c->scene()->items())
                if (auto* t = dynamic_cast<QGraphicsTextItem*>(item); t && t->isVisible() && t->toPlainText() == a->titleText())
                    title = t;
            QVERIFY(title);
            const bool right = a->alignment() == Qt::AlignRight;
            for (QGraphicsItem* item : c->scene()->items()) {
                auto* t = dynamic_cast<QGraphicsTextItem*>(item);
                if (!t || t == title || !t->isVisible() || !SideLabels(c, right).contains(t->toPlainText())) continue;
                QVERIFY2(!t->sceneBoundingRect().adjusted(1, 1, -1, -1).intersects(title->sceneBoundingRect()),
                         qPrintable(t->toPlainText()));
            }
        }
    }
}

void GraphAxesTest::limitsFromZeroLogDecadesAndByHand() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = OpenGraph(w, kFourKinds, 30);
    QVERIFY(g);
    // Never negative: from zero (the values are near it, or pad would take
    // them below); the centre's coordinate as the data say.
    for (AxisGroup k : {AxisGroup::Kinetic, AxisGroup::Length, AxisGroup::Speed}) {
        auto* y = qobject_cast<QValueAxis*>(g->AxisOf(k));
        QVERIFY(y);
        // The smallest pair distance of the square hardly moves, far from
        // zero: its axis follows it, but never below zero.
        if (k == AxisGroup::Length) {
            QVERIFY(y->min() >= 0);
            continue;
        }
        QVERIFY2(y->min() == 0, qPrintable(QStringLiteral("%1 from %2 to %3 interval %4").arg(GroupTitle(k)).arg(y->min()).arg(y->max()).arg(y->tickInterval())));
    }
    const struct {
        double lo, hi;
        bool nonNegative;
        double from;
    } autos[] = {{200, 800, true, 0},   {0.5, 4.5, true, 0},       {700, 800, true, 695},
                 {-2, 6, false, -2.4},  {1e-9, 2e-9, true, 0},     {3, 3, true, 2.85}};
    for (const auto& a : autos) {
        const StepRange r = AutomaticLimits(a.lo, a.hi, true, a.nonNegative, false);
        QVERIFY2(std::abs(r.lo - a.from) < 1e-9 * std::max(1.0, std::abs(a.from)) && r.hi > a.hi,
                 qPrintable(QStringLiteral("%1..%2: %3..%4").arg(a.lo).arg(a.hi).arg(r.lo).arg(r.hi)));
    }
    // Log: whole decades, the bottom one labelled, all in one notation.
    g->LogY->setChecked(true);
    QCoreApplication::processEvents();
    for (AxisGroup k : {AxisGroup::Kinetic, AxisGroup::Length}) {
        auto* y = qobject_cast<QLogValueAxis*>(g->AxisOf(k));
        QVERIFY(y);
        const DecadeRange d = DecadesAround(y->min(), y->max());
        const QStringList labels = SideLabels(g->Chart(), y->alignment() == Qt::AlignRight);
        QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QLatin1Char(' '))));
        QVERIFY2(labels.contains(QString::asprintf(qPrintable(y->labelFormat()), d.lo)),
                 qPrintable(QStringLiteral("%1: %2 not in %3").arg(GroupTitle(k)).arg(d.lo).arg(labels.join(QLatin1Char(' ')))));
    }
    const struct {
        double lo, hi;
        const char* format;
    } formats[] = {{1e-3, 1e4, "%g"}, {1e-5, 1e-1, "%.0e"}, {1, 1e6, "%.0e"}, {0.1, 100, "%g"}};
    for (const auto& f : formats) {
        QCOMPARE(LogLabelFormat(f.lo, f.hi), QString::fromLatin1(f.format));
        // One notation: every decade's label with an exponent, or none.
        int withE = 0, n = 0;
        for (double v = f.lo; v <= f.hi * 1.0001; v *= 10, ++n)
            withE += QString::asprintf(f.format, v).contains(QLatin1Char('e'));
        QVERIFY2(withE == 0 || withE == n, f.format);
    }
    g->LogY->setChecked(false);

    // By hand: the kinetic axis from 100 to 900, kept through Reset Zoom and
    // new curves; a bad range refused with its reason; back to automatic.
    const int kineticIndex = 1;  // step, then the axes in the curves' order
    w.dialogs.choiceAnswers << kineticIndex;
    w.dialogs.limitsAnswers << AxisLimits{true, 100, 900, false};
    g->AxisLimitsButton->click();
    QCOMPARE(w.dialogs.limitsAsked.value(0), GroupTitle(AxisGroup::Kinetic));
    auto* ky = qobject_cast<QValueAxis*>(g->AxisOf(AxisGroup::Kinetic));
    QCOMPARE(ky->min(), 100.0);
    QCOMPARE(ky->max(), 900.0);
    g->ResetZoom->click();
    std::vector<CurveSpec> more = kFourKinds;
    more.push_back({QuantityKind::MaxPairDistance});
    g->SetCurves(more);
    ky = qobject_cast<QValueAxis*>(g->AxisOf(AxisGroup::Kinetic));
    QCOMPARE(ky->min(), 100.0);
    QCOMPARE(ky->max(), 900.0);
    w.dialogs.choiceAnswers << kineticIndex;
    w.dialogs.limitsAnswers << AxisLimits{true, 5, 1, false};
    g->AxisLimitsButton->click();
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY(w.dialogs.errors.last().contains(QStringLiteral("below the maximum")));
    QCOMPARE(qobject_cast<QValueAxis*>(g->AxisOf(AxisGroup::Kinetic))->max(), 900.0);
    // A log scale on the distance axis alone, by hand from 0.01 to 10.
    w.dialogs.choiceAnswers << 2;
    w.dialogs.limitsAnswers << AxisLimits{true, 0.01, 10, true};
    g->AxisLimitsButton->click();
    QVERIFY(qobject_cast<QLogValueAxis*>(g->AxisOf(AxisGroup::Length)));
    QVERIFY(qobject_cast<QValueAxis*>(g->AxisOf(AxisGroup::Kinetic)));
    const DecadeRange d = DecadesAround(qobject_cast<QLogValueAxis*>(g->AxisOf(AxisGroup::Length))->min(),
                                        qobject_cast<QLogValueAxis*>(g->AxisOf(AxisGroup::Length))->max());
    QCOMPARE(d.lo, 0.01);
    QCOMPARE(d.hi, 10.0);
    // The step axis by hand.
    w.dialogs.choiceAnswers << 0;
    w.dialogs.limitsAnswers << AxisLimits{true, 5, 25, false};
    g->AxisLimitsButton->click();
    auto* x = qobject_cast<QValueAxis*>(g->Chart()->axes(Qt::Horizontal).value(0));
    QCOMPARE(x->min(), 5.0);
    QCOMPARE(x->max(), 25.0);
    w.dialogs.choiceAnswers << 1;
    w.dialogs.limitsAnswers << AxisLimits{false, 0, 1, false};
    g->AxisLimitsButton->click();
    // Automatic again: the data's range (the curves changed, so the samples
    // started afresh at the run's last step), no longer the hand limits.
    auto* back = qobject_cast<QValueAxis*>(g->AxisOf(AxisGroup::Kinetic));
    QVERIFY2(back->min() >= 0 && back->min() != 100 && back->max() != 900,
             qPrintable(QStringLiteral("%1 to %2").arg(back->min()).arg(back->max())));
}

// A low panel of a figure: its y axis keeps three labels, no closer than
// its plot holds them apart, its range widened as little as that takes;
// the window's own axes are never widened.
void GraphAxesTest::figurePanelsKeepThreeLabels() {
    // Finer ticks where the asked number leaves fewer than three.
    QCOMPARE(YTickInterval(0, 2.2, 2, 5), 1.0);
    QCOMPARE(YTickInterval(0, 2.2, 2, 2), 2.0);  // 1 would crowd them
    QCOMPARE(YTickInterval(0, 10, 4, 4), 5.0);    // three already
    const struct {
        double lo, hi;
        int room;  // the intervals the plot holds apart
        double wantLo, wantHi, every;
    } cases[] = {
        {0.5, 2.5, 2, 0.5, 2.5, 1},     // 0.5, 1.5, 2.5: not widened
        {1.2, 2.3, 2, 1, 3, 1},         // 1, 2, 3
        {-0.5, 2.5, 2, -1, 3, 2},       // -1, 1, 3 rather than -5, 0, 5
        {0.98, 1.1, 2, 0.9, 1.1, 0.1},  // 0.9, 1, 1.1
        {0, 10, 2, 0, 10, 5},           // three already
        {0.4, 0.45, 2, 0.4, 0.5, 0.05},  // two ticks at most inside: one more above
        {1.2, 2.3, 1, 1.2, 2.3, 2},     // no room for three: as it was
    };
    SetTickDensity(3, 4);  // the tightest figure's
    for (const auto& c : cases) {
        const QString tag = QStringLiteral("%1..%2, room %3").arg(c.lo).arg(c.hi).arg(c.room);
        QValueAxis y;
        y.setProperty("maxTicks", std::max(1, c.room - 1));
        y.setProperty("roomTicks", c.room);
        y.setProperty("shownRange", QPointF(c.lo, c.hi));
        SetFigureTicks(true);
        SetRoundRange(&y, c.lo, c.hi);
        SetFigureTicks(false);
        QVERIFY2(std::abs(y.min() - c.wantLo) < 1e-6 * c.every && std::abs(y.max() - c.wantHi) < 1e-6 * c.every,
                 qPrintable(tag + QStringLiteral(": %1..%2").arg(y.min()).arg(y.max())));
        QVERIFY2(std::abs(y.tickInterval() - c.every) < 1e-12, qPrintable(tag + QStringLiteral(": every ") + QString::number(y.tickInterval())));
        const int ticks = TicksIn(y.min() - y.tickAnchor(), y.max() - y.tickAnchor(), y.tickInterval());
        QVERIFY2(c.room < 2 || ticks >= 3, qPrintable(tag));
        QVERIFY2((y.max() - y.min()) / y.tickInterval() <= c.room + 1e-6, qPrintable(tag));
        // The window's axis over the same range: as it is.
        QValueAxis shown;
        shown.setProperty("maxTicks", std::max(1, c.room - 1));
        shown.setProperty("roomTicks", c.room);
        SetRoundRange(&shown, c.lo, c.hi);
        QVERIFY2(shown.min() == c.lo && shown.max() == c.hi, qPrintable(tag));
    }
    SetTickDensity(6, 8);
}

void GraphAxesTest::stackedFiguresAtPaperSizes() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = OpenGraph(w, kFourKinds, 30);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    g->ImageSizeMode->setCurrentIndex(2);  // in cm
    g->ImageDpi->setValue(300);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const struct {
        int curves;  // the first n of the four kinds: n panels
        double width, height;
        bool mustFit;  // else whole or refused with the size it needs
    } cases[] = {{2, 16, 10, true}, {4, 16, 10, true}, {1, 8, 5, true}, {2, 8, 5, false}, {4, 16, 20, true}};
    for (const auto& c : cases) {
        g->SetCurves(std::vector<CurveSpec>(kFourKinds.begin(), kFourKinds.begin() + c.curves));
        g->Panels->setCurrentIndex(1);
        QTest::qWait(50);  // the old axes' items go at the next turn of the event loop
        g->ImageWidth->setValue(c.width);
        g->ImageHeight->setValue(c.height);
        const QString tag = QStringLiteral("%1 panels at %2 x %3 cm").arg(c.curves).arg(c.width).arg(c.height);
        for (const char* suffix : {"svg", "pdf", "png"}) {
            const QString path = home.path(QStringLiteral("fig%1_%2x%3.%4").arg(c.curves).arg(c.width).arg(c.height).arg(QLatin1String(suffix)));
            const bool saved = g->SaveImage(path);
            if (!saved && !c.mustFit) {
                QVERIFY2(!QFile::exists(path) && w.dialogs.errors.last().contains(QStringLiteral("at least")),
                         qPrintable(w.dialogs.errors.last()));
                std::printf("%s: refused: %s\n", qPrintable(tag), qPrintable(w.dialogs.errors.last()));
                w.dialogs.errors.clear();
                continue;
            }
            QVERIFY2(saved, qPrintable(tag + QLatin1Char(' ') + w.dialogs.errors.value(0)));
            if (QLatin1String(suffix) == QLatin1String("svg")) {
                const QStringList texts = SvgTexts(path);
                QVERIFY2(texts.contains(QStringLiteral("step")), qPrintable(tag));
                QVERIFY2(!HasCut(texts), qPrintable(tag + QStringLiteral(": ") + texts.join(QLatin1Char('|'))));
                // The step axis labelled once, under the bottom panel.
                QCOMPARE(texts.count(QStringLiteral("step")), 1);
                // At 16 cm wide and 5 cm or more a panel, at least three
                // labels on each y axis, apart (the text is 6 to 9 points).
                if (c.width >= 16 && c.height / c.curves >= 2.5) {
                    const auto bands = SvgYLabels(path, c.curves);
                    QCOMPARE(static_cast<int>(bands.size()), c.curves);
                    for (std::size_t b = 0; b < bands.size(); ++b) {
                        const QString where = tag + QStringLiteral(", panel %1: %2 labels").arg(b + 1).arg(bands[b].size());
                        QVERIFY2(bands[b].size() >= 3, qPrintable(where));
                        for (std::size_t i = 1; i < bands[b].size(); ++i)
                            QVERIFY2(bands[b][i] - bands[b][i - 1] >= 8, qPrintable(where));
                    }
                }
            } else if (QLatin1String(suffix) == QLatin1String("pdf") && !pdftotext.isEmpty()) {
                QProcess p;
                p.start(pdftotext, {path, QStringLiteral("-")});
                QVERIFY(p.waitForFinished(20000));
                const QString text = QString::fromUtf8(p.readAllStandardOutput());
                QVERIFY2(text.contains(QStringLiteral("step")), qPrintable(tag + QStringLiteral(": ") + text));
                QVERIFY2(!HasCut(text.split(QLatin1Char('\n'))), qPrintable(tag + QStringLiteral(": ") + text));
            }
        }
    }
    QVERIFY(w.dialogs.errors.isEmpty());
    // Too small for four panels: nothing written, and the message says how
    // large it must be.
    g->SetCurves(kFourKinds);
    g->Panels->setCurrentIndex(1);
    g->ImageWidth->setValue(8);
    g->ImageHeight->setValue(2);
    const QString tiny = home.path(QStringLiteral("tiny.svg"));
    QVERIFY(!g->SaveImage(tiny));
    QVERIFY(!QFile::exists(tiny));
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors.last().contains(QStringLiteral("at least")), qPrintable(w.dialogs.errors.last()));
    // The window keeps its own look after the figures.
    QVERIFY(g->CutTexts().isEmpty());

    // A page of exactly 16 x 10 cm.
    g->Panels->setCurrentIndex(0);
    g->ImageWidth->setValue(16);
    g->ImageHeight->setValue(10);
    const QString pdf = home.path(QStringLiteral("page.pdf"));
    QVERIFY(g->SaveImage(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("/MediaBox \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]"))
            .match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    const double wmm = (m.captured(3).toDouble() - m.captured(1).toDouble()) / 72 * 25.4;
    const double hmm = (m.captured(4).toDouble() - m.captured(2).toDouble()) / 72 * 25.4;
    QVERIFY2(std::abs(wmm - 160) < 0.005 && std::abs(hmm - 100) < 0.005, qPrintable(m.captured(0)));
    // Still a sound PDF: pdftotext reads it (its offsets mended).
    if (!pdftotext.isEmpty()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString out = QString::fromUtf8(p.readAll());
        QVERIFY2(p.exitCode() == 0 && out.contains(QStringLiteral("step")) && !out.contains(QStringLiteral("rror")),
                 qPrintable(out));
    }
}

void GraphAxesTest::markerUnlikeEveryCurve() {
    ConfigHome home;
    StartWith(home, EasySquareState(0.001L));
    Window w;
    w.show();
    GraphsWindow* g = OpenGraph(w, kFourKinds, 5);
    QVERIFY(g);
    w.g.BeginPreview(w.g.Sim(), StepSwitches{}, 3);
    QGraphicsLineItem* m = g->MarkerOf(AxisGroup::Kinetic);
    QVERIFY(m && m->isVisible());
    const QColor marker = m->pen().color();
    for (QAbstractSeries* s : g->Chart()->series()) {
        const QColor c = static_cast<QLineSeries*>(s)->pen().color();
        const int d = std::abs(c.red() - marker.red()) + std::abs(c.green() - marker.green()) +
                      std::abs(c.blue() - marker.blue());
        QVERIFY2(d > 150, qPrintable(c.name() + QStringLiteral(" against ") + marker.name()));
    }
    w.g.EndPreview();
}

QTEST_MAIN(GraphAxesTest)
#include "test_ui_graph_axes.moc"
