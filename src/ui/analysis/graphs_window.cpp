// The graphs window: its controls, the sampling of the main window's runs,
// the chart with its zoom and axes, and the exports.
#include "ui/analysis/graphs_window.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <cstdio>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <optional>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include "analysis/samples_csv.h"
#include "app/history_reader.h"
#include "persist/atomic_write.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"
#include "ui/analysis/chart_legend.h"
#include "ui/analysis/chart_zoom.h"
#include "ui/common/same_file.h"
#include "ui/help/help_window.h"
#include "ui/analysis/graph_series.h"

// The chart's view: rubber-band zoom (left button; the right one zooms
// out), wheel zoom about the pointer, the step under the pointer for the
// readout, and the legend laid over its bottom margin. Zooms are handed to
// the window (zoomed), which sets the axes itself: the chart's own zoom
// lays the ticks out at the old interval over the new range.
class GraphChartView : public QChartView {
public:
    explicit GraphChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
        setRubberBand(QChartView::NoRubberBand);
        setRenderHint(QPainter::Antialiasing, true);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
        band_->hide();
    }
    // The chart takes the room first; the curve list beside it yields.
    QSize sizeHint() const override { return QSize(640, 420); }
    std::function<void(double step)> hovered;
    std::function<void(double step)> chosen;  // a double click on a plot
    std::function<void()> resized;
    // A part of the scene to show (a rubber band), or the scene point to
    // zoom about by a factor (the wheel: below 1 in, above 1 out).
    std::function<void(QRectF scene)> zoomedTo;
    std::function<void(QPointF scene, double factor)> zoomedAbout;

protected:
    void wheelEvent(QWheelEvent* e) override {
        const int d = e->angleDelta().y();
        if (d == 0) return;
        if (zoomedAbout) zoomedAbout(mapToScene(e->position().toPoint()), d > 0 ? 0.8 : 1.25);
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            origin_ = e->position().toPoint();
            banding_ = true;
            band_->setGeometry(QRect(origin_, QSize()));
            band_->show();
            e->accept();
            return;
        }
        if (e->button() == Qt::RightButton && zoomedAbout) {
            zoomedAbout(mapToScene(e->position().toPoint()), 2);
            e->accept();
            return;
        }
        QChartView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (banding_ && e->button() == Qt::LeftButton) {
            banding_ = false;
            band_->hide();
            const QRect r = QRect(origin_, e->position().toPoint()).normalized();
            // A click, not a drag, zooms nowhere.
            if (r.width() > 2 && r.height() > 2 && zoomedTo) zoomedTo(mapToScene(r).boundingRect());
            e->accept();
            return;
        }
        QChartView::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (banding_) band_->setGeometry(QRect(origin_, e->position().toPoint()).normalized());
        QChartView::mouseMoveEvent(e);
        bool overChart = false;
        const std::optional<qreal> step = StepAt(e->position().toPoint(), overChart);
        if (hovered && step) hovered(*step);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        banding_ = false;
        band_->hide();
        bool overChart = false;
        const std::optional<qreal> step = StepAt(e->position().toPoint(), overChart);
        if (chosen && step) chosen(*step);
        if (overChart) {
            e->accept();
            return;
        }
        QChartView::mouseDoubleClickEvent(e);
    }

private:
    QRubberBand* band_;
    QPoint origin_;
    bool banding_ = false;

protected:
    // The step under a point of the view, over the plot of any panel (they
    // share the steps); overChart tells whether the point is on a chart.
    std::optional<qreal> StepAt(const QPoint& p, bool& overChart) {
        const QPointF inScene = mapToScene(p);
        for (QGraphicsItem* item : scene()->items(inScene)) {
            auto* c = dynamic_cast<QChart*>(item);
            if (!c) continue;
            overChart = true;
            const QPointF at = c->mapFromScene(inScene);
            const auto all = c->series();
            if (all.isEmpty() || !c->plotArea().contains(at)) return std::nullopt;
            return c->mapToValue(at, all.front()).x();
        }
        return std::nullopt;
    }
    void resizeEvent(QResizeEvent* e) override {
        QChartView::resizeEvent(e);
        if (resized) resized();
    }
};

namespace {

const QColor kCurveColours[] = {QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                                QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
                                QColor(227, 119, 194), QColor(127, 127, 127)};
// The preview's marker: black, unlike every curve.
const QColor kMarkerColour(0, 0, 0);

const struct {
    const char* label;
    QuantityKind kind;
} kQuantities[] = {
    {"Distance between two slots", QuantityKind::Distance},
    {"Speed of a slot", QuantityKind::Speed},
    {"Kinetic measure (unit mass)", QuantityKind::Kinetic},
    {"Centre of the present taons", QuantityKind::Centre},
    {"Drift of the centre from the first sample", QuantityKind::CentreDrift},
    {"Smallest pair distance", QuantityKind::MinPairDistance},
    {"Largest pair distance", QuantityKind::MaxPairDistance},
};

// The charts' margins, left, right and top (narrow: the axes' labels and
// titles go near the edges).
constexpr int kChartMargin = 6;

QString Name(const CurveSpec& c) { return QString::fromStdString(CurveName(c)); }

QString ValueText(const QuantityValue& v, bool full) {
    if (!v) return QStringLiteral("not computable");
    char buf[64];
    std::snprintf(buf, sizeof buf, full ? "%.21Lg" : "%.6Lg", static_cast<long double>(*v));
    return QString::fromLatin1(buf);
}

const struct {
    const char* label;
    QPageSize::PageSizeId id;
    bool landscape;
} kPages[] = {{"A4 landscape", QPageSize::A4, true},         {"A4 portrait", QPageSize::A4, false},
              {"Letter landscape", QPageSize::Letter, true}, {"Letter portrait", QPageSize::Letter, false},
              {"A5 landscape", QPageSize::A5, true},         {"A3 landscape", QPageSize::A3, true}};

}  // namespace

