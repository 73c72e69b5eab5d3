// The camera controls and the redraw they end with: rotation buttons, stop,
// zoom, pan, move to center, track bar steps and mouse drags, all on the
// view state, drawing through the current mode's procedure.
#pragma once

#include <cstdint>

#include "core/sim_state.h"
#include "figures/figures.h"
#include "view/canvas.h"
#include "view/trails.h"
#include "view/view_area.h"
#include "view/view_state.h"

// What a redraw needs: the shared state, the surface and the current mode.
struct Scene {
    SimState& sim;
    ViewState& view;
    const FigureState& figure;
    Canvas& canvas;
    ViewArea area;
    bool rovozivu = false;
    Trails* trails = nullptr;  // drawn under the taons when set (Analysis > Trails)
};

// DrawSpiral in spiral view, else DrawTaons.
void RedrawView(Scene& sc);

enum class Axis { Teta, Psi, Phi };

// Delta += sign * AngleStep; spiral view: DrawSpiral; taon view: view angle
// += Delta, DrawTaons; then that Delta := 0.
void RotationButton(Scene& sc, Axis axis, int sign);
// All increments := 0, redraw.
void StopButton(Scene& sc);
void ZoomIn(Scene& sc);
// Scale - 3*ZoomStep while Scale >= 9*ZoomStep, else Scale / ZoomStep.
void ZoomOut(Scene& sc);

enum class PanDirection { Left, Right, Up, Down };
void Pan(Scene& sc, PanDirection d);
// Scale 120, no shift, redraw.
void MoveToCenter(Scene& sc);

// AngleStep and ZoomStep of a track bar position 0..10 (no redraw).
void SetTrackBarSteps(ViewState& v, int position);

enum class MouseButton { Left, Right, Middle };
void MouseDown(ViewState& v, MouseButton b, std::int32_t x, std::int32_t y);
// The drag from the press to (x, y): right button turns about y and zooms,
// others turn about z and x. spinChecked: the ShowSpin check mark.
void MouseUp(Scene& sc, MouseButton b, std::int32_t x, std::int32_t y, bool spinChecked);
