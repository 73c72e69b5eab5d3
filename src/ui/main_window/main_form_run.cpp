// Run control: Go and Stop, the run of the document's steps that lets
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
        // Until Stop, a fault or the window closing.
        view_->SetPaced(true);
        RunRequest r;
        // Pending events (Stop, the view's controls, the switches) between two
        // steps; the window closing ends the run after the step under way.
        r.betweenSteps = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
        r.abandon = [this] { return closing_; };
        g_.Run(r);
    } else {
        g_.Stop();
    }
}
