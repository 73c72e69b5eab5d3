// The Analysis menu: features beyond the original program. Today "Record
// History" (snapshots of every K-th step of the runs into a history file,
// with the recording's path and snapshot count shown over the view) and
// "History..." (the History window, whose preview this file draws through
// the main window). Further items are added in BuildAnalysisMenu.
#include <QAction>
#include <QFontMetrics>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <cctype>
#include <climits>

#include "history/history_recorder.h"
#include "persist/state_file.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/event_hook.h"
#include "ui/common/file_dialog_folder.h"
#include "ui/analysis/history_window.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/recording_start.h"
#include "ui/main_window/small_widgets.h"
#include "ui/canvas/view_widget.h"

namespace {

QAction* AnalysisItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The history named after the current state file (cube.mrv1 -> cube.mrvh),
// or an empty text when there is no state file.
QString HistoryNameFor(const Global& g) {
    const std::string& cur = g.CurrentFileName;
    if (g.Figure.SpiralMode || cur.size() <= 5) return {};
    std::string ext = cur.substr(cur.size() - 5);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".mrv1") return {};
    return QString::fromLocal8Bit((cur.substr(0, cur.size() - 5) + ".mrvh").c_str());
}

}  // namespace

void TMainForm::BuildAnalysisMenu() {
    Analysis1 = menuBar()->addMenu(QStringLiteral("Analysis"));
    Analysis1->setObjectName(QStringLiteral("Analysis1"));
    RecordHistory1 = AnalysisItem(Analysis1, "RecordHistory1", QStringLiteral("Record History"));
    RecordHistory1->setCheckable(true);
    History1 = AnalysisItem(Analysis1, "History1", QStringLiteral("History..."));
    connect(RecordHistory1, &QAction::triggered, this, [this] { RecordHistoryClick(); });
    connect(History1, &QAction::triggered, this, [this] { HistoryClick(); });
    // Further analysis items are added here, below the history items.
    BuildGraphsItems();  // main_form_graphs.cpp
}

// ---- Recording ----

void TMainForm::RecordHistoryClick() {
    if (!RecordHistory1->isChecked()) {
        StopRecording(QString());
        return;
    }
    const std::int64_t lastEvery = recorder_ ? recorder_->Every() : 1;
    int every = 1;
    if (!dialogs_.getInteger(this, QStringLiteral("Record History"), QStringLiteral("A snapshot every K steps, K ="),
                             static_cast<int>(lastEvery), 1, INT_MAX, every)) {
        RecordHistory1->setChecked(false);
        return;
    }
    QString path = HistoryNameFor(g_);
    if (path.isEmpty()) {
        FileDialogRequest r;
        r.title = QStringLiteral("Record History");
        r.filter = QStringLiteral("Morvane1 history (*.mrvh)");
        r.defaultSuffix = QStringLiteral("mrvh");
        r.initialPath = FileDialogFolder(g_.CurrentFileName, g_.StartLine);
        path = dialogs_.getSaveFileName(this, r);
    }
    if (path.isEmpty()) {
        RecordHistory1->setChecked(false);
        return;
    }
    try {
        recorder_ = std::make_unique<HistoryRecorder>(Local8(path), every);
        // Switched on during a run: the state between two steps is the start.
        if (runUnderWay())
            recorder_ = StartRecordingRun(this, dialogs_, std::move(recorder_), g_.Sim.StepCounter, g_.Sim,
                                          CurrentSwitches(), g_.Record,
                                          FileDialogFolder(g_.CurrentFileName, g_.StartLine));
        if (!recorder_) {
            StopRecording(QString());
            return;
        }
    } catch (const std::exception& e) {
        recorder_.reset();
        RecordHistory1->setChecked(false);
        UpdateRecordingStatus(true);
        dialogs_.showError(this, QString::fromLocal8Bit(e.what()));
        return;
    }
    UpdateRecordingStatus(true);
}

void TMainForm::StopRecording(const QString& message) {
    QString text = message;
    if (recorder_) {
        try {
            recorder_->Flush();
        } catch (const std::exception& e) {
            if (text.isEmpty()) text = QString::fromLocal8Bit(e.what());
        }
        recorder_.reset();
    }
    RecordHistory1->setChecked(false);
    UpdateRecordingStatus(true);
    if (!text.isEmpty()) dialogs_.showError(this, QStringLiteral("Recording stopped: ") + text);
}

void TMainForm::RecordingRunStarts() {
    if (!recorder_) return;
    try {
        // The starting point is committed at once, kept even if the run's
        // first batch fails.
        recorder_ = StartRecordingRun(this, dialogs_, std::move(recorder_), g_.Sim.StepCounter, g_.Sim,
                                      CurrentSwitches(), g_.Record,
                                          FileDialogFolder(g_.CurrentFileName, g_.StartLine));
        if (!recorder_) StopRecording(QString());
    } catch (const std::exception& e) {
        StopRecording(QString::fromLocal8Bit(e.what()));
    }
    UpdateRecordingStatus(true);
}

void TMainForm::RecordingAfterStep(std::int32_t step, const StepSwitches& sw) {
    if (!recorder_) return;
    try {
        recorder_->AfterStep(step, g_.Sim, sw, g_.Record);
    } catch (const std::exception& e) {
        StopRecording(QString::fromLocal8Bit(e.what()));
    }
    UpdateRecordingStatus(false);
}

void TMainForm::RecordingRunEnds(const StepSwitches& lastSw) {
    if (!recorder_) return;
    try {
        recorder_->Mark(g_.Sim.StepCounter, g_.Sim, lastSw, g_.Record);
        recorder_->Flush();
    } catch (const std::exception& e) {
        StopRecording(QString::fromLocal8Bit(e.what()));
    }
    UpdateRecordingStatus(true);
}

