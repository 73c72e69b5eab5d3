// The Analysis menu's history: recording during a run, a recording that
// fails, the History window's preview, Restore, Save As and opening files.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "core/time_step.h"
#include "core/number_text.h"
#include "history/history_file.h"
#include "history/history_recorder.h"
#include "history/history_test_util.h"
#include "support/record_of.h"
#include "support/sample_states.h"
#include "ui/analysis/history_playback.h"
#include "ui/analysis/history_window.h"
#include "ui/main_window/small_widgets.h"
#include "ui_fixture.h"

namespace {

// The easy square, moving.
SimState Start() {
    SimState s = EasySquareState(0.01L);
    SetTaon(s, 1, 0.212L, 0.212L, -0.212L, 0.5L, 0, 0);
    SetTaon(s, 3, -0.212L, 0.212L, 0.212L, 0, -0.25L, 0);
    return s;
}


// The state after n literal steps from the start with the given switches.
TaonFileRecord After(int n, const StepSwitches& sw) {
    SimState s = Start();
    for (int k = 0; k < n; ++k) ReferenceTimeStep(s, sw);
    return RecordOf(s);
}

QString Cell(TMainForm& f, int col, int row) { return f.DaonsTable->model()->index(row, col).data().toString(); }

struct Setup {
    ConfigHome home;
    QString state = home.path(QStringLiteral("cube.mrv1"));
    QString history = home.path(QStringLiteral("cube.mrvh"));
    Setup() {
        WriteState(state, Start());
        home.writeStartFile(state.toLocal8Bit());
    }
};

// Records a run of 7 steps, every 2 steps, with Cool.
void RecordARun(Window& w, const Setup& s) {
    TMainForm& f = *w.form;
    f.Cool->setChecked(true);
    w.dialogs.intAnswers << 2;
    f.RecordHistory1->trigger();
    QVERIFY(f.RecordHistory1->isChecked());
    QVERIFY(f.Recording());
    QCOMPARE(QString::fromStdString(f.Recording()->path), s.history);
    RunTo(f, 7);
    QCOMPARE(w.g.Sim().StepCounter, 7);
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void recordingDuringARun();
    void theLastStepKeepsTheSwitchesItRanWith();
    void recordingWithoutAStateFileAsksForAName();
    void aRecordingFailureStopsRecordingNotTheRun();
    void previewLeavesTheStateAlone();
    void previewLocksTheCommandsThatChangeTheState();
    void restoreAndRunGivesTheRecordedSteps();
    void saveAsWritesTheSnapshot();
    void openingAnotherFile();
    void theFirstSnapshotCanBeChosenAtOnce();
    void playbackShowsEachSnapshotInTurn();
    void dropsDuringAPreviewOpenNothing();
    void theRecordingFollowsTheStateFile();
};

void HistoryWindowTest::recordingDuringARun() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QVERIFY(!f.HistoryStatus || !f.HistoryStatus->isVisible());
    RecordARun(w, s);
    QVERIFY(w.dialogs.errors.isEmpty());
    QVERIFY(f.HistoryStatus && f.HistoryStatus->isVisible());
    QVERIFY(f.HistoryStatus->text().contains(QStringLiteral("cube.mrvh")));
    QCOMPARE(f.HistoryStatus->toolTip(), s.history);
    QVERIFY(f.HistoryStatus->geometry().left() > f.Blockade->geometry().right());
    QVERIFY(f.HistoryStatus->text().contains(QStringLiteral("5 snapshots")));

    // Committed when the run stopped: another reader sees all of it.
    {
        HistoryFile h(s.history.toStdString(), HistoryFile::Mode::Read);
        QCOMPARE(h.Steps(), (std::vector<std::int64_t>{0, 2, 4, 6, 7}));
        StepSwitches sw;
        sw.Cool = true;
        for (std::int64_t step : h.Steps()) {
            const HistorySnapshot snap = h.Read(step);
            QCOMPARE(snap.info.switches, std::string("Zazidovovi cool"));
            QVERIFY2(snap.record.bytes == After(static_cast<int>(step), sw).bytes, std::to_string(step).c_str());
        }
    }

