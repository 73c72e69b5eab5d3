// The File commands Open, Save and Save As, the comment memo and the
// null-velocity command, with the dialogs answered from a script.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "core/number_text.h"
#include "support/sample_states.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/dialog_seam.h"
#include "ui/main_window/small_widgets.h"
#include "ui/editor/edit_dlg.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

// Records what the file dialogs were asked.
struct RecordingDialogs : ScriptedDialogs {
    QList<FileDialogRequest> requests;
    QString getOpenFileName(QWidget* p, const FileDialogRequest& r) override {
        requests << r;
        return ScriptedDialogs::getOpenFileName(p, r);
    }
    QString getSaveFileName(QWidget* p, const FileDialogRequest& r) override {
        requests << r;
        return ScriptedDialogs::getSaveFileName(p, r);
    }
};

struct FileWindow {
    Document g;
    ViewState view;
    RecordingDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    FileWindow() {
        form = std::make_unique<TMainForm>(g, view, dialogs);
    }
    // Shown and active, so that the focus moves between controls.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
};

QByteArray RecordOf(const SimState& s) {
    TaonFileRecord r;
    PackTaonRecord(s, r);
    return QByteArray(reinterpret_cast<const char*>(r.bytes.data()), static_cast<qsizetype>(r.bytes.size()));
}

QByteArray Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QString Text(Ext80 v) { return QString::fromStdString(FloatToText(v, DecimalSeparator())); }

// The state a file starts with: every parameter different, taons with
// velocities in all three groups.
SimState SampleA() {
    SimState s = LatticeState(0.001L);
    s.A1 = 1.5L, s.B1 = 2.25L, s.A2 = 0.7L, s.B2 = 0.31L, s.C2 = 0.6L, s.D2 = 1.1L;
    s.A3 = 0.9L, s.B3 = 0.29L, s.C3 = 0.65L, s.D3 = 1.3L;
    return s;
}

SimState SampleB() {
    SimState s = EasySquareState(0.125L);
    SetTaon(s, 33, 1.25L, -0.5L, 0.1L, 0.01L, 0.02L, -0.03L);
    s.B3 = 7.5L;
    return s;
}

// A window started with the StartFile naming a.mrv1 (SampleA) of the
// configuration folder.
QString StartWithA(const ConfigHome& home) {
    const QString a = home.path(QStringLiteral("a.mrv1"));
    WriteState(a, SampleA());
    home.writeStartFile(a.toLocal8Bit());
    return a;
}

QStringList BoxesOf(const SimState& s) {
    QStringList out;
    for (Ext80 v : {s.dt, s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3}) out << Text(v);
    return out;
}

QString Cell(TMainForm& f, int col, int row) { return f.DaonsTable->model()->index(row, col).data().toString(); }

// The memo gets the focus, the keys are typed at its end, the focus goes
// to EditDT.
void TypeIntoComment(TMainForm& f, const QString& keys) {
    f.Comment->setFocus(Qt::MouseFocusReason);
    f.Comment->moveCursor(QTextCursor::End);
    if (!keys.isEmpty()) QTest::keyClicks(f.Comment, keys);
}
void LeaveComment(TMainForm& f) {
    f.Comment->setFocus(Qt::MouseFocusReason);
    f.EditDT->setFocus(Qt::MouseFocusReason);
}

}  // namespace

