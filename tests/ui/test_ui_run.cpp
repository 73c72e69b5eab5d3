// Run control: the Go/Stop looks, step counting, the steps the run does, the
// count display, the listing switch, Enter and Escape, arithmetic faults,
// closing the window and modal dialogs during a run.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/number_text.h"
#include "core/time_step.h"
#include "support/sample_states.h"
#include "ui/common/decimal_separator.h"
#include "ui/common/event_hook.h"
#include "ui/main_window/small_widgets.h"
#include "support/document_access.h"
#include "ui_fixture.h"

namespace {

bool SamePositions(const SimState& a, const SimState& b) {
    for (int k = 1; k <= 60; ++k)
        if (a.PosX[k] != b.PosX[k] || a.PosY[k] != b.PosY[k] || a.PosZ[k] != b.PosZ[k] || a.VelX[k] != b.VelX[k] ||
            a.ShownZ[k] != b.ShownZ[k])
            return false;
    return true;
}

QString Cell(TMainForm& f, int col, int row) { return f.DaonsTable->model()->index(row, col).data().toString(); }

struct Look {
    QString text, kind;
    QColor red, lime;
    bool images, null00, daons;
};

Look LookOf(TMainForm& f) {
    return {f.Go->text(), f.Go->property("kind").toString(), f.ShapeRed->Fill(), f.ShapeLime->Fill(),
            f.Images->isEnabled(), f.Null00->isEnabled(), f.Daons1->isEnabled()};
}

}  // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void goStopLooksAndCounting();
    void countDisplayAndListingSwitch();
    void enterStartsEscapeStops();
    void faultEndsTheRunWithItsMessage();
    void closingTheWindowEndsTheRun();
    void modalDialogHoldsTheRun();
    void openDuringARunGoesOnFromTheOpenedState();
    void programEndsWhenClosedDuringARun();
    void listingAndViewFollowTheScreensPace();
};

void RunTest::goStopLooksAndCounting() {
    ConfigHome home;
    const SimState start = LatticeState(0.0005L);
    StartWith(home, start);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QVERIFY(f.Go->isEnabled());
    f.Cool->setChecked(true);
    f.Blockade->setChecked(true);
    f.Rovozivu->setChecked(true);
    f.FName->setText(QStringLiteral("marker"));

    Look during{};
    AtStep(f, 1, [&] {
        during = LookOf(f);
        QTest::keyClick(&f, Qt::Key_F5);                     // the figure commands are off during a run
        QTest::mouseClick(f.DaoForvard, Qt::LeftButton);     // the camera works
    });
    AtStep(f, 3, [&] { QTest::mouseClick(f.Go, Qt::LeftButton); });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    // The click returns at once: the steps go on a worker.
    QVERIFY(f.runUnderWay());
    QVERIFY(WaitForRunEnd(f));

    QCOMPARE(during.text, QStringLiteral("Stop"));
    QCOMPARE(during.kind, QStringLiteral("Cancel"));
    QCOMPARE(during.red, QColor(255, 0, 0));
    QCOMPARE(during.lime, QColor(0, 128, 0));
    QVERIFY(!during.images && !during.null00 && !during.daons);
    QCOMPARE(f.Null00->palette().color(QPalette::ButtonText), QColor(128, 0, 0));
    QCOMPARE(f.FName->text(), QStringLiteral("marker"));
    QCOMPARE(w.view.Scale, 129.0L);

    // The window shows the worker's last step, and it is that many steps of
    // the simulation with the window's switches.
    const int first = w.g.Sim().StepCounter;
    QVERIFY(first >= 3);
    SimState ref = start;
    ref.TaonCount = 60;
    StepSwitches sw;
    sw.Rovozivu = sw.Cool = sw.Blockade = true;
    for (int k = 0; k < first; ++k) TimeStep(ref, sw);
    QVERIFY(SamePositions(w.g.Sim(), ref));
    QCOMPARE(w.g.Sim().PosX[20], start.PosX[20]);  // held by the blockade
    QVERIFY(w.g.Sim().PosX[19] != start.PosX[19]);
    const Look after = LookOf(f);
    QCOMPARE(after.text, QStringLiteral("Go"));
    QCOMPARE(after.kind, QStringLiteral("OK"));
    QCOMPARE(after.red, QColor(128, 0, 0));
    QCOMPARE(after.lime, QColor(0, 255, 0));
    QVERIFY(after.images && after.null00 && after.daons);
    QVERIFY(w.g.Sim().StopFlag);
    // Stopped means stopped: no step comes after the end was told.
    QTest::qWait(50);
    QCOMPARE(w.g.Sim().StepCounter, first);

    // A second run goes on from the last count and the last state.
    AtStep(f, first + 2, [&] { QTest::mouseClick(f.Go, Qt::LeftButton); });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(WaitForRunEnd(f));
    const int second = w.g.Sim().StepCounter;
    QVERIFY(second >= first + 2);
    for (int k = first; k < second; ++k) TimeStep(ref, sw);
    QVERIFY(SamePositions(w.g.Sim(), ref));
}

