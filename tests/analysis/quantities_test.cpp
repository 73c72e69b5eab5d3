// Values of the graph quantities on a three-taon fixture, and the cases that
// cannot be computed.
#include <gtest/gtest.h>

#include <limits>

#include "analysis/quantities.h"
#include "core/distance.h"
#include "support/sample_states.h"

namespace {

// Slot 1 at the origin moving (3, 4, 0); slot 2 at (3, 4, 0) moving (0, 0, 1);
// slot 21 at (0, 0, 12) moving (1, 2, 2). Pair distances 5, 12, 13.
SimState Three() {
    SimState s;
    s.TaonCount = 60;
    SetTaon(s, 1, 0, 0, 0, 3, 4, 0);
    SetTaon(s, 2, 3, 4, 0, 0, 0, 1);
    SetTaon(s, 21, 0, 0, 12, 1, 2, 2);
    return s;
}

// The defaults (slots 1 and 2, axis 0) let a kind that needs fewer arguments be written with its
// kind alone.
CurveSpec Curve(QuantityKind k, int a = 1, int b = 2, int axis = 0) { return CurveSpec{k, a, b, axis}; }

}  // namespace

TEST(Quantities, ValuesOnThreeTaons) {
    const SimState s = Three();
    const struct {
        CurveSpec curve;
        Ext80 expected;
    } cases[] = {
        {Curve(QuantityKind::Distance, 1, 2), 5},
        {Curve(QuantityKind::Distance, 2, 21), 13},
        {Curve(QuantityKind::Distance, 21, 1), 12},
        {Curve(QuantityKind::Distance, 2, 2), 0},
        {Curve(QuantityKind::Speed, 1), 5},
        {Curve(QuantityKind::Speed, 2), 1},
        {Curve(QuantityKind::Speed, 21), 3},
        {Curve(QuantityKind::Kinetic), 12.5L + 0.5L + 4.5L},
        {Curve(QuantityKind::Centre, 0, 0, 0), 1},
        {Curve(QuantityKind::Centre, 0, 0, 1), 4.0L / 3},
        {Curve(QuantityKind::Centre, 0, 0, 2), 4},
        {Curve(QuantityKind::MinPairDistance), 5},
        {Curve(QuantityKind::MaxPairDistance), 13},
    };
    for (const auto& c : cases) {
        // None of these kinds needs a reference centre; drift without one is not computable, as
        // shown further down.
        const QuantityValue v = Evaluate(s, c.curve, std::nullopt);
        ASSERT_TRUE(v.has_value()) << CurveName(c.curve);
        // Exact comparison: every expected value is exactly representable except 4/3, which must
        // equal 4.0L/3 bit for bit.
        EXPECT_EQ(*v, c.expected) << CurveName(c.curve);
    }
}

TEST(Quantities, DistanceIsTheCalculatorsBitForBit) {
    SimState s;
    s.TaonCount = 60;
    SetTaon(s, 7, 0.1L, -2.7L, 1e-3L);
    SetTaon(s, 44, 1.0L / 3, 0.7L, -5.25L);
    // Each argument order is compared with Distance called in that same order, so the test does
    // not assume the two orders round alike.
    EXPECT_EQ(*SlotDistance(s, 7, 44), Distance(0.1L, -2.7L, 1e-3L, 1.0L / 3, 0.7L, -5.25L));
    EXPECT_EQ(*SlotDistance(s, 44, 7), Distance(1.0L / 3, 0.7L, -5.25L, 0.1L, -2.7L, 1e-3L));
    // The pair extremes give the same bits as the distance of their pair.
    SetTaon(s, 8, 0.3L, 0.11L, 0.9L);
    // With slot 8 the three distances are about 2.96 (7–8), 6.18 (8–44) and 6.26 (7–44), so the
    // minimum is 7–8 and the maximum 7–44. The maximum must have the bits of the order 44, 7.
    EXPECT_EQ(*PairDistanceExtreme(s, true), *SlotDistance(s, 7, 8));
    EXPECT_EQ(*PairDistanceExtreme(s, false), *SlotDistance(s, 44, 7));
}

TEST(Quantities, AbsentTaonsAreNotCounted) {
    SimState s = Three();
    s.Present[2] = 0;  // keeps its coordinates, which must not count
    // Without slot 2, kinetic is 12.5 + 4.5, the z centre is (0 + 12)/2 = 6, and 1–21 is the only
    // pair, so both extremes are 12.
    EXPECT_EQ(*KineticMeasure(s), 12.5L + 4.5L);
    EXPECT_EQ(*CentreCoordinate(s, 2), 6);
    EXPECT_EQ(*PairDistanceExtreme(s, true), 12);
    EXPECT_EQ(*PairDistanceExtreme(s, false), 12);
}

TEST(Quantities, CannotBeComputed) {
    const Ext80 inf = std::numeric_limits<Ext80>::infinity();
    SimState three = Three();
    SimState one;
    one.TaonCount = 60;
    SetTaon(one, 5, 1, 1, 1);
    SimState none;
    none.TaonCount = 60;
    SimState wild = Three();
    wild.VelX[2] = inf;
    SimState huge = Three();
    huge.PosX[21] = 1e3000L;  // its squares overflow

    // Slot 3 is empty; slots 0 and 61 lie outside 1..60; slot 40 is empty.
    EXPECT_FALSE(SlotDistance(three, 1, 3));  // empty slot
    EXPECT_FALSE(SlotDistance(three, 0, 1));  // outside 1..60
    EXPECT_FALSE(SlotDistance(three, 1, 61));
    EXPECT_FALSE(SlotSpeed(three, 40));
    // An infinite velocity makes both the speed and the kinetic sum not computable.
    EXPECT_FALSE(SlotSpeed(wild, 2));
    EXPECT_FALSE(KineticMeasure(wild));
    // With no taons the centre has nothing to average; one taon has no pair for an extreme.
    EXPECT_FALSE(CentreCoordinate(none, 0));
    EXPECT_FALSE(PairDistanceExtreme(one, true));
    EXPECT_FALSE(PairDistanceExtreme(none, false));
    // A coordinate of 1e3000 overflows when squared, so the distance and the maximum are rejected
    // rather than returned as infinity.
    EXPECT_FALSE(SlotDistance(huge, 1, 21));
    EXPECT_FALSE(PairDistanceExtreme(huge, false));
    EXPECT_FALSE(Evaluate(three, Curve(QuantityKind::CentreDrift), std::nullopt));
    // Nothing moving is a computable zero; so is an empty sum.
    EXPECT_EQ(*KineticMeasure(none), 0);
    EXPECT_EQ(*SlotSpeed(one, 5), 0);
}

TEST(Quantities, DriftFromReferenceCentre) {
    SimState s = Three();
    const auto ref = CentreOfPresent(s);
    ASSERT_TRUE(ref);
    // A reference taken from the state itself gives zero drift.
    EXPECT_EQ(*Evaluate(s, Curve(QuantityKind::CentreDrift), ref), 0);
    for (int k : {1, 2, 21}) {
        s.PosX[k] += 3;
        s.PosZ[k] -= 4;
    }
    // Moving all three taons by (3, 0, −4) moves the centre by the same amount, a drift of length
    // 5.
    EXPECT_EQ(*Evaluate(s, Curve(QuantityKind::CentreDrift), ref), 5);
}
