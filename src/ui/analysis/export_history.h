// The history an export of the Analysis menu works on (a movie, a web page):
// the History window's file, or one the user picks, with its steps. Reads
// only the step list; the export reads the snapshots itself.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class DialogSeam;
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
