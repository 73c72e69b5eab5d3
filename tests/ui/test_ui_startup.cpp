// Start-up of the main window: the StartFile outcomes, the controls and menu
// as created, the error report of a broken state file, and Exit.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include "support/sample_states.h"
#include "ui/main_window/small_widgets.h"
#include "ui_fixture.h"

namespace {

// Takes only the first character of the system locale's decimal point, so the expected texts below
// match what the window writes under whatever locale the test process runs in.
QString Sep() { return QLocale::system().decimalPoint().left(1); }
// Replaces every dot in an expected number with the locale's separator. Under a comma locale,
// "0.125" becomes "0,125". The text is taken by value, so the caller's string is left as it was.
QString Num(QString text) { return text.replace(QLatin1Char('.'), Sep()); }

// Reads the display text of one table cell. The column comes before the row here, while index()
// takes the row first, so Cell(f, 1, 2) is row 2, column 1. In these tests row 0 carries captions
// such as "X" in column 1, and column 0 carries the slot number.
QString Cell(TMainForm& f, int col, int row) {
    return f.DaonsTable->model()->index(row, col).data().toString();
}

}  // namespace

// Each slot builds its own ConfigHome and writes its files before constructing Window. The window
// reads the StartFile while it is built, so anything written after construction would not be seen.
// QtTest pairs the slot ending in _data with the slot of the same name and runs it once per row.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void missingStartFileIsCreatedAndTheSpiralShown();
    void emptyStartFileShowsTheSpiral();
    void readableStateFileIsLoadedWithItsComment();
    void missingStateFileGivesTheEasySquare();
    void brokenStateFileIsReportedAndTheWindowStillWorks();
    void oddStartFilesAreRefusedAndTheStartGoesOn_data();
    void oddStartFilesAreRefusedAndTheStartGoesOn();
    void controlsAndMenuAsCreated();
    void decimalSeparatorFollowsTheLocale();
    void exitClosesTheWindow();
};

// Before the window exists the StartFile is absent; afterwards it exists with zero bytes.
// Constructing the window therefore creates it, then falls back to the spiral with a stopped run,
// 60 taons and the default camera steps.
void StartupTest::missingStartFileIsCreatedAndTheSpiralShown() {
    ConfigHome home;
    QVERIFY(!QFile::exists(home.startFile()));
    Window w;
    TMainForm& f = *w.form;
    QVERIFY(QFile::exists(home.startFile()));
    QCOMPARE(QFile(home.startFile()).size(), 0);
    QVERIFY(w.g.SpiralMode());
    QCOMPARE(w.g.CurrentFileName(), std::string("ZezozeDedezi"));
    QCOMPARE(f.FName->text(), QStringLiteral("File Name"));
    QVERIFY(!f.Go->isEnabled());
    QCOMPARE(Boxes(f), QStringList(11, QStringLiteral("0")));
    QVERIFY(w.g.Sim().StopFlag);
    QCOMPARE(w.g.Sim().TaonCount, 60);
    QCOMPARE(w.view.Scale, 120.0L);
    QCOMPARE(w.view.ZoomStep, 3.0L);
    QCOMPARE(w.view.AngleStep, 0.01L);
    QCOMPARE(w.view.ShiftStep, 5.0L);
    QVERIFY(w.g.Sim().ShownX[2] != 0);  // the figure's points
    QCOMPARE(Cell(f, 0, 7), QStringLiteral("7"));
    QCOMPARE(Cell(f, 1, 7), QString());  // no taon present
    QCOMPARE(Cell(f, 1, 0), QStringLiteral("X"));
    QCOMPARE(w.dialogs.errors, QStringList());
}

// A StartFile of zero bytes leads to the same spiral start as a missing one, and the recorded
// start line stays empty.
void StartupTest::emptyStartFileShowsTheSpiral() {
    ConfigHome home;
    home.writeStartFile("");
    Window w;
    QVERIFY(w.g.SpiralMode());
    QCOMPARE(w.g.CurrentFileName(), std::string("ZezozeDedezi"));
    QCOMPARE(w.form->FName->text(), QStringLiteral("File Name"));
    QVERIFY(!w.form->Go->isEnabled());
    QCOMPARE(w.g.StartLine(), std::string());
}

