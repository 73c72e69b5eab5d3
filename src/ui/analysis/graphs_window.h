// The graphs window (Analysis > Graphs...): curves of chosen quantities
// against the step count, sampled during the main window's runs, with zoom
// by wheel and rubber band, a log scale for y, and export of the picture
// (PNG or SVG) and of the samples (CSV). Non-modal; several may be open,
// each with its own curves and samples. Changing the curves, or a new state
// in the document (Open, New, Taons, Restore), starts the samples afresh.
// A window may instead show every snapshot of a run history file.
#pragma once

#include <QWidget>
#include <chrono>

#include "analysis/sampler.h"
#include "app/document.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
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

    // Exports; false (after an error box) when the file could not be written.
    bool SaveImage(const QString& path);
    bool SaveData(const QString& path);

    // Controls, public for tests.
    QComboBox *Quantity, *Axis;
    QSpinBox *SlotA, *SlotB, *EverySteps;
    QPushButton *AddCurve, *RemoveCurve, *ResetZoom, *SaveImageButton, *SaveDataButton, *ReloadButton;
    QListWidget* CurveList;
    QRadioButton *ByTime, *BySteps;
    QCheckBox* LogY;
    QLabel* Note;

private:
    void StepDone() override { AfterStep(); }
    void RunEnded() override { AfterRun(); }
    void StateReplaced(const StateChange&) override {
        if (followsRuns_) Restart();
    }
    void AfterStep();
    void AfterRun();
    void Restart();
    bool LoadHistory();
    void AddCurveClick();
    void RemoveCurveClick();
    void RuleChanged();
    void LogYChanged();
    void ResetZoomClick();
    void SaveImageClick();
    void SaveDataClick();
    void FillCurveList();
    void MakeYAxis();
    double NowMs() const;

    Document& doc_;
    DialogSeam& dialogs_;
    Sampler sampler_;
    bool followsRuns_ = true;
    QString source_;       // the history file's name, when one is shown
    QString historyPath_;
    std::size_t shownSamples_ = static_cast<std::size_t>(-1);
    bool dirty_ = true;
    std::chrono::steady_clock::time_point t0_;
    GraphChartView* view_;
    QChart* chart_;
    QAbstractAxis* xAxis_ = nullptr;
    QAbstractAxis* yAxis_ = nullptr;
    std::vector<std::vector<QLineSeries*>> series_;  // per curve, its segments
    std::vector<QString> legend_;
    QTimer* timer_;
};
