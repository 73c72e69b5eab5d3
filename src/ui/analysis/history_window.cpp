// The History window: choosing, previewing, restoring and saving the
// snapshots of a history file. The list of snapshots is read once; every
// second while the window is shown, a changed file adds its new steps, so a
// recording under way shows up.
#include "ui/analysis/history_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <limits>

#include "ui/analysis/window_beside.h"
#include "ui/analysis/history_playback.h"
#include "persist/io_error.h"
#include "persist/state_file.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"
#include "ui/common/file_dialog_folder.h"
#include "ui/help/help_window.h"
#include "app/document.h"

namespace {

std::string Local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

}  // namespace

THistoryWindow::THistoryWindow(Document& doc, DialogSeam& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), doc_(doc), dialogs_(dialogs) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setWindowTitle(QStringLiteral("History"));
    auto* top = new QHBoxLayout;
    FileLabel = new QLabel(QStringLiteral("No history file"));
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OpenButton = new QPushButton(QStringLiteral("Open..."));
    OpenButton->setObjectName(QStringLiteral("OpenButton"));
    top->addWidget(FileLabel, 1);
    top->addWidget(OpenButton);

    auto* pick = new QHBoxLayout;
    Slider = new QSlider(Qt::Horizontal);
    Slider->setObjectName(QStringLiteral("Slider"));
    StepBox = new QSpinBox;
    StepBox->setObjectName(QStringLiteral("StepBox"));
    StepBox->setKeyboardTracking(false);  // a typed step counts on Enter
    StepBox->setRange(INT_MIN, INT_MAX);
    pick->addWidget(new QLabel(QStringLiteral("Step:")));
    pick->addWidget(StepBox);
    pick->addWidget(Slider, 1);

    Info = new QLabel;
    Info->setObjectName(QStringLiteral("Info"));

    auto* buttons = new QHBoxLayout;
    RestoreButton = new QPushButton(QStringLiteral("Restore"));
    RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
    SaveAsButton = new QPushButton(QStringLiteral("Save As..."));
    SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
    BackButton = new QPushButton(QStringLiteral("Back"));
    BackButton->setObjectName(QStringLiteral("BackButton"));
    HelpButton = AddAnalysisHelp(this, QStringLiteral("history"));
    buttons->addWidget(HelpButton);
    buttons->addStretch(1);
    for (QPushButton* b : {RestoreButton, SaveAsButton, BackButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    Playback = new HistoryPlayback(*this);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(pick);
    all->addWidget(Playback);
    all->addWidget(Info);
    all->addLayout(buttons);
    resize(560, 180);

    refresh_ = new QTimer(this);
    refresh_->setInterval(1000);

    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(Slider, &QSlider::valueChanged, this, [this](int i) { SelectIndex(i); });
    // A key or click that leaves the slider where it is (Home on the first
    // snapshot) changes no value, but chooses the snapshot all the same.
    connect(Slider, &QSlider::actionTriggered, this, [this] { SelectIndex(Slider->sliderPosition()); });
    connect(StepBox, &QSpinBox::valueChanged, this, [this](int s) { SelectStep(s); });
    // Enter in the step box chooses its step even when the value is the one
    // already shown (0 before any snapshot was chosen).
    StepBox->installEventFilter(this);
    connect(RestoreButton, &QPushButton::clicked, this, [this] { RestoreClick(); });
    connect(SaveAsButton, &QPushButton::clicked, this, [this] { SaveAsClick(); });
    connect(BackButton, &QPushButton::clicked, this, [this] { BackClick(); });
    connect(refresh_, &QTimer::timeout, this, [this] {
        if (isVisible() && file_) Reload();
    });
    refresh_->start();
    ShowList();
}

THistoryWindow::~THistoryWindow() = default;

void THistoryWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The first time, beside the main window, clear of Go; later where the
    // user left it.
    if (placed_) return;
    placed_ = true;
    OpenBesideMainWindow(this);
}

std::int64_t THistoryWindow::StepsRead() const { return file_ ? file_->StepsListed() : 0; }

QString THistoryWindow::FilePath() const {
    return file_ ? QString::fromLocal8Bit(file_->Path().c_str()) : QString();
}

void THistoryWindow::OpenClick() {
    FileDialogRequest r;
    r.title = QStringLiteral("Open History");
    r.filter = QStringLiteral("Morvane1 history (*.mrvh)");
    r.defaultSuffix = QStringLiteral("mrvh");
    r.initialPath = file_ ? FilePath()
                          : FileDialogFolder(doc_.CurrentFileName(), doc_.StartLine());
    const QString path = dialogs_.getOpenFileName(this, r);
    if (!path.isEmpty()) OpenFile(path);
}

void THistoryWindow::OpenFile(const QString& path) {
    try {
        auto file = std::make_unique<HistoryReader>(Local8(path));
        const auto mark = file->ChangeMark();
        auto steps = file->Steps();
        Playback->Pause();
        doc_.EndPreview();
        file_ = std::move(file);
        steps_ = std::move(steps);
        mark_ = mark;
        selected_.reset();
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
        return;
    }
    ShowList();
}

