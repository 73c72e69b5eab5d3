/*
 * Checks the camera controls (zoom, pan, centring, the track-bar step table, rotation buttons and
 * mouse drags) by driving them through a Rig and reading back the ViewState, the SimState and the
 * canvas. Rig bundles simulation, view, figure state and a recording canvas into one Scene. Each
 * control is expected to redraw. draws() counts the FillRect calls, so it serves as a redraw
 * counter. The taon view folds the rotation steps into the View angles, while the spiral view
 * turns the figure's shown points by the standing Delta increments.
 */
#include <gtest/gtest.h>

#include "figures/figures.h"
#include "recording_canvas.h"
#include "view/camera.h"
#include "view/rotation.h"
#include "view_fixture.h"

namespace {

// The tests change r.view or r.figure and then see the effect through scene, so scene refers to
// these members. scene must stay declared after them, because members are initialised in
// declaration order.
struct Rig {
    SimState sim = EmptyState();
    ViewState view = StartView();
    FigureState figure{false, 1};
    RecordingCanvas canvas{400, 240};
    Scene scene{sim, view, figure, canvas, ViewArea{400, 240}, false};

    // With spiral false, slot 1 holds a single taon at (1, 0, 0), which the start view puts 60
    // pixels right of the centre. With spiral true, the sim holds the built figure instead.
    explicit Rig(bool spiral = false) {
        figure.SpiralMode = spiral;
        if (spiral) BuildFigure(sim, figure);
        else PlaceTaon(sim, 1, 1, 0, 0);
    }
    // Each redraw clears the view area with one FillRect, so the rectangle count equals the number
    // of redraws.
    size_t draws() const { return static_cast<size_t>(canvas.rects); }
};

}  // namespace

// The cases pin both branches of ZoomOut. With step 3, scale 120 becomes 111 and scale 27 becomes
// 18 (each loses 9), but scale 20 is divided by 3. With step 1, scale 9 drops to 6, but scale 8 is
// divided by 1 and stays 8. Steps 0.5 and negative scales take the dividing branch.
TEST(Camera, ZoomOutSubtractsOrDivides) {
    struct Case {
        Ext80 zoom, scale, want;
    } cases[] = {
        {3, 120, 111}, {3, 27, 18}, {3, 20, 20 / 3.0L}, {1, 8, 8}, {1, 9, 6}, {0.5L, 4, 8}, {3, -30, -10},
    };
    for (const Case& c : cases) {
        Rig r;
        r.view.ZoomStep = c.zoom;
        r.view.Scale = c.scale;
        ZoomOut(r.scene);
        EXPECT_EQ(r.view.Scale, c.want) << double(c.zoom) << " " << double(c.scale);
        // Every zoom redraws exactly once, whichever branch it took.
        EXPECT_EQ(r.draws(), 1u);
    }
    // ZoomIn with the start step of 3 adds 9: 120 becomes 129.
    Rig r;
    ZoomIn(r.scene);
    EXPECT_EQ(r.view.Scale, 129);
}

// The pan step is 5: two lefts give ShiftX -10 and one down gives ShiftY +5. The redraw reprojects
// taon 1 from 260 to 250.
TEST(Camera, PanAndMoveToCenter) {
    Rig r;
    Pan(r.scene, PanDirection::Left);
    Pan(r.scene, PanDirection::Left);
    Pan(r.scene, PanDirection::Down);
    EXPECT_EQ(r.view.ShiftX, -10);
    EXPECT_EQ(r.view.ShiftY, 5);
    EXPECT_EQ(r.view.ScreenX[1], 250);  // 60 right of centre 200, 10 to the left
    EXPECT_EQ(r.view.ScreenY[1], 105);
    Pan(r.scene, PanDirection::Right);
    Pan(r.scene, PanDirection::Up);
    EXPECT_EQ(r.view.ShiftX, -5);
    EXPECT_EQ(r.view.ShiftY, 0);
    r.view.Scale = 7;
    r.view.ViewTeta = 0.25L;
    // MoveToCenter restores scale 120 and zero shifts but leaves the view angles alone. The total
    // of six draws covers the five pans plus this one.
    MoveToCenter(r.scene);
    EXPECT_EQ(r.view.Scale, 120);
    EXPECT_EQ(r.view.ShiftX, 0);
    EXPECT_EQ(r.view.ShiftY, 0);
    EXPECT_EQ(r.view.ViewTeta, 0.25L);  // angles untouched
    EXPECT_EQ(r.draws(), 6u);
}

