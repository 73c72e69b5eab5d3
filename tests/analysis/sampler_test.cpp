// When a graph samples a run, what it stores, and the CSV text of samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "analysis/sampler.h"
#include "analysis/samples_csv.h"
#include "core/time_step.h"
#include "support/sample_states.h"

namespace {

std::vector<std::int32_t> Steps(const Sampler& sp) {
    std::vector<std::int32_t> out;
    for (const Sample& s : sp.samples) out.push_back(s.step);
    return out;
}

}  // namespace

TEST(Sampler, EveryKStepsAndTheFinalState) {
    Sampler sp;
    sp.rule = {SampleEvery::Steps, 0, 10};
    sp.curves = {{QuantityKind::Distance, 1, 3}, {QuantityKind::Speed, 2}, {QuantityKind::Kinetic},
                 {QuantityKind::MaxPairDistance}};
    SimState s = EasySquareState(0.001L);
    const StepSwitches sw;
    for (int k = 0; k < 25; ++k) {
        TimeStep(s, sw, 1);
        ++s.StepCounter;
        SampleAfterStep(sp, s, 0);
    }
    SampleRunEnd(sp, s, 0);
    // The first step, then the multiples of 10, as a history records them.
    EXPECT_EQ(Steps(sp), (std::vector<std::int32_t>{1, 10, 20, 25}));
    const Sample& last = sp.samples.back();
    ASSERT_EQ(last.values.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(last.values[i], Evaluate(s, sp.curves[i], sp.reference)) << i;
    // The taons moved, so the samples differ.
    EXPECT_NE(sp.samples.front().values[0], last.values[0]);
    // A run that ends on a sampled step adds nothing.
    SampleRunEnd(sp, s, 0);
    EXPECT_EQ(sp.samples.size(), 4u);
}

TEST(Sampler, WallTimeInterval) {
    Sampler sp;
    sp.rule = {SampleEvery::Milliseconds, 10, 1};
    sp.curves = {{QuantityKind::Kinetic}};
    SimState s = EasySquareState();
    const double times[] = {100, 104, 109.9, 110, 115, 119.99, 120, 150};
    for (double t : times) {
        ++s.StepCounter;
        SampleAfterStep(sp, s, t);
    }
    EXPECT_EQ(Steps(sp), (std::vector<std::int32_t>{1, 4, 7, 8}));
}

TEST(Sampler, NewStateStartsAfreshAndBackwardStepsSample) {
    Sampler sp;
    sp.rule = {SampleEvery::Steps, 0, 100};
    sp.curves = {{QuantityKind::CentreDrift}};
    SimState s = EasySquareState();
    s.StepCounter = 50;
    SampleAfterStep(sp, s, 0);
    s.StepCounter = 1;  // Open or New set the count back
    EXPECT_TRUE(SampleDue(sp, s.StepCounter, 0));
    ClearSamples(sp);
    for (int k = 1; k <= 4; ++k) s.PosX[k] += 2;
    TakeSample(sp, s, 0);
    // The drift is measured from the centre of the fresh first sample.
    EXPECT_EQ(*sp.samples.back().values[0], 0);
}

TEST(Sampler, LongRunsAreThinnedNotCut) {
    Sampler sp;
    sp.rule = {SampleEvery::Steps, 0, 1};
    sp.capacity = 8;
    sp.curves = {{QuantityKind::Kinetic}};
    SimState s = EasySquareState();
    for (int k = 1; k <= 40; ++k) {
        s.StepCounter = k;
        SampleAfterStep(sp, s, 0);
    }
    const auto steps = Steps(sp);
    ASSERT_LT(steps.size(), 8u);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_GE(steps.back(), 40 - sp.thinning);
    EXPECT_GT(sp.thinning, 1);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LT(steps[i - 1], steps[i]);
    // Between the first and the last, the samples stay on multiples of the
    // thinned interval.
    for (std::size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i] % sp.thinning, 0) << steps[i];
}

TEST(Sampler, EveryKStepsFallsOnMultiplesOfK) {
    const struct {
        std::int32_t start, every;
        std::vector<std::int32_t> expected;  // after 12 steps and the run's end
    } cases[] = {
        {0, 4, {0, 4, 8, 12}},
        {3, 4, {3, 4, 8, 12, 15}},
        {-5, 3, {-5, -3, 0, 3, 6, 7}},
        {7, 1, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const auto& c : cases) {
        Sampler sp;
        sp.rule = {SampleEvery::Steps, 0, c.every};
        sp.curves = {{QuantityKind::Kinetic}};
        SimState s = EasySquareState();
        s.StepCounter = c.start;
        TakeSample(sp, s, 0);
        for (int k = 0; k < 12; ++k) {
            ++s.StepCounter;
            SampleAfterStep(sp, s, 0);
        }
        SampleRunEnd(sp, s, 0);
        EXPECT_EQ(Steps(sp), c.expected) << c.start << " every " << c.every;
    }
}

TEST(SamplesCsv, TextWithGapsAndExactValues) {
    const std::vector<CurveSpec> curves = {{QuantityKind::Distance, 1, 2}, {QuantityKind::Speed, 3}};
    const std::vector<Sample> samples = {
        {0, {5.0L, 0.5L}},
        {10, {1.0L / 3, std::nullopt}},
        {20, {-2.5e-7L, 1e300L}},
    };
    const std::string csv = SamplesCsv(curves, samples);
    EXPECT_EQ(csv,
              "step,distance 1-2,speed 3\n"
              "0,5.00000000000000000000e+00,5.00000000000000000000e-01\n"
              "10,3.33333333333333333342e-01,\n"
              "20,-2.50000000000000000009e-07,1.00000000000000000001e+300\n")
        << csv;
    // The third's cell reads back to the same 80-bit value.
    const std::size_t at = csv.find("\n10,") + 4;
    EXPECT_EQ(std::strtold(csv.c_str() + at, nullptr), 1.0L / 3);
}
