// The starting figures: the spiral figure's 19 points and the easy square.
#include "figures/figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A state in which every field has a distinct non-zero value.
SimState Filled() {
    // Defaults first, then every field is overwritten below, so any field BuildFigure writes,
    // clears or leaves alone shows against these values.
    SimState s;
    s.StopFlag = 1;
    s.StepCounter = 77;
    s.TaonCount = 60;
    s.dt = 0.125L;
    Ext80 v = 0.5L;
    // The ten coefficients take 1.75, 3.0, 4.25 and so on up to 13.0, each 1.25 above the last;
    // multiples of 0.25 are exact in binary, so the exact comparisons later don't hinge on
    // rounding.
    for (Ext80* p : {&s.A1, &s.B1, &s.A2, &s.B2, &s.C2, &s.D2, &s.A3, &s.B3, &s.C3, &s.D3}) {
        *p = (v += 1.25L);
    }
    SlotReals* arrays[] = {&s.ShownX, &s.ShownY,  &s.ShownZ, &s.PosX,    &s.NewPosX,
                           &s.PosY,   &s.NewPosY, &s.PosZ,   &s.NewPosZ, &s.VelX,
                           &s.NewVelX, &s.VelY,   &s.NewVelY, &s.VelZ,   &s.NewVelZ};
    for (SlotReals* a : arrays) {
        // The arrays continue from 13.0 in steps of 0.75, so the first ShownX slot holds 13.75 and
        // no two slots of any array are equal.
        for (Ext80& x : *a) x = (v += 0.75L);
    }
    // Presence alternates across slots 0 to kMaxTaons inclusive: even slots get 0, odd slots 1.
    for (int n = 0; n <= kMaxTaons; ++n) s.Present[n] = static_cast<std::uint8_t>(n % 2 ? 1 : 0);
    return s;
}

// Every field but the shown coordinates.
void ExpectSameExceptShown(const SimState& a, const SimState& b) {
    EXPECT_EQ(a.StopFlag, b.StopFlag);
    EXPECT_EQ(a.StepCounter, b.StepCounter);
    EXPECT_EQ(a.TaonCount, b.TaonCount);
    EXPECT_EQ(a.dt, b.dt);
    EXPECT_EQ(a.A1, b.A1);
    EXPECT_EQ(a.B1, b.B1);
    EXPECT_EQ(a.A2, b.A2);
    EXPECT_EQ(a.B2, b.B2);
    EXPECT_EQ(a.C2, b.C2);
    EXPECT_EQ(a.D2, b.D2);
    EXPECT_EQ(a.A3, b.A3);
    EXPECT_EQ(a.B3, b.B3);
    EXPECT_EQ(a.C3, b.C3);
    EXPECT_EQ(a.D3, b.D3);
    EXPECT_EQ(a.PosX, b.PosX);
    EXPECT_EQ(a.NewPosX, b.NewPosX);
    EXPECT_EQ(a.PosY, b.PosY);
    EXPECT_EQ(a.NewPosY, b.NewPosY);
    EXPECT_EQ(a.PosZ, b.PosZ);
    EXPECT_EQ(a.NewPosZ, b.NewPosZ);
    EXPECT_EQ(a.VelX, b.VelX);
    EXPECT_EQ(a.NewVelX, b.NewVelX);
    EXPECT_EQ(a.VelY, b.VelY);
    EXPECT_EQ(a.NewVelY, b.NewVelY);
    EXPECT_EQ(a.VelZ, b.VelZ);
    EXPECT_EQ(a.NewVelZ, b.NewVelZ);
    EXPECT_EQ(a.Present, b.Present);
}

// Adds the three shown arrays to the comparison, so two states pass only if every compared field
// matches.
void ExpectSame(const SimState& a, const SimState& b) {
    ExpectSameExceptShown(a, b);
    EXPECT_EQ(a.ShownX, b.ShownX);
    EXPECT_EQ(a.ShownY, b.ShownY);
    EXPECT_EQ(a.ShownZ, b.ShownZ);
}

// The range includes kMaxTaons; streaming the slot number names which slot was not zero when a
// check fails.
void ExpectShownZeroFrom(const SimState& s, int first) {
    for (int n = first; n <= kMaxTaons; ++n) {
        EXPECT_EQ(s.ShownX[n], 0) << "slot " << n;
        EXPECT_EQ(s.ShownY[n], 0) << "slot " << n;
        EXPECT_EQ(s.ShownZ[n], 0) << "slot " << n;
    }
}