// Track-bar positions 0 to 10 select the angle step and the zoom step from fixed tables; every
// position is checked.
TEST(Camera, TrackBarTable) {
    const Ext80 angle[] = {0.0005L, 0.001L, 0.002L, 0.003L, 0.005L, 0.01L, 0.05L, 0.1L, 0.5L, 1, 2};
    const Ext80 zoom[] = {0.5L, 1, 2, 3, 5, 7, 10, 15, 20, 30, 50};
    for (int p = 0; p <= 10; ++p) {
        ViewState v;
        SetTrackBarSteps(v, p);
        EXPECT_EQ(v.AngleStep, angle[p]) << p;
        EXPECT_EQ(v.ZoomStep, zoom[p]) << p;
    }
}

// In the taon view a button adds ±AngleStep straight to the View angle, and the Delta increment
// stays zero.
TEST(Camera, RotationButtonsInTaonViewFoldIntoTheAngles) {
    Rig r;
    const Ext80 before = r.view.ViewTeta;
    RotationButton(r.scene, Axis::Teta, +1);  // DaoTeta1
    EXPECT_EQ(r.view.ViewTeta, 0.01L);
    EXPECT_EQ(r.view.DeltaTeta, 0);
    RotationButton(r.scene, Axis::Teta, -1);  // DaoTeta
    // Turning +1 then -1 lands near the start rather than exactly on it, so a tolerance is used.
    EXPECT_NEAR(double(r.view.ViewTeta), double(before), 1e-18);
    EXPECT_EQ(r.view.DeltaTeta, 0);
    EXPECT_EQ(r.draws(), 2u);

    // Standing increments from the spiral view: the axis of the button adds
    // its standing increment, the others keep theirs.
    r.view.DeltaPhi = 0.2L;
    r.view.DeltaPsi = 0.3L;
    // Phi -1 gives ViewPhi = 0.2 - 0.01 and clears DeltaPhi. DeltaPsi, on another axis, keeps its
    // 0.3.
    RotationButton(r.scene, Axis::Phi, -1);
    EXPECT_EQ(r.view.ViewPhi, 0.2L - 0.01L);
    EXPECT_EQ(r.view.DeltaPhi, 0);
    EXPECT_EQ(r.view.DeltaPsi, 0.3L);
}

// In the spiral view a button turns the sim's shown points once. The button's step (teta 0.01) and
// the standing psi 0.02 enter the matrix as its first and second angles.
TEST(Camera, RotationButtonInSpiralViewTurnsTheFigureOnceByAllIncrements) {
    Rig r(true);
    const SimState built = r.sim;
    r.view.DeltaPsi = 0.02L;  // a standing spin
    RotationButton(r.scene, Axis::Teta, +1);
    const Matrix3 m = RotationMatrix(0.01L, 0.02L, 0);
    for (int k = 1; k <= 19; ++k) {
        // The comparison is exact, so the code must form the same product sums in the same order.
        EXPECT_EQ(r.sim.ShownX[k], m[0][0] * built.ShownX[k] + m[0][1] * built.ShownY[k] + m[0][2] * built.ShownZ[k]);
        EXPECT_EQ(r.sim.ShownZ[k], m[2][0] * built.ShownX[k] + m[2][1] * built.ShownY[k] + m[2][2] * built.ShownZ[k]);
    }
    // The button's step is applied once and not stored, and the standing DeltaPsi survives.
    EXPECT_EQ(r.view.DeltaTeta, 0);
    EXPECT_EQ(r.view.DeltaPsi, 0.02L);
    EXPECT_EQ(r.view.ViewTeta, 0);  // view angles are not used
    EXPECT_EQ(r.draws(), 1u);

    // StopButton clears the standing increments. The following redraw then leaves point 7 where it
    // was.
    StopButton(r.scene);
    EXPECT_EQ(r.view.DeltaPsi, 0);
    const SimState stopped = r.sim;
    MoveToCenter(r.scene);
    EXPECT_EQ(r.sim.ShownX[7], stopped.ShownX[7]);  // stands still
}