class FileTest : public QObject {
    Q_OBJECT
private slots:
    void aRepaintLeavesTheFileNameAlone();
    void openLoadsTheFile_data();
    void openLoadsTheFile();
    void failedOpenKeepsTheState_data();
    void failedOpenKeepsTheState();
    void failedStartFileWriteDoesNotRedirectSave();
    void cancelledDialogsChangeNothing();
    void fileDialogsTakeANameThatDoesNotExist_data();
    void fileDialogsTakeANameThatDoesNotExist();
    void fileDialogsStartInTheCurrentFilesFolder();
    void fileTypesAreNamedWithoutOpeningAndFoldersChosenAsFolders();
    void saveWritesOnlyTheCurrentFile();
    void failedSaveReportsAndWritesNothing_data();
    void failedSaveReportsAndWritesNothing();
    void saveOnAFullDiskKeepsTheOldFile();
    void saveAsThenSave();
    void spiralViewMakesSaveCommandsDoNothing();
    void commentIsSavedOncePerChange();
    void loadingACommentCountsAsAChangeOnlyWhenNew();
    void commentWriteFailureIsReported();
    void nullVelocityStopsEveryTaon();
    void nullVelocityDoesNothingInSpiralViewOrDuringARun();
};

// ---- Open ---------------------------------------------------------------

void FileTest::openLoadsTheFile_data() {
    QTest::addColumn<QByteArray>("tail");  // bytes after the record
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("exact record") << QByteArray() << false;
    QTest::newRow("longer file") << QByteArray(100, '\x55') << false;
    QTest::newRow("read-only file") << QByteArray() << true;
}

void FileTest::openLoadsTheFile() {
    QFETCH(QByteArray, tail);
    QFETCH(bool, readOnly);
    ConfigHome home;  // no StartFile: the spiral is shown, Go disabled
    const QString b = home.path(QStringLiteral("b.mrv1"));
    const QByteArray record = RecordOf(SampleB());
    Write(b, record + tail);
    Write(home.path(QStringLiteral("b..txt")), "first line\r\nsecond");
    if (readOnly) QVERIFY(QFile::setPermissions(b, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    FileWindow w;
    TMainForm& f = *w.form;
    QVERIFY(w.g.SpiralMode());
    f.Null00->setEnabled(false);
    Setup(w.g).Sim().StepCounter = 17;
    f.LTime->setText(QStringLiteral("17"));
    w.dialogs.openAnswers << b;
    f.Open1->trigger();

    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(w.dialogs.requests.size(), 1);
    QCOMPARE(w.dialogs.requests[0].filter, QStringLiteral("Taons files (*.mrv1)"));
    QCOMPARE(w.dialogs.requests[0].defaultSuffix, QStringLiteral("mrv1"));
    QVERIFY(!w.g.SpiralMode());
    QVERIFY(f.Go->isEnabled());
    QVERIFY(f.Null00->isEnabled());
    QCOMPARE(f.FName->text(), b);
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), b);
    QCOMPARE(QString::fromStdString(w.g.StartLine()), b);
    QCOMPARE(Read(home.startFile()), b.toLocal8Bit());  // exactly the path, no line break
    QCOMPARE(RecordOf(w.g.Sim()), record);
    QCOMPARE(w.g.Sim().ShownX[33], 1.25L);
    QCOMPARE(w.g.Sim().NewVelZ[33], -0.03L);
    QCOMPARE(w.g.Sim().StepCounter, 0);
    QCOMPARE(f.LTime->text(), QStringLiteral("0"));
    QCOMPARE(Boxes(f), BoxesOf(SampleB()));
    QCOMPARE(Cell(f, 1, 33), Text(1.25L));
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("first line\nsecond"));
}

void FileTest::failedOpenKeepsTheState_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // "-" for none, "/" for a folder
    QTest::addColumn<QString>("error");
    QTest::newRow("short file") << "short.mrv1" << QByteArray(3000, '\x7f') << "Read beyond end of file";
    QTest::newRow("empty file") << "empty.mrv1" << QByteArray() << "Read beyond end of file";
    QTest::newRow("missing file") << "gone.mrv1" << QByteArray("-") << "File not found";
    QTest::newRow("missing folder") << "nowhere/x.mrv1" << QByteArray("-") << "Path not found";
    QTest::newRow("a folder") << "folder.mrv1" << QByteArray("/") << "Not a regular file";
}

