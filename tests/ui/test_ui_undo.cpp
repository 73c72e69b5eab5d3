// The main window's additions for not losing work: the Edit menu's Undo and
// Redo, the modified marker in the title, File > Open Recent, and the size
// and place of the window kept between sessions.
#include <QAction>
#include <QCheckBox>
#include <QTableView>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "support/sample_states.h"
#include "ui/main_window/program_settings.h"
#include "ui/main_window/small_widgets.h"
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
    void undoAndRedoByKeysNameTheirCommands();
    void memoKeepsItsOwnUndo();
    void undoIsOffDuringARunAndAPreview();
    void modifiedMarkerAndTheNoteAfterOpen();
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

// Ctrl+Z takes back the newest command and Ctrl+Shift+Z or Ctrl+Y does it
// again, whichever control has the focus; the items name the commands; the
// window shows every state put back.
void UndoWindowTest::undoAndRedoByKeysNameTheirCommands() {
    ConfigHome home;
    StartWith(home, LatticeState(), QStringLiteral("cube.mrv1"));
    const QString other = home.path(QStringLiteral("other.mrv1"));
    WriteState(other, EasySquareState(0.5L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.Undo1->text(), QStringLiteral("Undo"));
    QVERIFY(!f.Undo1->isEnabled() && !f.Redo1->isEnabled());

    f.Null00Click();  // the save dialog cancelled: the velocities stay zero
    f.Cool->click();
    RunTo(f, 30);
    f.OpenStateFile(other);
    QCOMPARE(f.Undo1->text(), QStringLiteral("Undo Open 'other.mrv1'"));
    QCOMPARE(Boxes(f)[0], QStringLiteral("0.5"));

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString undo, redo;
    };
    const QString ctrlZ = QStringLiteral("Undo Run (30 steps)");
    const Key keys[] = {
        {Qt::Key_Z, Qt::ControlModifier, ctrlZ, QStringLiteral("Redo Open 'other.mrv1'")},
        {Qt::Key_Z, Qt::ControlModifier, QStringLiteral("Undo Cool"), QStringLiteral("Redo Run (30 steps)")},
        {Qt::Key_Z, Qt::ControlModifier, QStringLiteral("Undo Null Velocity"), QStringLiteral("Redo Cool")},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier, QStringLiteral("Undo Cool"), QStringLiteral("Redo Run (30 steps)")},
        {Qt::Key_Y, Qt::ControlModifier, ctrlZ, QStringLiteral("Redo Open 'other.mrv1'")},
    };
    QWidget* focus[] = {f.viewArea(), f.EditA1, f.EditDT, f.DaonsTable, f.FName};
    for (int i = 0; i < 5; ++i) {
        focus[i]->setFocus();
        QTest::keyClick(focus[i], keys[i].key, keys[i].mods);
        QCOMPARE(f.Undo1->text(), keys[i].undo);
        QCOMPARE(f.Redo1->text(), keys[i].redo);
    }
    // Now after the run: 30 steps, Cool on, the cube's file and its dt.
    QCOMPARE(w.g.Sim().StepCounter, 30);
    QCOMPARE(f.LTime->text(), QStringLiteral("30"));
    QVERIFY(f.Cool->isChecked());
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), home.path(QStringLiteral("cube.mrv1")));
    QCOMPARE(Boxes(f)[0], QStringLiteral("0.001"));
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!f.Cool->isChecked());
    QCOMPARE(w.g.Sim().StepCounter, 0);
    QCOMPARE(f.LTime->text(), QStringLiteral("0"));
    QCOMPARE(w.g.Sim().VelX[7], 0.0L);
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.g.Sim().VelX[7], LatticeState().VelX[7]);
    QCOMPARE(f.Undo1->text(), QStringLiteral("Undo"));
    QVERIFY(!f.Undo1->isEnabled());
    QVERIFY(w.dialogs.errors.isEmpty());
}

// In the commentary memo Ctrl+Z takes back typing, not a command.
void UndoWindowTest::memoKeepsItsOwnUndo() {
    ConfigHome home;
    StartWith(home, LatticeState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Cool->click();
    f.PageControl->setCurrentIndex(1);
    f.Comment->setFocus();
    QTest::keyClicks(f.Comment, QStringLiteral("x"));
    QTest::keyClick(f.Comment, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.Cool->isChecked());
    QCOMPARE(f.Undo1->text(), QStringLiteral("Undo Cool"));
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("No Comment"));
    w.dialogs.yes = false;  // leaving the memo asks whether to save the text
}

// During a run and over a previewed snapshot Undo and Redo are off, and
// their keys do nothing.
void UndoWindowTest::undoIsOffDuringARunAndAPreview() {
    ConfigHome home;
    StartWith(home, LatticeState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Cool->click();
    QVERIFY(f.Undo1->isEnabled());
    f.StartRun();
    QVERIFY(!f.Undo1->isEnabled());
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f.Cool->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(w.g.Sim().StepCounter >= 3, 30000);
    QVERIFY(!f.Undo1->isEnabled());
    f.Go->click();  // Stop
    QVERIFY(WaitForRunEnd(f));
    Window::settle();
    QVERIFY(f.Undo1->isEnabled());
    QVERIFY(f.Undo1->text().startsWith(QStringLiteral("Undo Run (")));

    w.g.BeginPreview(EasySquareState(), StepSwitches{}, 3);
    QVERIFY(!f.Undo1->isEnabled() && !f.Redo1->isEnabled());
    const std::int32_t at = w.g.Sim().StepCounter;
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.g.Sim().StepCounter, at);
    w.g.EndPreview();
    QVERIFY(f.Undo1->isEnabled());
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.g.Sim().StepCounter, 0);
}

// The title has "*" while the state is not the one opened or saved; Open
// over such a state says for a while that Ctrl+Z brings it back.
void UndoWindowTest::modifiedMarkerAndTheNoteAfterOpen() {
    ConfigHome home;
    StartWith(home, LatticeState());
    const QString other = home.path(QStringLiteral("other.mrv1"));
    WriteState(other, EasySquareState());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QVERIFY(!f.isWindowModified());
    f.OpenStateFile(other);  // nothing was changed: no note
    QVERIFY(!f.StatusNote || !f.StatusNote->isVisible());
    f.Blockade->click();
    QVERIFY(f.isWindowModified());
    f.Undo1->trigger();
    QVERIFY(!f.isWindowModified());
    f.Redo1->trigger();
    QVERIFY(f.isWindowModified());
    f.Save1->trigger();
    QVERIFY(!f.isWindowModified());
    f.Undo1->trigger();  // back past the save
    QVERIFY(f.isWindowModified());

    f.OpenStateFile(home.path(QStringLiteral("run.mrv1")));
    QVERIFY(!f.isWindowModified());
    QVERIFY(f.StatusNote && f.StatusNote->isVisible());
    QCOMPARE(f.StatusNote->text(), QStringLiteral("Ctrl+Z brings back the state you replaced"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.StatusNote->isVisible(), 8000);
    f.Undo1->trigger();
    QVERIFY(f.isWindowModified());
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), other);
    QVERIFY(w.g.Switches().Blockade == false);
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