// A left drag of (+10, -5) pixels gives ViewPhi -10 steps and ViewTeta -5 steps: horizontal motion
// turns phi, vertical motion turns teta, both negated.
TEST(Camera, LeftAndRightDrags) {
    Rig r;
    MouseDown(r.view, MouseButton::Left, 100, 100);
    MouseUp(r.scene, MouseButton::Left, 110, 95, false);
    EXPECT_EQ(r.view.ViewPhi, -10 * 0.01L);
    EXPECT_EQ(r.view.ViewTeta, -5 * 0.01L);
    EXPECT_EQ(r.view.DeltaPhi, 0);

    // A right drag of (+3, +10) lowers Scale by 10 × ZoomStep = 30 and turns psi by -3 angle
    // steps.
    MouseDown(r.view, MouseButton::Right, 50, 50);
    MouseUp(r.scene, MouseButton::Right, 53, 60, false);  // 10 pixels down
    EXPECT_EQ(r.view.Scale, 120 - 30);
    EXPECT_EQ(r.view.ViewPsi, -3 * 0.01L);

    // A middle press is stored as a left press. The earlier right press at x 50 is kept.
    MouseDown(r.view, MouseButton::Middle, 7, 7);  // stored as a left press
    EXPECT_EQ(r.view.LeftDownX, 7);
    EXPECT_EQ(r.view.RightDownX, 50);

    const size_t before = r.draws();
    const ViewState v0 = r.view;
    MouseDown(r.view, MouseButton::Right, 20, 20);
    MouseUp(r.scene, MouseButton::Right, 20, 20, false);  // no movement: nothing added, still redrawn
    EXPECT_EQ(r.view.Scale, v0.Scale);
    EXPECT_EQ(r.view.ViewPsi, v0.ViewPsi);
    EXPECT_EQ(r.draws(), before + 1);
}

// In the spiral view with spin on, drag amounts become standing DeltaTeta increments and add up
// over drags. A drag with spin off clears all three increments.
TEST(Camera, DragInSpiralViewWithSpinLeavesIncrementsStanding) {
    Rig r(true);
    MouseDown(r.view, MouseButton::Left, 0, 0);
    MouseUp(r.scene, MouseButton::Left, 0, 3, true);
    EXPECT_EQ(r.view.DeltaTeta, 3 * 0.01L);
    MouseDown(r.view, MouseButton::Left, 0, 0);
    MouseUp(r.scene, MouseButton::Left, 0, 2, true);  // further drags add
    EXPECT_EQ(r.view.DeltaTeta, 3 * 0.01L + 2 * 0.01L);
    MouseDown(r.view, MouseButton::Left, 0, 0);
    MouseUp(r.scene, MouseButton::Left, 4, 0, false);  // spin off: all cleared
    EXPECT_EQ(r.view.DeltaTeta, 0);
    EXPECT_EQ(r.view.DeltaPhi, 0);

    // Standing increments survive a switch to the taons; the next drag adds
    // those of its axes and clears all three.
    r.view.DeltaTeta = 0.1L;
    r.view.DeltaPhi = 0.2L;
    r.view.DeltaPsi = 0.3L;
    r.figure.SpiralMode = false;
    MouseDown(r.view, MouseButton::Left, 0, 0);
    // The vertical drag of 1 adds 0.01 to the standing 0.1. Phi keeps its 0.2 because the drag has
    // no horizontal part.
    MouseUp(r.scene, MouseButton::Left, 0, 1, true);
    EXPECT_EQ(r.view.ViewTeta, 0.1L + 0.01L);
    EXPECT_EQ(r.view.ViewPhi, 0.2L);
    // Psi belongs to the right button, so its 0.3 is not folded into ViewPsi, yet DeltaPsi is
    // still cleared.
    EXPECT_EQ(r.view.ViewPsi, 0);
    EXPECT_EQ(r.view.DeltaPsi, 0);
}