GraphsWindow::GraphsWindow(Document& doc, DialogSeam& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), doc_(doc), dialogs_(dialogs) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("GraphsWindow"));
    setWindowTitle(QStringLiteral("Graphs"));
    t0_ = std::chrono::steady_clock::now();

    Quantity = new QComboBox(this);
    for (const auto& q : kQuantities) Quantity->addItem(QString::fromLatin1(q.label));
    SlotA = new QSpinBox(this);
    SlotB = new QSpinBox(this);
    for (QSpinBox* b : {SlotA, SlotB}) b->setRange(1, kMaxTaons);
    SlotA->setValue(1);
    SlotB->setValue(2);
    SlotA->setPrefix(QStringLiteral("slot "));
    SlotB->setPrefix(QStringLiteral("slot "));
    Axis = new QComboBox(this);
    Axis->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    AddCurve = new QPushButton(QStringLiteral("Add Curve"), this);
    RemoveCurve = new QPushButton(QStringLiteral("Remove Curve"), this);
    CurveList = new QListWidget(this);
    CurveList->setMaximumWidth(200);
    CurveList->setMinimumWidth(90);

    ByTime = new QRadioButton(QStringLiteral("Sample every 10 ms"), this);
    BySteps = new QRadioButton(QStringLiteral("every"), this);
    EverySteps = new QSpinBox(this);
    EverySteps->setRange(1, 1000000);
    EverySteps->setValue(10);
    EverySteps->setSuffix(QStringLiteral(" steps"));
    auto* group = new QButtonGroup(this);
    group->addButton(ByTime);
    group->addButton(BySteps);
    ByTime->setChecked(true);
    LogY = new QCheckBox(QStringLiteral("Log y"), this);
    Panels = new QComboBox(this);
    Panels->addItems({QStringLiteral("Axes left and right"), QStringLiteral("Stacked panels")});
    Panels->setToolTip(QStringLiteral("One y axis per kind of quantity, or one panel per kind over the same steps"));
    ResetZoom = new QPushButton(QStringLiteral("Reset Zoom"), this);
    AxisLimitsButton = new QPushButton(QStringLiteral("Axis Limits..."), this);
    AxisLimitsButton->setToolTip(QStringLiteral("The minimum, maximum and scale of an axis, kept until set back to automatic"));
    SaveImageButton = new QPushButton(QStringLiteral("Save Image..."), this);
    SaveDataButton = new QPushButton(QStringLiteral("Save Data..."), this);
    ReloadButton = new QPushButton(QStringLiteral("Reload"), this);
    ReloadButton->setVisible(false);  // for a history file only
    Note = new QLabel(this);
    Note->setWordWrap(true);
    Readout = new QLabel(this);
    Readout->setObjectName(QStringLiteral("Readout"));
    Readout->setWordWrap(true);
    Readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FullDigits = new QCheckBox(QStringLiteral("All 21 digits"), this);
    FullDigits->setToolTip(QStringLiteral("Show the readout's values with every digit of the 80-bit value"));
    ImageSizeMode = new QComboBox(this);
    ImageSizeMode->addItems({QStringLiteral("as shown"), QStringLiteral("in pixels"), QStringLiteral("in cm")});
    ImageWidth = new QDoubleSpinBox(this);
    ImageHeight = new QDoubleSpinBox(this);
    ImageDpi = new QSpinBox(this);
    ImageDpi->setRange(72, 2400);
    ImageDpi->setValue(300);
    ImageDpi->setSuffix(QStringLiteral(" dpi"));
    PageSize = new QComboBox(this);
    for (const auto& pg : kPages) PageSize->addItem(QString::fromLatin1(pg.label));
    PageSize->setToolTip(QStringLiteral("The page of a PDF (a size in cm is the page itself)"));
    Transparent = new QCheckBox(QStringLiteral("Transparent"), this);
    Transparent->setToolTip(QStringLiteral("PNG and SVG without a background"));

    chart_ = new QChart();
    chart_->legend()->hide();  // the legend below wraps instead of cutting names
    chart_->setBackgroundRoundness(0);
    connect(chart_, &QChart::plotAreaChanged, this, [this] { AlignLater(); });
    view_ = new GraphChartView(chart_, this);
    view_->setMinimumSize(300, 320);
    legendWidget_ = new ChartLegend(view_);
    legends_.push_back(legendWidget_);
    view_->resized = [this] { PlaceLegend(); };
    view_->hovered = [this](double step) { ShowReadoutAt(step); };
    view_->chosen = [this](double step) {
        if (const Sample* s = NearestSample(step); s && StepChosen) StepChosen(s->step);
    };
    auto* x = new QValueAxis(chart_);
    x->setTitleText(QStringLiteral("step"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(x, Qt::AlignBottom);
    xAxis_ = x;
    connect(x, &QValueAxis::rangeChanged, this, [this] {
        if (!SettingAxisRange()) SetStepTicks();
        FollowSteps();
    });
    SetStepTicks();
    view_->zoomedTo = [this](QRectF r) { ZoomToScene(r); };
    view_->zoomedAbout = [this](QPointF at, double f) { ZoomAboutScene(at, f); };

    // Four rows of controls, each short enough that the window, at its
    // least width, shows every control whole.
    auto* choose = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Quantity, SlotA, SlotB, Axis, AddCurve, RemoveCurve})
        choose->addWidget(w);
    choose->addStretch(1);
    auto* sampling = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ByTime, BySteps, EverySteps}) sampling->addWidget(w);
    sampling->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{LogY, Panels, AxisLimitsButton, ResetZoom}) sampling->addWidget(w);
    auto* image = new QHBoxLayout;
    image->addWidget(new QLabel(QStringLiteral("Image size:"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{ImageSizeMode, ImageWidth, ImageHeight, ImageDpi})
        image->addWidget(w);
    image->addWidget(new QLabel(QStringLiteral("PDF page:"), this));
    image->addWidget(PageSize);
    image->addStretch(1);
    auto* files = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{SaveImageButton, Transparent, SaveDataButton, ReloadButton})
        files->addWidget(w);
    files->addStretch(1);
    files->addWidget(FullDigits);
    HelpButton = AddAnalysisHelp(this, QStringLiteral("graphs"));
    files->addWidget(HelpButton);
    auto* middle = new QHBoxLayout;
    middle->addWidget(CurveList);
    // Charts taller than the window (stacked panels on a low screen) scroll.
    auto* charts = new QScrollArea(this);
    charts->setWidget(view_);
    charts->setWidgetResizable(true);
    charts->setFrameShape(QFrame::NoFrame);
    charts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Low, so that the window fits beside the main window on a small
    // screen; the placing of windows may cover it (its name says so).
    charts->setMinimumHeight(120);
    charts->setObjectName(QStringLiteral("ViewArea"));
    middle->addWidget(charts, 1);
    auto* all = new QVBoxLayout(this);
    for (QHBoxLayout* row : {choose, sampling, image, files}) all->addLayout(row);
    all->addLayout(middle, 1);
    all->addWidget(Readout);
    all->addWidget(Note);
    connect(ImageSizeMode, &QComboBox::currentIndexChanged, this, [this] { ImageModeChanged(); });
    ImageModeChanged();
    connect(FullDigits, &QCheckBox::toggled, this, [this] {
        if (readoutShown_) ShowReadoutAt(readoutStep_);
    });

    auto showSlots = [this] {
        const QuantityKind k = kQuantities[Quantity->currentIndex()].kind;
        SlotA->setVisible(k == QuantityKind::Distance || k == QuantityKind::Speed);
        SlotB->setVisible(k == QuantityKind::Distance);
        Axis->setVisible(k == QuantityKind::Centre);
    };
    connect(Quantity, &QComboBox::currentIndexChanged, this, showSlots);
    showSlots();
    connect(AddCurve, &QPushButton::clicked, this, [this] { AddCurveClick(); });
    connect(RemoveCurve, &QPushButton::clicked, this, [this] { RemoveCurveClick(); });
    connect(ByTime, &QRadioButton::toggled, this, [this] { RuleChanged(); });
    connect(EverySteps, &QSpinBox::valueChanged, this, [this] { RuleChanged(); });
    connect(LogY, &QCheckBox::toggled, this, [this] { LogYChanged(); });
    connect(Panels, &QComboBox::currentIndexChanged, this, [this](int i) { SetStacked(i == 1); });
    connect(ResetZoom, &QPushButton::clicked, this, [this] { ResetZoomClick(); });
    connect(AxisLimitsButton, &QPushButton::clicked, this, [this] { AxisLimitsClick(); });
    connect(SaveImageButton, &QPushButton::clicked, this, [this] { SaveImageClick(); });
    connect(SaveDataButton, &QPushButton::clicked, this, [this] { SaveDataClick(); });
    connect(ReloadButton, &QPushButton::clicked, this, [this] { LoadHistory(); });

    doc_.AddListener(this);  // its steps, the end of its runs, its new states
    KeepSampledSteps();

    // The chart follows a run once a second (drawing it costs a few
    // milliseconds); the end of a run, and any change made here, show at once.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    timer_->start();

    // Four curves to start with; the user changes them at will.
    SetCurves({{QuantityKind::Kinetic}, {QuantityKind::MinPairDistance}, {QuantityKind::MaxPairDistance},
               {QuantityKind::CentreDrift}});
    resize(900, 560);
}

