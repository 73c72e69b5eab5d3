// Camera arithmetic on the view state.
#include "view/camera.h"

#include "view/scene_drawing.h"
#include "view/spiral_drawing.h"

void RedrawView(Scene& sc) {
    // Whether a redraw is a spiral or a taon drawing depends only on figure.SpiralMode.
    if (sc.figure.SpiralMode)
        DrawSpiral(sc.sim, sc.view, sc.figure, sc.canvas, sc.area);
    else
        DrawTaons(sc.sim, sc.view, sc.canvas, sc.area, sc.rovozivu, sc.trails);
}

namespace {

Ext80& DeltaOf(ViewState& v, Axis a) {
    // Any axis other than Teta and Psi maps to the Phi fields.
    return a == Axis::Teta ? v.DeltaTeta : a == Axis::Psi ? v.DeltaPsi : v.DeltaPhi;
}
Ext80& AngleOf(ViewState& v, Axis a) {
    return a == Axis::Teta ? v.ViewTeta : a == Axis::Psi ? v.ViewPsi : v.ViewPhi;
}

void ClearIncrements(ViewState& v) { v.DeltaTeta = v.DeltaPsi = v.DeltaPhi = 0; }

}  // namespace

void RotationButton(Scene& sc, Axis axis, int sign) {
    ViewState& v = sc.view;
    Ext80& delta = DeltaOf(v, axis);
    // With AngleStep 0.01 and sign -1, a zero Delta becomes -0.01, and in taon view ViewTeta 0.5
    // becomes 0.49.
    delta = sign > 0 ? delta + v.AngleStep : delta - v.AngleStep;
    if (sc.figure.SpiralMode) {
        // Spiral view leaves the view angles as they are; DrawSpiral gets the change through the
        // Delta in the view state.
        DrawSpiral(sc.sim, v, sc.figure, sc.canvas, sc.area);
    } else {
        AngleOf(v, axis) += delta;
        DrawTaons(sc.sim, v, sc.canvas, sc.area, sc.rovozivu, sc.trails);
    }
    delta = 0;
}

void StopButton(Scene& sc) {
    ClearIncrements(sc.view);
    RedrawView(sc);
}

void ZoomIn(Scene& sc) {
    // With ZoomStep 5, Scale 120 becomes 135.
    sc.view.Scale = sc.view.Scale + 3 * sc.view.ZoomStep;
    RedrawView(sc);
}

void ZoomOut(Scene& sc) {
    ViewState& v = sc.view;
    // With ZoomStep 5, Scale 60 goes down by 15 to 45, while Scale 40, below 45, is divided to 8.
    if (v.Scale >= 9 * v.ZoomStep)
        v.Scale = v.Scale - 3 * v.ZoomStep;
    else
        v.Scale = v.Scale / v.ZoomStep;
    RedrawView(sc);
}

void Pan(Scene& sc, PanDirection d) {
    ViewState& v = sc.view;
    switch (d) {
        case PanDirection::Left: v.ShiftX = v.ShiftX - v.ShiftStep; break;
        case PanDirection::Right: v.ShiftX = v.ShiftX + v.ShiftStep; break;
        // Up lowers ShiftY and Down raises it.
        case PanDirection::Up: v.ShiftY = v.ShiftY - v.ShiftStep; break;
        case PanDirection::Down: v.ShiftY = v.ShiftY + v.ShiftStep; break;
    }
    RedrawView(sc);
}

void MoveToCenter(Scene& sc) {
    // Only scale and shift are reset; view angles and increments are kept.
    sc.view.Scale = 120;
    sc.view.ShiftX = 0;
    sc.view.ShiftY = 0;
    RedrawView(sc);
}

void SetTrackBarSteps(ViewState& v, int position) {
    struct Row {
        Ext80 angle, zoom;
    };
    static constexpr Row kTable[11] = {
        {0.0005L, 0.5L}, {0.001L, 1}, {0.002L, 2}, {0.003L, 3}, {0.005L, 5}, {0.01L, 7},
        {0.05L, 10},     {0.1L, 15},  {0.5L, 20},  {1, 30},     {2, 50},
    };
    // A position outside 0..10 leaves both steps unchanged; position 5 gives angle 0.005 and zoom
    // 5.
    if (position < 0 || position > 10) return;
    v.AngleStep = kTable[position].angle;
    v.ZoomStep = kTable[position].zoom;
}

void MouseDown(ViewState& v, MouseButton b, std::int32_t x, std::int32_t y) {
    if (b == MouseButton::Right) {
        v.RightDownX = x;
        v.RightDownY = y;
    } else {
        // Any button other than Right, Middle included, records the left press point, which
        // MouseUp uses for it too.
        v.LeftDownX = x;
        v.LeftDownY = y;
    }
}

void MouseUp(Scene& sc, MouseButton b, std::int32_t x, std::int32_t y, bool spinChecked) {
    ViewState& v = sc.view;
    const bool right = b == MouseButton::Right;
    // The difference is taken in 64 bits, so two 32-bit coordinates cannot overflow it.
    const std::int64_t dx = std::int64_t{x} - (right ? v.RightDownX : v.LeftDownX);
    const std::int64_t dy = std::int64_t{y} - (right ? v.RightDownY : v.LeftDownY);
    if (right) {
        if (dx != 0) v.DeltaPsi = v.DeltaPsi - static_cast<Ext80>(dx) * v.AngleStep;
        if (dy != 0) v.Scale = v.Scale - static_cast<Ext80>(dy) * v.ZoomStep;
    } else {
        // A left drag from (100, 50) to (130, 40) with AngleStep 0.01 lowers DeltaPhi by 0.3 and
        // changes DeltaTeta by -0.1. A right drag 20 pixels down with ZoomStep 5 lowers Scale by
        // 100.
        if (dx != 0) v.DeltaPhi = v.DeltaPhi - static_cast<Ext80>(dx) * v.AngleStep;
        if (dy != 0) v.DeltaTeta = v.DeltaTeta + static_cast<Ext80>(dy) * v.AngleStep;
    }
    if (sc.figure.SpiralMode) {
        DrawSpiral(sc.sim, v, sc.figure, sc.canvas, sc.area);
    } else {
        if (right) {
            v.ViewPsi = v.ViewPsi + v.DeltaPsi;
        } else {
            v.ViewPhi = v.ViewPhi + v.DeltaPhi;
            v.ViewTeta = v.ViewTeta + v.DeltaTeta;
        }
        DrawTaons(sc.sim, v, sc.canvas, sc.area, sc.rovozivu, sc.trails);
        // Taon view always clears the increments after applying them; only spiral view with
        // ShowSpin checked keeps them.
        ClearIncrements(v);
    }
    if (!spinChecked) ClearIncrements(v);
}
