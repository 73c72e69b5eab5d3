// The Analysis menu: features beyond the original program. Today "Record
// History" (snapshots of every K-th step of the runs into a history file,
// with the recording's path and snapshot count shown over the view) and
// "History..." (the History window, whose preview the document holds and
// this window shows). Further items are added in BuildAnalysisMenu.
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
#include "ui/common/error_box_text.h"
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

}  // namespace

void TMainForm::BuildAnalysisMenu() {
    Analysis1 = menuBar()->addMenu(QStringLiteral("Analysis"));
    Analysis1->setObjectName(QStringLiteral("Analysis1"));
    RecordHistory1 = AnalysisItem(Analysis1, "RecordHistory1", QStringLiteral("Record History"));
    RecordHistory1->setCheckable(true);
    History1 = AnalysisItem(Analysis1, "History1", QStringLiteral("History..."));
    connect(RecordHistory1, &QAction::triggered, this, [this] { RecordHistoryClick(); });
    connect(History1, &QAction::triggered, this, [this] { HistoryClick(); });
    // A run recorded into a history that holds another run from its first
    // step on asks whether to drop those snapshots, take a new file or
    // cancel the recording (recording_start.h).
    g_.SetConflictQuestion([this](const std::string& why, std::int64_t step) {
        return AskRecordingConflict(this, dialogs_, why, step, FileDialogFolder(g_.CurrentFileName(), g_.StartLine()));
    });
    // Further analysis items are added here, below the history items.
    BuildGraphsItems();  // main_form_graphs.cpp
}

// ---- Recording ----

void TMainForm::RecordHistoryClick() {
    if (!RecordHistory1->isChecked()) {
        const std::string failure = g_.StopRecording();
        RecordHistory1->setChecked(false);
        if (!failure.empty())
            dialogs_.showError(this, QStringLiteral("Recording stopped: ") + QString::fromLocal8Bit(failure.c_str()));
        return;
    }
    const std::int64_t lastEvery = g_.Recording() ? g_.Recording()->every : 1;
    int every = 1;
    if (!dialogs_.getInteger(this, QStringLiteral("Record History"), QStringLiteral("A snapshot every K steps, K ="),
                             static_cast<int>(lastEvery), 1, INT_MAX, every)) {
        RecordHistory1->setChecked(false);
        return;
    }
    QString path = QString::fromLocal8Bit(HistoryNameFor(g_).c_str());
    if (path.isEmpty()) {
        FileDialogRequest r;
        r.title = QStringLiteral("Record History");
        r.filter = QStringLiteral("Morvane1 history (*.mrvh)");
        r.defaultSuffix = QStringLiteral("mrvh");
        r.initialPath = FileDialogFolder(g_.CurrentFileName(), g_.StartLine());
        path = dialogs_.getSaveFileName(this, r);
    }
    if (path.isEmpty()) {
        RecordHistory1->setChecked(false);
        return;
    }
    try {
        g_.StartRecording(Local8(path), every);
    } catch (const std::exception& e) {
        RecordHistory1->setChecked(false);
        dialogs_.showError(this, ErrorBoxText(e));
    }
}

// The label over the view's top right corner: the recording's path and
// snapshot count, and the step previewed.
void MainFormParts::UpdateRecordingStatus(bool now) {
    const Preview* preview = g_.Previewed();
    if (!g_.Recording() && !preview) {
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
    if (const RecordingInfo* r = g_.Recording()) {
        // A long path is shortened in the middle so that the label keeps
        // clear of the Blockade box; the whole path is its tool tip.
        const QString path = QString::fromLocal8Bit(r->path.c_str());
        const QString count = QStringLiteral(": %1 snapshots").arg(r->snapshots);
        const QFontMetrics fm(HistoryStatus->font());
        const int room = view_->width() - Blockade->width() - 16 - fm.horizontalAdvance(QStringLiteral("Recording ") + count);
        lines << QStringLiteral("Recording ") + fm.elidedText(path, Qt::ElideMiddle, qMax(room, 40)) + count;
        HistoryStatus->setToolTip(path);
    }
    if (preview) lines << QStringLiteral("Preview of step %1 (Back in the History window ends it)").arg(preview->step);
    HistoryStatus->setText(lines.join(QLatin1Char('\n')));
    HistoryStatus->adjustSize();
    HistoryStatus->move(qMax(0, view_->width() - HistoryStatus->width()), 0);
    HistoryStatus->show();
}

// ---- History window and preview ----

void TMainForm::HistoryClick() {
    if (!historyWindow_) historyWindow_ = new THistoryWindow(g_, dialogs_, this);
    QString path;
    if (g_.Recording()) path = QString::fromLocal8Bit(g_.Recording()->path.c_str());
    else if (const QString named = QString::fromLocal8Bit(HistoryNameFor(g_).c_str());
             !named.isEmpty() && CanOpenForReading(Local8(named)))
        path = named;
    historyWindow_->show();
    historyWindow_->raise();
    if (path.isEmpty() && !historyWindow_->HasFile()) historyWindow_->OpenClick();
    else if (!path.isEmpty() && historyWindow_->FilePath() != path) historyWindow_->OpenFile(path);
    else historyWindow_->Reload();
}

void TMainForm::RestoreSnapshot(const TaonFileRecord& r, std::int32_t step, const StepSwitches& sw) {
    g_.Restore(r, step, sw);
}
