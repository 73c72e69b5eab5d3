// The question asked when a recording would mix two runs in one history.
#include "ui/main_window/recording_start.h"

#include <QStringList>

#include "ui/common/dialog_seam.h"

std::unique_ptr<HistoryRecorder> StartRecordingRun(QWidget* parent, DialogSeam& dialogs,
                                                   std::unique_ptr<HistoryRecorder> rec, std::int64_t step,
                                                   const SimState& s, const StepSwitches& sw, TaonFileRecord& buffer,
                                                   const QString& dialogFolder) {
    for (;;) {
        try {
            rec->Start(step, s, sw, StartRule::Refuse, buffer);
            return rec;
        } catch (const HistoryError& e) {
            if (e.kind != HistoryError::Kind::Conflict) throw;
            const QString text = QString::fromLocal8Bit(e.what()) +
                                 QStringLiteral(".\n\nDrop its snapshots from step %1 on, record into a new file, or "
                                                "cancel the recording (the run goes on)?")
                                     .arg(step);
            const QStringList buttons = {QStringLiteral("Drop Later Steps"), QStringLiteral("New File..."),
                                         QStringLiteral("Cancel")};
            const int answer = dialogs.askChoice(parent, text, buttons);
            if (answer == 0) {
                rec->Start(step, s, sw, StartRule::DropLater, buffer);
                return rec;
            }
            if (answer != 1) return nullptr;
            FileDialogRequest r;
            r.title = QStringLiteral("Record History");
            r.filter = QStringLiteral("Morvane1 history (*.mrvh)");
            r.defaultSuffix = QStringLiteral("mrvh");
            r.initialPath = dialogFolder;
            const QString path = dialogs.getSaveFileName(parent, r);
            if (path.isEmpty()) return nullptr;
            const std::int64_t every = rec->Every();
            rec.reset();  // the old history is let go before the new one is opened
            rec = std::make_unique<HistoryRecorder>(path.toLocal8Bit().toStdString(), every);
        }
    }
}
