// The fast step against the literal reference: byte-identical states after
// a few dozen steps for every group, both modes, each switch, 1 or 2
// threads and every first tier of Ln and Exp, and the same fault messages
// with nothing lost; no scratch space left behind by threads that have
// ended; and a thread that throws between the step's phases.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/fast_step.h"
#include "core/ln_exp.h"
#include "core/time_step.h"
#include "support/sample_states.h"

namespace {

// The program's Ln and Exp for the step's constants.
struct CrMathForTests {
    static Ext80 Ln(Ext80 x) { return crmath::Ln(x); }
    static Ext80 Exp(Ext80 x) { return crmath::Exp(x); }
};

std::string Bytes(const SimState& s) {
    std::string out;
    auto add = [&](const SlotReals& a) {
        for (int k = 1; k <= kMaxTaons; ++k) out.append(reinterpret_cast<const char*>(&a[k]), 10);
    };
    for (const SlotReals* a : {&s.PosX, &s.PosY, &s.PosZ, &s.VelX, &s.VelY, &s.VelZ, &s.NewPosX, &s.NewPosY,
                               &s.NewPosZ, &s.NewVelX, &s.NewVelY, &s.NewVelZ, &s.ShownX, &s.ShownY, &s.ShownZ})
        add(*a);
    return out;
}

// A lattice with distinct shell parameters in the two groups, closer taons
// in the core region and some in the shell region, so every term matters.
SimState Mixed() {
    SimState s = LatticeState(0.002L);
    s.A1 = 0.7L; s.B1 = 1.9L;
    s.A2 = 1.3L; s.B2 = 0.35L; s.C2 = 0.6L; s.D2 = 1.1L;
    s.A3 = 0.9L; s.B3 = 0.31L; s.C3 = 0.7L; s.D3 = 1.3L;
    SetTaon(s, 7, s.PosX[8] + 0.12L, s.PosY[8], s.PosZ[8] + 0.05L);
    SetTaon(s, 33, s.PosX[34] - 0.2L, s.PosY[34] + 0.1L, s.PosZ[34]);
    s.Present[12] = 0;
    s.Present[47] = 0;
    return s;
}

SimState Square() { return EasySquareState(0.01L); }
SimState Lattice() { return LatticeState(0.002L); }

StepSwitches With(void (*set)(StepSwitches&)) {
    StepSwitches sw;
    set(sw);
    return sw;
}

struct Case {
    const char* name;  // the test's name: letters, digits and underscores
    SimState (*state)();
    StepSwitches sw;
};

const Case kCases[] = {
    {"Square", Square, {}},
    {"Lattice", Lattice, {}},
    {"Mixed", Mixed, {}},
    {"MixedRovozivu", Mixed, With([](StepSwitches& s) { s.Rovozivu = true; })},
    {"MixedPeOut", Mixed, With([](StepSwitches& s) { s.PeOut = true; })},
    {"MixedPes1Out", Mixed, With([](StepSwitches& s) { s.Pes1Out = true; })},
    {"MixedPes2OutRovozivu", Mixed, With([](StepSwitches& s) { s.Pes2Out = true; s.Rovozivu = true; })},
    {"MixedCoolBlockade", Mixed, With([](StepSwitches& s) { s.Cool = true; s.Blockade = true; })},
};

// Shown in the test's listing in place of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SameBitsAsTheLiteralStep : public testing::TestWithParam<Case> {};

}  // namespace

// Each case apart, so that they run in parallel: 30 literal steps against
// 30 fast ones with 1 and 2 threads in the widest first tier of Ln and Exp,
// and with 1 thread in every other tier this processor runs (the integer
// tier as on a processor without AVX2 and FMA; the four-lane form where the
// eight-lane one is the widest).
TEST_P(SameBitsAsTheLiteralStep, AfterThirtySteps) {
    const Case& c = GetParam();
    SimState ref = c.state();
    for (int k = 0; k < 30; ++k) ReferenceTimeStep(ref, c.sw);
    struct Variant {
        crmath::Tier tier;
        int threads;
    };
    std::vector<Variant> variants = {{crmath::WidestTier(), 1}, {crmath::WidestTier(), 2}};
    for (crmath::Tier t : {crmath::Tier::Integer, crmath::Tier::Sse2, crmath::Tier::Avx2, crmath::Tier::Avx512})
        if (t != crmath::WidestTier() && crmath::TierAvailable(t)) variants.push_back({t, 1});
    const crmath::Tier before = crmath::TierInUse();
    for (const Variant& v : variants) {
        ASSERT_TRUE(crmath::UseTier(v.tier));
        SimState fast = c.state();
        for (int k = 0; k < 30; ++k) TimeStep(fast, c.sw, v.threads);
        crmath::UseTier(before);
        EXPECT_EQ(Bytes(fast), Bytes(ref)) << v.threads << " thread(s), tier " << crmath::TierName(v.tier);
    }
}

