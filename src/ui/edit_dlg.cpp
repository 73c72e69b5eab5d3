// The taon editor dialog shell.
#include "ui/edit_dlg.h"

#include "ui/global.h"

TEditDlg::TEditDlg(Global& global, QWidget* parent) : QDialog(parent), g_(global) {
    setObjectName(QStringLiteral("EditDlg"));
    setModal(true);
    (void)g_;
}