GraphsWindow::~GraphsWindow() {
    doc_.RemoveListener(this);
    if (keeper_) doc_.StopKeeping(keeper_);
    RemovePanels();
}

QChart* GraphsWindow::Chart() const { return chart_; }

QGraphicsLineItem* GraphsWindow::MarkerOf(AxisGroup g) const {
    const std::vector<QChart*> charts = AllCharts();
    const auto at = std::find(charts.begin(), charts.end(), chartOf_[static_cast<int>(g)]);
    const std::size_t i = static_cast<std::size_t>(at - charts.begin());
    return at == charts.end() || i >= markers_.size() ? nullptr : markers_[i];
}

ChartLegend* GraphsWindow::LegendOf(AxisGroup g) const {
    const std::vector<QChart*> charts = AllCharts();
    const auto at = std::find(charts.begin(), charts.end(), chartOf_[static_cast<int>(g)]);
    return at == charts.end() ? nullptr : legends_[static_cast<std::size_t>(at - charts.begin())];
}

double GraphsWindow::NowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
}

void GraphsWindow::SetCurves(const std::vector<CurveSpec>& curves) {
    sampler_.curves = curves;
    MakeYAxes();
    FillCurveList();
    Restart();
}

// Sampling every K steps needs the states of those steps, which the run's
// worker keeps for the window: the steps between two that the window is
// told of are not shown, but they are sampled.
void GraphsWindow::KeepSampledSteps() {
    if (keeper_) doc_.StopKeeping(keeper_);
    keeper_ = 0;
    if (!followsRuns_ || sampler_.rule.mode != SampleEvery::Steps) return;
    const std::int64_t every = sampler_.rule.steps < 1 ? 1 : sampler_.rule.steps;
    keeper_ = doc_.KeepStates([every](std::int32_t step) { return std::int64_t{step} % every == 0; });
}

void GraphsWindow::SetRule(const SamplingRule& rule) {
    sampler_.rule = rule;
    KeepSampledSteps();
    const QSignalBlocker b1(ByTime), b2(BySteps), b3(EverySteps);
    ByTime->setChecked(rule.mode == SampleEvery::Milliseconds);
    BySteps->setChecked(rule.mode == SampleEvery::Steps);
    EverySteps->setValue(rule.steps);
}

bool GraphsWindow::ShowHistory(const QString& path) {
    followsRuns_ = false;
    KeepSampledSteps();
    historyPath_ = path;
    source_ = QFileInfo(path).fileName();
    for (QWidget* w : std::initializer_list<QWidget*>{ByTime, BySteps, EverySteps}) w->setEnabled(false);
    ReloadButton->setVisible(true);
    setWindowTitle(QStringLiteral("Graphs of ") + source_);
    return LoadHistory();
}

bool GraphsWindow::LoadHistory() {
    ClearSamples(sampler_);
    bool ok = true;
    try {
        sampler_.samples = HistoryReader(historyPath_.toLocal8Bit().toStdString()).Samples(sampler_.curves);
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
        ok = false;
    }
    dirty_ = true;
    Refresh();
    return ok;
}

void GraphsWindow::Restart() {
    if (!historyPath_.isEmpty()) {
        LoadHistory();
        return;
    }
    ClearSamples(sampler_);
    if (followsRuns_) {
        // The state as it is now: a graph opened between runs shows it at once.
        const SimState& s = doc_.Sim();
        if (!doc_.SpiralMode()) TakeSample(sampler_, s, NowMs());
    }
    dirty_ = true;
    Refresh();
}

void GraphsWindow::AfterStep() {
    if (!followsRuns_ || sampler_.curves.empty()) return;
    for (const SimState& s : doc_.KeptStates())
        if (SampleAfterStep(sampler_, s, NowMs())) dirty_ = true;
    if (SampleAfterStep(sampler_, doc_.Sim(), NowMs())) dirty_ = true;
}

