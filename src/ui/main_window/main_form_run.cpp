// Run control: Go and Stop (the document's steps go on a worker; the
// window shows what they did as it is told) and the step count display.
#include <QAction>
#include <QCheckBox>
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

StepSwitches MainFormParts::CurrentSwitches() const {
    StepSwitches sw;
    sw.Rovozivu = Rovozivu->isChecked();
    sw.PeOut = CheckBox1->isChecked();
    sw.Pes1Out = CheckBox2->isChecked();
    sw.Pes2Out = CheckBox3->isChecked();
    sw.Cool = Cool->isChecked();
    sw.Blockade = Blockade->isChecked();
    return sw;
}

void MainFormParts::SetRunLook(bool running) {
    goCancelKind_ = running;
    Go->setText(running ? QStringLiteral("Stop") : QStringLiteral("Go"));
    Go->setIcon(GoGlyph(running));
    Go->setProperty("kind", running ? QStringLiteral("Cancel") : QStringLiteral("OK"));
    ShapeRed->SetFill(running ? QColor(255, 0, 0) : QColor(128, 0, 0));
    ShapeLime->SetFill(running ? QColor(0, 128, 0) : QColor(0, 255, 0));
    // Images, the figures and "0" follow from the document (ApplyCommands).
}

void TMainForm::GoClick() {
    if (!g_.Running()) {
        if (previewing()) return;  // Go is disabled while a snapshot is previewed
        StartRun();  // until Stop, a fault or the window closing
    } else {
        g_.Stop();
    }
}

void TMainForm::StartRun(std::optional<std::int64_t> maxSteps) {
    view_->SetPaced(true);
    RunRequest r;
    r.maxSteps = maxSteps;
    // The trails need the positions of the steps between two pictures.
    r.keepPositions = ViewTrails.length;
    g_.Run(r);
}
