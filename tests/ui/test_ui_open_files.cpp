// Files handed to the program from outside its File menu: a state or
// history file dropped on the main window or named on the command line, and
// the reading of the command line itself.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "history/history_file.h"
#include "support/sample_states.h"
#include "ui/analysis/history_window.h"
#include "ui/common/command_line.h"
#include "ui/main_window/open_files.h"
#include "ui_fixture.h"

namespace {

// A state whose boxes are told apart from the start-up's: dt 0.0625, A1 3.5.
SimState Distinct() {
    SimState s = LatticeState(0.0625L);
    s.A1 = 3.5L;
    return s;
}

QString StartFileText(const ConfigHome& home) {
    QFile f(home.startFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Drags urls over target and drops them there as a file manager does: the
// drop follows only when the drag was taken. Whether the drop was taken.
bool Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    mime.setText(urls.isEmpty() ? QString() : urls.front().toString());  // file managers send both
    const QPoint at = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    Window::settle();
    return drop.isAccepted();
}

void WriteHistory(const QString& path, std::int64_t step, const SimState& s) {
    HistoryFile h(path.toStdString(), HistoryFile::Mode::Record);
    TaonFileRecord r;
    PackTaonRecord(s, r);
    h.Append(step, r, "Zazidovovi");
    h.Flush();
}

}  // namespace

class OpenFilesTest : public QObject {
    Q_OBJECT
private slots:
    void droppedStateFileOpens_data();
    void droppedStateFileOpens();
    void dropsThatAreNotTaken_data();
    void dropsThatAreNotTaken();
    void droppedHistoryOpensTheHistoryWindow();
    void givenHistoryOpensItsStateToo();
    void givenFileThatCannotBeOpened_data();
    void givenFileThatCannotBeOpened();
    void commandLine_data();
    void commandLine();
};

void OpenFilesTest::droppedStateFileOpens_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::newRow("on the view") << "view" << "cube.mrv1";
    QTest::newRow("on the memo, which takes text itself") << "memo" << "cube.mrv1";
    QTest::newRow("on the file name box") << "fname" << "cube.mrv1";
    QTest::newRow("extension in capitals") << "view" << "CUBE.MRV1";
}

// A dropped state file is opened as File > Open opens it: the boxes, the
// listing, the file name and the StartFile all follow it.
void OpenFilesTest::droppedStateFileOpens() {
    QFETCH(QString, target);
    QFETCH(QString, name);
    ConfigHome home;
    const QString file = home.path(name);
    WriteState(file, Distinct());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QString memo = f.Comment->toPlainText();
    QWidget* on = target == QLatin1String("memo")    ? f.Comment->viewport()
                  : target == QLatin1String("fname") ? static_cast<QWidget*>(f.FName)
                                                     : f.viewArea();
    QVERIFY(Drop(on, {QUrl::fromLocalFile(file)}));

    QVERIFY(w.dialogs.errors.isEmpty());
    QCOMPARE(f.FName->text(), file);
    QCOMPARE(QString::fromLocal8Bit(w.g.CurrentFileName().c_str()), file);
    QCOMPARE(StartFileText(home), file);
    QCOMPARE(f.EditDT->text(), QStringLiteral("0.0625"));
    QCOMPARE(f.EditA1->text(), QStringLiteral("3.5"));
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QVERIFY(w.g.Sim().Present[60]);
    QCOMPARE(f.Comment->toPlainText(), memo);  // no path typed into the memo
}

void OpenFilesTest::dropsThatAreNotTaken_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("a text file") << QStringList{"notes.txt"};
    QTest::newRow("no extension") << QStringList{"mrv1"};
    QTest::newRow("two state files") << QStringList{"a.mrv1", "b.mrv1"};
    QTest::newRow("a remote address") << QStringList{"https://example.org/a.mrv1"};
}

// Anything but one state or history file is not taken: nothing changes.
void OpenFilesTest::dropsThatAreNotTaken() {
    QFETCH(QStringList, names);
    ConfigHome home;
    QList<QUrl> urls;
    for (const QString& n : names) {
        if (n.contains(QLatin1String("://"))) {
            urls << QUrl(n);
            continue;
        }
        WriteState(home.path(n), Distinct());
        urls << QUrl::fromLocalFile(home.path(n));
    }
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QStringList boxes = Boxes(f);
    const QString fname = f.FName->text();
    QVERIFY(!Drop(f.viewArea(), urls));
    QCOMPARE(Boxes(f), boxes);
    QCOMPARE(f.FName->text(), fname);
    QVERIFY(w.dialogs.errors.isEmpty());
    QVERIFY(!f.HistoryWindow());
}

void OpenFilesTest::droppedHistoryOpensTheHistoryWindow() {
    ConfigHome home;
    const QString history = home.path(QStringLiteral("run.mrvh"));
    WriteHistory(history, 100, Distinct());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QStringList boxes = Boxes(f);
    QVERIFY(Drop(f.viewArea(), {QUrl::fromLocalFile(history)}));
    QVERIFY(w.dialogs.errors.isEmpty());
    QVERIFY(f.HistoryWindow());
    QVERIFY(f.HistoryWindow()->isVisible());
    QCOMPARE(f.HistoryWindow()->FilePath(), history);
    QCOMPARE(f.HistoryWindow()->Steps(), std::vector<std::int64_t>{100});
    QCOMPARE(Boxes(f), boxes);  // no state file beside it: the state stays
}

