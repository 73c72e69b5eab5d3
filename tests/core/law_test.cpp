// The interaction law: worked examples, signs, switches, group asymmetry,
// agreement with the closed profiles the terms derive from, and faults.
#include <gtest/gtest.h>

#include <cmath>

#include "core/law.h"
#include "support/sample_states.h"

namespace {

// Clears slots 1 to 4 of the square state, then places i and j on the x axis with y and z zero, so
// ForceY and ForceZ only ever see zero offsets.
SimState TwoTaons(int i, Ext80 xi, int j, Ext80 xj) {
    SimState s = EasySquareState();
    for (int k = 1; k <= 4; ++k) s.Present[k] = 0;
    SetTaon(s, i, xi, 0, 0);
    SetTaon(s, j, xj, 0, 0);
    return s;
}

// Only Rovozivu is set; every other switch keeps its default.
StepSwitches Mode(bool rovozivu) {
    StepSwitches sw;
    sw.Rovozivu = rovozivu;
    return sw;
}

// Uses ForceX on taon i with default switches and returns the FloatFault's message, or "no fault".
// Any other exception passes through to the test.
std::string FaultOf(const SimState& s, int i) {
    try {
        ForceX(s, i, StepSwitches{});
    } catch (const FloatFault& f) {
        return f.what();
    }
    return "no fault";
}

}  // namespace

TEST(Law, TaonsOneAndThreeAtUnitDistanceGiveExactlyA1TimesB1) {
    SimState s = TwoTaons(1, 1, 3, 0);
    s.A1 = 1.25L;
    s.B1 = 2.718L;
    // The product is rounded once in Ext80, so the EXPECT_EQ lines below compare exact bits. With
    // these values it is 1.25 × 2.718 = 3.3975 to within that rounding.
    const Ext80 ab = s.A1 * s.B1;
    EXPECT_EQ(ForceX(s, 1, Mode(false)), ab);
    EXPECT_EQ(ForceX(s, 3, Mode(false)), -ab);
    EXPECT_EQ(ForceX(s, 1, Mode(true)), -ab);
    EXPECT_EQ(ForceX(s, 3, Mode(true)), ab);
    for (bool rov : {false, true})
        for (int i : {1, 3}) {
            EXPECT_EQ(ForceY(s, i, Mode(rov)), 0);
            EXPECT_EQ(ForceZ(s, i, Mode(rov)), 0);
        }
}

TEST(Law, TaonsOneAndTwentyOneWithTheSquaresParameters) {
    const SimState s = TwoTaons(1, 0, 21, -0.3L);
    // Absolute tolerances are set near the last quoted digit of each expected value.
    EXPECT_NEAR(ForceX(s, 1, Mode(false)), -12.09569L, 5e-5L);
    EXPECT_NEAR(ForceX(s, 21, Mode(false)), -0.001218798L, 5e-10L);
    EXPECT_EQ(ForceX(s, 1, Mode(true)), -ForceX(s, 1, Mode(false)));
    EXPECT_EQ(ForceX(s, 21, Mode(true)), -ForceX(s, 21, Mode(false)));
}