    // A second run goes on in the same file; switching off closes it.
    f.Rovozivu->setChecked(true);
    RunTo(f, 9);
    f.RecordHistory1->trigger();
    QVERIFY(!f.RecordHistory1->isChecked());
    QVERIFY(!f.Recording());
    QVERIFY(!f.HistoryStatus->isVisible());
    HistoryFile h(s.history.toStdString(), HistoryFile::Mode::Read);
    QCOMPARE(h.Steps(), (std::vector<std::int64_t>{0, 2, 4, 6, 7, 8, 9}));
    QCOMPARE(h.Read(9).info.switches, std::string("Rovozivu cool"));
    QVERIFY(h.Read(9).record.bytes == RecordOf(w.g.Sim()).bytes);
}

void HistoryWindowTest::theLastStepKeepsTheSwitchesItRanWith() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.intAnswers << 10;
    f.RecordHistory1->trigger();
    // Cool is checked together with the Stop click, between two steps (the
    // run held still), after at least 3 steps done without it: no step
    // follows, and the last snapshot has the switches of its step.
    AtStep(f, 3, [&] {
        w.g.HoldRun();
        f.Cool->setChecked(true);
        QTest::mouseClick(f.Go, Qt::LeftButton);
        w.g.ReleaseRun();
    });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(WaitForRunEnd(f));
    const std::int64_t last = w.g.Sim().StepCounter;
    QVERIFY(last >= 3);
    HistoryFile h(s.history.toStdString(), HistoryFile::Mode::Read);
    std::vector<std::int64_t> expected;
    for (std::int64_t k = 0; k < last; k += 10) expected.push_back(k);
    expected.push_back(last);
    QCOMPARE(h.Steps(), expected);
    QCOMPARE(h.Read(last).info.switches, std::string("Zazidovovi"));
    QVERIFY(h.Read(last).record.bytes == After(static_cast<int>(last), StepSwitches{}).bytes);
}

void HistoryWindowTest::recordingWithoutAStateFileAsksForAName() {
    ConfigHome home;  // no StartFile: the spiral figure, no state file
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.intAnswers << 1;  // and the name dialog is cancelled
    f.RecordHistory1->trigger();
    QVERIFY(!f.RecordHistory1->isChecked());
    QVERIFY(!f.Recording());

    const QString chosen = home.path(QStringLiteral("mine.mrvh"));
    w.dialogs.intAnswers << 3;
    w.dialogs.saveAnswers << chosen;
    f.RecordHistory1->trigger();
    QVERIFY(f.RecordHistory1->isChecked());
    QCOMPARE(QString::fromStdString(f.Recording()->path), chosen);
    QCOMPARE(f.Recording()->every, 3);

    // Cancelling K leaves recording off; a file that is no history is refused.
    f.RecordHistory1->trigger();
    const QString text = home.path(QStringLiteral("notes.mrvh"));
    {
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("just some notes\n");
    }
    w.dialogs.intAnswers << 1;
    w.dialogs.saveAnswers << text;
    f.RecordHistory1->trigger();
    QVERIFY(!f.RecordHistory1->isChecked());
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors[0].contains(QStringLiteral(": not a Morvane1 history file")),
             qPrintable(w.dialogs.errors[0]));
}

void HistoryWindowTest::aRecordingFailureStopsRecordingNotTheRun() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    w.dialogs.intAnswers << 1;
    f.RecordHistory1->trigger();
    QVERIFY(f.Recording());
    // Another program takes the write lock between two runs (the first one
    // committed what it recorded): the second run's start cannot record.
    // A failure during a run is told the same way (the document's tests).
    htest::Sql other(s.history.toStdString());
    RunTo(f, 2);
    other.Exec("BEGIN EXCLUSIVE");
    RunTo(f, 6);
    other.Exec("ROLLBACK");
    QCOMPARE(w.g.Sim().StepCounter, 6);
    QVERIFY(!f.RecordHistory1->isChecked());
    QVERIFY(!f.Recording());
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors[0].startsWith(QStringLiteral("Recording stopped: ")), qPrintable(w.dialogs.errors[0]));
    QVERIFY2(w.dialogs.errors[0].contains(QStringLiteral(": locked by another program")),
             qPrintable(w.dialogs.errors[0]));
    // The run's arithmetic went on untouched.
    QVERIFY(RecordOf(w.g.Sim()).bytes == After(6, StepSwitches{}).bytes);
}