INSTANTIATE_TEST_SUITE_P(FastStep, SameBitsAsTheLiteralStep, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(FastStep, FaultsGiveTheLiteralMessageAndKeepTheLastCompletedStep) {
    struct Fault {
        const char* name;
        void (*spoil)(SimState&);
        const char* message;
    };
    const Fault faults[] = {
        {"two taons at one point", [](SimState& s) { SetTaon(s, 50, s.PosX[51], s.PosY[51], s.PosZ[51]); },
         "Floating point division by zero"},
        {"zero shell parameter", [](SimState& s) { s.C3 = 0; }, "Floating point division by zero"},
        {"negative shell parameter", [](SimState& s) { s.B2 = -0.3L; }, "Invalid floating point operation"},
        {"negative B1 close by", [](SimState& s) { s.B1 = -1; SetTaon(s, 2, s.PosX[1] + 1e-4L, s.PosY[1], s.PosZ[1]); },
         "Floating point overflow"},
        {"NaN position", [](SimState& s) { s.PosY[9] = s.NewPosY[9] = NAN; }, "Invalid floating point operation"},
        // An unnormal encoding (exponent of 1.0, integer bit clear), as a
        // loaded state may hold: not a number to the processor.
        {"unnormal position",
         [](SimState& s) {
             const std::uint64_t m = 0x4000000000000000ull;
             const std::uint16_t se = 0x3fff;
             std::memcpy(&s.PosX[9], &m, 8);
             std::memcpy(reinterpret_cast<char*>(&s.PosX[9]) + 8, &se, 2);
             s.NewPosX[9] = s.PosX[9];
         },
         "Invalid floating point operation"},
    };
    for (const Fault& f : faults) {
        for (int threads : {1, 2}) {
            SimState s = LatticeState(0.002L);
            TimeStep(s, {}, threads);
            f.spoil(s);
            const std::string before = Bytes(s);
            std::string message = "no fault";
            try {
                TimeStep(s, {}, threads);
            } catch (const FloatFault& e) {
                message = e.what();
            }
            EXPECT_EQ(message, f.message) << f.name;
            EXPECT_EQ(Bytes(s), before) << f.name;
        }
    }
}

// Each stepping thread's scratch space (a few hundred kilobytes) goes with
// the thread: many short-lived threads that step leave the heap as it was.
TEST(FastStep, ShortLivedSteppingThreadsLeaveNoMemoryBehind) {
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;  // heap chunks and mapped blocks in use
    };
    auto stepInNewThread = [] {
        std::thread t([] {
            SimState s = EasySquareState(0.01L);
            TimeStep(s, {}, 1);
        });
        t.join();
    };
    stepInNewThread();  // first-use allocations of the library itself
    const std::size_t before = inUse();
    for (int k = 0; k < 200; ++k) stepInNewThread();
    const std::size_t after = inUse();
    // 200 kept scratches would hold about 70 MB.
    EXPECT_LT(after, before + (8u << 20)) << "grew by " << (after - before) / 1024 << " KB";
}

// A thread of the step that throws while the others wait at the barrier
// between the step's phases: the step ends with that exception, waits for
// nobody for ever, and leaves the state untouched; the next step runs.
TEST(FastStep, AThreadThatThrowsBeforeTheBarrierEndsTheStepWithItsException) {
    auto throwingLate = [](const SimState& s, const fast_step::StepConst& c, const std::pair<int, int>* pairs,
                           int count, const bool* needPe, fast_step::PairData* out) {
        // Only the share of the later pairs (the second thread's) throws.
        if (pairs[0].first > 30) throw std::runtime_error("radials failed");
        (void)s, (void)c, (void)count, (void)needPe, (void)out;
    };
    for (int threads : {1, 2}) {
        SimState s = LatticeState(0.002L);
        const std::string before = Bytes(s);
        std::string message = "no exception";
        try {
            fast_step::StepWith(s, {}, threads, fast_step::MakeConst<CrMathForTests>, throwingLate);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "radials failed") << threads << " thread(s)";
        EXPECT_EQ(Bytes(s), before) << threads << " thread(s)";
        TimeStep(s, {}, threads);
        EXPECT_NE(Bytes(s), before) << threads << " thread(s): the next step";
    }
}
