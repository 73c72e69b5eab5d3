// The taon editor: loading from the state, the table, committing one slot,
// the key filter, saving with OK and Save As (and their failures), File >
// New around it, the distance calculators and the curves of the picture.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>

#include "core/number_text.h"
#include "core/time_step.h"
#include "support/sample_states.h"
#include "ui/editor/edit_dlg.h"
#include "ui/editor/interaction_curves.h"
#include "ui/main_window/small_widgets.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

// Gives the system locale's decimal point as one Latin-1 character, so expected texts match what
// the editor shows under either a dot or a comma locale.
char SepChar() { return QLocale::system().decimalPoint().at(0).toLatin1(); }
// Takes the text by value, so the replace changes only the copy: Num("1.5") gives "1,5" under a
// comma locale and stays "1.5" under a dot one.
QString Num(QString text) { return text.replace(QLatin1Char('.'), QChar::fromLatin1(SepChar())); }
// Parses with the same separator the editor uses, so an expected value goes through the same text
// conversion as the stored one.
Ext80 Read(const QString& text) { return TextToFloat(text.toStdString(), SepChar()); }
QString Show(Ext80 v) { return QString::fromStdString(FloatToText(v, SepChar())); }

// A file that cannot be opened yields an empty array, so a missing StartFile and an empty one
// compare equal in the before and after checks.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The editor's dialogs, which also keep the name each save dialog proposed.
struct EditorDialogs : ScriptedDialogs {
    // Collects the initial path of every save request in order;
    // saveAsKeepsTheDialogOpenAndTheNamesUnchanged expects an empty name first, then the copy's
    // path twice.
    QStringList proposed;
    // Records the proposal first and only then defers to the scripted answer, so a cancelled
    // dialog is recorded as well.
    QString getSaveFileName(QWidget* parent, const FileDialogRequest& r) override {
        proposed << r.initialPath;
        return ScriptedDialogs::getSaveFileName(parent, r);
    }
};

// A main window over a prepared state, with the editor handed to it as the
// program entry does.
struct Editor {
    // Members are built in declaration order: home, then w, then dialogs, then dlg, which takes
    // w.g and w.form, and the reference s, which is bound to the state inside w.g last.
    ConfigHome home;
    Window w;
    EditorDialogs dialogs;
    TEditDlg dlg;
    SimState& s;

    // Registers the editor with the form so File > New can reach it, copies the state in, forces
    // 60 slots (the table's last row is 60) and turns spiral mode off.
    explicit Editor(const SimState& state = SimState{}) : dlg(w.g, dialogs, w.form.get()), s(Setup(w.g).Sim()) {
        w.form->SetEditDlg(&dlg);
        s = state;
        s.TaonCount = 60;
        Setup(w.g).SpiralMode() = false;
    }
    // Waits for exposure so that whatever the dialog loads when it is shown and painted has run
    // before the checks.
    void open() {
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    }
    // The window system asks the dialog to paint again, as after another
    // window uncovered it.
    void exposeAgain() {
        // An expose over the whole dialog rectangle is sent to its window handle; afterwards the
        // boxes hold the stored values again instead of what was typed.
        QExposeEvent e(QRegion(dlg.rect()));
        QCoreApplication::sendEvent(dlg.windowHandle(), &e);
    }
    // Column 1 is used because column 0 is fixed; setting a fixed cell makes cell (1, 1) current
    // instead.
    void select(int row) { dlg.DaonsTable->setCurrentCell(row, 1); }
    // File > New with `inside` acting while the editor is open; a still open
    // editor is cancelled afterwards, so that a failed check cannot hang.
    void runNew(const std::function<void()>& inside) {
        // The zero-delay timer can only fire if triggering New processes events before it returns,
        // as it does while the editor is open; otherwise ran stays false and the check below
        // fails.
        bool ran = false;
        QTimer::singleShot(0, &dlg, [&] {
            ran = true;
            inside();
            if (dlg.isVisible()) dlg.reject();
        });
        w.form->New1->trigger();  // F2
        QVERIFY(ran);
    }
    // Same order as SetTaon's coordinates: X, Y, Z, then V, U, W for the three velocities;
    // conversionFailureAtEachBox indexes PosX to VelZ in this order.
    QList<QLineEdit*> slotBoxes() const { return {dlg.EditX, dlg.EditY, dlg.EditZ, dlg.EditV, dlg.EditU, dlg.EditW}; }
    // dt first, then A1 to D3; this matches the state fields from index 6 on in
    // conversionFailureAtEachBox.
    QList<QLineEdit*> parameterBoxes() const {
        return {dlg.EditDT, dlg.EditA1, dlg.EditB1, dlg.EditA2, dlg.EditB2, dlg.EditC2,
                dlg.EditD2, dlg.EditA3, dlg.EditB3, dlg.EditC3, dlg.EditD3};
    }
};

