// Run control: Go and Stop, the stepping loop that draws, lists and lets
// pending events through between two steps, and the step count display.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include "core/time_step.h"
#include "ui/common/dialog_seam.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/small_widgets.h"
#include "ui/canvas/view_widget.h"

StepSwitches TMainForm::CurrentSwitches() const {
    StepSwitches sw;
    sw.Rovozivu = Rovozivu->isChecked();
    sw.PeOut = CheckBox1->isChecked();
    sw.Pes1Out = CheckBox2->isChecked();
    sw.Pes2Out = CheckBox3->isChecked();
    sw.Cool = Cool->isChecked();
    sw.Blockade = Blockade->isChecked();
    return sw;
}

void TMainForm::SetRunLook(bool running) {
    goCancelKind_ = running;
    Go->setText(running ? QStringLiteral("Stop") : QStringLiteral("Go"));
    Go->setIcon(GoGlyph(running));
    Go->setProperty("kind", running ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    ShapeRed->SetFill(running ? QColor(255, 0, 0) : QColor(128, 0, 0));
    ShapeLime->SetFill(running ? QColor(0, 128, 0) : QColor(0, 255, 0));
    Images->setEnabled(!running);
    // A disabled submenu must not let its shortcuts through either.
    Daons1->setEnabled(!running);
    Spiral1->setEnabled(!running);
    Null00->setEnabled(!running);
}

void TMainForm::GoClick() {
    if (g_.Sim.StopFlag) {
        if (previewing()) return;  // Go is disabled while a snapshot is previewed
        SetRunLook(true);
        g_.Sim.StopFlag = 0;
        SetNull00Caption(QStringLiteral("0"), QColor(128, 0, 0));
        RunSteps(g_.Sim.StepCounter);
    } else {
        SetRunLook(false);
        g_.Sim.StopFlag = 1;
    }
}

void TMainForm::RunSteps(std::int32_t firstCount) {
    // The listing shows the final state and the graphs sample it, however
    // the run ends.
    struct Ended {
        TMainForm* f;
        ~Ended() {
            f->viewArea()->SetPaced(false);
            f->CatchUpListing();
            emit f->RunEnded();
        }
    } ended{this};
    std::int32_t count = firstCount;
    view_->SetPaced(true);
    RecordingRunStarts();
    StepSwitches lastSw = CurrentSwitches();  // those of the last completed step, for the history
    for (;;) {
        count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + 1u);
        const StepSwitches sw = CurrentSwitches();
        try {
            TimeStep(g_.Sim, sw);
        } catch (const std::exception& e) {
            // The state stays as after the last completed step; the window
            // keeps the running look until the next click on Go.
            RecordingRunEnds(lastSw);
            dialogs_.showError(this, QString::fromLocal8Bit(e.what()));
            return;
        }
        g_.Sim.StepCounter = count;
        lastSw = sw;
        RecordingAfterStep(count, sw);
        if (ShowTime) LTime->setText(QString::number(g_.Sim.StepCounter));
        DrawTaonsAfterStep();
        if (ShowList->isChecked()) ListAfterStep();
        emit StepDone();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (g_.Sim.StopFlag || closing_) {
            RecordingRunEnds(lastSw);
            return;
        }
    }
}

void TMainForm::LTimeDblClick() { ShowTime = !ShowTime; }