// The label over the view's top right corner: the recording's path and
// snapshot count, and the step previewed.
void TMainForm::UpdateRecordingStatus(bool now) {
    if (!recorder_ && !preview_) {
        if (HistoryStatus) HistoryStatus->hide();
        return;
    }
    if (!now && recordingShown_.isValid() && recordingShown_.elapsed() < 200) return;
    recordingShown_.start();
    if (!HistoryStatus) {
        HistoryStatus = new QLabel(view_);
        HistoryStatus->setObjectName(QStringLiteral("HistoryStatus"));
        HistoryStatus->setAutoFillBackground(true);  // the view's drawing never covers it
        HistoryStatus->setMargin(2);
        new EventHook(view_, [this](QEvent* e) {
            if (e->type() == QEvent::Resize && HistoryStatus)
                HistoryStatus->move(qMax(0, view_->width() - HistoryStatus->width()), 0);
            return false;
        });
    }
    QStringList lines;
    if (recorder_) {
        // A long path is shortened in the middle so that the label keeps
        // clear of the Blockade box; the whole path is its tool tip.
        const HistoryFile& h = recorder_->File();
        const QString path = QString::fromLocal8Bit(h.Path().c_str());
        const QString count = QStringLiteral(": %1 snapshots").arg(h.Count());
        const QFontMetrics fm(HistoryStatus->font());
        const int room = view_->width() - Blockade->width() - 16 - fm.horizontalAdvance(QStringLiteral("Recording ") + count);
        lines << QStringLiteral("Recording ") + fm.elidedText(path, Qt::ElideMiddle, qMax(room, 40)) + count;
        HistoryStatus->setToolTip(path);
    }
    if (preview_) lines << QStringLiteral("Preview of step %1 (Back in the History window ends it)").arg(previewStep_);
    HistoryStatus->setText(lines.join(QLatin1Char('\n')));
    HistoryStatus->adjustSize();
    HistoryStatus->move(qMax(0, view_->width() - HistoryStatus->width()), 0);
    HistoryStatus->show();
}

// ---- History window and preview ----

void TMainForm::HistoryClick() {
    if (!historyWindow_) historyWindow_ = new THistoryWindow(*this, dialogs_);
    QString path;
    if (recorder_) path = QString::fromLocal8Bit(recorder_->File().Path().c_str());
    else if (const QString named = HistoryNameFor(g_); !named.isEmpty() && CanOpenForReading(Local8(named)))
        path = named;
    historyWindow_->show();
    historyWindow_->raise();
    if (path.isEmpty() && !historyWindow_->HasFile()) historyWindow_->OpenClick();
    else if (!path.isEmpty() && historyWindow_->FilePath() != path) historyWindow_->OpenFile(path);
    else historyWindow_->Reload();
}

void TMainForm::BeginPreview(const SimState& s, const StepSwitches& sw, std::int64_t step) {
    // A run stops as with the Stop click: after the step under way.
    if (runUnderWay()) GoClick();
    if (!preview_) {
        live_.go = Go->isEnabled();
        live_.null = Null00->isEnabled();
        live_.switches = CurrentSwitches();
    }
    preview_ = std::make_unique<SimState>(s);
    previewRovozivu_ = sw.Rovozivu;
    previewStep_ = step;
    ShowSwitches(sw);
    ApplyPreviewLock();
    UpdateRecordingStatus(true);
    DrawTaonsNow();
    FillListingNow();
}

void TMainForm::EndPreview() {
    if (!preview_) return;
    preview_.reset();
    ShowSwitches(live_.switches);
    ApplyPreviewLock();
    UpdateRecordingStatus(true);
    RedrawViewNow();
    FillListingNow();
}

void TMainForm::ShowSwitches(const StepSwitches& sw) {
    (sw.Rovozivu ? Rovozivu : Zazidovovi)->setChecked(true);
    CheckBox1->setChecked(sw.PeOut);
    CheckBox2->setChecked(sw.Pes1Out);
    CheckBox3->setChecked(sw.Pes2Out);
    Cool->setChecked(sw.Cool);
    Blockade->setChecked(sw.Blockade);
}

// While a snapshot is shown, nothing may change or save the live state
// hidden behind it: Go, "0", the file and figure commands, the dt box and
// the switches are off. Afterwards Go and "0" are as they were before.
void TMainForm::ApplyPreviewLock() {
    const bool live = !preview_;
    Go->setEnabled(live && live_.go);
    Null00->setEnabled(live && live_.null);
    for (QAction* a : {New1, Open1, Save1, Saveas1}) a->setEnabled(live);
    for (QAction* a : {Daons1, Spiral1}) a->setEnabled(live && !runUnderWay());  // off during a run too
    for (QWidget* w : std::initializer_list<QWidget*>{EditDT, Zazidovovi, Rovozivu, CheckBox1, CheckBox2, CheckBox3,
                                                      Cool, Blockade})
        w->setEnabled(live);
}

void TMainForm::RestoreSnapshot(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw) {
    EndPreview();
    // As Open does with a record read from a file.
    g_.Record = r;
    UnpackTaonRecord(g_.Sim, g_.Record);
    g_.Figure.SpiralMode = false;
    Go->setEnabled(true);
    Null00->setEnabled(true);
    g_.Sim.StepCounter = step;
    LTime->setText(QString::number(step));
    ShowSwitches(sw);
    ShowParameters();
    NewStateInPlace();
    DrawTaonsNow();
    FillListingNow();
}