void GraphsWindow::AfterRun() {
    if (!followsRuns_ || sampler_.curves.empty()) return;
    SampleRunEnd(sampler_, doc_.Sim(), NowMs());
    dirty_ = true;
    Refresh();
}

void GraphsWindow::FillCurveList() {
    CurveList->clear();
    for (const CurveSpec& c : sampler_.curves) CurveList->addItem(Name(c));
}

void GraphsWindow::AddCurveClick() {
    CurveSpec c;
    c.kind = kQuantities[Quantity->currentIndex()].kind;
    c.a = SlotA->value();
    c.b = SlotB->value();
    c.axis = Axis->currentIndex();
    if (c.kind != QuantityKind::Distance) c.b = 0;
    if (c.kind != QuantityKind::Distance && c.kind != QuantityKind::Speed) c.a = 0;
    if (c.kind != QuantityKind::Centre) c.axis = 0;
    std::vector<CurveSpec> next = sampler_.curves;
    if (std::find(next.begin(), next.end(), c) != next.end()) return;
    next.push_back(c);
    SetCurves(next);
}

void GraphsWindow::RemoveCurveClick() {
    const int row = CurveList->currentRow();
    if (row < 0 || row >= static_cast<int>(sampler_.curves.size())) return;
    std::vector<CurveSpec> next = sampler_.curves;
    next.erase(next.begin() + row);
    SetCurves(next);
}

void GraphsWindow::RuleChanged() {
    sampler_.rule.mode = ByTime->isChecked() ? SampleEvery::Milliseconds : SampleEvery::Steps;
    sampler_.rule.steps = EverySteps->value();
    KeepSampledSteps();
}

