// The main window as a view of the document: what it shows when the
// document tells it of a new state, a run's steps, the recording or the
// preview (DocumentView), and the one place that turns its commands on and
// off (ApplyCommands).
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ui/common/dialog_seam.h"
#include "ui/common/widget_placing.h"
#include "ui/main_window/main_form.h"
#include "ui/main_window/main_form_document.h"
#include "ui/main_window/small_widgets.h"
#include "ui/canvas/view_widget.h"
#include "view/camera.h"
#include "view/scene_drawing.h"
#include "view/spiral_drawing.h"
#include "view/trails.h"

namespace {

QString Local8(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

DocumentView::DocumentView(TMainForm& f) : f_(f) { f_.g_.AddListener(this); }
DocumentView::~DocumentView() { f_.g_.RemoveListener(this); }

void DocumentView::DrawTaonsNow() {
    f_.Draw([](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails); });
}

void DocumentView::DrawTaonsAfterStep() {
    f_.Draw([](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails, true); });
}

void DocumentView::DrawSpiralNow() {
    f_.Draw([](Scene& sc) { DrawSpiral(sc.sim, sc.view, sc.figure, sc.canvas, sc.area); });
}

TMainForm::~TMainForm() {
    g_.Stop();
    g_.WaitForRunEnd();
    if (runHeld_) g_.ReleaseRun();
    g_.SetWake(nullptr, std::chrono::milliseconds(0));
    g_.SetConflictQuestion(nullptr);
}

void MainFormParts::ApplyCommands() {
    const EnabledCommands e = g_.Enabled();
    Go->setEnabled(e.go);
    Null00->setEnabled(e.nullVelocity);
    Images->setEnabled(e.images);
    // A disabled submenu must not let its shortcuts through either.
    Daons1->setEnabled(e.figures);
    Spiral1->setEnabled(e.figures);
    New1->setEnabled(e.newState);
    Open1->setEnabled(e.open);
    Save1->setEnabled(e.save);
    Saveas1->setEnabled(e.saveAs);
    UpdateEditMenu();
    for (QWidget* w : std::initializer_list<QWidget*>{EditDT, Zazidovovi, Rovozivu, CheckBox1, CheckBox2, CheckBox3,
                                                      Cool, Blockade})
        w->setEnabled(e.editState);
}

void MainFormParts::ShowSwitches(const StepSwitches& shown) {
    const StepSwitches sw = shown;  // may be the document's own, which the buttons' changes write
    showingSwitches_ = true;
    (sw.Rovozivu ? Rovozivu : Zazidovovi)->setChecked(true);
    CheckBox1->setChecked(sw.PeOut);
    CheckBox2->setChecked(sw.Pes1Out);
    CheckBox3->setChecked(sw.Pes2Out);
    Cool->setChecked(sw.Cool);
    Blockade->setChecked(sw.Blockade);
    showingSwitches_ = false;
    g_.SetSwitches(sw);  // ignored during a preview
}

void TMainForm::ConnectSwitches() {
    g_.SetSwitches(CurrentSwitches());
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{Zazidovovi, Rovozivu, CheckBox1, CheckBox2,
                                                                      CheckBox3, Cool, Blockade})
        connect(b, &QAbstractButton::toggled, this, [this] {
            // While a snapshot is previewed they show its switches, not the
            // live ones.
            if (!previewing() && !showingSwitches_) g_.SetSwitches(CurrentSwitches());
        });
}

void DocumentView::FileNameChanged(const std::string& shown) { ShowBoxText(f_.FName, Local8(shown)); }

