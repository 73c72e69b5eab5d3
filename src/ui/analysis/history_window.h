// The History window: a non-modal window over the snapshots of a history
// file. A slider and a step box choose a snapshot; its step, switches and
// time are shown, and the document previews it (the main window shows it in
// the view and the listing) without touching the state. Restore makes it the current state,
// Save As writes it as a state file, Back ends the preview, Open reads
// another history file. The snapshots can be played in turn (see
// history_playback.h). Failures go to the program's error box.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/history_reader.h"

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class DialogSeam;
class Document;
class HistoryPlayback;

class THistoryWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own over parent (the main window).
    THistoryWindow(Document& doc, DialogSeam& dialogs, QWidget* parent);
    ~THistoryWindow() override;

    QLabel* FileLabel;
    QPushButton* OpenButton;
    QSlider* Slider;
    QSpinBox* StepBox;
    QLabel* Info;
    QPushButton *RestoreButton, *SaveAsButton, *BackButton;
    QPushButton* HelpButton;  // and F1: the help on histories
    HistoryPlayback* Playback;  // Play/Pause, one back or forward, first, last

    bool HasFile() const { return file_ != nullptr; }
    QString FilePath() const;
    const std::vector<std::int64_t>& Steps() const { return steps_; }
    // The steps read from the file since it was opened (HistoryReader::StepsListed).
    std::int64_t StepsRead() const;
    // The snapshot shown, if any.
    const ReadSnapshot* Selected() const { return selected_ ? &*selected_ : nullptr; }

    void OpenClick();
    // Opens a history file; on failure keeps the one shown and reports.
    void OpenFile(const QString& path);
    // Reads the list of snapshots again (a recording adds to it).
    void Reload();
    // Chooses the snapshot at index i of Steps() and previews it.
    void SelectIndex(int i);
    // Chooses the recorded step nearest to step (the earlier of two as near)
    // and previews it.
    void SelectStep(std::int64_t step);
    void RestoreClick();
    void SaveAsClick();
    void BackClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowList();
    void ShowSelected();

    Document& doc_;
    DialogSeam& dialogs_;
    std::unique_ptr<HistoryReader> file_;
    std::vector<std::int64_t> steps_;
    std::pair<std::int64_t, std::int64_t> mark_{-1, -1};  // the file's change mark when steps_ was read
    std::optional<ReadSnapshot> selected_;
    QTimer* refresh_;
    bool placed_ = false;
};