// One y axis per kind of quantity among the curves, in the order of their
// first curves: alternately left and right in the one chart, or each in a
// panel of its own (the first kind in the top chart). The series go with
// the axes and are made again by Refresh.
void GraphsWindow::MakeYAxes() {
    deepest_.clear();
    for (auto& segs : series_)
        for (QLineSeries* s : segs) {
            if (s->chart()) s->chart()->removeSeries(s);
            delete s;
        }
    series_.clear();
    for (int g = 0; g < kAxisGroups; ++g) {
        if (yAxes_[g]) {
            chartOf_[g]->removeAxis(yAxes_[g]);
            delete yAxes_[g];
        }
        yAxes_[g] = nullptr;
        chartOf_[g] = nullptr;
        xOf_[g] = nullptr;
    }
    RemovePanels();
    const bool stacked = Panels && Panels->currentIndex() == 1;
    int used = 0;
    for (const CurveSpec& c : sampler_.curves) {
        const int g = static_cast<int>(GroupOf(c.kind));
        if (yAxes_[g]) continue;
        QChart* chart = chart_;
        QAbstractAxis* x = xAxis_;
        if (stacked && used > 0) {
            chart = new QChart();
            chart->legend()->hide();
            chart->setBackgroundRoundness(0);
            view_->scene()->addItem(chart);
            auto* px = new QValueAxis(chart);
            px->setLabelFormat(QStringLiteral("%.0f"));
            chart->addAxis(px, Qt::AlignBottom);
            panels_.push_back(chart);
            connect(chart, &QChart::plotAreaChanged, this, [this] { AlignLater(); });
            auto* legend = new ChartLegend(view_);
            legend->show();
            legends_.push_back(legend);
            x = px;
        }
        QAbstractAxis* axis;
        if (LogOf(static_cast<AxisGroup>(g))) {
            auto* y = new QLogValueAxis(chart);
            y->setBase(10);
            y->setMinorTickCount(8);
            SetYRange(y, 0.1, 1);
            // Whole decades at any zoom, so that powers of ten label it.
            connect(y, &QLogValueAxis::rangeChanged, this, [y](qreal lo, qreal hi) {
                if (!SettingAxisRange()) SetYRange(y, lo, hi);
            });
            axis = y;
        } else {
            auto* y = new QValueAxis(chart);
            SetRoundRange(y, 0, 1);
            // Round ticks at any zoom: 1, 2 or 5 times a power of ten apart.
            connect(y, &QValueAxis::rangeChanged, this, [y] {
                if (!SettingAxisRange()) RoundTicksOf(y);
            });
            axis = y;
        }
        axis->setTitleText(GroupTitle(static_cast<AxisGroup>(g)));
        chart->addAxis(axis, stacked || used % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        // One grid per chart, from its first (primary) y axis.
        const bool primary = chart->axes(Qt::Vertical).size() == 1;
        axis->setGridLineVisible(primary);
        axis->setMinorGridLineVisible(primary && qobject_cast<QLogValueAxis*>(axis));
        ++used;
        yAxes_[g] = axis;
        chartOf_[g] = chart;
        xOf_[g] = x;
    }
    // The step labels and title under the bottom panel only; the panels
    // close together.
    const qreal pad = 2;
    chart_->layout()->setContentsMargins(pad, pad, pad, pad);
    xAxis_->setTitleVisible(panels_.empty());
    xAxis_->setLabelsVisible(panels_.empty());
    for (QChart* p : panels_) {
        auto* px = static_cast<QValueAxis*>(p->axes(Qt::Horizontal).value(0));
        px->setTitleText(QStringLiteral("step"));
        px->setTitleVisible(p == panels_.back());
        px->setLabelsVisible(p == panels_.back());
        p->layout()->setContentsMargins(pad, pad, pad, pad);
    }
    FollowSteps();
    PlaceLegend();
    dirty_ = true;
}

void GraphsWindow::RemovePanels() {
    while (legends_.size() > 1) {
        delete legends_.back();
        legends_.pop_back();
    }
    for (QChart* p : panels_) {
        if (p->scene()) p->scene()->removeItem(p);
        delete p;
    }
    panels_.clear();
}

// The stacked panels show the top chart's steps, with its ticks.
void GraphsWindow::FollowSteps() {
    auto* top = static_cast<QValueAxis*>(xAxis_);
    for (QChart* p : panels_) {
        auto* px = static_cast<QValueAxis*>(p->axes(Qt::Horizontal).value(0));
        if (px->min() != top->min() || px->max() != top->max()) SetStepRange(px, top->min(), top->max());
    }
    PlaceMarkers();
}

// The chart whose plot holds a point of the scene, if any.
QChart* GraphsWindow::ChartAt(QPointF scene) const {
    for (QChart* c : AllCharts())
        if (c->mapRectToScene(c->plotArea()).contains(scene)) return c;
    return nullptr;
}

// The steps of every panel and the y axes of chart c to the parts given
// (fractions of the plot, x from the left, y from the bottom).
// A zoom that would leave a label cut (longer numbers than the axes have
// room for) is not made: the zoom stops at the depth its labels fit.
void GraphsWindow::ZoomChart(QChart* c, double x0, double x1, double y0, double y1) {
    struct Range {
        QAbstractAxis* axis;
        double lo, hi;
    };
    std::vector<Range> before;
    auto keep = [&before](QAbstractAxis* a) {
        if (auto* v = qobject_cast<QValueAxis*>(a)) before.push_back({a, v->min(), v->max()});
        else if (auto* l = qobject_cast<QLogValueAxis*>(a)) before.push_back({a, l->min(), l->max()});
    };
    // Zooming in, the axes at their depth already stay; zooming out, all
    // move and may go deeper again afterwards.
    const bool in = std::abs(x1 - x0) < 1;
    if (!in) deepest_.clear();
    std::vector<QAbstractAxis*> axes;
    for (QAbstractAxis* a : std::vector<QAbstractAxis*>{xAxis_})
        if (!in || std::find(deepest_.begin(), deepest_.end(), a) == deepest_.end()) axes.push_back(a);
    for (QAbstractAxis* a : c->axes(Qt::Vertical))
        if (!in || std::find(deepest_.begin(), deepest_.end(), a) == deepest_.end()) axes.push_back(a);
    for (QAbstractAxis* a : axes) keep(a);
    const bool wasCut = !CutTexts().isEmpty();
    auto zoom = [&](QAbstractAxis* a) {
        return a == xAxis_ ? ZoomAxis(a, x0, x1, true) : ZoomAxis(a, y0, y1, false);
    };
    auto restore = [&](const Range& r) {
        if (r.axis == xAxis_) SetStepRange(static_cast<QValueAxis*>(r.axis), r.lo, r.hi);
        else SetYRange(r.axis, r.lo, r.hi);
    };
    bool any = false;
    for (QAbstractAxis* a : axes) any = zoom(a) || any;
    if (!any) return;
    FollowSteps();
    AlignPanels();
    if (!wasCut && !CutTexts().isEmpty()) {
        // Some axis went too deep: each in turn, the step axis first; one
        // that would cut a label keeps its range.
        for (const Range& r : before) restore(r);
        for (const Range& r : before) {
            if (!zoom(r.axis)) continue;
            FollowSteps();
            AlignPanels();
            if (CutTexts().isEmpty()) continue;
            restore(r);
            deepest_.push_back(r.axis);
            FollowSteps();
            AlignPanels();
        }
    }
    zoomed_ = true;
    PlaceMarkers();
}

void GraphsWindow::ZoomToScene(QRectF r) {
    QChart* c = ChartAt(r.center());
    if (!c) return;
    const QRectF plot = c->mapRectToScene(c->plotArea());
    r = r.intersected(plot);
    if (r.isEmpty()) return;
    ZoomChart(c, (r.left() - plot.left()) / plot.width(), (r.right() - plot.left()) / plot.width(),
              (plot.bottom() - r.bottom()) / plot.height(), (plot.bottom() - r.top()) / plot.height());
}

void GraphsWindow::ZoomAboutScene(QPointF at, double f) {
    QChart* c = ChartAt(at);
    if (!c) return;
    const QRectF plot = c->mapRectToScene(c->plotArea());
    const double px = (at.x() - plot.left()) / plot.width(), py = (plot.bottom() - at.y()) / plot.height();
    ZoomChart(c, px * (1 - f), px * (1 - f) + f, py * (1 - f), py * (1 - f) + f);
}

bool GraphsWindow::LogOf(AxisGroup g) const { return limits_[static_cast<int>(g)].log; }

void GraphsWindow::SetStacked(bool stacked) {
    if (Panels->currentIndex() != (stacked ? 1 : 0)) {
        Panels->setCurrentIndex(stacked ? 1 : 0);  // comes back here
        return;
    }
    MakeYAxes();
    zoomed_ = false;
    dirty_ = true;
    Refresh();
}

void GraphsWindow::LogYChanged() {
    for (AxisLimits& l : limits_) {
        l.log = LogY->isChecked();
        // Hand limits that a log axis cannot take go back to automatic.
        if (l.log && l.manual && !(l.min > 0)) l.manual = false;
    }
    // Points of the old scale (zero or negative ones) must not meet the log axis.
    MakeYAxes();
    zoomed_ = false;
    dirty_ = true;
    Refresh();
}

void GraphsWindow::AxisLimitsClick() {
    std::vector<int> axes{-1};
    QStringList names{QStringLiteral("step")};
    for (const CurveSpec& c : sampler_.curves) {
        const int g = static_cast<int>(GroupOf(c.kind));
        if (!yAxes_[g] || std::find(axes.begin(), axes.end(), g) != axes.end()) continue;
        axes.push_back(g);
        names << GroupTitle(static_cast<AxisGroup>(g));
    }
    names << QStringLiteral("Cancel");
    const int i = dialogs_.askChoice(this, QStringLiteral("The limits of which axis?"), names);
    if (i < 0 || i >= static_cast<int>(axes.size())) return;
    SetAxisLimits(axes[static_cast<std::size_t>(i)]);
}

void GraphsWindow::SetAxisLimits(int group) {
    AxisLimits& now = group < 0 ? stepLimits_ : limits_[group];
    QAbstractAxis* a = group < 0 ? xAxis_ : yAxes_[group];
    if (!a) return;
    const QString title = group < 0 ? QStringLiteral("step") : GroupTitle(static_cast<AxisGroup>(group));
    AxisLimits shown = now;
    if (auto* v = qobject_cast<QValueAxis*>(a)) {
        shown.min = v->min();
        shown.max = v->max();
    } else if (auto* l = qobject_cast<QLogValueAxis*>(a)) {
        const DecadeRange d = DecadesAround(l->min(), l->max());
        shown.min = d.lo;
        shown.max = d.hi;
    }
    AxisLimits next = now;
    if (!dialogs_.getAxisLimits(this, title, group >= 0, shown, next)) return;
    if (next.manual && !(std::isfinite(next.min) && std::isfinite(next.max) && next.min < next.max)) {
        dialogs_.showError(this, QStringLiteral("The limits of the axis \"%1\" were not changed: the minimum must be a "
                                                "number below the maximum.").arg(title));
        return;
    }
    if (next.manual && next.log && !(next.min > 0)) {
        dialogs_.showError(this, QStringLiteral("The limits of the axis \"%1\" were not changed: a log scale needs a "
                                                "minimum above zero.").arg(title));
        return;
    }
    const bool logChanged = next.log != now.log;
    now = next;
    if (logChanged) {
        bool all = true;
        for (int g = 0; g < kAxisGroups; ++g) all = all && (!yAxes_[g] || limits_[g].log);
        const QSignalBlocker b(LogY);
        LogY->setChecked(all);
        MakeYAxes();
    }
    zoomed_ = false;
    dirty_ = true;
    Refresh();
}

void GraphsWindow::ResetZoomClick() {
    zoomed_ = false;
    deepest_.clear();
    dirty_ = true;
    Refresh();
}

int GraphsWindow::SegmentCount(int curve) const {
    if (curve < 0 || curve >= static_cast<int>(series_.size())) return 0;
    int n = 0;
    for (QLineSeries* s : series_[curve]) n += s->count() > 0 ? 1 : 0;
    return n;
}

QString GraphsWindow::LegendText(int curve) const {
    return curve >= 0 && curve < static_cast<int>(legend_.size()) ? legend_[curve] : QString();
}

void GraphsWindow::Refresh() {
    if (!dirty_ && shownSamples_ == sampler_.samples.size()) return;
    dirty_ = false;
    shownSamples_ = sampler_.samples.size();
    const std::size_t nc = sampler_.curves.size();
    // Series of curves that are gone.
    while (series_.size() > nc) {
        for (QLineSeries* s : series_.back()) {
            if (s->chart()) s->chart()->removeSeries(s);
            delete s;
        }
        series_.pop_back();
    }
    series_.resize(nc);
    legend_.assign(nc, QString());
    bool anyGaps = false, anyNonPositive = false;
    struct Span {
        bool any = false;
        double lo = 0, hi = 0;
    } spans[kAxisGroups];
    const std::vector<QChart*> charts = AllCharts();
    std::vector<std::vector<LegendEntry>> entries(charts.size());
    int groupsUsed = 0;
    for (QAbstractAxis* a : yAxes_) groupsUsed += a ? 1 : 0;
    for (std::size_t i = 0; i < nc; ++i) {
        const CurveSpec& curve = sampler_.curves[i];
        const int group = static_cast<int>(GroupOf(curve.kind));
        QAbstractAxis* yAxis = yAxes_[group];
        const CurvePoints pts = PointsOfCurve(sampler_.samples, i, LogOf(static_cast<AxisGroup>(group)));
        QString name = Name(curve);
        if (pts.hasGaps) name += QStringLiteral(" (gaps: not computable)");
        else if (pts.hasNonPositive) name += QStringLiteral(" (gaps: not positive)");
        legend_[i] = name;
        anyGaps = anyGaps || pts.hasGaps;
        anyNonPositive = anyNonPositive || pts.hasNonPositive;
        Span& sp = spans[group];
        if (pts.any) {
            sp.lo = sp.any ? std::min(sp.lo, pts.minY) : pts.minY;
            sp.hi = sp.any ? std::max(sp.hi, pts.maxY) : pts.maxY;
            sp.any = true;
        }
        const QColor colour = kCurveColours[i % std::size(kCurveColours)];
        // Its axis by title and side: two axes may stand on one side.
        QString side;
        if (groupsUsed > 1 && yAxis && panels_.empty())
            side = QStringLiteral("axis \"%1\", %2")
                       .arg(yAxis->titleText(), yAxis->alignment() == Qt::AlignRight ? QStringLiteral("right")
                                                                                     : QStringLiteral("left"));
        const QChart* in = chartOf_[group] ? chartOf_[group] : chart_;
        const std::size_t at = static_cast<std::size_t>(std::find(charts.begin(), charts.end(), in) - charts.begin());
        if (at < entries.size()) entries[at].push_back({colour, name, side});
        auto& segs = series_[i];
        const std::size_t need = std::max<std::size_t>(1, pts.segments.size());
        while (segs.size() > need) {
            if (segs.back()->chart()) segs.back()->chart()->removeSeries(segs.back());
            delete segs.back();
            segs.pop_back();
        }
        while (segs.size() < need) {
            auto* s = new QLineSeries();
            s->setPen(QPen(colour, 1.5));
            QChart* in = chartOf_[group] ? chartOf_[group] : chart_;
            in->addSeries(s);
            s->attachAxis(xOf_[group] ? xOf_[group] : xAxis_);
            if (yAxis) s->attachAxis(yAxis);
            segs.push_back(s);
        }
        for (std::size_t k = 0; k < need; ++k) {
            segs[k]->replace(k < pts.segments.size() ? pts.segments[k] : QList<QPointF>{});
            segs[k]->setPointsVisible(segs[k]->count() == 1);  // a lone sample is a dot
            segs[k]->setName(name);
        }
    }
    if (!zoomed_) {
        StepRange r = sampler_.samples.empty()
                           ? StepRange{0, 1}
                           : StepRangeOf(sampler_.samples.front().step, sampler_.samples.back().step);
        if (stepLimits_.manual) r = {stepLimits_.min, stepLimits_.max};
        SetStepRange(static_cast<QValueAxis*>(xAxis_), r.lo, r.hi);
        FollowSteps();
        for (int g = 0; g < kAxisGroups; ++g) {
            if (!yAxes_[g]) continue;
            const AxisLimits& m = limits_[g];
            if (m.manual) {
                SetYRange(yAxes_[g], m.min, m.max);
                continue;
            }
            const StepRange a = AutomaticLimits(spans[g].lo, spans[g].hi, spans[g].any,
                                                NonNegative(static_cast<AxisGroup>(g)), m.log);
            SetYRange(yAxes_[g], a.lo, a.hi, true);
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) legends_[i]->SetEntries(std::move(entries[i]));
    PlaceLegend();
    QString note = SampleCount(sampler_.samples.size());
    if (!source_.isEmpty()) note += QStringLiteral(" from ") + source_;
    if (sampler_.thinning > 1) note += QStringLiteral(", thinned to every %1 interval").arg(Ordinal(sampler_.thinning));
    if (anyGaps) note += QStringLiteral(". Gaps: samples that could not be computed (an empty slot or a non-finite value)");
    if (anyNonPositive) note += QStringLiteral(". Gaps: values not positive, left out on the log scale");
    Note->setText(note + QLatin1Char('.'));
    if (readoutShown_) ShowReadoutAt(readoutStep_);
}

// Whole steps at any zoom: ticks on multiples of a whole interval.
void GraphsWindow::SetStepTicks() {
    auto* x = static_cast<QValueAxis*>(xAxis_);
    SetStepRange(x, x->min(), x->max());
}

std::vector<QChart*> GraphsWindow::AllCharts() const {
    std::vector<QChart*> charts{chart_};
    charts.insert(charts.end(), panels_.begin(), panels_.end());
    return charts;
}

// The charts in a figure of the given size: one chart over the whole, its
// legend over its bottom margin; or the panels one above the other, each
// with its legend over its own bottom margin. The rectangles of the
// legends, one per chart.
std::vector<QRect> GraphsWindow::ArrangeCharts(QSizeF size) {
    const std::vector<QChart*> charts = AllCharts();
    const int n = static_cast<int>(charts.size());
    const int w = static_cast<int>(std::lround(size.width()));
    // The bottom panel is higher by the step labels and title under it, so
    // that the plots are of one height.
    const QFontMetrics labels(xAxis_->labelsFont()), title(xAxis_->titleFont());
    const qreal extra = n > 1 ? labels.height() + title.height() + 8 : 0;
    const qreal each = (size.height() - extra) / n;
    std::vector<QRect> rects(charts.size());
    // Narrow margins: the axes' labels and titles go near the edges.
    QMargins m(kChartMargin, kChartMargin, kChartMargin, 0);
    for (int i = 0; i < n; ++i) {
        QChart* c = charts[static_cast<std::size_t>(i)];
        const int h = legends_[static_cast<std::size_t>(i)]->heightForWidth(w);
        m.setBottom(h + 4);
        if (c->margins() != m) c->setMargins(m);
        const QRectF r(0, each * i, size.width(), i == n - 1 ? size.height() - each * i : each);
        if (c->geometry() != r) c->setGeometry(r);
        rects[static_cast<std::size_t>(i)] = QRect(0, static_cast<int>(std::lround(r.bottom())) - h, w, h);
    }
    AlignPanels();
    return rects;
}

// The panels' plot areas over the same steps, left and right edges in line,
// so that a step is at the same x in each: each panel laid out with the
// same margins, then its left and right margins widened by what its axis
// labels leave over against the widest.
void GraphsWindow::AlignPanels() {
    const std::vector<QChart*> charts = AllCharts();
    aligning_ = true;
    FitTicks();
    for (QChart* c : charts) {
        QMargins m = c->margins();
        m.setLeft(kChartMargin);
        m.setRight(kChartMargin);
        if (m != c->margins()) c->setMargins(m);
        c->layout()->invalidate();
        c->layout()->activate();
    }
    if (charts.size() < 2) {
        aligning_ = false;
        return;
    }
    qreal left = -1e9, right = 1e9;
    for (QChart* c : charts) {
        left = std::max(left, c->plotArea().left());
        right = std::min(right, c->plotArea().right());
    }
    for (QChart* c : charts) {
        const QRectF pa = c->plotArea();
        QMargins m = c->margins();
        m.setLeft(m.left() + static_cast<int>(std::lround(left - pa.left())));
        m.setRight(m.right() + static_cast<int>(std::lround(pa.right() - right)));
        if (m == c->margins()) continue;
        c->setMargins(m);
        c->layout()->invalidate();
        c->layout()->activate();
    }
    aligning_ = false;
}

// A panel's plot area changed by itself (new y labels after a zoom or new
// samples): the panels lined up again once the events of the moment are
// handled.
void GraphsWindow::AlignLater() {
    if (aligning_ || alignQueued_ || panels_.empty()) return;
    alignQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        alignQueued_ = false;
        AlignPanels();
        PlaceMarkers();
    });
}

