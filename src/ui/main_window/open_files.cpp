// Files named on the command line or dropped on the main window.
#include "ui/main_window/open_files.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "ui/analysis/history_window.h"
#include "ui/common/dialog_seam.h"
#include "ui/common/event_hook.h"
#include "ui/main_window/main_form.h"

GivenFileKind KindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("mrv1"), Qt::CaseInsensitive) == 0) return GivenFileKind::State;
    if (suffix.compare(QLatin1String("mrvh"), Qt::CaseInsensitive) == 0) return GivenFileKind::History;
    return GivenFileKind::Other;
}

QString StateFileOfHistory(const QString& historyPath) {
    const QFileInfo info(historyPath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mrv1");
}

void OpenGivenFile(TMainForm& form, const QString& given) {
    // The StartFile remembers whole paths, as the Open dialog gives them.
    const QString path = QFileInfo(given).absoluteFilePath();
    // The rule of File > Open: nothing is opened while Open is off (a
    // snapshot previewed), neither a state file nor another history under
    // the History window.
    if (!form.document().Enabled().open) return;
    switch (KindOfFile(path)) {
        case GivenFileKind::State:
            form.OpenStateFile(path);
            return;
        case GivenFileKind::History: {
            const QString state = StateFileOfHistory(path);
            if (QFileInfo(state).isFile()) form.OpenStateFile(state);
            form.ShowHistoryFile(path);
            return;
        }
        case GivenFileKind::Other:
            form.dialogs().showError(&form, QStringLiteral("%1: not a Morvane1 file. The program opens state files "
                                                           "(*.mrv1) and run histories (*.mrvh).")
                                                .arg(given));
            return;
    }
}

void TMainForm::ShowHistoryFile(const QString& path) {
    if (!historyWindow_) historyWindow_ = new THistoryWindow(g_, dialogs_, this);
    const bool wasShown = historyWindow_->isVisible();
    if (historyWindow_->FilePath() != path) historyWindow_->OpenFile(path);
    else historyWindow_->Reload();
    // A failed open leaves the window as it was: hidden, or over its file.
    if (historyWindow_->FilePath() != path && !wasShown) return;
    if (historyWindow_->FilePath() == path) RememberRecentFile(path);
    historyWindow_->show();
    historyWindow_->raise();
}

QString DroppableFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return KindOfFile(path) == GivenFileKind::Other ? QString() : path;
}

namespace {

// Takes the drags and drops of one widget that carry a droppable file.
void HookDrops(QWidget* w, TMainForm& form) {
    QPointer<TMainForm> target(&form);
    new EventHook(w, [target](QEvent* e) {
        switch (e->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* d = static_cast<QDragMoveEvent*>(e);
                if (DroppableFile(d->mimeData()).isEmpty()) return false;
                if (!target || !target->document().Enabled().open) {
                    d->ignore();
                    return true;
                }
                d->setDropAction(Qt::CopyAction);
                d->accept();
                return true;
            }
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                const QString path = DroppableFile(d->mimeData());
                if (path.isEmpty()) return false;
                d->setDropAction(Qt::CopyAction);
                d->accept();
                // Opened after the drop has been answered, so that the
                // program the file came from is not kept waiting by an
                // error box.
                QTimer::singleShot(0, target, [target, path] {
                    if (target) OpenGivenFile(*target, path);
                });
                return true;
            }
            default:
                return false;
        }
    });
}

}  // namespace

void AcceptFileDrops(TMainForm& form) {
    form.setAcceptDrops(true);
    HookDrops(&form, form);
    // Edit boxes and the memo take dropped text themselves; a state or
    // history file dropped on them is the window's.
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->acceptDrops()) HookDrops(w, form);
}
