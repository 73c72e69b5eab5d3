// Shared pieces of the window tests: dialogs that answer from a script and
// record what they were shown, a fresh configuration folder per window, and
// helpers to write the StartFile and state files.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/time_step.h"
#include "history/history_recorder.h"
#include "persist/state_file.h"
#include "support/sample_states.h"
#include "ui/common/dialog_seam.h"
#include "app/document.h"
#include "view/view_state.h"
#include "ui/main_window/main_form.h"
#include "ui/canvas/view_widget.h"

class ScriptedDialogs : public DialogSeam {
public:
    QStringList errors, infos, questions;
    QStringList openAnswers, saveAnswers;
    bool yes = true;

    QString getOpenFileName(QWidget*, const FileDialogRequest&) override {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString getSaveFileName(QWidget*, const FileDialogRequest&) override {
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    void showError(QWidget*, const QString& t) override { errors << t; }
    void showInfo(QWidget*, const QString& t) override { infos << t; }
    bool askYesNo(QWidget*, const QString& t) override {
        questions << t;
        return yes;
    }
    // Answers of askChoice (button indexes); none left means the last
    // button (cancel). The questions asked are kept in choices.
    QList<int> choiceAnswers;
    QStringList choices;
    int askChoice(QWidget*, const QString& t, const QStringList& buttons) override {
        choices << t;
        return choiceAnswers.isEmpty() ? static_cast<int>(buttons.size()) - 1 : choiceAnswers.takeFirst();
    }
    // Answers of the folder dialog; none left means cancelled.
    QStringList folderAnswers;
    QString getFolder(QWidget*, const QString&, const QString&) override {
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    // Answers of the axis limits dialog; none left means cancelled. The
    // axes asked about are kept in limitsAsked.
    QList<AxisLimits> limitsAnswers;
    QStringList limitsAsked;
    bool getAxisLimits(QWidget*, const QString& axis, bool, const AxisLimits&, AxisLimits& limits) override {
        limitsAsked << axis;
        if (limitsAnswers.isEmpty()) return false;
        limits = limitsAnswers.takeFirst();
        return true;
    }
    // Answers of the whole-number dialog; none left means cancelled.
    QList<int> intAnswers;
    bool getInteger(QWidget*, const QString&, const QString&, int, int, int, int& result) override {
        if (intAnswers.isEmpty()) return false;
        result = intAnswers.takeFirst();
        return true;
    }
};

// A configuration folder of its own; the StartFile lives in it.
struct ConfigHome {
    QTemporaryDir dir;
    ConfigHome() { qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit()); }
    QString startFile() const { return dir.path() + QStringLiteral("/Morvane1/Start.mv1"); }
    void writeStartFile(const QByteArray& bytes) const {
        QDir().mkpath(dir.path() + QStringLiteral("/Morvane1"));
        QFile f(startFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

inline void WriteState(const QString& path, const SimState& s) {
    TaonFileRecord r;
    PackTaonRecord(s, r);
    WriteStateFile(path.toStdString(), r);
}

// Writes the state as a state file in the configuration folder and names it
// in the StartFile, so that the next window starts with it.
inline void StartWith(ConfigHome& home, const SimState& s, const QString& name = QStringLiteral("run.mrv1")) {
    const QString file = home.path(name);
    WriteState(file, s);
    home.writeStartFile(file.toLocal8Bit());
}

// Runs action once the window has shown at least `steps` steps of the run
// (the worker may be further on).
inline void AtStep(TMainForm& f, int steps, std::function<void()> action) {
    auto* t = new QTimer(&f);
    t->setInterval(0);
    QObject::connect(t, &QTimer::timeout, &f, [t, &f, steps, action] {
        if (f.document().Sim().StepCounter < steps) return;
        t->stop();
        t->deleteLater();
        action();
    });
    t->start();
}

// Lets events through, as the window's event loop does when idle, until
// the run's worker has ended and the window has been told (after a Stop, a
// fault or a step limit); false after `ms`.
inline bool WaitForRunEnd(TMainForm& f, int ms = 60000) {
    Document& d = f.document();
    if (!d.WorkerAlive()) return true;
    struct End : DocumentListener {
        QEventLoop loop;
        void RunEnded() override { loop.quit(); }
    } end;
    d.AddListener(&end);
    QTimer::singleShot(ms, &end.loop, &QEventLoop::quit);
    if (d.WorkerAlive()) end.loop.exec();
    d.RemoveListener(&end);
    return !d.WorkerAlive();
}

// Runs the window's simulation to exactly `steps`: the run Go starts, on
// the window's worker, with a step limit.
inline void RunTo(TMainForm& f, int steps) {
    f.StartRun(steps - f.document().Sim().StepCounter);
    WaitForRunEnd(f);
}

// Records `steps` steps of s into a new history at path, a snapshot every
// `every` steps; onSnapshot, when given, sees each state recorded.
inline void RecordHistory(const QString& path, SimState s, int every, int steps,
                          const std::function<void(const SimState&)>& onSnapshot = {}) {
    HistoryRecorder rec(path.toStdString(), every);
    TaonFileRecord buf;
    rec.Start(0, s, StepSwitches{}, StartRule::Refuse, buf);
    if (onSnapshot) onSnapshot(s);
    for (int k = 1; k <= steps; ++k) {
        TimeStep(s, StepSwitches{}, 1);
        s.StepCounter = k;
        rec.AfterStep(k, s, StepSwitches{}, buf);
        if (onSnapshot && k % every == 0) onSnapshot(s);
    }
    rec.Flush();
}

// Three taons far apart, moving fast enough to leave trails of several
// pixels per step, so that every frame differs: slots 1, 2 and 21 (two
// groups).
inline SimState Movers() {
    SimState s = EasySquareState(0.02L);
    for (int k = 1; k <= 60; ++k) s.Present[k] = 0;
    SetTaon(s, 1, -1.5L, 0, -1, 1, 0, 0);
    SetTaon(s, 2, 1.5L, 0, 0, 0, 0, 1);
    SetTaon(s, 21, 0, 0, 1.2L, -1, 0, 0.5L);
    return s;
}

// The texts of the dt box and the ten parameter boxes, in that order.
inline QStringList Boxes(TMainForm& f) {
    QStringList out;
    for (QLineEdit* e : {f.EditDT, f.EditA1, f.EditB1, f.EditA2, f.EditB2, f.EditC2, f.EditD2, f.EditA3, f.EditB3,
                         f.EditC3, f.EditD3})
        out << e->text();
    return out;
}

// A main window over a fresh shared state, in a fresh configuration folder
// prepared by the caller.
struct Window {
    Document g;
    ViewState view;
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;

    Window() {
        form = std::make_unique<TMainForm>(g, view, dialogs);
    }
    // Shown and painted once.
    void show() {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        settle();
    }
    static void settle() {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
    const QImage& picture() const { return form->viewArea()->Picture(); }
    QColor at(int x, int y) const { return picture().pixelColor(x, y); }
    QColor atPixelOf(int slot, int dx = 0, int dy = 0) const {
        return at(view.ScreenX[slot] + dx, view.ScreenY[slot] + dy);
    }
};
