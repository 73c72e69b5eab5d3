// The view as start-up leaves it, for the view tests.
#pragma once

#include "core/sim_state.h"
#include "view/view_state.h"

// Scale 120 gives 60 pixels per unit. The shift step is 5, the zoom step 3 and the angle step
// 0.01. All other fields keep their ViewState defaults.
inline ViewState StartView(int centreX = 200, int centreY = 100) {
    ViewState v;
    v.Scale = 120;
    v.CentreX = centreX;
    v.CentreY = centreY;
    v.ShiftStep = 5;
    v.ZoomStep = 3;
    v.AngleStep = 0.01L;
    return v;
}

// Marks slot k present and writes the point into Pos, NewPos and Shown, so every reader sees the
// same place.
inline void PlaceTaon(SimState& s, int k, Ext80 x, Ext80 y, Ext80 z) {
    s.Present[k] = 1;
    s.PosX[k] = s.NewPosX[k] = s.ShownX[k] = x;
    s.PosY[k] = s.NewPosY[k] = s.ShownY[k] = y;
    s.PosZ[k] = s.NewPosZ[k] = s.ShownZ[k] = z;
}

// Sets 60 slots and marks none of them present.
inline SimState EmptyState() {
    SimState s;
    s.TaonCount = 60;
    return s;
}