// The list is read whole once; later only the steps after the last one
// known are added (a recording appends), unless that step has gone (a
// recording that dropped the snapshots from a step on).
void THistoryWindow::Reload() {
    if (!file_) return;
    try {
        const auto mark = file_->ChangeMark();
        if (mark == mark_) return;
        if (!steps_.empty() && !file_->Has(steps_.back())) {
            steps_ = file_->Steps();
        } else {
            const auto more = file_->StepsAfter(steps_.empty() ? std::numeric_limits<std::int64_t>::min() : steps_.back());
            mark_ = mark;
            if (more.empty()) return;
            steps_.insert(steps_.end(), more.begin(), more.end());
        }
        mark_ = mark;
    } catch (const std::exception& e) {
        refresh_->stop();  // one report, not one a second
        dialogs_.showError(this, ErrorBoxText(e));
        return;
    }
    ShowList();
}

// The slider over the snapshots, kept on the selected step when there is one.
void THistoryWindow::ShowList() {
    FileLabel->setText(file_ ? QStringLiteral("%1 (%2 snapshots)").arg(FilePath()).arg(steps_.size())
                             : QStringLiteral("No history file"));
    const QSignalBlocker b1(Slider), b2(StepBox);
    Slider->setRange(0, std::max<int>(0, static_cast<int>(steps_.size()) - 1));
    Slider->setEnabled(!steps_.empty());
    StepBox->setEnabled(!steps_.empty());
    if (selected_) {
        const auto it = std::lower_bound(steps_.begin(), steps_.end(), selected_->info.step);
        Slider->setValue(static_cast<int>(it - steps_.begin()));
    } else {
        // Nothing chosen (another history opened): the slider at the first
        // snapshot and the step box at its step, nothing of the old file.
        Slider->setValue(0);
        StepBox->setValue(steps_.empty() || steps_.front() < INT_MIN || steps_.front() > INT_MAX
                              ? 0
                              : static_cast<int>(steps_.front()));
    }
    Playback->Update();
    ShowSelected();
}

void THistoryWindow::ShowSelected() {
    RestoreButton->setEnabled(selected_.has_value());
    SaveAsButton->setEnabled(selected_.has_value());
    BackButton->setEnabled(doc_.Previewed() != nullptr);
    if (!selected_) {
        Info->setText(steps_.empty() ? QStringLiteral("No snapshots") : QStringLiteral("Choose a snapshot"));
        return;
    }
    const ReadSnapshotInfo& i = selected_->info;
    Info->setText(QStringLiteral("Step %1    %2    %3")
                      .arg(i.step)
                      .arg(QString::fromStdString(i.switches), QString::fromStdString(i.takenAt)));
    const QSignalBlocker b(StepBox);
    if (i.step >= INT_MIN && i.step <= INT_MAX) StepBox->setValue(static_cast<int>(i.step));
}

bool THistoryWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == StepBox && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            StepBox->interpretText();  // a changed value is chosen here
            SelectStep(StepBox->value());
        }
    }
    return QWidget::eventFilter(watched, e);
}

void THistoryWindow::SelectIndex(int i) {
    if (!file_ || i < 0 || i >= static_cast<int>(steps_.size())) return;
    // Chosen and shown already (a key and the value it changed both call).
    if (selected_ && selected_->info.step == steps_[static_cast<std::size_t>(i)] && doc_.Previewed() &&
        Slider->value() == i)
        return;
    try {
        ReadSnapshot snap = file_->Read(steps_[static_cast<std::size_t>(i)]);
        const StepSwitches sw = snap.Switches();
        const SimState s = StateFromRecord(snap.record);
        selected_ = std::move(snap);
        doc_.BeginPreview(s, sw, selected_->info.step);
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
    }
    {
        const QSignalBlocker b(Slider);
        Slider->setValue(i);
    }
    ShowSelected();
}

void THistoryWindow::SelectStep(std::int64_t step) {
    if (steps_.empty()) return;
    auto it = std::lower_bound(steps_.begin(), steps_.end(), step);
    if (it == steps_.end() || (it != steps_.begin() && *it != step && step - *(it - 1) <= *it - step)) --it;
    SelectIndex(static_cast<int>(it - steps_.begin()));
}

void THistoryWindow::RestoreClick() {
    if (!selected_) return;
    Playback->Pause();
    try {
        const std::int64_t step = selected_->info.step;
        if (step < INT_MIN || step > INT_MAX)
            throw AppError("Step " + std::to_string(step) + " is beyond the window's 32-bit step counter");
        doc_.Restore(selected_->record, static_cast<std::int32_t>(step), selected_->Switches());
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
    }
    ShowSelected();
}

void THistoryWindow::SaveAsClick() {
    if (!selected_) return;
    FileDialogRequest r;
    r.title = QStringLiteral("Save Snapshot As");
    r.filter = QStringLiteral("Taons files (*.mrv1)");
    r.defaultSuffix = QStringLiteral("mrv1");
    r.initialPath = FileDialogFolder(doc_.CurrentFileName(), doc_.StartLine());
    const QString path = dialogs_.getSaveFileName(this, r);
    if (path.isEmpty()) return;
    try {
        SaveSnapshotAs(Local8(path), selected_->record);
    } catch (const std::exception& e) {
        dialogs_.showError(this, ErrorBoxText(e));
    }
}

void THistoryWindow::BackClick() {
    Playback->Pause();
    doc_.EndPreview();
    ShowSelected();
}

void THistoryWindow::closeEvent(QCloseEvent* e) {
    Playback->Pause();
    doc_.EndPreview();
    QWidget::closeEvent(e);
}