// Slot 1 and 3 present, slot 2 empty but with stored values; distinct
// parameters.
SimState SampleState() {
    // Every slot is cleared first, so only the slots set below are present.
    SimState s = EasySquareState(0.125L);
    for (int k = 1; k <= 60; ++k) s.Present[k] = 0;
    SetTaon(s, 1, 1.5L, -2, 3e-5L, 0.25L, 0, -1);
    SetTaon(s, 3, 3, 4, 0, 1, 2, 2);
    // Slot 2 gets values and is then marked absent, so its row is empty while X=7, Y=8, Z=9 stay
    // stored for uncheckingPresenceEmptiesTheRow.
    SetTaon(s, 2, 7, 8, 9);
    s.Present[2] = 0;
    // All parameters differ, so a box loaded from the wrong field shows a wrong text.
    s.A1 = 1.75L, s.B1 = 2.5L, s.A2 = 3, s.B2 = 0.3L, s.C2 = 0.671L, s.D2 = 1.2L;
    s.A3 = -4, s.B3 = 0.35L, s.C3 = 0.7L, s.D3 = 1.25L;
    return s;
}

QStringList Texts(const QList<QLineEdit*>& boxes) {
    QStringList out;
    for (QLineEdit* e : boxes) out << e->text();
    return out;
}

// Cell takes the column first; column 0 holds the slot number or the corner heading.
QStringList Row(TEditDlg& d, int row) { return {d.Cell(0, row), d.Cell(1, row), d.Cell(2, row), d.Cell(3, row)}; }

}  // namespace

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void openingShowsTheStoredValuesAndARepaintPutsThemBack();
    void tableRowsHeaderAndVelocitySwitch();
    void submitCommitsEveryCopyOfTheSlot_data();
    void submitCommitsEveryCopyOfTheSlot();
    void uncheckingPresenceEmptiesTheRow();
    void keyFilterOnTheNamedBoxesOnly();
    void okSavesAndNewRefreshesTheMainWindow();
    void okFailureKeepsTheEditorOpen_data();
    void okFailureKeepsTheEditorOpen();
    void saveAsKeepsTheDialogOpenAndTheNamesUnchanged();
    void conversionFailureAtEachBox_data();
    void conversionFailureAtEachBox();
    void valuesPassThroughTheirTexts();
    void calculators_data();
    void calculators();
    void calculatorResetAndOwnBoxes();
    void interactionCurves();
};

// Junk typed into every box before opening proves that opening replaces it with the stored values.
void EditorTest::openingShowsTheStoredValuesAndARepaintPutsThemBack() {
    Editor e(SampleState());
    for (QLineEdit* b : e.slotBoxes() + e.parameterBoxes()) b->setText(QStringLiteral("junk"));
    Setup(e.w.g).CurrentFileName() = "/runs/cube.mrv1";
    e.open();
    TEditDlg& d = e.dlg;
    QCOMPARE(d.windowTitle(), QStringLiteral(" Editing of gravon's or taon's values"));
    QCOMPARE(d.NumberOfTaon->text(), QStringLiteral("1"));
    QCOMPARE(Texts(e.slotBoxes()), (QStringList{Num("1.5"), "-2", "3E-5", Num("0.25"), "0", "-1"}));
    QVERIFY(d.DaoTrue->isChecked());
    QCOMPARE(Texts(e.parameterBoxes()), (QStringList{Num("0.125"), Num("1.75"), Num("2.5"), "3", Num("0.3"),
                                                     Num("0.671"), Num("1.2"), "-4", Num("0.35"), Num("0.7"),
                                                     Num("1.25")}));
    QCOMPARE(d.EditFileName->text(), QStringLiteral("/runs/cube.mrv1"));

    // Typed but not committed: the next repaint shows the stored values.
    d.EditX->setText(QStringLiteral("9"));
    d.EditA2->setText(QStringLiteral("8"));
    // The state is changed directly rather than through the boxes; the repaint then shows "6", so
    // the boxes are reloaded from the state and not simply reset.
    e.s.B1 = 6;  // changed elsewhere while open
    e.exposeAgain();
    QCOMPARE(d.EditX->text(), Num("1.5"));
    QCOMPARE(d.EditA2->text(), QStringLiteral("3"));
    QCOMPARE(d.EditB1->text(), QStringLiteral("6"));

    // The row last selected is the one shown at the next opening.
    e.select(3);
    QCOMPARE(d.NumberOfTaon->text(), QStringLiteral("3"));
    QCOMPARE(Texts(e.slotBoxes()), (QStringList{"3", "4", "0", "1", "2", "2"}));
    // The dialog is closed and slot 3's X is changed while it is closed; on reopening, row 3 is
    // shown with X = 5.
    d.reject();
    e.s.PosX[3] = 5;
    e.open();
    QCOMPARE(d.NumberOfTaon->text(), QStringLiteral("3"));
    QCOMPARE(d.EditX->text(), QStringLiteral("5"));
    QCOMPARE(e.dialogs.errors, QStringList());
}

