// File > New: the current state in the taon editor; after OK, the main
// window shows the saved state under its new name.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "ui/common/widget_placing.h"
#include "ui/editor/edit_dlg.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/small_widgets.h"

void TMainForm::SetEditDlg(TEditDlg* dlg) {
    if (!editDlg_) connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    editDlg_ = dlg;
}

void TMainForm::New1Click() {
    // The editor's OK has the document save and show the state.
    if (!editDlg_) return;
    const bool wasModified = g_.Modified();
    ShowReplacedNote(wasModified, editDlg_->exec() == QDialog::Accepted);
}