void FileTest::failedOpenKeepsTheState() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    ConfigHome home;
    const QString path = home.path(name);
    if (content == "/")
        QVERIFY(QDir().mkpath(path));
    else if (content != "-")
        Write(path, content);

    FileWindow w;
    TMainForm& f = *w.form;
    f.Comment->setPlainText(QStringLiteral("kept"));
    const QByteArray before = RecordOf(w.g.Sim());
    const QStringList boxes = Boxes(f);
    w.dialogs.openAnswers << path;
    f.Open1->trigger();

    // The box names the file and what is wrong with it.
    QCOMPARE(w.dialogs.errors, QStringList{path + QStringLiteral(": ") + error});
    // Nothing of Open stays: the spiral is still shown, Go stays off and
    // FName shows what it showed (the window once switched half-way, and
    // Save then wrote the spiral's name as a state file).
    QVERIFY(w.g.SpiralMode());
    QVERIFY(!f.Go->isEnabled());
    QVERIFY(f.Null00->isEnabled());
    QCOMPARE(f.FName->text(), QStringLiteral("File Name"));
    const QString spiralName = QDir::current().absoluteFilePath(QStringLiteral("ZezozeDedezi"));
    QVERIFY(!QFile::exists(spiralName));
    f.Save1->trigger();
    QVERIFY(!QFile::exists(spiralName));
    QCOMPARE(w.dialogs.errors.size(), 1);
    // The state, the boxes, the memo and the StartFile are untouched, and
    // Save still names the file the state came from.
    QCOMPARE(RecordOf(w.g.Sim()), before);
    QCOMPARE(Boxes(f), boxes);
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(Read(home.startFile()), QByteArray());
    QCOMPARE(w.g.CurrentFileName(), std::string("ZezozeDedezi"));
    QCOMPARE(w.g.StartLine(), std::string());
}

// The file was read but the StartFile could not be written: the state stays
// the old one, so Save must not write it into the file just read.
void FileTest::failedStartFileWriteDoesNotRedirectSave() {
    ConfigHome home;
    const QString a = StartWithA(home);
    const QString b = home.path(QStringLiteral("b.mrv1"));
    const QByteArray bBytes = RecordOf(SampleB());
    Write(b, bBytes);

    FileWindow w;
    TMainForm& f = *w.form;
    Setup(w.g).StartFile() = home.path(QStringLiteral("gone/Start.mv1")).toStdString();
    w.dialogs.openAnswers << b;
    f.Open1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList{home.path(QStringLiteral("gone/Start.mv1: Path not found"))});
    QCOMPARE(f.FName->text(), a);  // the name of the state still loaded
    QCOMPARE(RecordOf(w.g.Sim()), RecordOf(SampleA()));
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), a);
    QCOMPARE(QString::fromStdString(w.g.StartLine()), a);

    Setup(w.g).Sim().dt = 0.5L;
    f.Save1->trigger();
    QCOMPARE(w.dialogs.errors.size(), 1);
    QCOMPARE(Read(b), bBytes);
    QCOMPARE(Read(a), RecordOf(w.g.Sim()));
}

void FileTest::cancelledDialogsChangeNothing() {
    ConfigHome home;
    const QString a = StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    const QByteArray startFile = Read(home.startFile());
    f.Open1->trigger();
    f.Saveas1->trigger();
    QCOMPARE(w.dialogs.requests.size(), 2);
    QCOMPARE(w.dialogs.requests[1].filter, QStringLiteral("Taons files (*.mrv1)"));
    QCOMPARE(w.dialogs.requests[1].defaultSuffix, QStringLiteral("mrv1"));
    QCOMPARE(RecordOf(w.g.Sim()), RecordOf(SampleA()));
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), a);
    QCOMPARE(f.FName->text(), a);
    QCOMPARE(Read(home.startFile()), startFile);
    QCOMPARE(QDir(home.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mrv1")});
    QCOMPARE(w.dialogs.errors, QStringList());
}

void FileTest::fileDialogsTakeANameThatDoesNotExist_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("open dialog") << true;
    QTest::newRow("save dialog") << false;
}

