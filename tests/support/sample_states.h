// Small ready-made states for tests and benchmarks: the easy square with a
// time step, and a full 60-taon lattice with the easy square's parameters.
#pragma once

#include "core/sim_state.h"
#include "figures/figures.h"

inline SimState EasySquareState(Ext80 dt = 0.001L) {
    SimState s;
    s.TaonCount = 60;
    BuildFigure(s, FigureState{false, 1});
    s.dt = dt;
    return s;
}

inline void SetTaon(SimState& s, int k, Ext80 x, Ext80 y, Ext80 z, Ext80 u = 0, Ext80 v = 0, Ext80 w = 0) {
    s.Present[k] = 1;
    s.PosX[k] = s.NewPosX[k] = s.ShownX[k] = x;
    s.PosY[k] = s.NewPosY[k] = s.ShownY[k] = y;
    s.PosZ[k] = s.NewPosZ[k] = s.ShownZ[k] = z;
    s.VelX[k] = s.NewVelX[k] = u;
    s.VelY[k] = s.NewVelY[k] = v;
    s.VelZ[k] = s.NewVelZ[k] = w;
}

// 60 taons on a slightly irregular 5 x 4 x 3 lattice of spacing about 0.4,
// with small velocities; every group and both parities take part.
inline SimState LatticeState(Ext80 dt = 0.001L) {
    SimState s = EasySquareState(dt);
    for (int k = 1; k <= 60; ++k) {
        const int a = (k - 1) % 5, b = ((k - 1) / 5) % 4, c = (k - 1) / 20;
        const Ext80 jitter = static_cast<Ext80>((k * 37) % 11) / 200;
        SetTaon(s, k, 0.4L * a + jitter, 0.4L * b - jitter / 2, 0.41L * c + jitter / 3,
                jitter / 10, -jitter / 20, static_cast<Ext80>(k % 3) / 100);
    }
    return s;
}

// Two taons on a collision course, interactions off: taon 19 moves onto
// taon 20, which the blockade holds at x = 1; with dt 0.5 they meet within a
// few steps and the step that brings them together faults.
inline SimState CollidingPairState() {
    SimState s = EasySquareState(0.5L);
    for (int k = 1; k <= 4; ++k) s.Present[k] = 0;
    SetTaon(s, 19, 0, 0, 0, 1, 0, 0);
    SetTaon(s, 20, 1, 0, 0);
    return s;
}
