// The real file and message dialogs.
#include "ui/dialog_seam.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Both file dialogs go through here, with only the accept mode differing; any request field left
// empty is not passed on, so the dialog keeps its own default for it.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(parent, r.title);
    dlg.setAcceptMode(mode);
    // The open dialog takes a typed name that does not exist as well; the
    // command that opens it reports the missing file.
    dlg.setFileMode(QFileDialog::AnyFile);
    if (!r.filter.isEmpty()) dlg.setNameFilter(r.filter);
    if (!r.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(r.defaultSuffix);
    // The proposed file is preselected, so a save dialog shows its name ready to confirm and an
    // open dialog starts in its folder.
    if (!r.initialPath.isEmpty()) dlg.selectFile(r.initialPath);
    // A cancelled dialog, or one accepted with nothing selected, yields an empty string, which
    // callers read as "cancelled"; the emptiness check must come before first(), which needs a
    // non-empty list.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

}  // namespace

QString QtDialogs::getOpenFileName(QWidget* parent, const FileDialogRequest& r) {
    return RunFileDialog(parent, r, QFileDialog::AcceptOpen);
}

QString QtDialogs::getSaveFileName(QWidget* parent, const FileDialogRequest& r) {
    return RunFileDialog(parent, r, QFileDialog::AcceptSave);
}

// Error and information boxes share the program's name as their title, and the text alone says
// what happened.
void QtDialogs::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Morvane1"), text);
}

void QtDialogs::showInfo(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QStringLiteral("Morvane1"), text);
}

// Any result other than Yes reads as false, including closing the box.
bool QtDialogs::askYesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QStringLiteral("Morvane1"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// Steps by 1; on cancel `result` is left untouched, so the caller's variable keeps the value it
// had.
bool DialogSeam::getInteger(QWidget* parent, const QString& title, const QString& label, int value, int min, int max,
                            int& result) {
    bool ok = false;
    const int v = QInputDialog::getInt(parent, title, label, value, min, max, 1, &ok);
    if (ok) result = v;
    return ok;
}
