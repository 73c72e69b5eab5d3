// File > Open Recent: the state files and histories used lately, newest
// first, numbered; a file that is gone is shown disabled; "Clear Recent
// Files" empties the list. An item opens its file as a file named on the
// command line does (a state file as File > Open, a history in the History
// window). The list is filled afresh each time the menu opens (the tests
// fill it with FillOpenRecent).
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "ui/main_window/main_form.h"
#include "ui/main_window/open_files.h"
#include "ui/main_window/program_settings.h"

namespace {

// A path as a menu text: '&' would mark a shortcut letter.
QString MenuText(int number, const QString& path) {
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(shown) : shown;
}

}  // namespace

void TMainForm::BuildOpenRecent() {
    OpenRecent1 = new QMenu(QStringLiteral("Open Recent"), File1);
    OpenRecent1->setObjectName(QStringLiteral("OpenRecent1"));
    File1->insertMenu(Save1, OpenRecent1);
    connect(OpenRecent1, &QMenu::aboutToShow, this, [this] { FillOpenRecent(); });
    FillOpenRecent();
}

void TMainForm::FillOpenRecent() {
    OpenRecent1->clear();
    const QStringList paths = RecentFiles();
    const bool open = g_.Enabled().open;  // nothing is opened over a preview
    int n = 0;
    for (const QString& path : paths) {
        QAction* a = OpenRecent1->addAction(MenuText(++n, path));
        a->setData(path);
        a->setToolTip(path);
        a->setEnabled(open && QFileInfo(path).isFile());
        connect(a, &QAction::triggered, this, [this, path] { OpenGivenFile(*this, path); });
    }
    if (paths.isEmpty()) OpenRecent1->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
    OpenRecent1->addSeparator();
    QAction* clear = OpenRecent1->addAction(QStringLiteral("Clear Recent Files"));
    clear->setObjectName(QStringLiteral("ClearRecent1"));
    clear->setEnabled(!paths.isEmpty());
    // The menu is filled again when it next opens: an item's own handler
    // must not delete the item.
    connect(clear, &QAction::triggered, this, [] { ClearRecentFiles(); });
}

void TMainForm::RememberRecentFile(const QString& path) {
    AddRecentFile(QFileInfo(path).absoluteFilePath());
}
