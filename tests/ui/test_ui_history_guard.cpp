// Recording in the window into a history that holds one run: a history in
// use by another recorder, the question asked before a run would mix with
// the run a history holds, and file dialogs that list a history's files
// without opening them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/time_step.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "support/record_of.h"
#include "support/sample_states.h"
#include "ui/common/dialog_seam.h"
#include "ui_fixture.h"

namespace {

// The record the recorders of these tests pack their snapshots into.
TaonFileRecord scratch;

SimState Start() {
    SimState s = EasySquareState(0.01L);
    SetTaon(s, 1, 0.212L, 0.212L, -0.212L, 0.5L, 0, 0);
    return s;
}


TaonFileRecord After(int n, const StepSwitches& sw) {
    SimState s = Start();
    for (int k = 0; k < n; ++k) ReferenceTimeStep(s, sw);
    return RecordOf(s);
}

std::vector<std::int64_t> Steps(const QString& path) {
    return HistoryFile(path.toStdString(), HistoryFile::Mode::Read).Steps();
}

struct Setup {
    ConfigHome home;
    QString state = home.path(QStringLiteral("cube.mrv1"));
    QString history = home.path(QStringLiteral("cube.mrvh"));
    Setup() {
        WriteState(state, Start());
        home.writeStartFile(state.toLocal8Bit());
    }
};

}  // namespace

class HistoryGuardWindowTest : public QObject {
    Q_OBJECT
private slots:
    void aHistoryInUseIsReportedAndTheRunGoesOn();
    void aRunThatWouldMixTwoRunsAsksFirst();
    void fileDialogsListHistoriesWithoutOpeningThem();
};

void HistoryGuardWindowTest::aHistoryInUseIsReportedAndTheRunGoesOn() {
    Setup s;
    HistoryRecorder holder(s.history.toStdString(), 1);
    holder.Start(0, LatticeState(), StepSwitches{}, StartRule::Refuse, scratch);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.intAnswers << 1;
    f.RecordHistory1->trigger();
    QVERIFY(!f.Recording());
    QVERIFY(!f.RecordHistory1->isChecked());
    QCOMPARE(w.dialogs.errors, QStringList{s.history + QStringLiteral(": in use by another program")});
    RunTo(f, 3);
    QVERIFY(RecordOf(w.g.Sim()).bytes == After(3, StepSwitches{}).bytes);
    QCOMPARE(Steps(s.history), (std::vector<std::int64_t>{0}));
}

// A run of 4 steps is recorded; then the state file is opened again and run
// with Cool: the same start with other switches would overwrite steps 1-4
// of the first run. Each answer to the question is tried.
void HistoryGuardWindowTest::aRunThatWouldMixTwoRunsAsksFirst() {
    StepSwitches cool;
    cool.Cool = true;
    for (int answer : {0, 1, 2}) {
        Setup s;
        Window w;
        w.show();
        TMainForm& f = *w.form;
        w.dialogs.intAnswers << 1;
        f.RecordHistory1->trigger();
        QVERIFY(f.Recording());
        RunTo(f, 4);
        QCOMPARE(Steps(s.history), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));

        w.dialogs.openAnswers << s.state;
        f.Open1->trigger();
        // Opening a state ends the recording; it is switched on again into
        // the same history.
        QVERIFY(!f.Recording());
        w.dialogs.intAnswers << 1;
        f.RecordHistory1->trigger();
        QVERIFY(f.Recording());
        f.Cool->setChecked(true);
        const QString other = s.home.path(QStringLiteral("other.mrvh"));
        w.dialogs.choiceAnswers << answer;
        if (answer == 1) w.dialogs.saveAnswers << other;
        RunTo(f, 2);
        QCOMPARE(w.dialogs.choices.size(), 1);
        QVERIFY2(w.dialogs.choices[0].startsWith(s.history + QStringLiteral(": holds later steps")),
                 qPrintable(w.dialogs.choices[0]));
        QVERIFY(w.dialogs.errors.isEmpty());
        QVERIFY(RecordOf(w.g.Sim()).bytes == After(2, cool).bytes);  // the run went on in every case
        HistoryFile h(s.history.toStdString(), HistoryFile::Mode::Read);
        if (answer == 0) {  // the later steps dropped, this run recorded
            QCOMPARE(h.Steps(), (std::vector<std::int64_t>{0, 1, 2}));
            QVERIFY(h.Read(2).record.bytes == After(2, cool).bytes);
            QVERIFY(f.RecordHistory1->isChecked());
        } else {  // the first run's history untouched
            QCOMPARE(h.Steps(), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
            QVERIFY(h.Read(2).record.bytes == After(2, StepSwitches{}).bytes);
        }
        if (answer == 1) {
            QCOMPARE(Steps(other), (std::vector<std::int64_t>{0, 1, 2}));
            QVERIFY(f.RecordHistory1->isChecked());
        }
        if (answer == 2) {
            QVERIFY(!f.RecordHistory1->isChecked());
            QVERIFY(!f.Recording());
        }
    }
}

// The real dialogs in a folder holding a history and its companions: the
// folder is read, the files in it are not opened (closing a descriptor of
// a history being recorded would drop the recorder's POSIX locks).
void HistoryGuardWindowTest::fileDialogsListHistoriesWithoutOpeningThem() {
    ConfigHome home;
    const QString folder = home.path(QStringLiteral("runs"));
    QVERIFY(QDir().mkpath(folder));
    { HistoryFile h((folder + QStringLiteral("/h.mrvh")).toStdString(), HistoryFile::Mode::Record); }
    for (const char* name : {"h.mrvh-wal", "h.mrvh-shm", "cube.mrv1"}) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("some bytes");
    }
    QtDialogs dialogs;
    for (bool save : {false, true}) {
        const int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        QVERIFY(in >= 0);
        QVERIFY(inotify_add_watch(in, folder.toLocal8Bit().constData(), IN_OPEN) >= 0);
        bool listed = false;
        QTimer closer;
        closer.setInterval(50);
        int ticks = 0;
        connect(&closer, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            // Give the file list time to fill, then cancel.
            if (++ticks < 20) return;
            listed = true;
            dlg->reject();
        });
        closer.start();
        FileDialogRequest r;
        r.title = QStringLiteral("Open");
        r.initialPath = folder;
        const QString chosen = save ? dialogs.getSaveFileName(nullptr, r) : dialogs.getOpenFileName(nullptr, r);
        closer.stop();
        QVERIFY(listed);
        QVERIFY(chosen.isEmpty());
        bool folderRead = false;
        QStringList opened;
        alignas(inotify_event) char buf[8192];
        ssize_t n;
        while ((n = read(in, buf, sizeof buf)) > 0)
            for (ssize_t i = 0; i < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
                if (ev->mask & IN_ISDIR) folderRead = true;
                else if (ev->len > 0) opened << QString::fromLocal8Bit(ev->name);
                i += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        close(in);
        QVERIFY(folderRead);
        QVERIFY2(opened.isEmpty(), qPrintable(opened.join(QLatin1Char(' '))));
    }
}

QTEST_MAIN(HistoryGuardWindowTest)
#include "test_ui_history_guard.moc"