// The legends over the charts' bottom margins, as high as their rows need.
void GraphsWindow::PlaceLegend() {
    const std::vector<QRect> rects = ArrangeCharts(QSizeF(view_->size()));
    // Room for each plot and its axis titles whole; a window lower than
    // that scrolls the charts.
    const int per = rects.size() == 1 ? 280 : 250;
    int least = 0;
    for (const QRect& r : rects) least += per + r.height();
    if (view_->minimumHeight() != least) view_->setMinimumHeight(least);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        legends_[i]->setGeometry(rects[i]);
        legends_[i]->setVisible(rects[i].height() > 0);
        legends_[i]->raise();
    }
    PlaceMarkers();
}

// The figure (charts and legends, nothing of the window) laid out afresh at
// the size given and drawn from (0, 0); the window's own layout comes back
// afterwards.
void GraphsWindow::PaintFigure(QPainter& p, QSizeF size, bool transparent) {
    const std::vector<QChart*> charts = AllCharts();
    const std::vector<QRect> rects = ArrangeCharts(size);
    for (QChart* c : charts) c->setBackgroundVisible(!transparent);
    // The figure without the preview's marker.
    markersShown_ = false;
    PlaceMarkers();
    view_->scene()->render(&p, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size), Qt::IgnoreAspectRatio);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].height() <= 0) continue;
        ChartLegend* l = legends_[i];
        const QRect shown = l->geometry();
        l->setGeometry(QRect(QPoint(0, 0), rects[i].size()));
        l->setAutoFillBackground(!transparent);
        l->render(&p, rects[i].topLeft(), QRegion(),
                  transparent ? QWidget::RenderFlags() : QWidget::RenderFlags(QWidget::DrawWindowBackground));
        l->setAutoFillBackground(true);
        l->setGeometry(shown);
    }
    for (QChart* c : charts) c->setBackgroundVisible(true);
    markersShown_ = true;
    PlaceLegend();
}