// The real dialogs: a typed name that does not exist is taken, by the open
// dialog as well (Open then reports the missing file).
void FileTest::fileDialogsTakeANameThatDoesNotExist() {
    QFETCH(bool, open);
    ConfigHome home;
    const QString gone = home.path(QStringLiteral("gone.mrv1"));
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        // A dialog that insists on an existing file would stop at a warning.
        if (dlg->fileMode() != QFileDialog::AnyFile) {
            answer.stop();
            return dlg->reject();
        }
        // The whole path typed into the name box, as a user may; answered
        // again at the next tick should the dialog not have taken it yet.
        if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setText(gone);
        else dlg->selectFile(gone);
        static_cast<QDialog*>(dlg)->accept();  // the file dialog's own checks
    });
    answer.start(10);
    QtDialogs real;
    FileDialogRequest r;
    r.filter = QStringLiteral("Taons files (*.mrv1)");
    r.defaultSuffix = QStringLiteral("mrv1");
    QCOMPARE(open ? real.getOpenFileName(nullptr, r) : real.getSaveFileName(nullptr, r), gone);
}

// Open, Save As, the null-velocity command's Save As and the editor's save
// dialog start in the folder of the current file, else in that of the path
// kept for the StartFile; the real dialog opens there.
void FileTest::fileDialogsStartInTheCurrentFilesFolder() {
    ConfigHome home;
    const QString a = StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    f.Open1->trigger();
    f.Saveas1->trigger();
    f.Null00->click();
    QCOMPARE(w.dialogs.requests.size(), 3);
    for (const FileDialogRequest& r : w.dialogs.requests) QCOMPARE(r.initialPath, home.dir.path());

    QVERIFY(QDir().mkpath(home.path(QStringLiteral("sub"))));
    w.dialogs.requests.clear();
    Setup(w.g).CurrentFileName() = home.path(QStringLiteral("sub/b.mrv1")).toStdString();
    f.Open1->trigger();
    // The spiral's name has no folder: the StartFile's path gives it.
    Setup(w.g).CurrentFileName() = "ZezozeDedezi";
    Setup(w.g).StartLine() = home.path(QStringLiteral("sub/c.mrv1")).toStdString();
    Setup(w.g).SpiralMode() = true;
    f.Saveas1->trigger();  // nothing in spiral view
    Setup(w.g).SpiralMode() = false;
    f.Saveas1->trigger();
    // Neither names an existing folder: the dialog's own choice.
    Setup(w.g).StartLine() = home.path(QStringLiteral("gone/c.mrv1")).toStdString();
    f.Open1->trigger();
    QCOMPARE(w.dialogs.requests.size(), 3);
    QCOMPARE(w.dialogs.requests[0].initialPath, home.path(QStringLiteral("sub")));
    QCOMPARE(w.dialogs.requests[1].initialPath, home.path(QStringLiteral("sub")));
    QCOMPARE(w.dialogs.requests[2].initialPath, QString());

    // The editor's first save dialog, before any name was chosen there.
    Setup(w.g).CurrentFileName() = a.toStdString();
    TEditDlg dlg(w.g, w.dialogs, &f);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.Saveas->click();
    QCOMPARE(w.dialogs.requests.size(), 4);
    QCOMPARE(w.dialogs.requests[3].initialPath, home.dir.path());
    dlg.reject();

    // The real dialog with a folder starts in it.
    QString shownFolder;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        answer.stop();
        shownFolder = d->directory().absolutePath();
        d->reject();
    });
    answer.start(10);
    QtDialogs real;
    FileDialogRequest r;
    r.initialPath = home.path(QStringLiteral("sub"));
    QCOMPARE(real.getOpenFileName(nullptr, r), QString());
    QCOMPARE(shownFolder, home.path(QStringLiteral("sub")));
}

// ---- Save and Save As ------------------------------------------------------