// run.mrvh with run.mrv1 beside it, as a desktop hands it over: the state
// is opened and the History window shows the history.
void OpenFilesTest::givenHistoryOpensItsStateToo() {
    ConfigHome home;
    const QString history = home.path(QStringLiteral("run.mrvh"));
    const QString state = home.path(QStringLiteral("run.mrv1"));
    WriteHistory(history, 7, LatticeState());
    WriteState(state, Distinct());
    Window w;
    w.show();
    TMainForm& f = *w.form;
    OpenGivenFile(f, history);
    QVERIFY(w.dialogs.errors.isEmpty());
    QCOMPARE(f.FName->text(), state);
    QCOMPARE(StartFileText(home), state);
    QCOMPARE(f.EditA1->text(), QStringLiteral("3.5"));
    QVERIFY(f.HistoryWindow() && f.HistoryWindow()->isVisible());
    QCOMPARE(f.HistoryWindow()->FilePath(), history);
}

void OpenFilesTest::givenFileThatCannotBeOpened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("names");  // the file the message names
    QTest::addColumn<bool>("historyWindow");
    QTest::newRow("missing state file") << "gone.mrv1" << "File not found" << "gone.mrv1" << false;
    QTest::newRow("state file too short") << "short.mrv1" << "Read beyond end of file" << "short.mrv1" << false;
    QTest::newRow("missing history") << "gone.mrvh" << "gone.mrvh" << "gone.mrvh" << false;
    QTest::newRow("unknown extension") << "notes.txt" << "not a Morvane1 file" << "notes.txt" << false;
    // The history opens; the box is about the state file beside it.
    QTest::newRow("history beside a damaged state file")
        << "damaged.mrvh" << "Read beyond end of file" << "damaged.mrv1" << true;
}

// A file named on the command line that cannot be opened: the usual error
// box, naming the file and what is wrong, and the window goes on with the
// state it started with.
void OpenFilesTest::givenFileThatCannotBeOpened() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, names);
    QFETCH(bool, historyWindow);
    ConfigHome home;
    StartWith(home, Distinct(), QStringLiteral("start.mrv1"));
    for (const char* damaged : {"short.mrv1", "damaged.mrv1"}) {
        QFile shortFile(home.path(QLatin1String(damaged)));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(100, '\1'));
    }
    WriteHistory(home.path(QStringLiteral("damaged.mrvh")), 7, LatticeState());
    QFile notes(home.path(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QStringList boxes = Boxes(f);
    OpenGivenFile(f, home.path(name));
    QCOMPARE(w.dialogs.errors.size(), 1);
    const QString& error = w.dialogs.errors.front();
    QVERIFY2(error.contains(message, Qt::CaseInsensitive), qPrintable(error));
    QVERIFY2(error.startsWith(home.path(names) + QLatin1Char(':')), qPrintable(error));
    QCOMPARE(Boxes(f), boxes);
    QCOMPARE(StartFileText(home), home.path(QStringLiteral("start.mrv1")));
    QCOMPARE(f.HistoryWindow() != nullptr && f.HistoryWindow()->isVisible(), historyWindow);
}

void OpenFilesTest::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << int(A::Start) << "";
    QTest::newRow("a file") << QStringList{"cube.mrv1"} << int(A::Start) << "cube.mrv1";
    QTest::newRow("a file address") << QStringList{"file:///tmp/a%20b.mrvh"} << int(A::Start) << "/tmp/a b.mrvh";
    QTest::newRow("--version") << QStringList{"--version"} << int(A::Version) << "";
    QTest::newRow("-v after a file") << QStringList{"cube.mrv1", "-v"} << int(A::Version) << "";
    QTest::newRow("--help") << QStringList{"--help"} << int(A::Help) << "";
    QTest::newRow("-h") << QStringList{"-h"} << int(A::Help) << "";
    QTest::newRow("a file named like an option") << QStringList{"--", "-v.mrv1"} << int(A::Start) << "-v.mrv1";
    QTest::newRow("unknown option") << QStringList{"--open"} << int(A::Usage) << "";
    QTest::newRow("two files") << QStringList{"a.mrv1", "b.mrv1"} << int(A::Usage) << "";
    // Qt's options are read before the application object takes them out.
    QTest::newRow("Qt's options and a file")
        << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse", "--display", ":1", "cube.mrv1"}
        << int(A::Start) << "cube.mrv1";
    QTest::newRow("a Qt option's value is no file") << QStringList{"-style", "a.mrv1", "b.mrv1"} << int(A::Start)
                                                     << "b.mrv1";
    QTest::newRow("unknown option after Qt's") << QStringList{"-platform", "xcb", "--bogus"} << int(A::Usage) << "";
    QTest::newRow("a Qt flag takes no value") << QStringList{"-reverse", "a.mrv1", "b.mrv1"} << int(A::Usage) << "";
}

void OpenFilesTest::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(QString, file);
    const CommandLine c = ReadCommandLine(args);
    QCOMPARE(int(c.action), action);
    QCOMPARE(c.file, file);
    QCOMPARE(c.message.isEmpty(), c.action != CommandLine::Action::Usage);
}

QTEST_MAIN(OpenFilesTest)
#include "test_ui_open_files.moc"
