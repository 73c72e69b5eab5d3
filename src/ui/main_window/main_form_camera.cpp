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
#include <QToolButton>
#include <utility>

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
void DrawInto(TMainForm& f, Document& g, ViewState& v, ViewWidget& view, F&& what) {
    QtCanvas canvas = view.DrawingCanvas(f.font());
    const Preview* preview = g.Previewed();
    // The drawing works on a copy: the spiral's turned points go back to
    // the document, nothing else.
    SimState drawn;
    bool spiral = false;
    g.DrawShown([&](const SimState& shown, const FigureState& figure) {
        drawn = shown;
        spiral = figure.SpiralMode;
        Scene sc{drawn, v, figure, canvas, ViewArea{f.frameGeometry().width(), f.viewArea()->height()},
                 preview ? preview->switches.Rovozivu : f.Rovozivu->isChecked()};
        sc.trails = preview ? nullptr : f.ShownTrails();
        what(sc);
    });
    if (spiral) g.KeepTurnedFigure(drawn);
}

}  // namespace

void TMainForm::Draw(const std::function<void(Scene&)>& what) {
    DrawInto(*this, g_, View_, *view_, what);
    view_->ShowDrawing();
}

void TMainForm::RedrawViewNow() {
    Draw([](Scene& sc) { RedrawView(sc); });
}

void TMainForm::UpdateCentre() { SetViewCentre(View_, frameGeometry().width(), view_->height()); }

void TMainForm::FormPaint() {
    UpdateCentre();
    if (g_.SpiralMode() && !previewing()) {
        DrawInto(*this, g_, View_, *view_,
                 [](Scene& sc) { DrawSpiral(sc.sim, sc.view, sc.figure, sc.canvas, sc.area); });
        return;
    }
    DrawInto(*this, g_, View_, *view_,
             [](Scene& sc) { DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails); });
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
    MouseDown(View_, button == 1 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left, x, y);
}

void TMainForm::FormMouseUp(int button, int x, int y) {
    const MouseButton b = button == 1 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left;
    const bool spin = ShowSpin->isChecked();
    Draw([&](Scene& sc) { MouseUp(sc, b, x, y, spin); });
}

// The control pad's buttons (DaoTetaClick ... DaoBackClick) and the pan
// and centre items (Left1Click ... MoveToCenterClick): each draws the view
// after its camera move.
void TMainForm::ConnectCameraHandlers() {
    using Move = void (*)(Scene&);
    const std::pair<QToolButton*, Move> pad[] = {
        {DaoTeta, [](Scene& sc) { RotationButton(sc, Axis::Teta, -1); }},
        {DaoTeta1, [](Scene& sc) { RotationButton(sc, Axis::Teta, +1); }},
        {DaoPsi, [](Scene& sc) { RotationButton(sc, Axis::Psi, -1); }},
        {DaoPsi1, [](Scene& sc) { RotationButton(sc, Axis::Psi, +1); }},
        {DaoPhi, [](Scene& sc) { RotationButton(sc, Axis::Phi, +1); }},
        {DaoPhi1, [](Scene& sc) { RotationButton(sc, Axis::Phi, -1); }},
        {DaoStop, [](Scene& sc) { StopButton(sc); }},
        {DaoForvard, [](Scene& sc) { ZoomIn(sc); }},
        {DaoBack, [](Scene& sc) { ZoomOut(sc); }},
    };
    for (const auto& [button, move] : pad) connect(button, &QToolButton::clicked, this, [this, m = move] { Draw(m); });
    const std::pair<QAction*, Move> items[] = {
        {Left1, [](Scene& sc) { ::Pan(sc, PanDirection::Left); }},
        {Right1, [](Scene& sc) { ::Pan(sc, PanDirection::Right); }},
        {Up1, [](Scene& sc) { ::Pan(sc, PanDirection::Up); }},
        {Down1, [](Scene& sc) { ::Pan(sc, PanDirection::Down); }},
        {MoveToCenter, [](Scene& sc) { ::MoveToCenter(sc); }},
    };
    for (const auto& [item, move] : items) connect(item, &QAction::triggered, this, [this, m = move] { Draw(m); });

    // TrackBarChange: the pad's step.
    connect(TrackBar, &QSlider::valueChanged, this, [this] { SetTrackBarSteps(View_, TrackBar->value()); });
    // ShowSpinClick: the action is checkable, the trigger has already
    // inverted the mark; no redraw.
    connect(ShowSpin, &QAction::triggered, this, [this] { View_.SpinOn = ShowSpin->isChecked(); });
    // ShowNumbersOfPointsClick.
    connect(ShowNumbersOfPoints, &QAction::triggered, this, [this] {
        View_.ShowNumbers = ShowNumbersOfPoints->isChecked();
        RedrawViewNow();
    });
}

void TMainForm::TimerTimer() {
    if (View_.SpinOn) RedrawViewNow();
}