void FileTest::fileTypesAreNamedWithoutOpeningAndFoldersChosenAsFolders() {
    ConfigHome home;
    // A pipe: opening it to learn its type would wait for a writer.
    const QString pipe = home.path(QStringLiteral("waiting.mrvh"));
    QCOMPARE(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString name, type;
    } cases[] = {{pipe, QStringLiteral("Morvane1 run history")},
                 {home.path(QStringLiteral("a.mrv1")), QStringLiteral("Morvane1 state file")},
                 {home.path(QStringLiteral("B.MRVH")), QStringLiteral("Morvane1 run history")}};
    for (const auto& c : cases) QCOMPARE(FileTypeByName(c.name), c.type);

    // The frames' folder is chosen in a dialog of folders, not of files.
    int mode = -1;
    bool dirsOnly = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        answer.stop();
        mode = dlg->fileMode();
        dirsOnly = dlg->testOption(QFileDialog::ShowDirsOnly);
        dlg->reject();
    });
    answer.start(10);
    QtDialogs real;
    QCOMPARE(real.getFolder(nullptr, QStringLiteral("Folder for the Frames"), home.path(QString())), QString());
    QCOMPARE(mode, int(QFileDialog::Directory));
    QVERIFY(dirsOnly);

    // An error box over a main window not shown yet (a file named on the
    // command line) stands in the middle of the screen, where that window
    // opens, not at its corner.
    QWidget notYetShown;
    QRect boxAt;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        close.stop();
        boxAt = box->geometry();
        box->accept();
    });
    close.start(10);
    real.showError(&notYetShown, QStringLiteral("x.mrvh: not a Morvane1 history file"));
    const QPoint middle = notYetShown.screen()->availableGeometry().center();
    QVERIFY2((boxAt.center() - middle).manhattanLength() < 40,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(boxAt.x()).arg(boxAt.y()).arg(boxAt.width()).arg(boxAt.height())));
}

void FileTest::saveWritesOnlyTheCurrentFile() {
    ConfigHome home;
    const QString a = StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    const QByteArray startFile = Read(home.startFile());
    Setup(w.g).Sim().dt = 0.25L;
    Setup(w.g).Sim().PosY[5] = -3;
    f.Comment->setPlainText(QStringLiteral("not saved by Save"));
    f.Save1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList());
    QVERIFY(w.dialogs.requests.isEmpty());
    QCOMPARE(Read(a), RecordOf(w.g.Sim()));
    QCOMPARE(Read(home.startFile()), startFile);
    QVERIFY(!QFile::exists(home.path(QStringLiteral("a..txt"))));
    QCOMPARE(f.FName->text(), a);
}

void FileTest::failedSaveReportsAndWritesNothing_data() {
    QTest::addColumn<QString>("name");  // relative to the configuration folder, or empty
    QTest::addColumn<QString>("error");
    QTest::newRow("missing folder") << "nowhere/x.mrv1" << "Path not found";
    QTest::newRow("through a file") << "a.mrv1/x.mrv1" << "Path not found";
    QTest::newRow("empty name") << "" << "File not found";
}

void FileTest::failedSaveReportsAndWritesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, error);
    ConfigHome home;
    const QString a = StartWithA(home);
    FileWindow w;
    const QStringList before = QDir(home.dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const QStringList cwdBefore = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    Setup(w.g).CurrentFileName() = name.isEmpty() ? std::string() : home.path(name).toStdString();
    w.form->Save1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList{name.isEmpty() ? error : home.path(name) + QStringLiteral(": ") + error});
    QCOMPARE(QDir(home.dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), cwdBefore);
    QCOMPARE(Read(a), RecordOf(SampleA()));
}

