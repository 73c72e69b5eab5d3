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
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include "analysis/history_samples.h"
#include "analysis/samples_csv.h"
#include "persist/atomic_write.h"
#include "ui/common/dialog_seam.h"
#include "ui/analysis/chart_legend.h"
#include "ui/analysis/graph_series.h"

// The chart's view: rubber-band zoom, wheel zoom about the pointer, the
// step under the pointer for the readout, and the legend laid over its
// bottom margin.
class GraphChartView : public QChartView {
public:
    explicit GraphChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing, true);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }
    // The chart takes the room first; the curve list beside it yields.
    QSize sizeHint() const override { return QSize(640, 420); }
    std::function<void(double step)> hovered;
    std::function<void()> resized;

protected:
    void wheelEvent(QWheelEvent* e) override {
        const int d = e->angleDelta().y();
        if (d == 0) return;
        const qreal f = d > 0 ? 0.8 : 1.25;
        const QRectF r = chart()->plotArea();
        const QPointF c = chart()->mapFromScene(mapToScene(e->position().toPoint()));
        chart()->zoomIn(QRectF(c.x() - (c.x() - r.left()) * f, c.y() - (c.y() - r.top()) * f, r.width() * f,
                               r.height() * f));
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QChartView::mouseMoveEvent(e);
        // Over the plot of any panel: they share the steps.
        const QPointF inScene = mapToScene(e->position().toPoint());
        for (QGraphicsItem* item : scene()->items(inScene)) {
            auto* c = dynamic_cast<QChart*>(item);
            if (!c) continue;
            const QPointF at = c->mapFromScene(inScene);
            const auto all = c->series();
            if (hovered && !all.isEmpty() && c->plotArea().contains(at)) hovered(c->mapToValue(at, all.front()).x());
            return;
        }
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
    PageSize->setToolTip(QStringLiteral("The page of a PDF"));

    chart_ = new QChart();
    chart_->legend()->hide();  // the legend below wraps instead of cutting names
    view_ = new GraphChartView(chart_, this);
    view_->setMinimumSize(300, 320);
    legendWidget_ = new ChartLegend(view_);
    view_->resized = [this] { PlaceLegend(); };
    view_->hovered = [this](double step) { ShowReadoutAt(step); };
    auto* x = new QValueAxis(chart_);
    x->setTitleText(QStringLiteral("step"));
    x->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(x, Qt::AlignBottom);
    xAxis_ = x;
    connect(x, &QValueAxis::rangeChanged, this, [this] {
        SetStepTicks();
        FollowSteps();
    });
    SetStepTicks();

    auto* choose = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Quantity, SlotA, SlotB, Axis, AddCurve, RemoveCurve})
        choose->addWidget(w);
    choose->addStretch(1);
    auto* sampling = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ByTime, BySteps, EverySteps, LogY, Panels, ResetZoom, SaveImageButton,
                                                      SaveDataButton, ReloadButton})
        sampling->addWidget(w);
    sampling->addStretch(1);
    auto* image = new QHBoxLayout;
    image->addWidget(new QLabel(QStringLiteral("Image size:"), this));
    for (QWidget* w : std::initializer_list<QWidget*>{ImageSizeMode, ImageWidth, ImageHeight, ImageDpi})
        image->addWidget(w);
    image->addWidget(new QLabel(QStringLiteral("PDF page:"), this));
    image->addWidget(PageSize);
    image->addStretch(1);
    image->addWidget(FullDigits);
    auto* middle = new QHBoxLayout;
    middle->addWidget(CurveList);
    middle->addWidget(view_, 1);
    // The rows of controls scroll sideways in a narrow window, so that the
    // window can be made small enough to stand beside the main window.
    auto* controls = new QWidget;
    auto* rows = new QVBoxLayout(controls);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(choose);
    rows->addLayout(sampling);
    rows->addLayout(image);
    auto* strip = new QScrollArea(this);
    strip->setWidget(controls);
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    strip->setFixedHeight(controls->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height());
    auto* all = new QVBoxLayout(this);
    all->addWidget(strip);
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
    connect(SaveImageButton, &QPushButton::clicked, this, [this] { SaveImageClick(); });
    connect(SaveDataButton, &QPushButton::clicked, this, [this] { SaveDataClick(); });
    connect(ReloadButton, &QPushButton::clicked, this, [this] { LoadHistory(); });

    doc_.AddListener(this);  // its steps, the end of its runs, its new states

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
    RemovePanels();
}