void HistoryWindowTest::previewLeavesTheStateAlone() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    const TaonFileRecord before = RecordOf(w.g.Sim());
    const QString x1 = Cell(f, 1, 1);

    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw && hw->isVisible());
    QCOMPARE(hw->FilePath(), s.history);
    QCOMPARE(hw->Steps(), (std::vector<std::int64_t>{0, 2, 4, 6, 7}));
    QVERIFY(f.Go->isEnabled());

    hw->Slider->setValue(1);  // step 2
    QVERIFY(f.previewing());
    QVERIFY(!f.Go->isEnabled());
    QCOMPARE(hw->StepBox->value(), 2);
    QVERIFY2(hw->Info->text().contains(QStringLiteral("Step 2")) &&
                 hw->Info->text().contains(QStringLiteral("Zazidovovi cool")),
             qPrintable(hw->Info->text()));
    StepSwitches cool;
    cool.Cool = true;
    SimState two;
    two.TaonCount = 60;
    UnpackTaonRecord(two, After(2, cool));
    const QString previewX1 = Cell(f, 1, 1);
    QVERIFY(previewX1 != x1);
    QCOMPARE(previewX1, QString::fromStdString(FloatToText(two.PosX[1], '.')));
    QVERIFY(RecordOf(w.g.Sim()).bytes == before.bytes);  // the state is untouched
    QVERIFY(f.HistoryStatus->isVisible());
    QVERIFY2(f.HistoryStatus->text().contains(QStringLiteral("Preview of step 2")), qPrintable(f.HistoryStatus->text()));
    QCOMPARE(w.g.Sim().StepCounter, 7);

    // Go stays off, even when a command enables it during the preview.
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(w.g.Sim().StopFlag);
    f.Daons1->trigger();
    QVERIFY(!f.Go->isEnabled());

    // The step box picks the nearest recorded step.
    hw->StepBox->setValue(5);
    QCOMPARE(hw->Selected()->info.step, 4);
    QCOMPARE(hw->Slider->value(), 2);

    hw->BackButton->click();
    QVERIFY(!f.previewing());
    QVERIFY(f.Go->isEnabled());
    QVERIFY(!f.HistoryStatus->text().contains(QStringLiteral("Preview")));  // recording is still shown
    QCOMPARE(Cell(f, 1, 1), QString::fromStdString(FloatToText(w.g.Sim().PosX[1], '.')));
}

// While a snapshot is previewed, "0" and every command that changes or
// saves the state are off, and the mode buttons and switches show the
// snapshot's; "0" pressed all the same leaves the hidden live state alone.
void HistoryWindowTest::previewLocksTheCommandsThatChangeTheState() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);  // recorded in Zazidovovi with Cool
    f.Cool->setChecked(false);
    f.Rovozivu->setChecked(true);
    f.Blockade->setChecked(true);
    const TaonFileRecord before = RecordOf(w.g.Sim());
    QVERIFY(f.Null00->isEnabled());

    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    hw->Slider->setValue(1);  // step 2
    QVERIFY(f.previewing());
    QVERIFY(!f.Null00->isEnabled());
    for (QAction* a : {f.New1, f.Open1, f.Save1, f.Saveas1, f.Daons1, f.Spiral1}) QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    for (QWidget* c : std::initializer_list<QWidget*>{f.EditDT, f.Zazidovovi, f.Rovozivu, f.CheckBox1, f.CheckBox2,
                                                      f.CheckBox3, f.Cool, f.Blockade})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    QVERIFY(f.Zazidovovi->isChecked() && f.Cool->isChecked() && !f.Blockade->isChecked());

    const QString saved = s.home.path(QStringLiteral("nulled.mrv1"));
    w.dialogs.saveAnswers << saved;
    f.Null00Click();
    QVERIFY(RecordOf(w.g.Sim()).bytes == before.bytes);
    QVERIFY(!QFile::exists(saved));

    hw->BackButton->click();
    QVERIFY(!f.previewing());
    QVERIFY(f.Null00->isEnabled() && f.Go->isEnabled());
    for (QAction* a : {f.New1, f.Open1, f.Save1, f.Saveas1, f.Daons1, f.Spiral1}) QVERIFY(a->isEnabled());
    QVERIFY(f.EditDT->isEnabled() && f.Cool->isEnabled());
    QVERIFY(f.Rovozivu->isChecked() && !f.Cool->isChecked() && f.Blockade->isChecked());
}