// A tiny file system filled up: the write fails with "Disk full" and the
// old file stays whole.
void FileTest::saveOnAFullDiskKeepsTheOldFile() {
    ConfigHome home;
    const QString mnt = home.path(QStringLiteral("tiny"));
    QVERIFY(QDir().mkpath(mnt));
    if (mount("tmpfs", mnt.toLocal8Bit().constData(), "tmpfs", 0, "size=16k") != 0)
        QSKIP("cannot mount a tmpfs here (needs root and mount rights); the full-disk case is not run");
    struct Unmount {
        QByteArray path;
        ~Unmount() { umount(path.constData()); }
    } unmount{mnt.toLocal8Bit()};

    const QString file = mnt + QStringLiteral("/full.mrv1");
    const QByteArray old = RecordOf(SampleB());
    Write(file, old);
    {
        QFile filler(mnt + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    home.writeStartFile(file.toLocal8Bit());
    FileWindow w;
    QCOMPARE(RecordOf(w.g.Sim()), old);
    Setup(w.g).Sim().dt = 2;
    w.form->Save1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList{QStringLiteral("Disk full")});
    QCOMPARE(Read(file), old);
    QCOMPARE(QDir(mnt).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
}

void FileTest::saveAsThenSave() {
    ConfigHome home;
    const QString a = StartWithA(home);
    const QString c = home.path(QStringLiteral("c.mrv1"));
    FileWindow w;
    TMainForm& f = *w.form;
    Setup(w.g).Sim().dt = 0.0625L;
    w.dialogs.saveAnswers << c;
    f.Saveas1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList());
    QCOMPARE(Read(c), RecordOf(w.g.Sim()));
    QCOMPARE(Read(home.startFile()), c.toLocal8Bit());
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), c);
    QCOMPARE(QString::fromStdString(w.g.StartLine()), c);
    QCOMPARE(f.FName->text(), c);
    QVERIFY(!QFile::exists(home.path(QStringLiteral("c..txt"))));
    QCOMPARE(Read(a), RecordOf(SampleA()));

    // Plain Save now writes the new file and leaves the StartFile alone.
    Setup(w.g).Sim().VelX[3] = 4;
    const QFileInfo startInfo(home.startFile());
    f.Save1->trigger();
    QCOMPARE(Read(c), RecordOf(w.g.Sim()));
    QCOMPARE(Read(home.startFile()), c.toLocal8Bit());
    QCOMPARE(QFileInfo(home.startFile()).lastModified(), startInfo.lastModified());

    // A Save As that cannot write keeps the StartFile; the new name is the
    // current one all the same, as the steps before the write are done.
    const QString bad = home.path(QStringLiteral("nowhere/d.mrv1"));
    w.dialogs.saveAnswers << bad;
    f.Saveas1->trigger();
    QCOMPARE(w.dialogs.errors, QStringList{bad + QStringLiteral(": Path not found")});
    QCOMPARE(Read(home.startFile()), c.toLocal8Bit());
    QCOMPARE(QString::fromStdString(w.g.StartLine()), c);
    QCOMPARE(f.FName->text(), bad);
}

void FileTest::spiralViewMakesSaveCommandsDoNothing() {
    ConfigHome home;
    FileWindow w;
    TMainForm& f = *w.form;
    QVERIFY(w.g.SpiralMode());
    const QString c = home.path(QStringLiteral("c.mrv1"));
    w.dialogs.saveAnswers << c;
    const QStringList cwdBefore = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    f.Save1->trigger();
    f.Saveas1->trigger();
    f.Null00->click();
    QVERIFY(w.dialogs.requests.isEmpty());  // no dialog opened
    QCOMPARE(w.dialogs.saveAnswers, QStringList{c});
    QVERIFY(!QFile::exists(c));
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), cwdBefore);
    QCOMPARE(Read(home.startFile()), QByteArray());
    QCOMPARE(w.g.CurrentFileName(), std::string("ZezozeDedezi"));
    QCOMPARE(f.Null00->text(), QStringLiteral("0"));
    QCOMPARE(w.dialogs.errors, QStringList());
}

// ---- The comment memo ---------------------------------------------------

