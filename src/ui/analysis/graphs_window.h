// The graphs window (Analysis > Graphs...): curves of chosen quantities
// against the step count, sampled during the main window's runs, with zoom
// by wheel and rubber band (never deeper than the axes' labels stay whole),
// a log scale for y, limits set by hand per axis (kept with the graph until
// set back to automatic), and export of the picture
// (PNG, SVG or PDF, laid out afresh at the size asked for; see
// chart_export.h) and of the samples (CSV). Quantities of one kind share a
// y axis, the kinds alternate left and right, or, as the user chooses, each
// kind has a panel of its own, the panels stacked over one step range with
// their plot areas in line, each with its own legend (zoom by the pointer
// acts on the top panel, the others follow its steps; hovering reads out
// over any panel; panels that need more room than the window has scroll).
// Every axis ticks round numbers (whole steps on the step axis, whole
// decades on a log axis); the legend under the plot wraps instead of
// cutting names; hovering shows each curve's value at the nearest sample. A
// dashed line marks the step of the snapshot the History window previews;
// a double click on a plot asks for the nearest sample's snapshot. Non-modal;
// several may be open, each with its own curves and samples. Changing the
// curves, or a new state in the document (Open, New, Taons, Restore), starts
// the samples afresh. A window may instead show every snapshot of a run
// history file.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <chrono>

#include "analysis/sampler.h"
#include "app/document.h"
#include "ui/analysis/chart_axes.h"
#include "ui/analysis/chart_export.h"
#include "ui/common/dialog_seam.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class ChartLegend;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QGraphicsLineItem;
class QPainter;
class QChart;
class QAbstractAxis;
class QLineSeries;
class GraphChartView;
class DialogSeam;

class GraphsWindow : public QWidget, private DocumentListener {
    Q_OBJECT
public:
    // Samples the runs of `doc`; its error and file dialogs go through dialogs.
    GraphsWindow(Document& doc, DialogSeam& dialogs, QWidget* parent = nullptr);
    ~GraphsWindow() override;

    // The curves, in plotting order; replacing them starts the samples afresh.
    const std::vector<CurveSpec>& Curves() const { return sampler_.curves; }
    void SetCurves(const std::vector<CurveSpec>& curves);
    void SetRule(const SamplingRule& rule);
    const Sampler& Samples() const { return sampler_; }
    // Graphs over every snapshot of a run history file instead of the
    // main window's runs; read again when the curves change or on Reload.
    // False (after an error box) when the file cannot be read.
    bool ShowHistory(const QString& path);

    // Brings the chart up to date with the samples (normally on a timer).
    void Refresh();
    // The plotted points of curve i (after Refresh), for tests.
    int SegmentCount(int curve) const;
    QString LegendText(int curve) const;
    QChart* Chart() const;
    // The texts of the charts shortened to fit ("12…", "kinetic measur…"):
    // none, normally.
    QStringList CutTexts() const;

    // Exports; false (after an error box) when the file could not be written.
    // The picture is the chart as drawn with its legend, at the size the
    // image controls set.
    bool SaveImage(const QString& path);
    ChartImageOptions ImageOptions() const;
    // The readout for the sample nearest to a step (what hovering shows).
    void ShowReadoutAt(double step);
    ChartLegend* Legend() const { return legendWidget_; }
    // The legend of the chart (panel) a group is drawn in.
    ChartLegend* LegendOf(AxisGroup g) const;
    // The chart's y axis of a group, if a curve uses it.
    QAbstractAxis* AxisOf(AxisGroup g) const { return yAxes_[static_cast<int>(g)]; }
    // The chart (panel) and step axis the curves of a group are drawn in.
    QChart* ChartOf(AxisGroup g) const { return chartOf_[static_cast<int>(g)]; }
    QAbstractAxis* StepAxisOf(AxisGroup g) const { return xOf_[static_cast<int>(g)]; }
    // Stacked panels, one per kind of quantity, instead of axes left and right.
    void SetStacked(bool stacked);
    bool SaveData(const QString& path);
    // Asks for the limits of the step axis (group -1) or of a group's y
    // axis, and keeps them with the graph (Reset Zoom returns to them).
    void SetAxisLimits(int group);
    // Told the step of the sample nearest to a double click on a plot (the
    // main window previews that snapshot).
    std::function<void(std::int64_t step)> StepChosen;
    // The history file the previewed snapshot comes from (empty when
    // unknown); a graph of a history shows the preview's marker only for a
    // snapshot of its own file.
    std::function<QString()> PreviewSource;
    // The history file shown, empty for a graph of the runs.
    const QString& HistoryPath() const { return historyPath_; }
    // The preview's marker in the chart of a group, for tests (null or
    // hidden when there is no preview).
    QGraphicsLineItem* MarkerOf(AxisGroup g) const;