QChart* GraphsWindow::Chart() const { return chart_; }

double GraphsWindow::NowMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0_).count();
}

void GraphsWindow::SetCurves(const std::vector<CurveSpec>& curves) {
    sampler_.curves = curves;
    MakeYAxes();
    FillCurveList();
    Restart();
}

void GraphsWindow::SetRule(const SamplingRule& rule) {
    sampler_.rule = rule;
    const QSignalBlocker b1(ByTime), b2(BySteps), b3(EverySteps);
    ByTime->setChecked(rule.mode == SampleEvery::Milliseconds);
    BySteps->setChecked(rule.mode == SampleEvery::Steps);
    EverySteps->setValue(rule.steps);
}

bool GraphsWindow::ShowHistory(const QString& path) {
    followsRuns_ = false;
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
        sampler_.samples = SamplesOfHistory(historyPath_.toLocal8Bit().toStdString(), sampler_.curves);
    } catch (const std::exception& e) {
        dialogs_.showError(this, QString::fromLocal8Bit(e.what()));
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
}

// One y axis per kind of quantity among the curves, in the order of their
// first curves: alternately left and right in the one chart, or each in a
// panel of its own (the first kind in the top chart). The series go with
// the axes and are made again by Refresh.
void GraphsWindow::MakeYAxes() {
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
            view_->scene()->addItem(chart);
            auto* px = new QValueAxis(chart);
            px->setLabelFormat(QStringLiteral("%.0f"));
            chart->addAxis(px, Qt::AlignBottom);
            panels_.push_back(chart);
            x = px;
        }
        QAbstractAxis* axis;
        if (LogY && LogY->isChecked()) {
            auto* y = new QLogValueAxis(chart);
            y->setLabelFormat(QStringLiteral("%.3g"));
            y->setBase(10);
            axis = y;
        } else {
            auto* y = new QValueAxis(chart);
            y->setLabelFormat(QStringLiteral("%.6g"));
            axis = y;
        }
        axis->setTitleText(GroupTitle(static_cast<AxisGroup>(g)));
        chart->addAxis(axis, stacked || used % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
        ++used;
        yAxes_[g] = axis;
        chartOf_[g] = chart;
        xOf_[g] = x;
    }
    // The step labels and title under the bottom panel only; the panels
    // close together.
    const qreal pad = panels_.empty() ? 9 : 2;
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
        px->setTickType(QValueAxis::TicksDynamic);
        px->setTickAnchor(top->tickAnchor());
        px->setTickInterval(top->tickInterval());
        px->setRange(top->min(), top->max());
    }
}

void GraphsWindow::SetStacked(bool stacked) {
    if (Panels->currentIndex() != (stacked ? 1 : 0)) {
        Panels->setCurrentIndex(stacked ? 1 : 0);  // comes back here
        return;
    }
    MakeYAxes();
    chart_->zoomReset();
    dirty_ = true;
    Refresh();
}

void GraphsWindow::LogYChanged() {
    // Points of the old scale (zero or negative ones) must not meet the log axis.
    MakeYAxes();
    chart_->zoomReset();
    dirty_ = true;
    Refresh();
}