void FileTest::commentIsSavedOncePerChange() {
    ConfigHome home;
    StartWithA(home);
    const QString aComment = home.path(QStringLiteral("a..txt"));
    FileWindow w;
    TMainForm& f = *w.form;
    w.showActive();
    QVERIFY(!f.CommentChanged);

    // Leaving the memo without a change asks nothing.
    LeaveComment(f);
    QVERIFY(w.dialogs.questions.isEmpty());

    TypeIntoComment(f, QStringLiteral("!"));
    QTest::keyClick(f.Comment, Qt::Key_Return);
    QTest::keyClicks(f.Comment, QStringLiteral("two"));
    QVERIFY(f.CommentChanged);
    QVERIFY(!QFile::exists(aComment));  // nothing written while typing
    f.EditDT->setFocus(Qt::MouseFocusReason);
    QCOMPARE(w.dialogs.questions, QStringList{QStringLiteral("The text was changed. Save now?")});
    QCOMPARE(Read(aComment), QByteArray("No Comment!\r\ntwo"));
    LeaveComment(f);  // no new change: not asked again
    QCOMPARE(w.dialogs.questions.size(), 1);

    // No: nothing written, and the change is forgotten.
    w.dialogs.yes = false;
    TypeIntoComment(f, QStringLiteral("3"));
    f.EditDT->setFocus(Qt::MouseFocusReason);
    QCOMPARE(w.dialogs.questions.size(), 2);
    QCOMPARE(Read(aComment), QByteArray("No Comment!\r\ntwo"));
    LeaveComment(f);
    QCOMPARE(w.dialogs.questions.size(), 2);

    // After Save As the comment goes with the new name.
    const QString e = home.path(QStringLiteral("e.mrv1"));
    w.dialogs.saveAnswers << e;
    f.Saveas1->trigger();
    QVERIFY(!QFile::exists(home.path(QStringLiteral("e..txt"))));
    w.dialogs.yes = true;
    TypeIntoComment(f, QStringLiteral("4"));
    f.EditDT->setFocus(Qt::MouseFocusReason);
    QCOMPARE(w.dialogs.questions.size(), 3);
    QCOMPARE(Read(home.path(QStringLiteral("e..txt"))), QByteArray("No Comment!\r\ntwo34"));
    QCOMPARE(Read(aComment), QByteArray("No Comment!\r\ntwo"));
    QCOMPARE(w.dialogs.errors, QStringList());
}

void FileTest::loadingACommentCountsAsAChangeOnlyWhenNew() {
    ConfigHome home;
    StartWithA(home);
    Write(home.path(QStringLiteral("a..txt")), "hello\nworld");
    for (const char* name : {"b", "c", "d"}) WriteState(home.path(QString::fromLatin1(name) + ".mrv1"), SampleB());
    Write(home.path(QStringLiteral("b..txt")), "hello\r\nworld");
    Write(home.path(QStringLiteral("c..txt")), "other");

    FileWindow w;
    TMainForm& f = *w.form;
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("hello\nworld"));
    QVERIFY(!f.CommentChanged);  // what start-up loads is no change

    w.dialogs.openAnswers << home.path(QStringLiteral("b.mrv1"));
    f.Open1->trigger();
    QVERIFY(!f.CommentChanged);  // the same text again

    w.dialogs.openAnswers << home.path(QStringLiteral("c.mrv1"));
    f.Open1->trigger();
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("other"));
    QVERIFY(f.CommentChanged);

    f.CommentChanged = false;
    w.dialogs.openAnswers << home.path(QStringLiteral("d.mrv1"));
    f.Open1->trigger();  // no comment file: the memo keeps its text
    QCOMPARE(f.Comment->toPlainText(), QStringLiteral("other"));
    QVERIFY(!f.CommentChanged);
    QCOMPARE(w.dialogs.errors, QStringList());
}