// The state has dt 0.125, B1 2.5, slot 4 absent and taon 2 set to (1.5, -0.25, group 2). These are
// the values the boxes and table cells are checked against after loading.
void StartupTest::readableStateFileIsLoadedWithItsComment() {
    ConfigHome home;
    SimState s = LatticeState(0.125L);
    s.B1 = 2.5L;
    s.Present[4] = 0;
    SetTaon(s, 2, 1.5L, -0.25L, 2);
    const QString file = home.path(QStringLiteral("cube.mrv1"));
    WriteState(file, s);
    {
        QFile c(home.path(QStringLiteral("cube..txt")));
        QVERIFY(c.open(QIODevice::WriteOnly));
        // Written with CRLF and no final line end. The memo is expected to show a plain "\n"
        // break, so the CR is dropped on loading.
        c.write("first line\r\nsecond line");
    }
    // Only the StartFile's first line is used as the path; the text after CRLF is ignored, which
    // the check on FName shows.
    home.writeStartFile(file.toLocal8Bit() + "\r\nignored second line");
    Window w;
    TMainForm& f = *w.form;
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QCOMPARE(f.FName->text(), file);
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), file);
    QCOMPARE(f.EditDT->text(), Num(QStringLiteral("0.125")));
    QCOMPARE(f.EditB1->text(), Num(QStringLiteral("2.5")));
    QCOMPARE(f.EditC2->text(), Num(QStringLiteral("0.671")));
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("first line\nsecond line"));
    QCOMPARE(w.g.Sim().PosX[7], s.PosX[7]);
    // The shown positions start equal to the loaded positions, so the first paint draws the loaded
    // figure.
    QCOMPARE(w.g.Sim().ShownX[7], s.PosX[7]);
    QCOMPARE(Cell(f, 1, 2), Num(QStringLiteral("1.5")));
    QCOMPARE(Cell(f, 2, 2), Num(QStringLiteral("-0.25")));
    QCOMPARE(Cell(f, 3, 2), QStringLiteral("2"));
    // An absent slot keeps its number in column 0 but leaves its value cells empty.
    QCOMPARE(Cell(f, 1, 4), QString());  // absent slot
    QCOMPARE(Cell(f, 0, 4), QStringLiteral("4"));

    // The first paint draws the taons in their group colours.
    w.show();
    QCOMPARE(w.atPixelOf(1), QColor(255, 255, 0));
    QCOMPARE(w.atPixelOf(30, 1, 1), QColor(255, 0, 255));
    QCOMPARE(w.atPixelOf(60), QColor(0, 255, 255));
}

// When the named state file cannot be found, FName shows the easy square's caption.
// CurrentFileName still holds the missing path.
void StartupTest::missingStateFileGivesTheEasySquare() {
    ConfigHome home;
    const QString missing = home.path(QStringLiteral("gone.mrv1"));
    home.writeStartFile(missing.toLocal8Bit());
    Window w;
    TMainForm& f = *w.form;
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QCOMPARE(f.FName->text(), QStringLiteral("The easy square"));
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), missing);
    // Eleven box texts written with dots, then converted by Num so they compare under any locale.
    QStringList want{"0", "1", "2.718", "1", "0.3", "0.671", "1.2", "1", "0.3", "0.671", "1.2"};
    for (QString& t : want) t = Num(t);
    QCOMPARE(Boxes(f), want);
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("No Comment"));
    for (int k = 1; k <= 4; ++k) QVERIFY(w.g.Sim().Present[k]);
    QVERIFY(!w.g.Sim().Present[5]);
}

// A file of 100 zero bytes is too short for a state, so the read stops with an error. The window
// must still come up usable.
void StartupTest::brokenStateFileIsReportedAndTheWindowStillWorks() {
    ConfigHome home;
    const QString shortFile = home.path(QStringLiteral("short.mrv1"));
    {
        QFile f(shortFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, '\0'));
    }
    home.writeStartFile(shortFile.toLocal8Bit());
    Window w;
    // The box names the state file the StartFile named.
    QCOMPARE(w.dialogs.errors, QStringList{shortFile + QStringLiteral(": Read beyond end of file")});
    QVERIFY(w.form->Go->isEnabled());
    QCOMPARE(w.form->FName->text(), shortFile);
    // None of the 60 slots is present, so no part of the short read reached the simulation.
    for (int k = 1; k <= 60; ++k) QVERIFY(!w.g.Sim().Present[k]);  // nothing copied
    // The window is usable: no run under way, the camera steps are set.
    QVERIFY(w.g.Sim().StopFlag);
    QCOMPARE(w.view.ZoomStep, 3.0L);
    QCOMPARE(w.view.AngleStep, 0.01L);
    // Compared without Num, because "0" has no decimal separator in any locale.
    QCOMPARE(w.form->EditDT->text(), QStringLiteral("0"));
}