void HistoryWindowTest::restoreAndRunGivesTheRecordedSteps() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    const TaonFileRecord atSeven = RecordOf(w.g.Sim());
    f.RecordHistory1->trigger();  // recording off
    f.Cool->setChecked(false);
    f.Rovozivu->setChecked(true);

    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    hw->Slider->setValue(2);  // step 4
    hw->RestoreButton->click();
    QVERIFY(!f.previewing());
    QVERIFY(f.Go->isEnabled());
    QCOMPARE(w.g.Sim().StepCounter, 4);
    QCOMPARE(f.LTime->text(), QStringLiteral("4"));
    QVERIFY(f.Cool->isChecked());
    QVERIFY(f.Zazidovovi->isChecked());
    StepSwitches cool;
    cool.Cool = true;
    QVERIFY(RecordOf(w.g.Sim()).bytes == After(4, cool).bytes);
    QCOMPARE(f.EditDT->text(), QStringLiteral("0.01"));

    // Three more steps with the restored switches give the recorded step 7.
    RunTo(f, 7);
    QVERIFY(RecordOf(w.g.Sim()).bytes == atSeven.bytes);
    QVERIFY(w.dialogs.errors.isEmpty());
}

void HistoryWindowTest::saveAsWritesTheSnapshot() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    hw->Slider->setValue(3);  // step 6
    const QString out = s.home.path(QStringLiteral("six.mrv1"));
    w.dialogs.saveAnswers << out;
    hw->SaveAsButton->click();
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    StepSwitches cool;
    cool.Cool = true;
    const TaonFileRecord six = After(6, cool);
    QCOMPARE(bytes, QByteArray(reinterpret_cast<const char*>(six.bytes.data()), kTaonRecordSize));
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), s.state);  // the current file stays
    QVERIFY(f.previewing());

    // A cancelled dialog writes nothing; a failed write is reported.
    hw->SaveAsButton->click();
    w.dialogs.saveAnswers << s.home.path(QStringLiteral("nofolder/x.mrv1"));
    hw->SaveAsButton->click();
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors[0].contains(QStringLiteral("Path not found")), qPrintable(w.dialogs.errors[0]));
}

void HistoryWindowTest::openingAnotherFile() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    f.RecordHistory1->trigger();
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    hw->Slider->setValue(1);
    QVERIFY(f.previewing());

    // A state file is no history: reported, the shown history stays.
    w.dialogs.openAnswers << s.state;
    hw->OpenButton->click();
    QCOMPARE(w.dialogs.errors.size(), 1);
    QVERIFY2(w.dialogs.errors[0].contains(QStringLiteral(": not a Morvane1 history file")),
             qPrintable(w.dialogs.errors[0]));
    QCOMPARE(hw->FilePath(), s.history);

    // Another history: its snapshots are listed and the preview ends.
    const QString other = s.home.path(QStringLiteral("other.mrvh"));
    {
        HistoryFile h(other.toStdString(), HistoryFile::Mode::Record);
        h.Append(100, RecordOf(LatticeState()), "Rovozivu");
    }
    w.dialogs.openAnswers << other;
    hw->OpenButton->click();
    QCOMPARE(hw->FilePath(), other);
    QCOMPARE(hw->Steps(), (std::vector<std::int64_t>{100}));
    QVERIFY(!f.previewing());

    // A damaged record is reported when chosen.
    htest::Sql(other.toStdString()).Exec("UPDATE snapshot SET record = x'00'");
    hw->SelectIndex(0);
    QCOMPARE(w.dialogs.errors.size(), 2);
    QVERIFY2(w.dialogs.errors[1].contains(QStringLiteral("1 bytes instead of the 3784")),
             qPrintable(w.dialogs.errors[1]));
    QVERIFY(!f.previewing());

    hw->close();
}

// The window opens with the slider and the step box already on the first
// snapshot; choosing it there must preview it all the same.
void HistoryWindowTest::theFirstSnapshotCanBeChosenAtOnce() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    f.RecordHistory1->trigger();
    const std::vector<std::function<void(THistoryWindow&)>> ways = {
        [](THistoryWindow& hw) { QTest::keyClick(hw.Slider, Qt::Key_Home); },
        [](THistoryWindow& hw) {
            hw.StepBox->selectAll();
            QTest::keyClicks(hw.StepBox, QStringLiteral("0"));
            QTest::keyClick(hw.StepBox, Qt::Key_Return);
        },
        [](THistoryWindow& hw) { QTest::keyClick(hw.StepBox, Qt::Key_Enter); },
    };
    for (std::size_t k = 0; k < ways.size(); ++k) {
        f.History1->trigger();
        THistoryWindow* hw = f.HistoryWindow();
        QVERIFY(hw);
        hw->BackClick();
        QVERIFY(!f.previewing());
        if (hw->Selected()) {  // a second round: the window keeps step 0 chosen
            QCOMPARE(hw->Selected()->info.step, 0);
        }
        QCOMPARE(hw->Slider->value(), 0);
        ways[k](*hw);
        QVERIFY2(f.previewing(), qPrintable(QString::number(k)));
        QVERIFY(hw->Selected());
        QCOMPARE(hw->Selected()->info.step, 0);
        QVERIFY(hw->Info->text().contains(QStringLiteral("Step 0")));
        QVERIFY(!f.Go->isEnabled());
        hw->close();
        QVERIFY(!f.previewing());
    }
}