void FileTest::commentWriteFailureIsReported() {
    ConfigHome home;
    StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    w.showActive();
    Setup(w.g).CurrentFileName() = home.path(QStringLiteral("nowhere/a.mrv1")).toStdString();
    TypeIntoComment(f, QStringLiteral("x"));
    f.EditDT->setFocus(Qt::MouseFocusReason);
    QCOMPARE(w.dialogs.questions.size(), 1);
    QCOMPARE(w.dialogs.errors, QStringList{home.path(QStringLiteral("nowhere/a..txt: Path not found"))});
    QVERIFY(!f.CommentChanged);
    LeaveComment(f);
    QCOMPARE(w.dialogs.questions.size(), 1);
}

// ---- Null velocity ------------------------------------------------------

void FileTest::nullVelocityStopsEveryTaon() {
    ConfigHome home;
    const QString a = StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    SimState& s = Setup(w.g).Sim();
    QVERIFY(s.VelX[7] != 0);
    s.VelY[50] = 3;  // an absent slot's leftovers too
    s.Present[50] = 0;
    w.view.ListVelocities = true;
    const QByteArray startFile = Read(home.startFile());
    const SimState before = s;

    f.Null00->click();  // the Save dialog is cancelled
    for (int k = 1; k <= 60; ++k) {
        for (Ext80 v : {s.VelX[k], s.VelY[k], s.VelZ[k], s.NewVelX[k], s.NewVelY[k], s.NewVelZ[k]}) QCOMPARE(v, 0.0L);
        QCOMPARE(s.PosX[k], before.PosX[k]);
    }
    QCOMPARE(f.Null00->text(), QStringLiteral("Yes Null"));
    QCOMPARE(f.Null00->palette().color(QPalette::ButtonText), QColor(128, 0, 0));
    QCOMPARE(Cell(f, 1, 7), QStringLiteral("0"));  // the listing shows the zero velocities
    QCOMPARE(w.dialogs.requests.size(), 1);
    QCOMPARE(w.dialogs.requests[0].defaultSuffix, QStringLiteral("mrv1"));
    QCOMPARE(Read(a), RecordOf(SampleA()));
    QCOMPARE(Read(home.startFile()), startFile);
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), a);

    const QString z = home.path(QStringLiteral("z.mrv1"));
    w.dialogs.saveAnswers << z;
    f.Null00->click();
    QCOMPARE(Read(z), RecordOf(s));
    QCOMPARE(Read(home.startFile()), z.toLocal8Bit());
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), z);
    QCOMPARE(f.FName->text(), z);
    QCOMPARE(w.dialogs.errors, QStringList());
}

void FileTest::nullVelocityDoesNothingInSpiralViewOrDuringARun() {
    ConfigHome home;
    StartWithA(home);
    FileWindow w;
    TMainForm& f = *w.form;
    Setup(w.g).Sim().StopFlag = 0;  // a run under way
    f.Null00->setEnabled(true);
    f.Null00->click();
    Setup(w.g).Sim().StopFlag = 1;
    QCOMPARE(RecordOf(w.g.Sim()), RecordOf(SampleA()));
    QVERIFY(w.dialogs.requests.isEmpty());
    QCOMPARE(f.Null00->text(), QStringLiteral("0"));

    Setup(w.g).SpiralMode() = true;
    f.Null00->click();
    QCOMPARE(RecordOf(w.g.Sim()), RecordOf(SampleA()));
    QVERIFY(w.dialogs.requests.isEmpty());
}

// What Save writes does not depend on when the window last repainted: the
// Taons command over an empty StartFile names the easy square, and a
// repaint once replaced that name with the StartFile's empty line.
void FileTest::aRepaintLeavesTheFileNameAlone() {
    ConfigHome home;
    home.writeStartFile("");
    FileWindow w;
    TMainForm& f = *w.form;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    f.Daons1->trigger();
    const std::string named = w.g.CurrentFileName();
    QVERIFY(!named.empty());
    QVERIFY(named != w.g.StartLine());
    f.viewArea()->repaint();
    f.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(w.g.CurrentFileName(), named);
}

QTEST_MAIN(FileTest)
#include "test_ui_file.moc"
