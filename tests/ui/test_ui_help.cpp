// The Help menu: English Help does nothing, the Russian and Polish help
// files open in a window of their own at their top, a missing file is said
// so in that window; and the About box.
#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

#include "ui/help/about_box.h"
#include "ui/help/help_window.h"
#include "ui_fixture.h"

namespace {

// Shows the main form and waits until it is the active window, failing the test otherwise; the
// tests that press F1 keys call this first so that the key clicks reach an active window.
void ShowActive(Window& w) {
    w.form->show();
    QApplication::setActiveWindow(w.form.get());
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
}

// Dereferences HelpWindow() without a check, so the help window must already have been opened by a
// key press or action.
QString Shown(TMainForm& f) { return f.HelpWindow()->Browser->toPlainText(); }

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function; it makes the same call the missing-file test uses to bring
    // the real help folder back, so a redirected folder never carries over into the next test.
    void cleanup() { SetHelpFolder(QString()); }
    void helpFilesOpenAtTheirTop_data();
    void helpFilesOpenAtTheirTop();
    void helpFilesDescribeTheProgram();
    void englishHelpDoesNothing();
    void missingHelpFileIsSaidInTheWindow();
    void helpFolderOfBuildAndInstall_data();
    void helpFolderOfBuildAndInstall();
    void aboutBox();
};

// Each row gives a key and a modifier, both stored as ints and cast back when pressed, the help
// file they must open, and a heading that must appear in its text.
void HelpTest::helpFilesOpenAtTheirTop_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Russian, Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier) << "VivIraZi.hlp"
                                      << QString::fromUtf8("Содержание");
    QTest::newRow("Polish, Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "HlpArtPl.hlp"
                                      << QString::fromUtf8("Spis treści");
}

void HelpTest::helpFilesOpenAtTheirTop() {
    QFETCH(int, key);
    QFETCH(int, modifier);
    QFETCH(QString, file);
    QFETCH(QString, heading);
    ConfigHome home;
    Window w;
    ShowActive(w);
    TMainForm& f = *w.form;
    // No help window exists before the first key press; the press creates it.
    QVERIFY(!f.HelpWindow());
    QTest::keyClick(&f, Qt::Key(key), Qt::KeyboardModifiers(modifier));
    QVERIFY(f.HelpWindow());
    THelpWindow& h = *f.HelpWindow();
    QCOMPARE(h.HelpFile(), file);
    QVERIFY(h.FileShown());
    QVERIFY(h.isVisible());
    QVERIFY(h.isWindow());
    QVERIFY(!h.isModal());
    // No modal widget is active, so the help window leaves the main window free to take input.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);  // the main window is not blocked
    // Wholly on the screen, frame included.
    const QRect avail = f.screen()->availableGeometry();
    // The window's size plus 40 by 60 pixels, as room for its frame, must fit in the screen's
    // available area; for example, a 600x400 window at 100,50 needs 100..740 by 50..510 to be
    // available.
    QVERIFY2(avail.contains(QRect(h.pos(), h.size() + QSize(40, 60))),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(h.x()).arg(h.y()).arg(h.width()).arg(h.height())));
    QVERIFY(Shown(f).startsWith(QStringLiteral("Morvane1")));
    QVERIFY(Shown(f).contains(heading));

    // Shown again after reading further: back at the top of the same file.
    h.resize(300, 200);
    QScrollBar* bar = h.Browser->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTest::keyClick(&f, Qt::Key(key), Qt::KeyboardModifiers(modifier));
    // The second press reuses the same window object, and a scroll value of 0 shows it went back
    // to the top.
    QCOMPARE(f.HelpWindow(), &h);
    QCOMPARE(bar->value(), 0);
    QVERIFY(Shown(f).contains(heading));
    // The fixture records every error dialog; none may have come up.
    QCOMPARE(w.dialogs.errors, QStringList());
}

