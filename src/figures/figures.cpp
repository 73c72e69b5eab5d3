// The built-in starting configurations: the spiral figure of 19 points made
// of tetrahedra that share faces, and the easy square of four taons at rest.
#include "figures/figures.h"

#include <cmath>

namespace {

Point3 Shown(const SimState& s, int n) { return {s.ShownX[n], s.ShownY[n], s.ShownZ[n]}; }

void SetShown(SimState& s, int n, const Point3& p) {
    s.ShownX[n] = p.x;
    s.ShownY[n] = p.y;
    s.ShownZ[n] = p.z;
}

void BuildSpiral(SimState& s) {
    const Ext80 r = 0.5L / kSinThirdPi;  // centre of the unit triangle to a corner
    const Ext80 a = sqrtl(1.0L - 0.5L * 0.5L);               // height of the unit triangle
    const Ext80 b = sqrtl(a * a - 0.5L * 0.5L);              // height of the apices

    SetShown(s, 1, {0.0L, 0.0L, 0.0L});
    SetShown(s, 2, {1.0L, 0.0L, 0.0L});
    SetShown(s, 3, {0.5L, 0.0L, a});
    SetShown(s, 4, {0.5L, b, a - r});
    SetShown(s, 5, {0.5L, -b, a - r});

    // Each new point reflects the opposite vertex through the centroid of
    // the face (i, j, k).
    struct Step {
        int n, i, j, k, o;
    };
    static constexpr Step kSteps[] = {
        {6, 1, 2, 5, 3},      {7, 1, 2, 6, 5},      {8, 2, 6, 7, 1},      {9, 2, 6, 8, 7},
        {10, 2, 8, 9, 6},     {11, 2, 8, 10, 9},    {12, 2, 10, 11, 8},   {13, 2, 10, 12, 11},
        {14, 10, 12, 13, 2},  {15, 10, 12, 14, 13}, {16, 10, 14, 15, 12}, {17, 10, 14, 16, 15},
        {18, 10, 16, 17, 14}, {19, 10, 16, 18, 17},
    };
    const double w = static_cast<double>((a - r) / r);
    for (const Step& st : kSteps) {
        const Point3 m = WeightedMean(Shown(s, st.i), Shown(s, st.j), 1.0);
        const Point3 g = WeightedMean(m, Shown(s, st.k), w);
        const Point3 o = Shown(s, st.o);
        SetShown(s, st.n, {2 * g.x - o.x, 2 * g.y - o.y, 2 * g.z - o.z});
    }
}

void BuildEasySquare(SimState& s) {
    SetShown(s, 1, {0.212L, 0.212L, -0.212L});
    SetShown(s, 2, {0.212L, 0.212L, 0.212L});
    SetShown(s, 3, {-0.212L, 0.212L, 0.212L});
    SetShown(s, 4, {-0.212L, 0.212L, -0.212L});

    s.A1 = 1.0L;
    s.B1 = 2.718L;
    s.A2 = 1.0L;
    s.B2 = 0.3L;
    s.C2 = 0.671L;
    s.D2 = 1.2L;
    s.A3 = 1.0L;
    s.B3 = 0.3L;
    s.C3 = 0.671L;
    s.D3 = 1.2L;

    for (int n = 1; n <= 4; ++n) {
        s.Present[n] = 1;
        s.VelX[n] = 0;
        s.VelY[n] = 0;
        s.VelZ[n] = 0;
        s.NewVelX[n] = s.VelX[n];
        s.NewVelY[n] = s.VelY[n];
        s.NewVelZ[n] = s.VelZ[n];
        s.PosX[n] = s.ShownX[n];
        s.PosY[n] = s.ShownY[n];
        s.PosZ[n] = s.ShownZ[n];
        s.NewPosX[n] = s.PosX[n];
        s.NewPosY[n] = s.PosY[n];
        s.NewPosZ[n] = s.PosZ[n];
    }
}

}  // namespace

Point3 WeightedMean(const Point3& P, const Point3& Q, double w) {
    const Ext80 we = w;
    const Ext80 d = we + 1;
    return {(we * Q.x + P.x) / d, (we * Q.y + P.y) / d, (we * Q.z + P.z) / d};
}

void BuildFigure(SimState& s, const FigureState& f) {
    for (int n = 1; n <= kMaxTaons; ++n) {
        s.ShownX[n] = 0;
        s.ShownY[n] = 0;
        s.ShownZ[n] = 0;
    }
    if (!f.SpiralMode) {
        BuildEasySquare(s);
        return;
    }
    if (f.FigureKind != 1) return;
    BuildSpiral(s);
}
