// The Help menu: English Help does nothing, Russian and Polish Help show
// their help files in the help window, About shows the About box.
#include <QAction>

#include "ui/help/about_box.h"
#include "ui/help/help_window.h"
#include "ui/main_window/main_form.h"

void TMainForm::ConnectHelpHandlers() {
    // Help1 ("English Help", F1) is there and does nothing.
    connect(RusHelp, &QAction::triggered, this, [this] { ShowHelpFile(QStringLiteral("VivIraZi.hlp")); });
    connect(PolHelp, &QAction::triggered, this, [this] { ShowHelpFile(QStringLiteral("HlpArtPl.hlp")); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TMainForm::ShowHelpFile(const QString& fileName) {
    // One help window for both files and both modes; it does not block
    // the main window and is not waited for.
    if (!helpWindow_) helpWindow_ = new THelpWindow(this);
    helpWindow_->ShowContents(fileName);
}

void TMainForm::About1Click() {
    // The About box created at start-up; a box of its own when there is none.
    TAboutBox* box = findChild<TAboutBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!box) box = new TAboutBox(this);
    box->exec();
}