// Row 2 is empty though slot 2 holds values, because it is absent; row 60 is the last, as 60 slots
// are set.
void EditorTest::tableRowsHeaderAndVelocitySwitch() {
    Editor e(SampleState());
    e.open();
    TEditDlg& d = e.dlg;
    QCOMPARE(Row(d, 0), (QStringList{"Gravons", "X", "Y", "Z"}));
    QCOMPARE(Row(d, 1), (QStringList{"1", Num("1.5"), "-2", "3E-5"}));
    QCOMPARE(Row(d, 2), (QStringList{"2", "", "", ""}));  // empty slot
    QCOMPARE(Row(d, 60), (QStringList{"60", "", "", ""}));
    // The fixed row and column never become current.
    d.DaonsTable->setCurrentCell(0, 0);
    QCOMPARE(d.DaonsTable->currentRow(), 1);
    QCOMPARE(d.DaonsTable->currentColumn(), 1);

    // With the form's Rovozivu box checked, refilling the table labels the corner "Taons" instead
    // of "Gravons".
    e.w.form->Rovozivu->setChecked(true);
    d.FillEditTable();
    QCOMPARE(d.Cell(0, 0), QStringLiteral("Taons"));

    // A double click, on a fixed cell as well, switches to velocities; the
    // setting holds at the next opening.
    const QRect fixedCell = d.DaonsTable->visualRect(d.DaonsTable->model()->index(0, 0));
    // EditTableVelocities turns true and row 1 shows slot 1's velocities 0.25, 0 and -1 instead of
    // its position.
    QTest::mouseDClick(d.DaonsTable->viewport(), Qt::LeftButton, {}, fixedCell.center());
    QVERIFY(d.EditTableVelocities);
    QCOMPARE(Row(d, 0), (QStringList{"Velo", "u(x)", "u(y)", "u(z)"}));
    QCOMPARE(Row(d, 1), (QStringList{"1", Num("0.25"), "0", "-1"}));
    d.reject();
    e.open();
    QCOMPARE(Row(d, 0), (QStringList{"Velo", "u(x)", "u(y)", "u(z)"}));
    // Calling the handler directly toggles back to positions.
    d.DaonsTableDblClick();
    QCOMPARE(Row(d, 0), (QStringList{"Taons", "X", "Y", "Z"}));
}

void EditorTest::submitCommitsEveryCopyOfTheSlot_data() {
    QTest::addColumn<bool>("spiral");
    QTest::newRow("taons shown") << false;
    QTest::newRow("spiral shown") << true;
}

void EditorTest::submitCommitsEveryCopyOfTheSlot() {
    QFETCH(bool, spiral);
    Editor e(SampleState());
    Setup(e.w.g).SpiralMode() = spiral;
    // ShownX of slot 3 is set beforehand: with spiral shown it keeps 0.0625 and ShownY keeps the
    // old Y of 4; otherwise both follow the committed position.
    const Ext80 spiralPoint = e.s.ShownX[3] = 0.0625L;
    e.open();
    e.select(3);
    // Submit commits to both the current and the New arrays of slot 3, as the checks after Cancel
    // show.
    const QStringList typed{Num("0.75"), "-1", "2", Num("0.5"), "0", "0"};
    for (int i = 0; i < 6; ++i) e.slotBoxes()[i]->setText(typed[i]);
    e.dlg.Submit->click();
    QCOMPARE(e.dialogs.errors, QStringList());
    QCOMPARE(Row(e.dlg, 3), (QStringList{"3", Num("0.75"), "-1", "2"}));
    // Cancel keeps what "&Yes" committed ...
    e.dlg.reject();
    SimState& s = e.s;
    QCOMPARE(s.PosX[3], 0.75L);
    QCOMPARE(s.NewPosX[3], 0.75L);
    QCOMPARE(s.NewPosY[3], -1.0L);
    QCOMPARE(s.NewPosZ[3], 2.0L);
    QCOMPARE(s.NewVelX[3], 0.5L);
    QCOMPARE(s.NewVelY[3], 0.0L);
    QCOMPARE(s.NewVelZ[3], 0.0L);
    QCOMPARE(s.ShownX[3], spiral ? spiralPoint : 0.75L);
    QCOMPARE(s.ShownY[3], spiral ? 4.0L : -1.0L);
    // ... and the next step starts from it: slot 3 alone moves by dt * u.
    s.Present[1] = 0;
    s.dt = 0.5L;
    TimeStep(s, StepSwitches{});
    QCOMPARE(s.PosX[3], 1.0L);
    QCOMPARE(s.PosY[3], -1.0L);
    QCOMPARE(s.VelX[3], 0.5L);
}

