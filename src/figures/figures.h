// The two built-in starting configurations: the 19-point spiral figure
// (shown coordinates only) and the easy square (a ready-to-run state).
#pragma once

#include <cstdint>

#include "core/sim_state.h"

// sin(x) correctly rounded, for x the Ext80 nearest pi/3
// (0x8.60a91c16b9b2c23p-3): the spiral figure's one sine, a constant so
// that the figure does not depend on the C library.
inline constexpr Ext80 kSinThirdPi = 0xd.db3d742c265539dp-4L;

struct FigureState {
    bool SpiralMode = false;       // the view shows the spiral figure
    std::int32_t FigureKind = 0;   // 1 is the spiral figure
};

struct Point3 {
    Ext80 x = 0, y = 0, z = 0;
};

// Coordinate by coordinate (w*Q + P) / (w + 1), in Ext80.
Point3 WeightedMean(const Point3& P, const Point3& Q, double w);

// Zeroes the shown coordinates of all 60 slots, then builds the easy square
// (SpiralMode false) or the spiral figure (SpiralMode true, FigureKind 1).
void BuildFigure(SimState& s, const FigureState& f);
