// Painting and the camera: the paint and resize handlers, the control pad,
// mouse drags, pan keys, move to center, the track bar, spin and numbers.
#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>

#include "ui/main_window/main_form.h"
#include "ui/canvas/qt_canvas.h"
#include "ui/canvas/view_widget.h"
#include "view/camera.h"
#include "view/projection.h"
#include "view/scene_drawing.h"
#include "view/spiral_drawing.h"

namespace {

// Draws the simulation's state, or the previewed snapshot in its own mode.
template <class F>
void DrawInto(TMainForm& f, Global& g, ViewWidget& view, F&& what, SimState* preview = nullptr,
              bool previewRovozivu = false) {
    QtCanvas canvas = view.DrawingCanvas(f.font());
    static const FigureState taonsShown{};  // a previewed snapshot is never the spiral
    Scene sc{preview ? *preview : g.Sim, g.View, preview ? taonsShown : g.Figure, canvas,
             ViewArea{f.frameGeometry().width(), f.viewArea()->height()},
             preview ? previewRovozivu : f.Rovozivu->isChecked()};
    sc.trails = preview ? nullptr : f.ShownTrails();
    what(sc);
}

}  // namespace

void TMainForm::Draw(const std::function<void(Scene&)>& what) {
    DrawInto(*this, g_, *view_, what, preview_.get(), previewRovozivu_);
    view_->ShowDrawing();
}

void TMainForm::RedrawViewNow() {
    Draw([](Scene& sc) { RedrawView(sc); });
}

void TMainForm::DrawTaonsNow() {
    Draw([](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails); });
}

void TMainForm::DrawTaonsAfterStep() {
    Draw([](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails, true); });
}

void TMainForm::DrawSpiralNow() {
    Draw([](Scene& sc) { DrawSpiral(sc.sim, sc.view, sc.figure, sc.canvas, sc.area); });
}

void TMainForm::UpdateCentre() { SetViewCentre(g_.View, frameGeometry().width(), view_->height()); }

void TMainForm::FormPaint() {
    UpdateCentre();
    if (g_.Figure.SpiralMode && !preview_) {
        DrawInto(*this, g_, *view_,
                 [](Scene& sc) { DrawSpiral(sc.sim, sc.view, sc.figure, sc.canvas, sc.area); });
        return;
    }
    g_.CurrentFileName = g_.StartLine;
    DrawInto(*this, g_, *view_,
             [](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails); }, preview_.get(),
             previewRovozivu_);
    FillListingNow();
}

void TMainForm::FormResize() {
    UpdateCentre();
    const int L = Panel1->x();
    FName->resize(L - 2, FName->height());
    Comment->resize(L - 2, PageControl->height() - 29);
    PageControl->resize(L - 5, PageControl->height());
    DaonsTable->resize(L - 7, DaonsTable->height());
    SetListingColumnWidth(qMax(0, (L - 35) / 6));
    RedrawViewNow();
    // The window system repaints a resized window: that paint draws afresh.
    view_->RequestFullPaint();
}

void TMainForm::FormMouseDown(int button, int x, int y) {
    MouseDown(g_.View, button == 1 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left, x, y);
}

void TMainForm::FormMouseUp(int button, int x, int y) {
    const MouseButton b = button == 1 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left;
    const bool spin = ShowSpin->isChecked();
    Draw([&](Scene& sc) { MouseUp(sc, b, x, y, spin); });
}

void TMainForm::DaoTetaClick() { Draw([](Scene& sc) { RotationButton(sc, Axis::Teta, -1); }); }
void TMainForm::DaoTeta1Click() { Draw([](Scene& sc) { RotationButton(sc, Axis::Teta, +1); }); }
void TMainForm::DaoPsiClick() { Draw([](Scene& sc) { RotationButton(sc, Axis::Psi, -1); }); }
void TMainForm::DaoPsi1Click() { Draw([](Scene& sc) { RotationButton(sc, Axis::Psi, +1); }); }
void TMainForm::DaoPhiClick() { Draw([](Scene& sc) { RotationButton(sc, Axis::Phi, +1); }); }
void TMainForm::DaoPhi1Click() { Draw([](Scene& sc) { RotationButton(sc, Axis::Phi, -1); }); }
void TMainForm::DaoStopClick() { Draw([](Scene& sc) { StopButton(sc); }); }
void TMainForm::DaoForvardClick() { Draw([](Scene& sc) { ZoomIn(sc); }); }
void TMainForm::DaoBackClick() { Draw([](Scene& sc) { ZoomOut(sc); }); }
void TMainForm::Left1Click() { Draw([](Scene& sc) { ::Pan(sc, PanDirection::Left); }); }
void TMainForm::Right1Click() { Draw([](Scene& sc) { ::Pan(sc, PanDirection::Right); }); }
void TMainForm::Up1Click() { Draw([](Scene& sc) { ::Pan(sc, PanDirection::Up); }); }
void TMainForm::Down1Click() { Draw([](Scene& sc) { ::Pan(sc, PanDirection::Down); }); }
void TMainForm::MoveToCenterClick() { Draw([](Scene& sc) { ::MoveToCenter(sc); }); }

void TMainForm::TrackBarChange() { SetTrackBarSteps(g_.View, TrackBar->value()); }

void TMainForm::ShowSpinClick() {
    // The action is checkable: the trigger has already inverted the mark.
    g_.View.SpinOn = ShowSpin->isChecked();
}

void TMainForm::TimerTimer() {
    if (g_.View.SpinOn) RedrawViewNow();
}

void TMainForm::ShowNumbersOfPointsClick() {
    g_.View.ShowNumbers = ShowNumbersOfPoints->isChecked();
    RedrawViewNow();
}