void EditorTest::uncheckingPresenceEmptiesTheRow() {
    Editor e(SampleState());
    e.open();
    e.select(3);
    // Unchecking and submitting clears Present but keeps the stored coordinates, so reselecting
    // row 3 shows X = 3 again.
    e.dlg.DaoTrue->setChecked(false);
    e.dlg.Submit->click();
    QCOMPARE(Row(e.dlg, 3), (QStringList{"3", "", "", ""}));
    QCOMPARE(e.s.Present[3], 0);
    // The values stay stored and come back with the row.
    e.select(1);
    e.select(3);
    QCOMPARE(e.dlg.EditX->text(), QStringLiteral("3"));
    QVERIFY(!e.dlg.DaoTrue->isChecked());
    // And a checked box brings the empty slot 2 in with its boxes.
    e.select(2);
    // Selecting the empty slot 2 loads its stored 7, 8, 9; checking the box and submitting makes
    // it present and fills its row.
    QCOMPARE(e.dlg.EditZ->text(), QStringLiteral("9"));
    e.dlg.DaoTrue->setChecked(true);
    e.dlg.Submit->click();
    QCOMPARE(Row(e.dlg, 2), (QStringList{"2", "7", "8", "9"}));
    QCOMPARE(e.s.Present[2], 1);
}