TEST(Law, PairFactorByModeAndParity) {
    struct Case { int i, j; bool rov; int sigma; };
    // In these cases the factor is -1 without Rovozivu. With it, the factor is +1 for pairs of
    // equal parity (1,3 and 2,40) and -1 for mixed ones (1,2 and 7,30).
    const Case cases[] = {{1, 3, false, -1}, {1, 2, false, -1}, {2, 40, false, -1},
                          {1, 3, true, 1},   {2, 40, true, 1},  {1, 2, true, -1}, {7, 30, true, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(PairSign(c.i, c.j, Mode(c.rov)) * ModeSign(Mode(c.rov)), c.sigma) << c.i << "," << c.j;
}

TEST(Law, LoneTaonFeelsNothing) {
    SimState s = EasySquareState();
    for (int k = 2; k <= 4; ++k) s.Present[k] = 0;
    EXPECT_EQ(ForceX(s, 1, {}), 0);
    EXPECT_EQ(ForceY(s, 1, {}), 0);
    EXPECT_EQ(ForceZ(s, 1, {}), 0);
}

TEST(Law, OutSwitchesDropOnlyTheirSourceGroup) {
    // Taon 2 (PE) at the origin feels one source of each group.
    SimState s = TwoTaons(2, 0, 5, 0.5L);
    SetTaon(s, 25, -0.6L, 0.1L, 0);
    SetTaon(s, 45, 0.2L, 0.7L, 0.3L);
    auto only = [&](int source) {
        SimState t = s;
        // Keeps exactly one of the three sources present next to taon 2.
        for (int k : {5, 25, 45}) t.Present[k] = (k == source);
        return ForceX(t, 2, {});
    };
    const Ext80 pe = only(5), pes1 = only(25), pes2 = only(45);
    ASSERT_NE(pe, 0);
    ASSERT_NE(pes1, 0);
    ASSERT_NE(pes2, 0);
    StepSwitches sw;
    sw.PeOut = true;
    // EXPECT_EQ demands bit equality, so each expected value adds the remaining single-source
    // forces in the order the sources are numbered.
    EXPECT_EQ(ForceX(s, 2, sw), (pes1 + 0) + pes2);
    sw = {};
    sw.Pes1Out = true;
    EXPECT_EQ(ForceX(s, 2, sw), pe + pes2);
    sw = {};
    sw.Pes2Out = true;
    EXPECT_EQ(ForceX(s, 2, sw), pe + pes1);
}

TEST(Law, EachTaonFeelsTheLawOfTheOthersGroup) {
    SimState s = TwoTaons(5, 0, 25, 0.5L);
    const Ext80 on5 = ForceX(s, 5, {}), on25 = ForceX(s, 25, {});
    s.A2 = 2;  // scales what 25 does to 5, nothing else
    // Doubling is exact in binary floating point, so EXPECT_EQ holds. Multiplying by 3 can round,
    // hence the relative tolerance further down.
    EXPECT_EQ(ForceX(s, 5, {}), 2 * on5);
    EXPECT_EQ(ForceX(s, 25, {}), on25);
    s.A1 = 3;  // scales what 5 does to 25
    EXPECT_EQ(ForceX(s, 5, {}), 2 * on5);
    EXPECT_NEAR(ForceX(s, 25, {}), 3 * on25, std::fabs(on25) * 1e-15L);
    // The two forces are not equal and opposite, because each side uses the other group's
    // parameters.
    EXPECT_NE(on5, -on25);
}

// Each term is the derivative of a closed profile; a central difference in
// extended precision must agree to many digits.
TEST(Law, TermsAreDerivativesOfTheirProfiles) {
    auto diff = [](auto f, Ext80 r) {
        // The step is relative to r, so large and small radii get comparable precision.
        const Ext80 h = 1e-7L * r;
        return (f(r + h) - f(r - h)) / (2 * h);
    };
    for (bool rov : {false, true}) {
        // The profile's sign follows the mode: -1 without Rovozivu, +1 with it.
        const Ext80 mode = rov ? 1 : -1;
        auto core = [&](Ext80 r) {
            const Ext80 g = 9.45L * r, t = 0.09L * r;
            return mode * std::pow(g, -std::pow(g, 19.0L)) - 1.25e-12L * std::pow(t, 75 / t);
        };
        for (Ext80 r : {0.09L, 0.106L, 0.12L, 5.0L, 30.2L, 45.0L})
            EXPECT_NEAR(CoreTerm(r, Mode(rov)), diff(core, r), 1e-7L * (1 + std::fabs(diff(core, r)))) << r;
    }
    for (Ext80 P : {0.3L, 0.671L, 1.2L}) {
        auto shell = [&](Ext80 r) {
            const Ext80 s = 1.029L / P * r;
            return -std::pow(s, 10 * (2.5L - std::pow(s, 20.0L)) / s);
        };
        // Radii run from P/1.1 up to P, where the profile changes fastest.
        for (Ext80 r : {P / 1.1L, P / 1.029L, P / 1.01L, P})
            EXPECT_NEAR(ShellTerm(r, P), diff(shell, r), 1e-6L * (1 + std::fabs(diff(shell, r)))) << P << " " << r;
    }
    // PE: the term added equals -sigma * (d/r) * A1 * d/dr r^(B1/r); sigma = -1.
    SimState s = TwoTaons(1, 0, 3, 0.4L);
    s.A1 = 1.5L;
    // B1 comes from the square state, because only A1 was changed above.
    auto pe = [&](Ext80 r) { return std::pow(r, s.B1 / r); };
    EXPECT_NEAR(ForceX(s, 1, {}), 1 * (-1.0L) * s.A1 * diff(pe, 0.4L), 1e-7L);
}

TEST(Law, FaultsCarryTheFirstFaultsMessage) {
    // Both taons share one point, so r = 0.
    SimState same = TwoTaons(1, 0.5L, 2, 0.5L);
    EXPECT_EQ(FaultOf(same, 1), "Floating point division by zero");
    same.B2 = -1;  // r = 0 fails in the core term before the shell term sees B2
    EXPECT_EQ(FaultOf(same, 1), "Floating point division by zero");

    SimState zeroShell = TwoTaons(1, 0, 2, 0.5L);
    zeroShell.C3 = 0;  // no taon in 41..60, still fails
    EXPECT_EQ(FaultOf(zeroShell, 1), "Floating point division by zero");
    SimState negShell = TwoTaons(1, 0, 2, 0.5L);
    // A negative D2 reaches the shell term through taon 2's group and gives an invalid operation
    // instead of a division by zero.
    negShell.D2 = -0.5L;
    EXPECT_EQ(FaultOf(negShell, 1), "Invalid floating point operation");

    SimState negB1 = TwoTaons(1, 0, 2, 1e-4L);
    negB1.B1 = -1;
    // At r = 1e-4, r^(B1/r) with B1 = -1 is (1e-4)^(-10000) = 10^40000, far beyond the Ext80
    // maximum of about 1.19e4932. With B1 = 1 the result is 10^-40000, which underflows, and that
    // gives no fault.
    EXPECT_EQ(FaultOf(negB1, 1), "Floating point overflow");
    negB1.B1 = 1;
    EXPECT_EQ(FaultOf(negB1, 1), "no fault");
}

TEST(Law, ConstantBelowNearest) {
    // k205_8 must be the long double just below the nearest one to 205.8, so stepping once upward
    // reaches 205.8L exactly.
    EXPECT_LT(k205_8, 205.8L);
    EXPECT_EQ(std::nextafter(k205_8, 300.0L), 205.8L);
}