// Both files cover the groups with their parameters, the controls, the
// menus and the files.
void HelpTest::helpFilesDescribeTheProgram() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    // Each term must appear in the plain text of both help files.
    const QStringList terms{"PE", "PES1", "PES2", "A1", "B1", "D2", "C3", "dt", "Zazidovovi", "Rovozivu", "Go",
                            "Cool", "Blockade", "PES1-out", "Show Listing", "Commentary", "Open", "Save As",
                            "Alt+X", "F8", "mrv1", "cube..txt", "Start.mv1", "About"};
    // The actions are triggered directly, so this test needs no active window.
    for (QAction* a : {f.RusHelp, f.PolHelp}) {
        a->trigger();
        const QString text = Shown(f);
        for (const QString& t : terms) QVERIFY2(text.contains(t), qPrintable(f.HelpWindow()->HelpFile() + ": " + t));
        // Every link of the contents leads to a section of the same file.
        QFile file(HelpFolder() + QLatin1Char('/') + f.HelpWindow()->HelpFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Captures fragment ids made only of lowercase letters; for example, href="#menus" needs
        // name="menus" somewhere in the same file.
        const QRegularExpression link(QStringLiteral("href=\"#([a-z]+)\""));
        int links = 0;
        // The loop's increment counts one link per match.
        for (auto m = link.globalMatch(html); m.hasNext(); ++links) {
            const QString id = m.next().captured(1);
            QVERIFY2(html.contains(QStringLiteral("name=\"") + id + QLatin1Char('"')), qPrintable(id));
        }
        // The contents must have at least 9 such links.
        QVERIFY(links >= 9);
    }
}

void HelpTest::englishHelpDoesNothing() {
    ConfigHome home;
    Window w;
    ShowActive(w);
    TMainForm& f = *w.form;
    // F1 is enabled and bound, yet neither the key nor a direct trigger opens a help window.
    QVERIFY(f.Help1->isEnabled());
    QCOMPARE(f.Help1->shortcut(), QKeySequence(Qt::Key_F1));
    QTest::keyClick(&f, Qt::Key_F1);
    f.Help1->trigger();
    QVERIFY(!f.HelpWindow());
    // Any top-level widget other than the main form must be hidden.
    for (QWidget* t : QApplication::topLevelWidgets())  // no window but the main one came up
        QVERIFY2(t == &f || !t->isVisible(), qPrintable(t->objectName()));
    QCOMPARE(w.dialogs.errors, QStringList());
}

void HelpTest::missingHelpFileIsSaidInTheWindow() {
    ConfigHome home;
    // Redirects the help folder to a folder this test never creates, so the Russian file cannot be
    // found.
    SetHelpFolder(home.path(QStringLiteral("no-help-here")));
    Window w;
    TMainForm& f = *w.form;
    f.RusHelp->trigger();
    // The window still comes up, and instead of the file it shows a message naming the missing
    // file.
    QVERIFY(f.HelpWindow()->isVisible());
    QVERIFY(!f.HelpWindow()->FileShown());
    QVERIFY(Shown(f).contains(QStringLiteral("Help file not available")));
    QVERIFY(Shown(f).contains(QStringLiteral("VivIraZi.hlp")));
    // The real file again once the folder is back.
    SetHelpFolder(QString());
    f.RusHelp->trigger();
    QVERIFY(f.HelpWindow()->FileShown());
    QVERIFY(!Shown(f).contains(QStringLiteral("not available")));
}

