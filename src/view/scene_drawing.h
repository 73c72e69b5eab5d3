// The taon view: every present taon as a 2 x 2 square in its colour, by
// parity (Rovozivu) or by group (Zazidovovi), optionally with its number.
#pragma once

#include "core/sim_state.h"
#include "view/canvas.h"
#include "view/trails.h"
#include "view/view_area.h"
#include "view/view_state.h"

// Red for odd slots, lime for even ones.
Rgb ParityColour(int slot);
// Yellow for PE, fuchsia for PES1, aqua for PES2.
Rgb GroupColour(int slot, int taonCount);

// The colour of a taon's point in the current mode.
Rgb TaonColour(int slot, int taonCount, bool rovozivu);

// Builds the view matrix and projects the present taons' shown positions
// (pixels into ScreenX, ScreenY, ScreenOk).
void ProjectTaons(const SimState& s, ViewState& v);

// Builds the view matrix, projects the present taons (pixels into ScreenX,
// ScreenY), clears the view area, draws all squares, then all numbers when
// ShowNumbers is set. With trails (the Analysis menu's option), the new
// pixels are first added to them when recordTrails is set (after a step),
// and the trails are drawn on the cleared area before the squares; without,
// the picture is the plain view.
void DrawTaons(const SimState& s, ViewState& v, Canvas& c, const ViewArea& area, bool rovozivu,
               Trails* trails = nullptr, bool recordTrails = false);