const Sample* GraphsWindow::NearestSample(double step) const {
    const auto& samples = sampler_.samples;
    if (samples.empty()) return nullptr;
    // The earlier of two as near.
    auto it = std::lower_bound(samples.begin(), samples.end(), step,
                               [](const Sample& s, double v) { return s.step < v; });
    if (it == samples.end() || (it != samples.begin() && step - (it - 1)->step <= it->step - step)) --it;
    return &*it;
}

// A dashed line across every plot at the previewed snapshot's step.
void GraphsWindow::PlaceMarkers() {
    const Preview* shown = doc_.Previewed();
    if (shown && !historyPath_.isEmpty() && PreviewSource && !SameFile(PreviewSource(), historyPath_))
        shown = nullptr;
    const std::vector<QChart*> charts = AllCharts();
    while (markers_.size() < charts.size()) {
        auto* line = new QGraphicsLineItem;
        line->setPen(QPen(kMarkerColour, 1.5, Qt::DashLine));
        line->setZValue(1000);
        view_->scene()->addItem(line);
        markers_.push_back(line);
    }
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        QGraphicsLineItem* line = markers_[i];
        QChart* c = i < charts.size() ? charts[i] : nullptr;
        const auto all = c ? c->series() : QList<QAbstractSeries*>();
        if (!shown || !markersShown_ || all.isEmpty()) {
            line->hide();
            continue;
        }
        const QRectF plot = c->plotArea();
        const qreal x = c->mapToPosition(QPointF(static_cast<double>(shown->step), 0), all.front()).x();
        if (!(x >= plot.left() - 0.5 && x <= plot.right() + 0.5)) {
            line->hide();
            continue;
        }
        line->setLine(QLineF(c->mapToScene(QPointF(x, plot.top())), c->mapToScene(QPointF(x, plot.bottom()))));
        line->show();
    }
}