void RunTest::countDisplayAndListingSwitch() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    const QString firstCell = Cell(f, 1, 1);

    // Listing hidden: the table keeps the values of the start of the run.
    f.ShowList->setChecked(false);
    QTest::mouseDClick(f.LTime, Qt::LeftButton);
    QVERIFY(f.ShowTime);
    RunTo(f, 2);
    QCOMPARE(f.LTime->text(), QStringLiteral("2"));
    QCOMPARE(Cell(f, 1, 1), firstCell);

    // Count frozen after a second double click; the listing follows the run.
    QTest::mouseDClick(f.LTime, Qt::LeftButton);
    QVERIFY(!f.ShowTime);
    f.ShowList->setChecked(true);
    RunTo(f, 4);
    QCOMPARE(w.g.Sim().StepCounter, 4);
    QCOMPARE(f.LTime->text(), QStringLiteral("2"));
    QVERIFY(Cell(f, 1, 1) != firstCell);
    QCOMPARE(Cell(f, 1, 1), QString::fromStdString(FloatToText(w.g.Sim().PosX[1], '.')));
}

void RunTest::enterStartsEscapeStops() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.EditDT->setFocus();
    bool escapeWasCancel = false;
    AtStep(f, 2, [&] {
        escapeWasCancel = f.goHasCancelKind();
        QTest::keyClick(f.EditDT, Qt::Key_Return);  // no default button while running
        QTest::keyClick(f.EditDT, Qt::Key_Escape);
    });
    QTest::keyClick(f.EditDT, Qt::Key_Return);
    QVERIFY(WaitForRunEnd(f));
    QVERIFY(escapeWasCancel);
    const int stoppedAt = w.g.Sim().StepCounter;
    QVERIFY(stoppedAt >= 2);
    QVERIFY(w.g.Sim().StopFlag);
    QVERIFY(!f.goHasCancelKind());
    QTest::keyClick(f.EditDT, Qt::Key_Escape);  // stopped: Escape does nothing
    QTest::qWait(20);
    QCOMPARE(w.g.Sim().StepCounter, stoppedAt);
    QVERIFY(!f.runUnderWay());

    // A step typed into the box is taken over before Enter starts the run.
    f.EditDT->setText(QStringLiteral("-0") + QLocale::system().decimalPoint() + QStringLiteral("002"));
    Ext80 dtOfTheRun = 0;
    AtStep(f, stoppedAt + 1, [&] {
        dtOfTheRun = w.g.Sim().dt;
        QTest::keyClick(f.EditDT, Qt::Key_Escape);
    });
    QTest::keyClick(f.EditDT, Qt::Key_Return);
    QVERIFY(WaitForRunEnd(f));
    QCOMPARE(dtOfTheRun, -0.002L);
    const int second = w.g.Sim().StepCounter;
    QVERIFY(second > stoppedAt);
    QVERIFY(w.dialogs.errors.isEmpty());
    // A text that is no number is reported and the run does not start.
    f.EditDT->setText(QStringLiteral("-"));
    QTest::keyClick(f.EditDT, Qt::Key_Return);
    QCOMPARE(w.dialogs.errors, QStringList{QStringLiteral("'-' is not a valid floating point value")});
    QVERIFY(!w.g.WorkerAlive());
    QCOMPARE(w.g.Sim().StepCounter, second);
    QCOMPARE(w.g.Sim().dt, -0.002L);
    QVERIFY(w.g.Sim().StopFlag);
    QVERIFY(!f.goHasCancelKind());
}

