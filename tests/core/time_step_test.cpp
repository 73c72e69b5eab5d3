// The time step: free motion, damping, blockade, dt = 0, commit of every
// copy, and the state after a failing step.
#include <gtest/gtest.h>

#include <cstring>

#include "core/law.h"
#include "core/time_step.h"
#include "support/sample_states.h"

namespace {

// Only slot 7 is set, at the origin with unit velocity along x, so by the tests that use it its
// velocity is changed by nothing but cooling.
SimState Lone(Ext80 dt) {
    SimState s;
    s.TaonCount = 60;
    s.dt = dt;
    SetTaon(s, 7, 0, 0, 0, 1, 0, 0);
    return s;
}

// Each element is compared over its 10 bytes for indices 0 through kMaxTaons, so +0 and -0 differ
// here as they would not under ==. The current, new and shown copies are all checked.
bool SameBytes(const SimState& a, const SimState& b) {
    auto eq = [](const SlotReals& x, const SlotReals& y) {
        for (int k = 0; k <= kMaxTaons; ++k)
            if (std::memcmp(&x[k], &y[k], 10) != 0) return false;
        return true;
    };
    return eq(a.PosX, b.PosX) && eq(a.PosY, b.PosY) && eq(a.PosZ, b.PosZ) && eq(a.VelX, b.VelX) &&
           eq(a.VelY, b.VelY) && eq(a.VelZ, b.VelZ) && eq(a.NewPosX, b.NewPosX) && eq(a.NewPosY, b.NewPosY) &&
           eq(a.NewPosZ, b.NewPosZ) && eq(a.NewVelX, b.NewVelX) && eq(a.NewVelY, b.NewVelY) &&
           eq(a.NewVelZ, b.NewVelZ) && eq(a.ShownX, b.ShownX) && eq(a.ShownY, b.ShownY) && eq(a.ShownZ, b.ShownZ);
}

}  // namespace

TEST(TimeStep, FreeTaonMovesAndCoolDampsItsVelocity) {
    SimState s = Lone(0.1L);
    // With no force, the position becomes 0 + 1 × 0.1 and the velocity stays 1. The new-position
    // and shown copies hold the same committed value.
    ReferenceTimeStep(s, {});
    EXPECT_EQ(s.PosX[7], 0.1L);
    EXPECT_EQ(s.VelX[7], 1);
    EXPECT_EQ(s.ShownX[7], 0.1L);
    EXPECT_EQ(s.NewPosX[7], 0.1L);

    SimState c = Lone(0.1L);
    StepSwitches cool;
    cool.Cool = true;
    // Cooling scales the velocity by 0.99 before the position moves, so the position is 0.99 × 0.1
    // and not 1 × 0.1.
    ReferenceTimeStep(c, cool);
    EXPECT_EQ(c.VelX[7], 0.99L);
    EXPECT_EQ(c.PosX[7], 0.99L * 0.1L);
    ReferenceTimeStep(c, cool);
    EXPECT_EQ(c.VelX[7], 0.99L * 0.99L);
    EXPECT_EQ(c.VelY[7], 0);
}

TEST(TimeStep, ZeroDtChangesNothing) {
    SimState s = LatticeState(0);
    const SimState before = s;
    // With dt = 0, v + F·0 and p + v·0 give back the same values, but -0 + 0 gives +0, so the
    // checks compare with == instead of bytes.
    ReferenceTimeStep(s, {});
    // Equal values; a velocity of -0 may come out as +0.
    for (int k = 1; k <= 60; ++k) {
        EXPECT_EQ(s.PosX[k], before.PosX[k]);
        EXPECT_EQ(s.PosZ[k], before.PosZ[k]);
        EXPECT_EQ(s.VelY[k], before.VelY[k]);
        EXPECT_EQ(s.VelZ[k], before.VelZ[k]);
    }
}

TEST(TimeStep, VelocityFromForceThenPositionFromNewVelocity) {
    SimState s = LatticeState(0.01L);
    const SimState before = s;
    ReferenceTimeStep(s, {});
    for (int i : {1, 20, 33, 60}) {
        // The expected values mirror the step's order: the force is taken from the old state, and
        // the position advances with the new velocity. Exact equality holds only if the step does
        // the same operations in the same order.
        const Ext80 vx = before.VelX[i] + ForceX(before, i, {}) * before.dt;
        EXPECT_EQ(s.VelX[i], vx) << i;
        EXPECT_EQ(s.PosX[i], before.PosX[i] + vx * before.dt) << i;
    }
}

TEST(TimeStep, BlockadeHoldsSlots20_40_60ButTheyStillAct) {
    SimState s = LatticeState(0.01L);
    SimState free = s;
    StepSwitches sw;
    sw.Blockade = true;
    const SimState before = s;
    // Slots 20, 40 and 60 keep their position and velocity, but their positions still enter the
    // forces on the others, as the taon-19 check below requires.
    ReferenceTimeStep(s, sw);
    ReferenceTimeStep(free, {});
    for (int k : {20, 40, 60}) {
        EXPECT_EQ(s.PosX[k], before.PosX[k]);
        EXPECT_EQ(s.VelZ[k], before.VelZ[k]);
        EXPECT_NE(free.PosX[k], before.PosX[k]);
    }
    // Taon 19 feels the held taons exactly as in a free step.
    EXPECT_EQ(s.PosX[19], free.PosX[19]);
    // Released, a held taon moves on with the velocity it kept.
    ReferenceTimeStep(s, {});
    EXPECT_NE(s.PosX[20], before.PosX[20]);
}

TEST(TimeStep, FailingStepLeavesTheLastCompletedState) {
    SimState s = LatticeState(0.01L);
    ReferenceTimeStep(s, {});
    // Taon 50 on top of taon 51: taons before 50 are advanced, then the fault.
    SetTaon(s, 50, s.PosX[51], s.PosY[51], s.PosZ[51], s.VelX[50], s.VelY[50], s.VelZ[50]);
    const SimState before = s;
    try {
        ReferenceTimeStep(s, {});
        FAIL() << "no fault";
    } catch (const FloatFault& f) {
        EXPECT_STREQ(f.what(), "Floating point division by zero");
    }
    // Every copy must match the state from before the call, so nothing advanced before the fault
    // is committed.
    EXPECT_TRUE(SameBytes(s, before));
}