void GraphsWindow::ShowReadoutAt(double step) {
    readoutStep_ = step;
    readoutShown_ = true;
    const auto& samples = sampler_.samples;
    if (samples.empty()) {
        Readout->clear();
        return;
    }
    const Sample* it = NearestSample(step);
    const bool full = FullDigits->isChecked();
    // Each "name = value" held together (no-break spaces), so that the
    // readout wraps between curves, never inside a name.
    auto whole = [](QString t) { return t.replace(QLatin1Char(' '), QChar(0x00A0)); };
    QString text = whole(QStringLiteral("step %1").arg(it->step));
    for (std::size_t i = 0; i < sampler_.curves.size(); ++i)
        text += QStringLiteral("   ") +
                whole(QStringLiteral("%1 = %2").arg(Name(sampler_.curves[i]),
                                                     ValueText(i < it->values.size() ? it->values[i] : std::nullopt, full)));
    Readout->setText(text);
}

void GraphsWindow::ImageModeChanged() {
    const int mode = ImageSizeMode->currentIndex();
    const bool cm = mode == 2;
    for (QDoubleSpinBox* b : {ImageWidth, ImageHeight}) {
        const QSignalBlocker block(b);
        b->setEnabled(mode != 0);
        b->setDecimals(cm ? 1 : 0);
        b->setRange(cm ? 1 : 16, cm ? 200 : 20000);
        b->setSuffix(cm ? QStringLiteral(" cm") : QStringLiteral(" px"));
    }
    ImageWidth->setValue(cm ? 16 : view_->width());
    ImageHeight->setValue(cm ? 10 : view_->height());
    ImageDpi->setEnabled(cm);
}

ChartImageOptions GraphsWindow::ImageOptions() const {
    ChartImageOptions o;
    o.size = static_cast<ImageSize>(ImageSizeMode->currentIndex());
    o.width = ImageWidth->value();
    o.height = ImageHeight->value();
    o.dpi = ImageDpi->value();
    o.page = kPages[PageSize->currentIndex()].id;
    o.landscape = kPages[PageSize->currentIndex()].landscape;
    o.transparent = Transparent->isChecked();
    return o;
}

bool GraphsWindow::SaveImage(const QString& path) {
    Refresh();
    PlaceLegend();
    QString error;
    FigureSource figure;
    figure.paint = [this](QPainter& p, QSizeF size, bool transparent) { PaintFigure(p, size, transparent); };
    figure.shown = view_->size();
    figure.screenDpi = view_->logicalDpiY();
    figure.title = windowTitle();
    const QString suffix = QFileInfo(path).suffix();
    const ChartImageOptions options = ImageOptions();
    // Laid out in the first style that leaves every label whole.
    const QSizeF layout = FigureLayoutSize(figure, suffix, options);
    QByteArray bytes;
    // The y ranges as shown, for the window after the figure (which may
    // widen them to round ticks).
    std::vector<std::pair<QValueAxis*, std::pair<double, double>>> ranges;
    for (QChart* c : AllCharts())
        for (QAbstractAxis* a : c->axes(Qt::Vertical))
            if (auto* v = qobject_cast<QValueAxis*>(a)) {
                ranges.push_back({v, {v->min(), v->max()}});
                v->setProperty("shownRange", QPointF(v->min(), v->max()));
            }
    SetFigureTicks(true);
    if (FitFigure(layout) < 0) {
        const bool cm = options.size == ImageSize::Centimetres;
        error = FigureTooSmall(layout, cm ? options.height / layout.height() : 0);
    } else {
        bytes = FigureFileBytes(figure, suffix, options, &error);
    }
    SetFigureTicks(false);
    for (const auto& [axis, range] : ranges) {
        axis->setProperty("shownRange", QVariant());
        SetRoundRange(axis, range.first, range.second);
    }
    ApplyFigureStyle(0);
    PlaceLegend();
    try {
        if (bytes.isEmpty()) throw std::runtime_error(error.toLocal8Bit().toStdString());
        WriteFileReplacing(path.toLocal8Bit().toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
        return false;
    }
    return true;
}

bool GraphsWindow::SaveData(const QString& path) {
    const std::string csv = SamplesCsv(sampler_.curves, sampler_.samples);
    try {
        WriteFileReplacing(path.toLocal8Bit().toStdString(), csv);
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
        return false;
    }
    return true;
}

void GraphsWindow::SaveImageClick() {
    FileDialogRequest r{QStringLiteral("Save Image"), QStringLiteral("PNG, SVG or PDF (*.png *.svg *.pdf)"),
                        QStringLiteral("png"), QString()};
    const QString path = dialogs_.getSaveFileName(this, r);
    if (!path.isEmpty()) SaveImage(path);
}

void GraphsWindow::SaveDataClick() {
    FileDialogRequest r{QStringLiteral("Save Data"), QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"),
                        QString()};
    const QString path = dialogs_.getSaveFileName(this, r);
    if (!path.isEmpty()) SaveData(path);
}