// A StartFile, state file or comment file that is a pipe, a device or too
// large is refused with a message at once (nothing waits, nothing fills the
// memory); the start goes on as when that file is missing.
void StartupTest::oddStartFilesAreRefusedAndTheStartGoesOn_data() {
    QTest::addColumn<QString>("odd");   // which file is odd
    QTest::addColumn<QString>("kind");  // pipe, zero (-> /dev/zero), big
    QTest::addColumn<QString>("error");
    const QString notRegular = QStringLiteral("Not a regular file");
    // Each row names which file is odd, how it is made odd, and the message text expected after
    // "<path>: ".
    QTest::newRow("StartFile pipe") << "start" << "pipe" << notRegular;
    QTest::newRow("StartFile /dev/zero") << "start" << "zero" << notRegular;
    QTest::newRow("StartFile folder") << "start" << "folder" << notRegular;
    // The StartFile is made 5000 bytes long, which is over its 4096-byte limit.
    QTest::newRow("StartFile too long")
        << "start" << "big" << "File too large: the StartFile holds one path of at most 4096 bytes";
    QTest::newRow("state file pipe") << "state" << "pipe" << notRegular;
    QTest::newRow("state file /dev/zero") << "state" << "zero" << notRegular;
    QTest::newRow("comment pipe") << "comment" << "pipe" << notRegular;
    QTest::newRow("comment /dev/zero") << "comment" << "zero" << notRegular;
    // The comment file is made 16 << 20 plus 1 bytes, that is 16777217, one byte over 16 MiB.
    QTest::newRow("comment over 16 MiB") << "comment" << "big" << "File too large: a comment file may hold at most 16 MiB";
}

// A readable state with dt 0.25 and its StartFile are written first. Then exactly one of the
// StartFile, the state file or the comment file is replaced by the odd kind, so every other file
// stays valid.
void StartupTest::oddStartFilesAreRefusedAndTheStartGoesOn() {
    QFETCH(QString, odd);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    ConfigHome home;
    const QString state = home.path(QStringLiteral("cube.mrv1"));
    const QString comment = home.path(QStringLiteral("cube..txt"));
    WriteState(state, LatticeState(0.25L));
    home.writeStartFile(state.toLocal8Bit());
    const QString target = odd == "start" ? home.startFile() : odd == "state" ? state : comment;
    // The old file is removed first, because mkfifo, symlink and mkpath fail when the path already
    // exists.
    QFile::remove(target);
    const QByteArray t = target.toLocal8Bit();
    if (kind == "pipe") QCOMPARE(mkfifo(t.constData(), 0666), 0);
    // The link points at a character device with no end, so a read that trusted its size or read
    // to end-of-file would never finish.
    if (kind == "zero") QCOMPARE(symlink("/dev/zero", t.constData()), 0);
    if (kind == "folder") QVERIFY(QDir().mkpath(target));
    if (kind == "big") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // resize grows the file to the limit plus some bytes, 5000 against 4096 or 16777217
        // against 16777216, without any real content being written.
        QVERIFY(f.resize(odd == "start" ? 5000 : (16 << 20) + 1));  // zero bytes, no line end
    }

    Window w;
    TMainForm& f = *w.form;
    // Exactly one error is expected, and its text starts with the odd file's own path.
    QCOMPARE(w.dialogs.errors, QStringList{target + QStringLiteral(": ") + error});  // names the file
    QVERIFY(w.g.Sim().StopFlag);
    // The memo shows "No Comment" in every row: for a refused StartFile or state file no comment
    // is read, and a refused comment file is not read.
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("No Comment"));
    if (odd == "start") {  // as without a StartFile: the spiral
        QVERIFY(w.g.SpiralMode());
        QCOMPARE(w.g.CurrentFileName(), std::string("ZezozeDedezi"));
        QVERIFY(w.g.Sim().ShownX[2] != 0);
    } else if (odd == "state") {  // as when it cannot be opened: the easy square
        QCOMPARE(f.FName->text(), QStringLiteral("The easy square"));
        for (int k = 1; k <= 4; ++k) QVERIFY(w.g.Sim().Present[k]);
        QVERIFY(!w.g.Sim().Present[5]);
    } else {  // the state is loaded, the memo keeps its text
        QCOMPARE(f.EditDT->text(), Num(QStringLiteral("0.25")));
        QVERIFY(w.g.Sim().Present[60]);
    }
}