void EditorTest::keyFilterOnTheNamedBoxesOnly() {
    Editor e;
    e.open();
    TEditDlg& d = e.dlg;
    // Filtered boxes: dt, A1, B1 and the six slot boxes; every other box, the file name and all
    // calculator inputs take any character.
    const QList<QLineEdit*> filtered{d.EditDT, d.EditA1, d.EditB1, d.EditX, d.EditY, d.EditZ, d.EditV, d.EditU, d.EditW};
    QList<QLineEdit*> free{d.EditA2, d.EditB2, d.EditC2, d.EditD2, d.EditA3, d.EditB3, d.EditC3, d.EditD3, d.EditFileName};
    for (int i = 0; i < 4; ++i) free << d.EditCalPart1[i] << d.EditCalPart2[i];
    // In a filtered box "1a2,-.e+ 3" keeps 1, 2, comma, minus, period and 3, giving "12,-.3"; the
    // Backspace then removes the 3, so "12,-." is left.
    const QString typed = QStringLiteral("1a2,-.e+ 3");
    for (QLineEdit* b : filtered + free) {
        b->clear();
        b->setFocus();
        QTest::keyClicks(b, typed);
        QTest::keyClick(b, Qt::Key_Backspace);
        const QString expected = filtered.contains(b) ? QStringLiteral("12,-.") : QStringLiteral("1a2,-.e+ ");
        QVERIFY2(b->text() == expected, qPrintable(b->objectName() + ": " + b->text()));
        // Characters composed by an input method meet the same filter.
        b->clear();
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("\u00e95x"));
        QCoreApplication::sendEvent(b, &composed);
        const QString kept = filtered.contains(b) ? QStringLiteral("5") : QStringLiteral("\u00e95x");
        QVERIFY2(b->text() == kept, qPrintable(b->objectName() + ": " + b->text()));
    }
    // Pasting is a control character too.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    d.EditX->clear();
    QTest::keyClick(d.EditX, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.EditX->text(), QString());
    // Escape in a filtered box still cancels the dialog.
    QTest::keyClick(d.EditX, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

// The form starts with old values (name "old", time 17, spiral on, Go disabled) so each reset done
// by New is observable.
void EditorTest::okSavesAndNewRefreshesTheMainWindow() {
    Editor e(SampleState());
    TMainForm& f = *e.w.form;
    f.FName->setText(QStringLiteral("old"));
    f.LTime->setText(QStringLiteral("17"));
    e.s.StepCounter = 17;
    Setup(e.w.g).SpiralMode() = true;
    f.Go->setEnabled(false);
    const QString path = e.home.path(QStringLiteral("saved.mrv1"));
    // The answer is queued before New because OK asks for the save path from inside the editor.
    e.dialogs.saveAnswers << path;
    e.runNew([&] {
        QVERIFY(e.dlg.isVisible());
        e.dlg.EditA1->setText(Num("2.5"));
        e.dlg.OKBtn->click();
        QVERIFY(!e.dlg.isVisible());
    });
    QCOMPARE(e.dialogs.errors, QStringList());
    QCOMPARE(e.dlg.result(), int(QDialog::Accepted));
    // The file holds the state with the parameter taken over.
    QCOMPARE(FileBytes(path).size(), qsizetype(kTaonRecordSize));
    TaonFileRecord r;
    ReadStateFile(path.toStdString(), r);
    SimState back;
    // The slot count is set before unpacking, matching the 60 slots the editor works with.
    back.TaonCount = 60;
    UnpackTaonRecord(back, r);
    QCOMPARE(back.A1, 2.5L);
    QCOMPARE(back.PosX[1], 1.5L);
    QCOMPARE(int(back.Present[3]), 1);
    // The names, the StartFile and the main window.
    QCOMPARE(e.w.g.CurrentFileName(), path.toStdString());
    QCOMPARE(e.w.g.StartLine(), path.toStdString());
    QCOMPARE(FileBytes(e.home.startFile()), path.toLocal8Bit());
    QCOMPARE(f.FName->text(), path);
    // New then turns spiral mode off, enables Go and Null00, resets the step counter and time to 0
    // and shows the saved parameters in the main form.
    QVERIFY(!e.w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QVERIFY(f.Null00->isEnabled());
    QCOMPARE(e.s.StepCounter, 0);
    QCOMPARE(f.LTime->text(), QStringLiteral("0"));
    QCOMPARE(f.EditA1->text(), Num("2.5"));
    QCOMPARE(f.EditDT->text(), Num("0.125"));
    QCOMPARE(e.s.ShownX[1], 1.5L);
}

void EditorTest::okFailureKeepsTheEditorOpen_data() {
    // An empty answer queues nothing, which this test treats as a cancelled save dialog.
    QTest::addColumn<QString>("answer");     // of the save dialog; empty: cancelled
    QTest::addColumn<QString>("badBox");     // object name of a box typed wrong, or empty
    QTest::addColumn<bool>("brokenStartFile");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("named");  // the file an error is about ("path: error"), or empty
    QTest::newRow("dialog cancelled") << QString() << QString() << false << QString() << QString();
    QTest::newRow("box not a number") << "ok.mrv1" << "EditC3" << false << "'1x' is not a valid floating point value"
                                      << QString();
    QTest::newRow("folder missing") << "missing/ok.mrv1" << QString() << false << "Path not found"
                                    << "missing/ok.mrv1";
    // Only the StartFile write fails in this row, so the check for ok.mrv1 at the end is skipped
    // for it.
    QTest::newRow("StartFile unwritable") << "ok.mrv1" << QString() << true << "Path not found"
                                          << "plain/Start.mv1";
}

void EditorTest::okFailureKeepsTheEditorOpen() {
    QFETCH(QString, answer);
    QFETCH(QString, badBox);
    QFETCH(bool, brokenStartFile);
    QFETCH(QString, error);
    QFETCH(QString, named);
    Editor e(SampleState());
    TMainForm& f = *e.w.form;
    // Both names are set to one value so the end of the test can show that neither changed.
    Setup(e.w.g).CurrentFileName() = Setup(e.w.g).StartLine() = "before.mrv1";
    f.FName->setText(QStringLiteral("before"));
    e.s.StepCounter = 5;
    if (brokenStartFile) {
        // A StartFile path through a regular file fails for root as well.
        QFile plain(e.home.path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        Setup(e.w.g).StartFile() = e.home.path(QStringLiteral("plain/Start.mv1")).toStdString();
    }
    const QByteArray startFileBefore = FileBytes(e.home.startFile());
    if (!answer.isEmpty()) e.dialogs.saveAnswers << e.home.path(answer);
    QStringList typed;
    e.runNew([&] {
        TEditDlg& d = e.dlg;
        // X is typed and never submitted; after the failed OK every box must still hold what was
        // typed.
        d.EditX->setText(QStringLiteral("42"));  // typed, not committed
        d.EditA1->setText(Num("0.5"));
        if (!badBox.isEmpty()) d.findChild<QLineEdit*>(badBox)->setText(QStringLiteral("1x"));
        typed = Texts(e.slotBoxes() + e.parameterBoxes());
        d.OKBtn->click();
        QVERIFY(d.isVisible());
        QCOMPARE(Texts(e.slotBoxes() + e.parameterBoxes()), typed);
        d.CancelBtn->click();
    });
    // Errors about a file take the form "full path: message", for example "<home>/missing/ok.mrv1:
    // Path not found".
    if (!named.isEmpty()) error = e.home.path(named) + QStringLiteral(": ") + error;
    QCOMPARE(e.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(e.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(e.w.g.CurrentFileName(), std::string("before.mrv1"));
    QCOMPARE(e.w.g.StartLine(), std::string("before.mrv1"));
    QCOMPARE(FileBytes(e.home.startFile()), startFileBefore);
    // New did nothing more.
    QCOMPARE(f.FName->text(), QStringLiteral("before"));
    // Step counter 5 and slot 1's X of 1.5 show that New went no further and the typed 42 was not
    // committed.
    QCOMPARE(e.s.StepCounter, 5);
    QCOMPARE(e.s.PosX[1], 1.5L);
    if (!brokenStartFile) QVERIFY(!QFile::exists(e.home.path(QStringLiteral("ok.mrv1"))));
}

void EditorTest::saveAsKeepsTheDialogOpenAndTheNamesUnchanged() {
    Editor e(SampleState());
    Setup(e.w.g).CurrentFileName() = Setup(e.w.g).StartLine() = "current.mrv1";
    const QByteArray startFileBefore = FileBytes(e.home.startFile());
    const QString copy = e.home.path(QStringLiteral("copy.mrv1"));
    e.dialogs.saveAnswers << copy;
    e.open();
    // Save As writes D3 = 1.5 to the copy and into the state, yet the current name, start line and
    // StartFile stay as they were and the dialog stays open.
    e.dlg.EditD3->setText(Num("1.5"));
    e.dlg.Saveas->click();
    QVERIFY(e.dlg.isVisible());
    QCOMPARE(e.dialogs.errors, QStringList());
    QCOMPARE(e.dlg.EditFileName->text(), copy);
    TaonFileRecord r;
    ReadStateFile(copy.toStdString(), r);
    SimState back;
    back.TaonCount = 60;
    UnpackTaonRecord(back, r);
    QCOMPARE(back.D3, 1.5L);
    QCOMPARE(e.s.D3, 1.5L);
    QCOMPARE(e.w.g.CurrentFileName(), std::string("current.mrv1"));
    QCOMPARE(e.w.g.StartLine(), std::string("current.mrv1"));
    QCOMPARE(FileBytes(e.home.startFile()), startFileBefore);
    // A cancelled Save As writes nothing and shows nothing; each save dialog
    // proposes the name last chosen, OK's as well.
    e.dlg.EditD3->setText(Num("2.5"));
    e.dlg.Saveas->click();
    QCOMPARE(e.s.D3, 1.5L);
    QCOMPARE(e.dlg.EditFileName->text(), copy);
    e.dlg.OKBtn->click();
    QCOMPARE(e.dialogs.proposed, (QStringList{QString(), copy, copy}));
    QVERIFY(e.dlg.isVisible());
}

void EditorTest::conversionFailureAtEachBox_data() {
    QTest::addColumn<QString>("box");
    // One row for each of the 17 number boxes.
    for (const char* b : {"EditX", "EditY", "EditZ", "EditV", "EditU", "EditW", "EditDT", "EditA1", "EditB1", "EditA2",
                          "EditB2", "EditC2", "EditD2", "EditA3", "EditB3", "EditC3", "EditD3"})
        QTest::newRow(b) << QString::fromLatin1(b);
}

// Every box, set to a text that is not a number while all the others hold
// good ones: the handler reports that text, the failing value keeps its
// content, and no file is written.
void EditorTest::conversionFailureAtEachBox() {
    QFETCH(QString, box);
    Editor e(SampleState());
    e.open();
    TEditDlg& d = e.dlg;
    // All boxes hold a good "11", so the only conversion that can fail is the bad box's.
    for (QLineEdit* b : e.slotBoxes() + e.parameterBoxes()) b->setText(QStringLiteral("11"));
    QLineEdit* bad = d.findChild<QLineEdit*>(box);
    QVERIFY(bad);
    // A leading blank and an inner minus make the text fail conversion; the error quotes it
    // unchanged.
    bad->setText(QStringLiteral(" 1-2"));
    const SimState before = e.s;
    const QString path = e.home.path(QStringLiteral("x.mrv1"));
    e.dialogs.saveAnswers << path;
    const bool slotBox = e.slotBoxes().contains(bad);
    (slotBox ? d.Submit : d.Saveas)->click();
    QCOMPARE(e.dialogs.errors, QStringList{"' 1-2' is not a valid floating point value"});
    QVERIFY(!QFile::exists(path));
    // Maps the box to its field: a slot box's index i goes to now[i], a parameter box's to now[6 +
    // i]; EditB1, index 2, is B1 at now[8].
    const int i = slotBox ? e.slotBoxes().indexOf(bad) : e.parameterBoxes().indexOf(bad);
    const Ext80 now[] = {e.s.PosX[1], e.s.PosY[1], e.s.PosZ[1], e.s.VelX[1], e.s.VelY[1], e.s.VelZ[1],
                         e.s.dt,      e.s.A1,      e.s.B1,      e.s.A2,      e.s.B2,      e.s.C2,
                         e.s.D2,      e.s.A3,      e.s.B3,      e.s.C3,      e.s.D3};
    const Ext80 then[] = {before.PosX[1], before.PosY[1], before.PosZ[1], before.VelX[1], before.VelY[1],
                          before.VelZ[1], before.dt,      before.A1,      before.B1,      before.A2,
                          before.B2,      before.C2,      before.D2,      before.A3,      before.B3,
                          before.C3,      before.D3};
    // Only the failing box's own field is compared with its value before the click.
    QCOMPARE(now[(slotBox ? 0 : 6) + i], then[(slotBox ? 0 : 6) + i]);
    QVERIFY(d.isVisible());
}

void EditorTest::valuesPassThroughTheirTexts() {
    SimState s = SampleState();
    // 1/3, 2/3 and 1e20/7 have more digits than the boxes show, so passing through their texts
    // rounds them.
    s.dt = 1.0L / 3;
    s.C2 = 2.0L / 3;
    s.PosY[1] = s.NewPosY[1] = 1e20L / 7;
    Editor e(s);
    e.open();
    const QString copy = e.home.path(QStringLiteral("copy.mrv1"));
    e.dialogs.saveAnswers << copy;
    // Save As takes the parameters from their texts and Submit takes slot 1, so every value is
    // read back from 15 significant digits.
    e.dlg.Saveas->click();
    e.dlg.Submit->click();
    QCOMPARE(e.dialogs.errors, QStringList());
    QCOMPARE(e.dlg.EditDT->text(), Num("0.333333333333333"));
    QCOMPARE(e.s.dt, Read(Num("0.333333333333333")));
    QCOMPARE(e.s.C2, Read(Num("0.666666666666667")));
    // 1e20 / 7 = 14285714285714285714.28..., which becomes 1.42857142857143E19 at 15 significant
    // digits.
    QCOMPARE(e.s.PosY[1], Read(Num("1.42857142857143E19")));
    QVERIFY(e.s.dt != 1.0L / 3);
    // Values that fit in 15 digits come back exactly.
    QCOMPARE(e.s.PosX[1], 1.5L);
    QCOMPARE(e.s.PosZ[1], Read(QStringLiteral("3E-5")));
}

void EditorTest::calculators_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("velocities");
    QTest::addColumn<QString>("result");  // or the error shown
    // Each calculator gives the 3-D distance between two slots: in "3-4-5", slot 4 (4, 5, 1) minus
    // slot 3 (1, 1, 1) is (3, 4, 0), length 5.
    QTest::newRow("same taon") << 1 << "3" << "3" << false << "0";
    QTest::newRow("3-4-5") << 2 << "4" << "3" << false << "5";
    QTest::newRow("third axis under the root") << 3 << "4" << "5" << false << "3";
    // Slot 5 (3, 7, 3) minus slot 3 (1, 1, 1) is (2, 6, 2), whose length is the square root of 44,
    // 6.6332495807108.
    QTest::newRow("blanks and sign") << 4 << " 5 " << "+3" << false << Num("6.6332495807108");
    QTest::newRow("velocities") << 1 << "3" << "4" << true << "3";
    // Slot 0 is the heading row, so the calculator reads the heading text "X" and fails on it.
    QTest::newRow("header row") << 2 << "0" << "3" << false << "'X' is not a valid floating point value";
    QTest::newRow("velocity header") << 3 << "3" << "0" << true << "'u(x)' is not a valid floating point value";
    QTest::newRow("empty slot") << 4 << "3" << "2" << false << "'' is not a valid floating point value";
    QTest::newRow("beyond the table") << 1 << "61" << "3" << false << "'' is not a valid floating point value";
    QTest::newRow("negative") << 2 << "-1" << "3" << false << "'' is not a valid floating point value";
    QTest::newRow("not an integer") << 3 << "3" << "3.0" << false << "'3.0' is not a valid integer value";
    // Slot 6's X of 1e3000 fits an 80-bit value, but its square does not.
    QTest::newRow("square overflows") << 4 << "6" << "3" << false << "Floating point overflow";
}

void EditorTest::calculators() {
    QFETCH(int, n);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, velocities);
    QFETCH(QString, result);
    SimState s = SampleState();
    SetTaon(s, 3, 1, 1, 1, 0, 0, 0);
    SetTaon(s, 4, 4, 5, 1, 1, 2, 2);
    SetTaon(s, 5, 3, 7, 3);
    // Slots 3 to 6 set here give the distances used in the rows above.
    SetTaon(s, 6, 1e3000L, 0, 0);
    Editor e(s);
    e.open();
    if (velocities) e.dlg.DaonsTableDblClick();
    const int i = n - 1;
    e.dlg.EditCalPart1[i]->setText(first);
    e.dlg.EditCalPart2[i]->setText(second);
    // "kept" proves that a failing calculation leaves the result box as it was.
    e.dlg.EditResult[i]->setText(QStringLiteral("kept"));
    e.dlg.Calculate[i]->click();
    // A failing row is one whose expected text quotes a value or reports an overflow.
    const bool fails = result.contains(QLatin1Char('\'')) || result.startsWith(QLatin1String("Floating"));
    QCOMPARE(e.dialogs.errors, fails ? QStringList{result} : QStringList());
    QCOMPARE(e.dlg.EditResult[i]->text(), fails ? QStringLiteral("kept") : result);
    // The calculators change nothing in the state.
    QCOMPARE(e.s.PosX[4], 4.0L);
}

void EditorTest::calculatorResetAndOwnBoxes() {
    Editor e(SampleState());
    e.open();
    TEditDlg& d = e.dlg;
    for (int i = 0; i < 4; ++i) {
        d.EditCalPart1[i]->setText(QStringLiteral("1"));
        d.EditCalPart2[i]->setText(QStringLiteral("3"));
    }
    // Only the third calculator is run: slot 1 (1.5, -2, 3E-5) to slot 3 (3, 4, 0) gives 2.25 + 36
    // + 9E-10, so the result is its square root.
    d.Calculate[2]->click();
    // (1.5, -2, 3E-5) to (3, 4, 0): the root of 38.2500000009.
    QCOMPARE(d.EditResult[2]->text(), Num("6.18465843849925"));
    QCOMPARE(d.EditResult[0]->text(), QStringLiteral("0"));
    // Reset zeroes only its own calculator's three boxes; the second calculator keeps its 1.
    d.Reset[2]->click();
    QCOMPARE(d.EditCalPart1[2]->text(), QStringLiteral("0"));
    QCOMPARE(d.EditCalPart2[2]->text(), QStringLiteral("0"));
    QCOMPARE(d.EditResult[2]->text(), QStringLiteral("0"));
    QCOMPARE(d.EditCalPart1[1]->text(), QStringLiteral("1"));
    // The boxes hold between showings; after a Reset, Calculate meets the header.
    d.reject();
    e.open();
    QCOMPARE(d.EditCalPart1[1]->text(), QStringLiteral("1"));
    // Both inputs are 0 after Reset, so the calculator reads the heading row and fails on "X".
    d.Calculate[2]->click();
    QCOMPARE(e.dialogs.errors, QStringList{"'X' is not a valid floating point value"});
}

void EditorTest::interactionCurves() {
    // The forces drawn are minus the slopes of the potentials drawn.
    for (Ext80 r : {0.1L, 0.28L, 0.5L, 0.66L, 1.1L, 1.5L}) {
        // A central difference with step 1e-7 estimates each potential's slope; each force must
        // match minus that slope within a relative 1e-5.
        const Ext80 h = 1e-7L;
        const CurveSample c = SampleCurves(r), lo = SampleCurves(r - h), hi = SampleCurves(r + h);
        const Ext80 slopeE = (hi.potentialE - lo.potentialE) / (2 * h);
        const Ext80 slopePE = (hi.potentialPE - lo.potentialPE) / (2 * h);
        QVERIFY2(std::fabs(c.forceE + slopeE) <= 1e-5L * (1 + std::fabs(slopeE)), qPrintable(Show(r)));
        QVERIFY2(std::fabs(c.forcePE + slopePE) <= 1e-5L * (1 + std::fabs(slopePE)), qPrintable(Show(r)));
    }
    // The PE potential equals 1 at distance 1.
    QCOMPARE(SampleCurves(1).potentialPE, 1.0L);
    // The picture carries the three curves in their colours.
    const QImage img = DrawInteractionCurves(QSize(217, 385));
    int fuchsia = 0, yellow = 0, white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            fuchsia += p == qRgb(255, 0, 255);
            yellow += p == qRgb(255, 255, 0);
            white += p == qRgb(255, 255, 255);
        }
    QVERIFY(fuchsia > 200);
    QVERIFY(yellow > 200);
    QVERIFY(white > 200);
}

QTEST_MAIN(EditorTest)
#include "test_ui_editor.moc"