void RunTest::faultEndsTheRunWithItsMessage() {
    ConfigHome home;
    SimState s = LatticeState(0.001L);
    SetTaon(s, 2, s.PosX[1], s.PosY[1], s.PosZ[1]);  // two taons at one point: r = 0
    StartWith(home, s);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(WaitForRunEnd(f));
    QCOMPARE(w.dialogs.errors, QStringList{QStringLiteral("Floating point division by zero")});
    QCOMPARE(w.g.Sim().StepCounter, 0);
    SimState loaded = w.g.Sim();
    UnpackTaonRecord(loaded, w.g.Record());  // the file's state
    QVERIFY(SamePositions(w.g.Sim(), loaded));
    // The window keeps the running look; the next click is a Stop click.
    QVERIFY(!w.g.Sim().StopFlag);
    QCOMPARE(f.Go->text(), QStringLiteral("Stop"));
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QCOMPARE(f.Go->text(), QStringLiteral("Go"));
    QCOMPARE(w.dialogs.errors.size(), 1);
    QTest::mouseClick(f.Go, Qt::LeftButton);  // a new run, failing again
    QVERIFY(WaitForRunEnd(f));
    QCOMPARE(w.dialogs.errors.size(), 2);
}

void RunTest::closingTheWindowEndsTheRun() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    // The run ends as a Stop click ends it: the document's listeners hear it,
    // and the window waits for the worker's last step.
    struct Heard : DocumentListener {
        int stopped = 0, ended = 0;
        void RunningChanged(bool running) override { stopped += running ? 0 : 1; }
        void RunEnded() override { ++ended; }
    } heard;
    w.g.AddListener(&heard);
    bool aliveAfterClose = true;
    AtStep(f, 2, [&] {
        f.close();
        aliveAfterClose = w.g.WorkerAlive();
    });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QTRY_VERIFY(!f.isVisible());
    w.g.RemoveListener(&heard);
    QVERIFY(!aliveAfterClose);
    QCOMPARE(heard.stopped, 1);
    QCOMPARE(heard.ended, 1);
    QVERIFY(!w.g.Running());
    const int last = w.g.Sim().StepCounter;
    QVERIFY(last >= 2);
    QTest::qWait(50);
    QCOMPARE(w.g.Sim().StepCounter, last);  // no step after the window closed
}

// A modal window (a file dialog, the editor, a message) holds the run: the
// worker waits between two steps until it closes.
void RunTest::modalDialogHoldsTheRun() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    int atOpen = -1, whileOpen = -1;
    AtStep(f, 1, [&] {
        QDialog dlg(&f);
        QTimer::singleShot(0, &dlg, [&] { atOpen = w.g.Sim().StepCounter; });
        QTimer::singleShot(150, &dlg, [&] {
            whileOpen = w.g.Sim().StepCounter;
            dlg.accept();
        });
        dlg.exec();
        AtStep(f, atOpen + 2, [&] { QTest::mouseClick(f.Go, Qt::LeftButton); });
    });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(WaitForRunEnd(f));
    QVERIFY(atOpen >= 1);
    QCOMPARE(whileOpen, atOpen);
    QVERIFY(w.g.Sim().StepCounter >= atOpen + 2);  // and goes on after it
}

// Open during a run is a command between two steps, not a run inside a
// run: Go has returned long before, the opened state is in place at once,
// and the run goes on from it, counting on.
void RunTest::openDuringARunGoesOnFromTheOpenedState() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    const SimState square = EasySquareState();
    const QString other = home.path(QStringLiteral("square.mrv1"));
    WriteState(other, square);
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QString timeAtOpen;
    int countBefore = -1;
    AtStep(f, 2, [&] {
        countBefore = w.g.Sim().StepCounter;
        w.dialogs.openAnswers << other;
        f.Open1->trigger();
        timeAtOpen = f.LTime->text();
        QVERIFY(SamePositions(w.g.Sim(), square));
        QCOMPARE(w.g.Sim().StepCounter, 0);
        // The run's next step counts on from where it was.
        AtStep(f, countBefore + 1, [&] { QTest::mouseClick(f.Go, Qt::LeftButton); });
    });
    QTest::mouseClick(f.Go, Qt::LeftButton);
    QVERIFY(f.runUnderWay());
    QVERIFY(WaitForRunEnd(f));
    QCOMPARE(timeAtOpen, QStringLiteral("0"));
    QCOMPARE(QString::fromStdString(w.g.CurrentFileName()), other);
    // The count went on from the run's own count; the state is the opened
    // one after some steps of the run.
    const int last = w.g.Sim().StepCounter;
    QVERIFY(last > countBefore);
    SimState ref = square;
    ref.TaonCount = w.g.Sim().TaonCount;
    bool found = false;
    for (int k = 1; k <= last - 2 && !found; ++k) {
        TimeStep(ref, StepSwitches{});
        found = SamePositions(w.g.Sim(), ref);
    }
    QVERIFY(found);
}