// Uses the shown coordinates only, so it measures the figure BuildFigure wrote, not the positions.
Ext80 Distance(const SimState& s, int i, int j) {
    const Ext80 dx = s.ShownX[i] - s.ShownX[j];
    const Ext80 dy = s.ShownY[i] - s.ShownY[j];
    const Ext80 dz = s.ShownZ[i] - s.ShownZ[j];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// With the first field true, kind 1 is the spiral, and the test below shows kinds 0, 2 and -1
// build nothing; kSquare, with the first field false, builds the four-taon square.
constexpr FigureState kSpiral{true, 1};
constexpr FigureState kSquare{false, 1};

// The expected values fit (P + w·Q) / (1 + w): for w = 1, x = (3 + 0) / 2 = 1.5 and z = (−6 + 6) /
// 2 = 0; for w = 2, z = (−6 + 12) / 3 = 2.
TEST(WeightedMean, DividesTheSegmentInTheRatioWToOne) {
    const Point3 p{3, 0, -6}, q{0, 3, 6};
    const Point3 mid = WeightedMean(p, q, 1.0);
    EXPECT_EQ(mid.x, 1.5L);
    EXPECT_EQ(mid.y, 1.5L);
    EXPECT_EQ(mid.z, 0);
    // w = 2: two thirds of the way from P to Q.
    const Point3 g = WeightedMean(p, q, 2.0);
    EXPECT_EQ(g.x, 1);
    EXPECT_EQ(g.y, 2);
    EXPECT_EQ(g.z, 2);
    // w = 0: P itself.
    const Point3 z = WeightedMean(p, q, 0.0);
    EXPECT_EQ(z.x, 3);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, -6);
}

TEST(SpiralFigure, MatchesThePointTable) {
    const double table[19][3] = {
        {0, 0, 0},
        {1, 0, 0},
        {0.5, 0, 0.8660254038},
        {0.5, 0.7071067812, 0.2886751346},
        {0.5, -0.7071067812, 0.2886751346},
        {0.5, -0.4714045208, -0.6735753141},
        {0.5, 0.3928371007, -0.7377253440},
        {1.3333333333, -0.0523782801, -0.9408671053},
        {1.3888888889, -0.7420256346, -0.3385696023},
        {1.9814814815, -0.0581980890, -0.1793824910},
        {1.4876543210, 0.6683080552, -0.4082634620},
        {1.6460905350, 0.4591182576, 0.5491031367},
        {1.5973936900, -0.4010279428, 0.6547438924},
        {2.4833104710, -0.0000718495, 0.6829763587},
        {2.4765279683, 0.6682601555, 0.0470541105},
        {2.9814560788, -0.0524581129, -0.1820044846},
        {2.4876373859, -0.7420788564, 0.1673388115},
        {2.4837394932, -0.5684181894, -0.8123418014},
        {2.4768139831, 0.2893625956, -0.9498246629},
    };
    // Starting from Filled rather than defaults makes the check from slot 20 on prove that
    // BuildFigure clears the slots past the figure.
    SimState s = Filled();
    BuildFigure(s, kSpiral);
    for (int n = 1; n <= 19; ++n) {
        // The table gives ten decimals, so 5e-11, half a unit in its last place, allows only the
        // table's own rounding.
        EXPECT_LT(std::fabs(s.ShownX[n] - table[n - 1][0]), 5e-11L) << "P" << n << ".x";
        EXPECT_LT(std::fabs(s.ShownY[n] - table[n - 1][1]), 5e-11L) << "P" << n << ".y";
        EXPECT_LT(std::fabs(s.ShownZ[n] - table[n - 1][2]), 5e-11L) << "P" << n << ".z";
    }
    ExpectShownZeroFrom(s, 20);
}

TEST(SpiralFigure, FirstFivePointsHaveTheTetrahedronDistances) {
    SimState s;
    BuildFigure(s, kSpiral);
    const struct {
        int i, j;
        Ext80 d;
    } cases[] = {
        {1, 2, 1}, {1, 3, 1}, {2, 3, 1},
        {4, 1, 0.9128709292L}, {4, 2, 0.9128709292L}, {4, 3, 0.9128709292L},
        {5, 1, 0.9128709292L}, {4, 5, 1.4142135624L},
    };
    // Points 1 to 3 are a unit triangle; P4 lies 0.9128709292 from each corner, and P4 and P5
    // differ only in y (±0.7071067812), hence √2 apart.
    for (const auto& c : cases) {
        EXPECT_LT(std::fabs(Distance(s, c.i, c.j) - c.d), 5e-11L) << "P" << c.i << "P" << c.j;
    }
}

