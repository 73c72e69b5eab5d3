// The history an export works on (see export_history.h).
#include "ui/analysis/export_history.h"

#include <exception>

#include "app/history_reader.h"
#include "ui/analysis/history_window.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/error_box_text.h"

std::optional<ExportHistory> ChooseExportHistory(DialogSeam& dialogs, QWidget* parent, THistoryWindow* window,
                                                 const QString& pickTitle) {
    ExportHistory h;
    h.path = window && window->HasFile() ? window->FilePath() : QString();
    if (h.path.isEmpty()) {
        FileDialogRequest r{pickTitle, QStringLiteral("Morvane1 history (*.mrvh)"), QStringLiteral("mrvh"), QString()};
        h.path = dialogs.getOpenFileName(parent, r);
        if (h.path.isEmpty()) return std::nullopt;
    }
    try {
        h.steps = HistoryReader(h.path.toLocal8Bit().toStdString()).Steps();
    } catch (const std::exception& e) {
        dialogs.showError(parent, ErrorBoxText(e));
        return std::nullopt;
    }
    if (h.steps.empty()) {
        dialogs.showError(parent, QStringLiteral("The history %1 holds no snapshots.").arg(h.path));
        return std::nullopt;
    }
    return h;
}
