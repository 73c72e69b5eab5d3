// The spiral figure: its 19 points turned in place by the pending
// increments at every drawing, then drawn as a wire frame of 51 segments
// (three white, the rest red), optionally numbered in lime.
#pragma once

#include <array>

#include "core/sim_state.h"
#include "figures/figures.h"
#include "view/canvas.h"
#include "view/view_area.h"
#include "view/view_state.h"

inline constexpr int kSpiralPoints = 19;
inline constexpr int kSpiralSegments = 51;

struct SpiralSegment {
    int a = 0, b = 0;
    bool white = false;
};

// The segments in drawing order.
const std::array<SpiralSegment, kSpiralSegments>& SpiralSegments();

// Turns points 1..n of the shown coordinates by RotMatrix, stores them back
// and stores their pixels into ScreenX, ScreenY.
void ProjectFigurePoints(SimState& s, ViewState& v, int n);

// Builds the increment matrix, clears the view area and, for figure kind 1,
// turns, projects and draws the figure.
void DrawSpiral(SimState& s, ViewState& v, const FigureState& f, Canvas& c, const ViewArea& area);