// Every new state (start-up, Open, New, Taons, Spiral, a restored snapshot)
// is shown here.
void DocumentView::StateReplaced(const StateChange& c) {
    f_.ApplyCommands();
    if (c.stepReset) f_.LTime->setText(QString::number(f_.g_.Sim().StepCounter));
    if (c.switches) f_.ShowSwitches(f_.g_.Switches());
    // A state put back by Undo or Redo: "Yes Null" no longer tells of it.
    if (c.source == StateSource::Undo) f_.SetNull00Caption(QStringLiteral("0"), QColor(128, 0, 0));
    if (c.source == StateSource::StartUp) {
        // The first paint of the window draws it.
        f_.FillListingNow();
        f_.ShowParameters();
        return;
    }
    // A state file opened (by the menu, a drop or the command line) or
    // saved by the editor's OK goes first in Open Recent.
    if (c.source == StateSource::Open || c.source == StateSource::New)
        f_.RememberRecentFile(Local8(f_.g_.CurrentFileName()));
    ClearTrails(f_.ViewTrails);
    if (c.spiral) {
        DrawSpiralNow();
    } else if (c.drawLater) {
        // The repaint of the window that follows draws it and refills the listing.
        f_.view_->RequestFullPaint();
    } else {
        DrawTaonsNow();
        f_.FillListingNow();
    }
    if (c.parameters) f_.ShowParameters();
}

void DocumentView::CommentLoaded(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& l : lines) text << Local8(l);
    f_.Comment->setPlainText(text.join(QLatin1Char('\n')));
}

void DocumentView::CommandsChanged() { f_.ApplyCommands(); }

void DocumentView::UndoChanged() {
    f_.UpdateEditMenu();
    // The title's "*": the state is not the one last opened or saved.
    f_.setWindowModified(f_.g_.Modified());
}

void DocumentView::RunningChanged(bool running) {
    f_.SetRunLook(running);
    if (running) f_.SetNull00Caption(QStringLiteral("0"), QColor(128, 0, 0));
}

void DocumentView::StepDone() {
    if (f_.ShowTime) f_.LTime->setText(QString::number(f_.g_.Sim().StepCounter));
    // The steps the screen did not show still leave their trail.
    if (Trails* t = f_.ShownTrails(); t && !f_.g_.StepsBetween().empty()) {
        SimState at = f_.g_.Sim();
        for (const ShownPositions& p : f_.g_.StepsBetween()) {
            at.ShownX = p.x;
            at.ShownY = p.y;
            at.ShownZ = p.z;
            ProjectTaons(at, f_.View_);
            RecordTrails(*t, at, f_.View_);
        }
    }
    DrawTaonsAfterStep();
    if (f_.ShowList->isChecked()) f_.ListAfterStep();
    emit f_.StepDone();
}

void DocumentView::RunFault(const std::string& message) { f_.dialogs_.showError(&f_, Local8(message)); }

void DocumentView::RunEnded() {
    // The listing shows the final state however the run ends.
    f_.view_->SetPaced(false);
    f_.CatchUpListing();
}

void DocumentView::RecordingChanged(bool now) {
    // A recording that a dialog at its start cancelled ends unchecked.
    if (!f_.g_.Recording()) f_.RecordHistory1->setChecked(false);
    f_.UpdateRecordingStatus(now);
}

void DocumentView::RecordingEnded(const std::string& note) {
    // The label names no history now; the note says where the next run records.
    f_.RecordHistory1->setChecked(false);
    f_.UpdateRecordingStatus(true);
    f_.dialogs_.showInfo(&f_, Local8(note));
}

void DocumentView::RecordingStopped(const std::string& why) {
    f_.RecordHistory1->setChecked(false);
    f_.UpdateRecordingStatus(true);
    f_.dialogs_.showError(&f_, QStringLiteral("Recording stopped: ") + Local8(why));
}

void DocumentView::PreviewChanged() {
    f_.ShowSwitches(f_.g_.ShownSwitches());
    f_.ApplyCommands();
    f_.UpdateRecordingStatus(true);
    if (f_.previewing()) {
        DrawTaonsNow();
    } else {
        f_.RedrawViewNow();
    }
    f_.FillListingNow();
}

void DocumentView::VelocitiesNulled() {
    f_.SetNull00Caption(QStringLiteral("Yes Null"), QColor(128, 0, 0));
    f_.FillListingNow();  // no position changed: nothing to redraw
}