TEST(SpiralFigure, WritesOnlyTheShownCoordinates) {
    const SimState before = Filled();
    SimState s = before;
    // Every field but ShownX/Y/Z must keep Filled's value, so the spiral touches no positions,
    // velocities, coefficients or presence.
    BuildFigure(s, kSpiral);
    ExpectSameExceptShown(s, before);
}

TEST(SpiralFigure, OtherFigureKindsOnlyClearTheShownCoordinates) {
    for (int kind : {0, 2, -1}) {
        const SimState before = Filled();
        SimState s = before;
        // Any kind but 1 clears slots 1 to kMaxTaons of the shown coordinates and changes nothing
        // else.
        BuildFigure(s, FigureState{true, kind});
        ExpectShownZeroFrom(s, 1);
        ExpectSameExceptShown(s, before);
    }
}

TEST(EasySquare, IsAReadyToRunStateOfFourTaons) {
    const SimState before = Filled();
    SimState s = before;
    BuildFigure(s, kSquare);

    // All four corners share y = 0.212, so the square lies in that plane with sides of 0.424 along
    // x and z.
    const Ext80 corners[4][3] = {{0.212L, 0.212L, -0.212L},
                                 {0.212L, 0.212L, 0.212L},
                                 {-0.212L, 0.212L, 0.212L},
                                 {-0.212L, 0.212L, -0.212L}};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.Present[n], 1);
        EXPECT_EQ(s.ShownX[n], corners[n - 1][0]);
        EXPECT_EQ(s.ShownY[n], corners[n - 1][1]);
        EXPECT_EQ(s.ShownZ[n], corners[n - 1][2]);
        // Positions and their New copies equal the shown corners and all six velocity arrays are
        // zero, so a step can start from this state directly.
        EXPECT_EQ(s.PosX[n], s.ShownX[n]);
        EXPECT_EQ(s.PosY[n], s.ShownY[n]);
        EXPECT_EQ(s.PosZ[n], s.ShownZ[n]);
        EXPECT_EQ(s.NewPosX[n], s.ShownX[n]);
        EXPECT_EQ(s.NewPosY[n], s.ShownY[n]);
        EXPECT_EQ(s.NewPosZ[n], s.ShownZ[n]);
        for (Ext80 v : {s.VelX[n], s.VelY[n], s.VelZ[n], s.NewVelX[n], s.NewVelY[n], s.NewVelZ[n]}) {
            EXPECT_EQ(v, 0);
        }
    }

    // The extended reals nearest to the decimals, not widened doubles.
    EXPECT_EQ(s.A1, 1.0L);
    EXPECT_EQ(s.B1, 2.718L);
    EXPECT_EQ(s.A2, 1.0L);
    EXPECT_EQ(s.B2, 0.3L);
    EXPECT_EQ(s.C2, 0.671L);
    EXPECT_EQ(s.D2, 1.2L);
    EXPECT_EQ(s.A3, 1.0L);
    EXPECT_EQ(s.B3, 0.3L);
    EXPECT_EQ(s.C3, 0.671L);
    EXPECT_EQ(s.D3, 1.2L);

    // dt and the two counters keep Filled's values: the square sets none of them.
    EXPECT_EQ(s.dt, before.dt);
    EXPECT_EQ(s.TaonCount, before.TaonCount);
    EXPECT_EQ(s.StepCounter, before.StepCounter);
    ExpectShownZeroFrom(s, 5);
    // Past slot 4 only the shown coordinates are cleared; presence and a sample of the position
    // and velocity arrays keep Filled's values.
    for (int n = 5; n <= kMaxTaons; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.Present[n], before.Present[n]);
        EXPECT_EQ(s.PosX[n], before.PosX[n]);
        EXPECT_EQ(s.NewPosY[n], before.NewPosY[n]);
        EXPECT_EQ(s.VelZ[n], before.VelZ[n]);
        EXPECT_EQ(s.NewVelX[n], before.NewVelX[n]);
    }
}

TEST(BuildFigure, BuildingTwiceEqualsBuildingOnce) {
    for (const FigureState& f : {kSquare, kSpiral}) {
        SimState once = Filled();
        BuildFigure(once, f);
        // Copying after the first build and comparing every field shows a second build finds
        // nothing left to change, for both figures.
        SimState twice = once;
        BuildFigure(twice, f);
        ExpectSame(twice, once);
    }
}

}  // namespace