void GraphsWindow::ResetZoomClick() {
    chart_->zoomReset();
    for (QChart* p : panels_) p->zoomReset();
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
    const bool log = LogY->isChecked();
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
    std::vector<LegendEntry> entries;
    int groupsUsed = 0;
    for (QAbstractAxis* a : yAxes_) groupsUsed += a ? 1 : 0;
    for (std::size_t i = 0; i < nc; ++i) {
        const CurveSpec& curve = sampler_.curves[i];
        const int group = static_cast<int>(GroupOf(curve.kind));
        QAbstractAxis* yAxis = yAxes_[group];
        const CurvePoints pts = PointsOfCurve(sampler_.samples, i, log);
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
        QString side;
        if (groupsUsed > 1 && yAxis && panels_.empty())
            side = yAxis->alignment() == Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("left");
        entries.push_back({colour, name, side});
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
    if (!chart_->isZoomed()) {
        const StepRange r = sampler_.samples.empty() ? StepRange{0, 1}
                                                     : StepRangeOf(sampler_.samples.front().step, sampler_.samples.back().step);
        xAxis_->setRange(r.lo, r.hi);
        FollowSteps();
        for (int g = 0; g < kAxisGroups; ++g) {
            QAbstractAxis* yAxis = yAxes_[g];
            if (!yAxis) continue;
            double lo = spans[g].lo, hi = spans[g].hi;
            if (!spans[g].any) {
                lo = log ? 0.1 : 0;
                hi = 1;
            } else if (hi <= lo) {
                const double pad = lo != 0 ? std::abs(lo) * 0.05 : 1;
                lo -= pad;
                hi += pad;
                if (log && lo <= 0) lo = hi / 10;
            } else if (!log) {
                const double pad = (hi - lo) * 0.05;
                lo -= pad;
                hi += pad;
            }
            yAxis->setRange(lo, hi);
            if (auto* linear = qobject_cast<QValueAxis*>(yAxis)) linear->applyNiceNumbers();
        }
    }
    legendWidget_->SetEntries(std::move(entries));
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
    const std::int64_t every = StepTickInterval(x->max() - x->min());
    const QSignalBlocker b(x);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(static_cast<double>(every));
}

// The legend over the chart's bottom margin, as high as its rows need.
void GraphsWindow::PlaceLegend() {
    const int w = view_->width();
    const int h = legendWidget_->heightForWidth(w);
    const int n = 1 + static_cast<int>(panels_.size());
    // One chart: the legend over its bottom margin. Stacked panels: the
    // panels one above the other, over the legend.
    QMargins m = chart_->margins();
    const int bottom = n == 1 ? h + 4 : 4;
    if (m.bottom() != bottom) {
        m.setBottom(bottom);
        chart_->setMargins(m);
    }
    // Room above the legend for the plots and their axis titles whole.
    const int least = (n == 1 ? 280 : 240 * n) + h;
    if (view_->minimumHeight() != least) view_->setMinimumHeight(least);
    const QRectF whole(QPointF(0, 0), QSizeF(view_->size()));
    if (n > 1) {
        const qreal each = std::max(1, view_->height() - h - 4) / qreal(n);
        const QRectF top(0, 0, w, each);
        if (chart_->geometry() != top) chart_->setGeometry(top);
        for (int i = 1; i < n; ++i) {
            QChart* p = panels_[i - 1];
            if (p->margins() != m) p->setMargins(m);
            const QRectF r(0, each * i, w, each);
            if (p->geometry() != r) p->setGeometry(r);
        }
    } else if (chart_->geometry() != whole) {
        chart_->setGeometry(whole);
    }
    legendWidget_->setGeometry(0, view_->height() - h, w, h);
    legendWidget_->setVisible(h > 0);
    legendWidget_->raise();
}

void GraphsWindow::ShowReadoutAt(double step) {
    readoutStep_ = step;
    readoutShown_ = true;
    const auto& samples = sampler_.samples;
    if (samples.empty()) {
        Readout->clear();
        return;
    }
    // The nearest sample (the earlier of two as near).
    auto it = std::lower_bound(samples.begin(), samples.end(), step,
                               [](const Sample& s, double v) { return s.step < v; });
    if (it == samples.end() || (it != samples.begin() && step - (it - 1)->step <= it->step - step)) --it;
    const bool full = FullDigits->isChecked();
    QString text = QStringLiteral("step %1").arg(it->step);
    for (std::size_t i = 0; i < sampler_.curves.size(); ++i)
        text += QStringLiteral("    %1 = %2").arg(Name(sampler_.curves[i]),
                                                  ValueText(i < it->values.size() ? it->values[i] : std::nullopt, full));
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
    return o;
}

bool GraphsWindow::SaveImage(const QString& path) {
    Refresh();
    PlaceLegend();
    QString error;
    const QByteArray bytes = FigureFileBytes(view_, QFileInfo(path).suffix(), ImageOptions(), &error);
    try {
        if (bytes.isEmpty()) throw std::runtime_error(error.toLocal8Bit().toStdString());
        WriteFileReplacing(path.toLocal8Bit().toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception& e) {
        dialogs_.showError(this, QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

bool GraphsWindow::SaveData(const QString& path) {
    const std::string csv = SamplesCsv(sampler_.curves, sampler_.samples);
    try {
        WriteFileReplacing(path.toLocal8Bit().toStdString(), csv);
    } catch (const std::exception& e) {
        dialogs_.showError(this, QString::fromLocal8Bit(e.what()));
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