void HistoryWindowTest::playbackShowsEachSnapshotInTurn() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    f.RecordHistory1->trigger();
    const TaonFileRecord live = RecordOf(w.g.Sim());
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    HistoryPlayback& p = *hw->Playback;
    auto shown = [&] { return hw->Selected() ? hw->Selected()->info.step : -1; };

    // The buttons, one after another, from nothing chosen.
    const struct {
        QPushButton* button;
        std::int64_t step;
    } presses[] = {{p.ForwardOneButton, 2}, {p.ForwardOneButton, 4}, {p.BackOneButton, 2}, {p.EndButton, 7},
                   {p.ForwardOneButton, 7}, {p.HomeButton, 0},        {p.BackOneButton, 0}};
    for (const auto& press : presses) {
        press.button->click();
        QCOMPARE(shown(), press.step);
        QCOMPARE(hw->Steps()[static_cast<std::size_t>(hw->Slider->value())], press.step);
        QVERIFY(f.previewing());
        QVERIFY(f.HistoryStatus->text().contains(QStringLiteral("Preview of step %1").arg(press.step)));
    }

    // Played from the first: every snapshot previewed in order (ticks by
    // hand, the timer being slow), a pause at the last.
    p.Speed->setValue(0.1);
    p.PlayButton->click();
    QVERIFY(p.Playing());
    QCOMPARE(p.PlayButton->text(), QStringLiteral("Pause"));
    QCOMPARE(shown(), 0);
    for (std::int64_t step : {2, 4, 6, 7}) {
        QVERIFY(p.Playing());
        p.Tick();
        QCOMPARE(shown(), step);
        QVERIFY(f.HistoryStatus->text().contains(QStringLiteral("Preview of step %1").arg(step)));
    }
    QVERIFY(!p.Playing());
    QCOMPARE(p.PlayButton->text(), QStringLiteral("Play"));
    // The timer plays them as well; the state itself is never touched.
    p.Speed->setValue(60);
    p.HomeButton->click();
    p.PlayButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p.Playing(), 5000);
    QCOMPARE(shown(), 7);
    QVERIFY(f.previewing());
    QVERIFY(RecordOf(w.g.Sim()).bytes == live.bytes);

    // Play at the last starts again from the first; Pause holds the snapshot;
    // Back ends the preview and the playing.
    p.Speed->setValue(2);
    p.PlayButton->click();
    QCOMPARE(shown(), 0);
    p.Tick();
    QCOMPARE(shown(), 2);
    p.PlayButton->click();
    QVERIFY(!p.Playing());
    QTest::qWait(700);
    QCOMPARE(shown(), 2);
    // Faster than the timer ticks: several snapshots a tick (the stride),
    // the last one still shown.
    const struct {
        double speed;
        int stride;
    } strides[] = {{2, 1}, {60, 1}, {61, 2}, {150, 3}, {6000, 100}};
    for (const auto& c : strides) {
        p.Speed->setValue(c.speed);
        QCOMPARE(p.Stride(), c.stride);
        QVERIFY(p.Interval() >= 1000 / HistoryPlayback::kTicksPerSecond - 1);
        QVERIFY2(std::abs(p.Stride() * 1000.0 / p.Interval() / c.speed - 1) < 0.05, qPrintable(QString::number(c.speed)));
    }
    p.Speed->setValue(150);
    p.HomeButton->click();
    if (!p.Playing()) p.Play();
    p.Tick();
    QCOMPARE(shown(), 6);
    p.Tick();
    QCOMPARE(shown(), 7);
    QVERIFY(!p.Playing());
    p.PlayButton->click();
    hw->BackButton->click();
    QVERIFY(!p.Playing());
    QVERIFY(!f.previewing());
    hw->close();
}

