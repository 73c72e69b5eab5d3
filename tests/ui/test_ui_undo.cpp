// The main window's additions for not losing work: the Edit menu's Undo and
// Redo, the modified marker in the title, File > Open Recent, and the size
// and place of the window kept between sessions.
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "support/sample_states.h"
#include "ui/main_window/program_settings.h"
#include "ui_fixture.h"

namespace {

// The texts of a menu's items, separators as "-".
QStringList Texts(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The Open Recent items that name files: path and whether it is enabled.
QList<QPair<QString, bool>> RecentItems(TMainForm& f) {
    f.FillOpenRecent();
    QList<QPair<QString, bool>> out;
    for (const QAction* a : f.OpenRecent1->actions())
        if (a->data().isValid()) out << qMakePair(a->data().toString(), a->isEnabled());
    return out;
}

QAction* ClearItem(TMainForm& f) { return f.OpenRecent1->findChild<QAction*>(QStringLiteral("ClearRecent1")); }

}  // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT
private slots:
    void editMenuStandsBetweenFileAndView();
    void openRecentKeepsTheLastEight();
    void openRecentItemsOpenAndGoneFilesAreDisabled();
    void windowKeepsItsSizeAndPlace();
};

void UndoWindowTest::editMenuStandsBetweenFileAndView() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    QStringList top;
    for (const QAction* a : f.menuBar()->actions())
        if (a->isVisible()) top << a->text();
    QCOMPARE(top, (QStringList{"File", "Edit", "View", "Analysis", "Help"}));
    QCOMPARE(Texts(f.Edit0), (QStringList{"Undo", "Redo"}));
    QCOMPARE(f.Undo1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(f.Redo1->shortcuts(),
             (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))}));
    // The File menu keeps its items, with Open Recent after Open.
    QCOMPARE(Texts(f.File1), (QStringList{"New", "Open", "Open Recent", "Save", "Save As ...", "-", "Exit"}));
}

// Files opened, saved under a new name and dropped histories come first;
// each once; eight at most; the list outlives the window; Clear empties it.
void UndoWindowTest::openRecentKeepsTheLastEight() {
    ConfigHome home;
    {
        Window w;
        TMainForm& f = *w.form;
        QVERIFY(RecentItems(f).isEmpty());
        QVERIFY(!ClearItem(f)->isEnabled());
        QStringList opened;
        for (int k = 1; k <= 9; ++k) {
            const QString path = home.path(QStringLiteral("s%1.mrv1").arg(k));
            WriteState(path, LatticeState());
            f.OpenStateFile(path);
            opened.prepend(path);
        }
        f.OpenStateFile(home.path(QStringLiteral("s3.mrv1")));  // again: moves to the top
        opened.removeAll(home.path(QStringLiteral("s3.mrv1")));
        opened.prepend(home.path(QStringLiteral("s3.mrv1")));
        w.dialogs.saveAnswers << home.path(QStringLiteral("saved.mrv1"));
        f.Saveas1->trigger();
        opened.prepend(home.path(QStringLiteral("saved.mrv1")));
        QVERIFY(w.dialogs.errors.isEmpty());

        const auto items = RecentItems(f);
        QCOMPARE(items.size(), kMaxRecentFiles);
        for (int i = 0; i < kMaxRecentFiles; ++i) QCOMPARE(items[i].first, opened[i]);
        QCOMPARE(f.OpenRecent1->actions().front()->text(), QStringLiteral("&1 ") + opened[0]);
    }
    Window again;  // a new session
    TMainForm& f = *again.form;
    QCOMPARE(RecentItems(f).size(), kMaxRecentFiles);
    QVERIFY(ClearItem(f)->isEnabled());
    ClearItem(f)->trigger();
    QVERIFY(RecentItems(f).isEmpty());
    QCOMPARE(Texts(f.OpenRecent1), (QStringList{"No Recent Files", "-", "Clear Recent Files"}));
}

// An item opens its file as File > Open does; a file that is gone stays in
// the list, disabled; nothing is offered over a previewed snapshot.
void UndoWindowTest::openRecentItemsOpenAndGoneFilesAreDisabled() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    const QString a = home.path(QStringLiteral("a.mrv1")), b = home.path(QStringLiteral("b&c.mrv1"));
    WriteState(a, LatticeState());
    WriteState(b, EasySquareState());
    f.OpenStateFile(a);
    f.OpenStateFile(b);
    QFile::remove(a);
    auto items = RecentItems(f);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0], qMakePair(b, true));
    QCOMPARE(items[1], qMakePair(a, false));
    QCOMPARE(f.OpenRecent1->actions()[0]->text(), QStringLiteral("&1 ") + QString(b).replace("&", "&&"));

    WriteState(a, LatticeState(0.25L));
    RecentItems(f);
    f.OpenRecent1->actions()[1]->trigger();
    QCOMPARE(QString::fromStdString(f.document().CurrentFileName()), a);
    QCOMPARE(f.document().Sim().dt, 0.25L);
    QCOMPARE(RecentItems(f).front().first, a);

    f.document().BeginPreview(LatticeState(), StepSwitches{}, 3);
    for (const auto& item : RecentItems(f)) QVERIFY(!item.second);
    f.document().EndPreview();
    QVERIFY(RecentItems(f).front().second);
}

// The first start has the original size in the middle of the screen; the
// next one the size and place the window had when it closed.
void UndoWindowTest::windowKeepsItsSizeAndPlace() {
    ConfigHome home;
    QRect kept;
    {
        Window w;
        w.show();
        QCOMPARE(w.form->frameGeometry().size(), QSize(703, 431));  // the outer size
        w.form->resize(820, 540);
        w.form->move(37, 45);
        Window::settle();
        kept = w.form->geometry();
        w.form->close();
    }
    QVERIFY(!SavedWindowGeometry().isEmpty());
    QVERIFY(QFileInfo(SettingsFilePath()).absolutePath() == QFileInfo(home.startFile()).absolutePath());
    Window next;
    next.show();
    QCOMPARE(next.form->geometry(), kept);
}

QTEST_MAIN(UndoWindowTest)
#include "test_ui_undo.moc"
