// The one state of the 3-D view: view angles, pending increments, rotation
// matrix, scale, centre, pan offsets, step sizes, the last pixel of every
// slot, mouse anchors and the view flags.
#pragma once

#include <array>
#include <cstdint>

#include "core/ext80.h"
#include "core/sim_state.h"

using Matrix3 = std::array<std::array<Ext80, 3>, 3>;

inline constexpr Matrix3 kIdentity3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

using SlotPixels = std::array<std::int32_t, kMaxTaons + 1>;

struct ViewState {
    // Accumulated view angles about model x, y, z (taon view).
    Ext80 ViewTeta = 0, ViewPsi = 0, ViewPhi = 0;
    // Pending increments about x, y, z.
    Ext80 DeltaTeta = 0, DeltaPsi = 0, DeltaPhi = 0;
    Matrix3 RotMatrix = kIdentity3;
    Ext80 Scale = 0;  // a model unit is Scale/2 pixels
    std::int32_t CentreX = 0, CentreY = 0;
    Ext80 ShiftX = 0, ShiftY = 0;  // pan offsets in pixels
    Ext80 AngleStep = 0, ZoomStep = 0, ShiftStep = 0;
    // Last projection of each slot; ScreenOk is false when that projection
    // was not finite or did not fit a 32-bit pixel (the point is not drawn).
    SlotPixels ScreenX{}, ScreenY{};
    std::array<bool, kMaxTaons + 1> ScreenOk{};
    std::int32_t LeftDownX = 0, LeftDownY = 0;
    std::int32_t RightDownX = 0, RightDownY = 0;
    bool SpinOn = false;
    bool ShowNumbers = false;
    bool ListVelocities = false;
};
