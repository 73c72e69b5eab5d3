// Program entry: the main window, then the editor dialog and the About box;
// the program ends when the main window closes. The command line is ignored.
#include <QApplication>

#include "ui/help/about_box.h"
#include "ui/common/dialog_seam.h"
#include "ui/editor/edit_dlg.h"
#include "ui/common/global.h"
#include "ui/main_window/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane1"));
    static Global global;
    QtDialogs dialogs;
    TMainForm mainForm(global, dialogs);
    TEditDlg editDlg(global, dialogs, &mainForm);
    mainForm.SetEditDlg(&editDlg);
    TAboutBox aboutBox(&mainForm);
    mainForm.show();
    return app.exec();
}