void HelpTest::helpFolderOfBuildAndInstall_data() {
    QTest::addColumn<QStringList>("folders");  // made under a fresh root
    QTest::addColumn<QString>("program");      // the program's folder
    QTest::addColumn<QString>("help");         // the help folder it uses
    QTest::newRow("build folder: help beside the program") << QStringList{"build/bin/help"} << "build/bin"
                                                           << "build/bin/help";
    QTest::newRow("installed: share/morvane1/help")
        << QStringList{"usr/bin", "usr/share/morvane1/help"} << "usr/bin" << "usr/share/morvane1/help";
    // When both folders exist, the folder beside the program wins.
    QTest::newRow("both: the build's first")
        << QStringList{"p/bin/help", "p/share/morvane1/help"} << "p/bin" << "p/bin/help";
    // When neither exists, the result is still the help folder beside the program, even though it
    // was never made.
    QTest::newRow("neither: the one beside the program") << QStringList{"p/bin"} << "p/bin" << "p/bin/help";
}

void HelpTest::helpFolderOfBuildAndInstall() {
    QFETCH(QStringList, folders);
    QFETCH(QString, program);
    QFETCH(QString, help);
    QTemporaryDir root;
    for (const QString& f : folders) QVERIFY(QDir(root.path()).mkpath(f));
    // Compared as strings, so both sides are joined with '/' in the same way.
    QCOMPARE(HelpFolderFor(root.path() + QLatin1Char('/') + program), root.path() + QLatin1Char('/') + help);
}

void HelpTest::aboutBox() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    // Created once and parented to the form, then shown twice by the loop below.
    auto* box = new TAboutBox(&f);  // as the program creates it at start-up
    int shown = 0;
    // Looks at the box while it is open, then closes it with Enter (first
    // time) or a click on OK (second time).
    auto inspect = [&] {
        // The lambda runs from a zero-delay timer, which fires inside the modal loop that About1
        // starts, so the open box is the active modal widget.
        auto* open = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        QVERIFY(open);
        QCOMPARE(open, box);
        ++shown;
        QCOMPARE(open->windowTitle(), QStringLiteral("About"));
        QCOMPARE(open->size(), QSize(343, 222));
        // Equal minimum and maximum sizes mean the box cannot be resized.
        QCOMPARE(open->minimumSize(), open->maximumSize());
        QCOMPARE(open->ProductName->text(), QStringLiteral("Morvane1"));
        QCOMPARE(open->ProductName->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(open->Version->text(), QStringLiteral("Version 1.1"));
        QVERIFY(open->Licence->text().contains(QStringLiteral("GNU General Public License,\nversion 3 or later")));
        // The licence label's geometry must lie wholly within Panel1's rectangle.
        QVERIFY(open->Panel1->rect().contains(open->Licence->geometry()));
        QCOMPARE(open->Panel1->size(), QSize(329, 169));
        for (QLabel* icon : {open->ProgramIcon, open->Image1}) {
            QCOMPARE(icon->size(), QSize(33, 33));
            QVERIFY(!icon->pixmap().isNull());
            QCOMPARE(icon->pixmap().size(), QSize(32, 32));
        }
        QVERIFY(open->ProgramIcon->x() > open->Image1->x());
        QVERIFY(open->OKButton->isDefault());
        QCOMPARE(open->OKButton->text(), QStringLiteral("OK"));
        // The first opening is closed with Enter, which relies on OK being the default button; the
        // second is closed with a click on OK.
        if (shown == 1)
            QTest::keyClick(open, Qt::Key_Return);
        else
            open->OKButton->click();
    };
    for (int k = 0; k < 2; ++k) {
        QTimer::singleShot(0, this, inspect);
        // Rejects the box after 3 s if inspect failed to close it; a result of Accepted below
        // shows that this guard did not fire.
        QTimer::singleShot(3000, box, [box] { box->reject(); });  // never hang
        f.About1->trigger();
        // The count shows inspect ran exactly once per opening, so the trigger returned only after
        // the box closed.
        QCOMPARE(shown, k + 1);
        QCOMPARE(box->result(), int(QDialog::Accepted));
        QVERIFY(!box->isVisible());
    }
    QCOMPARE(w.dialogs.errors, QStringList());
}

QTEST_MAIN(HelpTest)
#include "test_ui_help.moc"