void StartupTest::controlsAndMenuAsCreated() {
    ConfigHome home;
    Window w;
    TMainForm& f = *w.form;
    QCOMPARE(f.windowTitle(), QStringLiteral("[*] << Morvane1 >>"));  // shown without "[*]" ...
    QVERIFY(!f.isWindowModified());  // ... while nothing changed
    QVERIFY(!f.windowIcon().isNull());  // its own icon
    QCOMPARE(f.size(), QSize(703, 431));
    QCOMPARE(w.view.CentreX, 352);
    const int panTop = f.Pan->y();  // half of it, an odd half-value going to the even neighbour
    // Worked values: a top of 238 gives 119, which is kept because 238 is even. A top of 239 gives
    // 119, which is odd, so 120. A top of 237 gives 118, which is already even.
    QCOMPARE(w.view.CentreY, panTop % 2 == 0 ? panTop / 2 : (panTop / 2) % 2 == 0 ? panTop / 2 : panTop / 2 + 1);
    QCOMPARE(f.Pan->height(), 192);
    // The view area fills exactly the height above Pan.
    QCOMPARE(f.viewArea()->height(), f.Pan->y());
    QCOMPARE(f.Panel1->width(), 270);
    // Panel1's right edge meets Pan's right edge.
    QCOMPARE(f.Panel1->x() + 270, f.Pan->width());

    // Run control at rest.
    QCOMPARE(f.Go->text(), QStringLiteral("Go"));
    QCOMPARE(f.Go->property("kind").toString(), QStringLiteral("OK"));
    QCOMPARE(f.ShapeRed->Fill(), QColor(128, 0, 0));
    QCOMPARE(f.ShapeLime->Fill(), QColor(0, 255, 0));
    QVERIFY(f.Null00->isEnabled());
    QCOMPARE(f.Null00->text(), QStringLiteral("0"));
    QCOMPARE(f.Null00->toolTip(), QStringLiteral("Make null of velocity"));
    QCOMPARE(f.LTime->text(), QStringLiteral("0"));
    QVERIFY(f.ShowList->isChecked());
    QVERIFY(f.Zazidovovi->isChecked());
    QVERIFY(!f.Rovozivu->isChecked());
    QVERIFY(!f.Blockade->isChecked());
    QCOMPARE(f.Blockade->text(), QStringLiteral("*  Blockade X, Y, Z in positions - 20, 40, 60  *"));
    for (QCheckBox* c : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.Cool}) QVERIFY(!c->isChecked());
    QCOMPARE(f.CheckBox2->text(), QStringLiteral("PES1-out"));
    QCOMPARE(f.TrackBar->value(), 5);
    QCOMPARE(f.TrackBar->maximum(), 10);
    QCOMPARE(f.TrackBar->toolTip(), QStringLiteral("Amplitude"));
    // The 300 ms timer is already running at start, even though no run is under way.
    QCOMPARE(f.Timer->interval(), 300);
    QVERIFY(f.Timer->isActive());
    QCOMPARE(f.Edit1->text(), QStringLiteral(" 0-:-20"));
    QCOMPARE(f.EditA2->palette().color(QPalette::Base), QColor(255, 0, 255));
    QCOMPARE(f.EditD3->palette().color(QPalette::Base), QColor(0, 255, 255));
    QCOMPARE(f.PageControl->count(), 2);
    QCOMPARE(f.PageControl->tabText(0), QStringLiteral("Listing"));
    QCOMPARE(f.PageControl->tabText(1), QStringLiteral("Commentary"));
    QCOMPARE(f.PageControl->currentIndex(), 0);
    // 61 rows: row 0 plus one row per slot, 1 to 60.
    QCOMPARE(f.DaonsTable->model()->rowCount(), 61);
    QCOMPARE(f.DaonsTable->model()->columnCount(), 4);
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("No Comment"));

    // The menu: captions, order and shortcuts.
    QStringList tops;
    for (QAction* a : f.menuBar()->actions()) tops << a->text();
    QCOMPARE(tops, (QStringList{"File", "Edit", "View", "Manager", "Analysis", "Help"}));  // Edit: Undo and Redo
    // Manager is in the bar's actions, placed between View and Analysis, but hidden.
    QVERIFY(!f.Manager1->menuAction()->isVisible());
    // Each entry pairs a menu action with its expected caption and shortcut. An empty QKeySequence
    // means the item must have no shortcut.
    struct Item {
        QAction* a;
        const char* caption;
        QKeySequence key;
    } items[] = {
        {f.New1, "New", QKeySequence(Qt::Key_F2)},
        {f.Open1, "Open", QKeySequence(Qt::Key_F3)},
        {f.Save1, "Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {f.Saveas1, "Save As ...", QKeySequence()},
        {f.Exit1, "Exit", QKeySequence(Qt::ALT | Qt::Key_X)},
        {f.Daons1, "Taons", QKeySequence(Qt::Key_F5)},
        {f.Spiral1, "Spiral", QKeySequence()},
        {f.ShowSpin, "ShowSpin", QKeySequence(Qt::Key_F6)},
        {f.ShowNumbersOfPoints, "Show Numbers of Points", QKeySequence(Qt::Key_F7)},
        {f.MoveToCenter, "Move to center", QKeySequence(Qt::Key_F8)},
        {f.Left1, "Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {f.Right1, "Right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {f.Up1, "Up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {f.Down1, "Down", QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {f.Help1, "English Help", QKeySequence(Qt::Key_F1)},
        {f.RusHelp, "Russian Help", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {f.PolHelp, "Poland Help", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {f.About1, "About", QKeySequence()},
    };
    for (const Item& it : items) {
        QCOMPARE(it.a->text(), QString::fromLatin1(it.caption));
        QCOMPARE(it.a->shortcut(), it.key);
    }
    QVERIFY(f.N1->isSeparator());
    QCOMPARE(f.Images->title(), QStringLiteral("Show Images"));
    QVERIFY(f.ShowSpin->isCheckable() && !f.ShowSpin->isChecked());
    QVERIFY(f.ShowNumbersOfPoints->isCheckable() && !f.ShowNumbersOfPoints->isChecked());
}

// The StartFile names a state file that does not exist, so the easy square's values fill the
// boxes. Their texts are used to check the separator.
void StartupTest::decimalSeparatorFollowsTheLocale() {
    ConfigHome home;
    home.writeStartFile(home.path(QStringLiteral("none.mrv1")).toLocal8Bit());
    Window w;
    const QString sep = Sep();
    // The separator is pinned to a comma only when LC_ALL names a German locale. Under other
    // locales the expected texts use whatever Sep() returns.
    if (qgetenv("LC_ALL").startsWith("de_")) QCOMPARE(sep, QStringLiteral(","));
    QCOMPARE(w.form->EditB1->text(), QStringLiteral("2") + sep + QStringLiteral("718"));
    // Row 1 is slot 1. Columns 1 and 3 hold 0.212 and -0.212 in the easy square.
    QCOMPARE(Cell(*w.form, 1, 1), QStringLiteral("0") + sep + QStringLiteral("212"));
    QCOMPARE(Cell(*w.form, 3, 1), QStringLiteral("-0") + sep + QStringLiteral("212"));
}

void StartupTest::exitClosesTheWindow() {
    ConfigHome home;
    Window w;
    w.show();
    QVERIFY(w.form->isVisible());
    // Triggering Exit must hide the form; visibility is the only effect checked.
    w.form->Exit1->trigger();
    QVERIFY(!w.form->isVisible());
}

// Creates the application object and runs every private slot in order. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(StartupTest)
#include "test_ui_startup.moc"
