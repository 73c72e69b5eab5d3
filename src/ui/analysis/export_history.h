// The history an export of the Analysis menu works on (a movie, a web page):
// the History window's file, or one the user picks, with its steps. Reads
// only the step list; the export reads the snapshots itself. Also the
// choices both exports' dialogs share: the steps taken, the camera, the
// trails and the label.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class DialogSeam;
class QCheckBox;
class QComboBox;
class QDialog;
class QFormLayout;
class QSettings;
class QSpinBox;
class QWidget;
class THistoryWindow;

struct ExportHistory {
    QString path;
    std::vector<std::int64_t> steps;  // never empty
};

// Nothing when the user cancels the pick, or (after an error box saying why)
// when the history cannot be read or holds no snapshots. `pickTitle` is the
// title of the file dialog shown when the History window has no file.
std::optional<ExportHistory> ChooseExportHistory(DialogSeam& dialogs, QWidget* parent, THistoryWindow* window,
                                                 const QString& pickTitle);

// The boxes for the choices both exports share, made in a dialog: from and
// to step (in either order) over the history's steps, every how many
// snapshots, the camera (index 1: fitted, named by `fittedText`), trails,
// and the label (none, the step, the step and the time). The stride, the
// camera and the label start as `settings` remembers them, else at the
// defaults given.
struct SharedExportBoxes {
    QSpinBox* first = nullptr;
    QSpinBox* last = nullptr;
    QSpinBox* stride = nullptr;
    QComboBox* camera = nullptr;
    QCheckBox* trails = nullptr;
    QComboBox* label = nullptr;

    int FirstStep() const;
    int LastStep() const;
    void AddStepRows(QFormLayout* layout) const;  // From step, To step, Snapshots
    void AddLookRows(QFormLayout* layout) const;  // Camera, Trails, Label
    void Remember(QSettings& settings) const;     // the stride, camera and label
};
SharedExportBoxes MakeSharedExportBoxes(QDialog* dlg, const std::vector<std::int64_t>& steps, const QSettings& settings,
                                        const QString& fittedText, int cameraDefault, int labelDefault, bool trails);
