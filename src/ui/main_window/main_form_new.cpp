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
    if (!EditDlg) connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    EditDlg = dlg;
}

void TMainForm::New1Click() {
    if (!EditDlg || EditDlg->exec() != QDialog::Accepted) return;
    g_.Figure.SpiralMode = false;
    Go->setEnabled(true);
    Null00->setEnabled(true);
    ShowBoxText(FName, QString::fromLocal8Bit(g_.CurrentFileName.c_str()));
    g_.Sim.StepCounter = 0;
    LTime->setText(QStringLiteral("0"));
    NewStateInPlace();
    DrawTaonsNow();
    FillListingNow();
    ShowParameters();
}