// Files dropped on the main window follow File > Open's rule: while a
// snapshot is previewed nothing is opened, neither a state file (which
// replaced the state under the preview) nor a history (which switched the
// History window under it).
void HistoryWindowTest::dropsDuringAPreviewOpenNothing() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    RecordARun(w, s);
    const TaonFileRecord live = RecordOf(w.g.Sim());
    const QString square = s.home.path(QStringLiteral("square.mrv1"));
    WriteState(square, EasySquareState());
    const QString other = s.home.path(QStringLiteral("other.mrvh"));
    {
        HistoryRecorder r(other.toStdString(), 1);
        TaonFileRecord buffer;
        r.Start(0, EasySquareState(), StepSwitches{}, StartRule::Refuse, buffer);
    }
    f.History1->trigger();
    THistoryWindow* hw = f.HistoryWindow();
    QVERIFY(hw);
    hw->Slider->setValue(1);
    QVERIFY(f.previewing());
    for (const QString& file : {square, other}) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = f.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f, &drop);
        Window::settle();
        QVERIFY2(f.previewing(), qPrintable(file));
        QCOMPARE(hw->FilePath(), s.history);
        QVERIFY(RecordOf(w.g.Sim()).bytes == live.bytes);
        QCOMPARE(f.FName->text(), s.state);
    }
    QVERIFY(w.dialogs.errors.isEmpty());
}

// Open during a recorded run ends the recording into the history of the
// file before, with its last snapshot the state the run was held at, and
// says so; the opened state's run goes into no history until Record History
// is checked again. A drop does the same between runs, and the label never
// names a history that is not being written.
void HistoryWindowTest::theRecordingFollowsTheStateFile() {
    Setup s;
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QString square = s.home.path(QStringLiteral("square.mrv1"));
    WriteState(square, EasySquareState());
    w.dialogs.intAnswers << 1;
    f.RecordHistory1->trigger();
    QVERIFY(f.Recording());
    std::int64_t openedAt = -1;
    AtStep(f, 3, [&] {
        openedAt = w.g.Sim().StepCounter;
        w.dialogs.openAnswers << square;
        f.Open1->trigger();
    });
    f.StartRun(300);
    QVERIFY(WaitForRunEnd(f));
    QVERIFY(openedAt >= 3);
    QVERIFY(!f.Recording());
    QVERIFY(!f.RecordHistory1->isChecked());
    QVERIFY(!f.HistoryStatus || !f.HistoryStatus->isVisible());
    QCOMPARE(w.dialogs.infos.size(), 1);
    QVERIFY2(w.dialogs.infos[0].contains(s.history) && w.dialogs.infos[0].contains(QStringLiteral("square.mrvh")),
             qPrintable(w.dialogs.infos[0]));
    QVERIFY(w.dialogs.errors.isEmpty());
    {
        // The cube's run alone, every step up to the one it was held at.
        HistoryFile h(s.history.toStdString(), HistoryFile::Mode::Read);
        const std::vector<std::int64_t> steps = h.Steps();
        QVERIFY(!steps.empty() && steps.back() >= openedAt);
        std::vector<std::int64_t> want;
        for (std::int64_t k = 0; k <= steps.back(); ++k) want.push_back(k);
        QCOMPARE(steps, want);
        for (std::int64_t k : {std::int64_t{1}, steps.back()})
            QVERIFY2(h.Read(k).record.bytes == After(static_cast<int>(k), StepSwitches{}).bytes,
                     std::to_string(k).c_str());
    }

    // Recording the square's runs, then a drop of the cube: the recording
    // ends before anything of the cube is recorded into square.mrvh.
    w.dialogs.intAnswers << 1;
    f.RecordHistory1->trigger();
    QVERIFY(f.Recording());
    QCOMPARE(QString::fromStdString(f.Recording()->path), s.home.path(QStringLiteral("square.mrvh")));
    QVERIFY(f.HistoryStatus->isVisible());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(s.state)});
    const QPoint at = f.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f, &drop);
    Window::settle();
    QCOMPARE(f.FName->text(), s.state);
    QVERIFY(!f.Recording());
    QVERIFY(!f.RecordHistory1->isChecked());
    QVERIFY(!f.HistoryStatus->isVisible());
    QCOMPARE(w.dialogs.infos.size(), 2);
    RunTo(f, 4);
    HistoryFile h(s.home.path(QStringLiteral("square.mrvh")).toStdString(), HistoryFile::Mode::Read);
    QCOMPARE(h.Count(), 0);
}

QTEST_MAIN(HistoryWindowTest)
#include "test_ui_history.moc"