// During a run the listing's texts are written only for a repaint of the
// grid, and the view's picture reaches the screen at most about 60 times a
// second; the user still sees the last step when the run stops, when the
// listing is switched off and while a modal window holds the run.
void RunTest::listingAndViewFollowTheScreensPace() {
    ConfigHome home;
    StartWith(home, LatticeState(0.0001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QAbstractItemModel* m = f.DaonsTable->model();
    auto cell = [&] { return m->index(1, 1).data().toString(); };
    auto current = [&] { return QString::fromStdString(FloatToText(w.g.Sim().PosX[1], DecimalSeparator())); };
    QString announced = cell();
    QObject::connect(m, &QAbstractItemModel::dataChanged, &f, [&] { announced = cell(); });
    int steps = 0, unannounced = 0, paints = 0, paintedStep = -1;
    QObject::connect(&f, &TMainForm::StepDone, &f, [&] {
        ++steps;
        if (cell() != announced) ++unannounced;
    });
    QElapsedTimer clock;
    EventHook paintsOfTheView(f.viewArea(), [&](QEvent* e) {
        if (e->type() == QEvent::Paint) {
            ++paints;
            paintedStep = w.g.Sim().StepCounter;
        }
        return false;
    });
    clock.start();
    QTimer::singleShot(400, &f, [&] { f.Go->click(); });
    f.Go->click();
    QVERIFY(WaitForRunEnd(f));
    const qint64 ms = clock.elapsed();
    QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
    QCOMPARE(unannounced, 0);
    QVERIFY2(paints <= ms / 16 + 3, qPrintable(QStringLiteral("%1 paints in %2 ms, %3 steps").arg(paints).arg(ms).arg(steps)));
    QCOMPARE(cell(), current());  // the last step, once the run has stopped
    QTRY_COMPARE(paintedStep, w.g.Sim().StepCounter);  // and its picture
    // The screen shows that picture whole, though paints cover only what the
    // drawings changed (the box over the view aside): after the run, and
    // after a zoom out that moves every point inwards.
    auto screenShowsThePicture = [&] {
        QWidget* view = f.viewArea();
        const QPoint at = view->mapTo(&f, QPoint(0, 0));
        const int below = f.Blockade->geometry().bottom() + 1;
        const QRect part(0, below, view->width(), view->height() - below);
        const QImage screen =
            f.screen()->grabWindow(f.winId(), at.x(), at.y() + below, part.width(), part.height()).toImage();
        return screen.convertToFormat(QImage::Format_RGB32) == w.picture().copy(part);
    };
    QVERIFY(screenShowsThePicture());
    QTest::mouseClick(f.DaoBack, Qt::LeftButton);
    QTRY_VERIFY(screenShowsThePicture());

    // Switched off during a run: the listing keeps the step shown then.
    QString whenSwitchedOff;
    AtStep(f, w.g.Sim().StepCounter + 3, [&] {
        f.ShowList->setChecked(false);
        whenSwitchedOff = current();
        AtStep(f, w.g.Sim().StepCounter + 3, [&] { f.Go->click(); });
    });
    f.Go->click();
    QVERIFY(WaitForRunEnd(f));
    QVERIFY(whenSwitchedOff != current());
    QCOMPARE(cell(), whenSwitchedOff);

    // A modal window over the window holds the run at the step the listing
    // shows.
    f.ShowList->setChecked(true);
    QString shownWhileHeld, heldAt;
    AtStep(f, w.g.Sim().StepCounter + 3, [&] {
        QDialog dlg(&f);
        QTimer::singleShot(0, &dlg, [&] {
            shownWhileHeld = cell();
            heldAt = current();
            dlg.accept();
        });
        dlg.exec();
        f.Go->click();
    });
    f.Go->click();
    QVERIFY(WaitForRunEnd(f));
    QCOMPARE(shownWhileHeld, heldAt);
}

void RunTest::programEndsWhenClosedDuringARun() {
    ConfigHome home;
    StartWith(home, LatticeState(0.001L));
    Window w;
    w.show();
    TMainForm& f = *w.form;
    QTimer::singleShot(0, &f, [&f] { f.Go->click(); });
    AtStep(f, 2, [&f] { f.close(); });
    QTimer guard;  // a run that outlived the window would never return
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        Setup(w.g).Sim().StopFlag = 1;
        QCoreApplication::exit(1);
    });
    guard.start(20000);
    const int rc = QApplication::exec();
    QVERIFY(!timedOut);
    QCOMPARE(rc, 0);
    QVERIFY(w.g.Sim().StepCounter >= 2);
    QVERIFY(!w.g.WorkerAlive());
}

QTEST_MAIN(RunTest)
#include "test_ui_run.moc"