    // Controls, public for tests.
    QComboBox *Quantity, *Axis;
    QComboBox* Panels;  // y axes left and right, or stacked panels
    QSpinBox *SlotA, *SlotB, *EverySteps;
    QPushButton *AddCurve, *RemoveCurve, *ResetZoom, *AxisLimitsButton, *SaveImageButton, *SaveDataButton, *ReloadButton;
    QListWidget* CurveList;
    QRadioButton *ByTime, *BySteps;
    QCheckBox* LogY;
    QLabel* Note;
    QLabel* Readout;       // step and values under the pointer
    QCheckBox* FullDigits;  // the readout's values with all 21 digits
    QComboBox *ImageSizeMode, *PageSize;
    QDoubleSpinBox *ImageWidth, *ImageHeight;
    QSpinBox* ImageDpi;
    QCheckBox* Transparent;  // PNG and SVG without a background
    QPushButton* HelpButton;  // and F1: the help on graphs

private:
    void PreviewChanged() override { PlaceMarkers(); }
    void StepDone() override { AfterStep(); }
    void RunEnded() override { AfterRun(); }
    void StateReplaced(const StateChange&) override {
        if (followsRuns_) Restart();
    }
    void AfterStep();
    void KeepSampledSteps();
    void AfterRun();
    void Restart();
    bool LoadHistory();
    void AddCurveClick();
    void RemoveCurveClick();
    void RuleChanged();
    void LogYChanged();
    void ResetZoomClick();
    void AxisLimitsClick();
    void SaveImageClick();
    void SaveDataClick();
    void FillCurveList();
    void MakeYAxes();
    void SetStepTicks();
    void FollowSteps();
    QChart* ChartAt(QPointF scene) const;
    // The figure's styles (graphs_figure.cpp): the first in which nothing
    // is cut at a layout size, or -1; the message when none fits.
    void ApplyFigureStyle(int level);
    void FitTicks();
    int FitFigure(QSizeF layout);
    QString FigureTooSmall(QSizeF layout, double cmPerPixel);
    void ZoomChart(QChart* c, double x0, double x1, double y0, double y1);
    void ZoomToScene(QRectF r);
    void ZoomAboutScene(QPointF at, double factor);
    bool LogOf(AxisGroup g) const;
    void RemovePanels();
    void PlaceLegend();
    void PlaceMarkers();
    const Sample* NearestSample(double step) const;
    std::vector<QChart*> AllCharts() const;
    std::vector<QRect> ArrangeCharts(QSizeF size);
    void AlignPanels();
    void AlignLater();
    void PaintFigure(QPainter& p, QSizeF size, bool transparent);
    void ImageModeChanged();
    double NowMs() const;

    Document& doc_;
    DialogSeam& dialogs_;
    Sampler sampler_;
    bool followsRuns_ = true;
    int keeper_ = 0;  // the document keeps the states of the sampled steps
    QString source_;       // the history file's name, when one is shown
    QString historyPath_;
    std::size_t shownSamples_ = static_cast<std::size_t>(-1);
    bool dirty_ = true;
    std::chrono::steady_clock::time_point t0_;
    GraphChartView* view_;
    QChart* chart_;
    QAbstractAxis* xAxis_ = nullptr;
    QAbstractAxis* yAxes_[kAxisGroups] = {};
    QChart* chartOf_[kAxisGroups] = {};
    QAbstractAxis* xOf_[kAxisGroups] = {};
    std::vector<QChart*> panels_;  // the stacked panels below the top one
    ChartLegend* legendWidget_;          // the top chart's legend
    std::vector<ChartLegend*> legends_;  // one per chart: the top one, then the panels' ones
    double readoutStep_ = 0;
    bool readoutShown_ = false;
    std::vector<std::vector<QLineSeries*>> series_;  // per curve, its segments
    std::vector<QString> legend_;
    QTimer* timer_;
    std::vector<QGraphicsLineItem*> markers_;  // the preview's, one per chart
    bool markersShown_ = true;
    bool aligning_ = false, alignQueued_ = false;
    bool zoomed_ = false;
    std::vector<QAbstractAxis*> deepest_;  // axes zoomed as deep as their labels fit
    AxisLimits limits_[kAxisGroups];  // per y axis: by hand or automatic, log or linear
    AxisLimits stepLimits_;
    int styleLevel_ = 0;
    bool windowFonts_ = false;
    QFont labelsFont_, titleFont_;  // the axes' own, for the window's style
    bool legendFontKept_ = false;
    QFont legendFont_;
};
