// The question asked when a recording would mix two runs in one history.
#include "ui/main_window/recording_start.h"

#include <QStringList>

#include "ui/common/dialog_seam.h"

ConflictAnswer AskRecordingConflict(QWidget* parent, DialogSeam& dialogs, const std::string& why, std::int64_t step,
                                    const QString& dialogFolder) {
    // The question is `why` plus a fixed sentence that names the step from which snapshots would
    // be dropped.
    const QString text = QString::fromLocal8Bit(why.c_str()) +
                         QStringLiteral(".\n\nDrop its snapshots from step %1 on, record into a new file, or "
                                        "cancel the recording (the run goes on)?")
                             .arg(step);
    const QStringList buttons = {QStringLiteral("Drop Later Steps"), QStringLiteral("New File..."),
                                 QStringLiteral("Cancel")};
    // The answer is an index into `buttons`: 0 drops later steps, 1 asks for a file, and any other
    // value, including the Cancel button, cancels.
    const int answer = dialogs.askChoice(parent, text, buttons);
    if (answer == 0) return {ConflictChoice::DropLater, {}};
    if (answer != 1) return {ConflictChoice::Cancel, {}};
    FileDialogRequest r;
    r.title = QStringLiteral("Record History");
    r.filter = QStringLiteral("Morvane1 history (*.mrvh)");
    r.defaultSuffix = QStringLiteral("mrvh");
    r.initialPath = dialogFolder;
    // A save dialog left without a path cancels the recording rather than recording into an empty
    // name.
    const QString path = dialogs.getSaveFileName(parent, r);
    if (path.isEmpty()) return {ConflictChoice::Cancel, {}};
    // The path is handed on as local 8-bit text.
    return {ConflictChoice::NewFile, path.toLocal8Bit().toStdString()};
}
