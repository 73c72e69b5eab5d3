// The step and the forces under any SSE or x87 mode a library might leave
// in the calling thread: unmasked exceptions, each rounding mode, flushing
// to zero, another x87 precision. Each case runs in a forked child, so that
// a signal shows as a failure here instead of ending the tests; the child
// sets the mode (before the worker threads exist, so that they inherit it
// too), steps, and reports whether the bytes, the fault message and its
// own mode afterwards are the expected ones.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/float_mode.h"
#include "core/law.h"
#include "core/ln_exp.h"
#include "core/time_step.h"
#include "core/worker_pool.h"
#include "support/sample_states.h"

namespace {

std::string Bytes(const SimState& s) {
    std::string out;
    for (const SlotReals* a : {&s.PosX, &s.PosY, &s.PosZ, &s.VelX, &s.VelY, &s.VelZ, &s.NewPosX, &s.NewPosY,
                               &s.NewPosZ, &s.NewVelX, &s.NewVelY, &s.NewVelZ, &s.ShownX, &s.ShownY, &s.ShownZ})
        for (int k = 1; k <= kMaxTaons; ++k) out.append(reinterpret_cast<const char*>(&(*a)[k]), 10);
    return out;
}

struct Outcome {
    std::string bytes;  // of the lattice after two steps, then of three force components
    std::string fault;  // the message of a step that faults
};

// Everything computed under whatever mode the thread has, from states
// made beforehand (making them is arithmetic too); `threads` for the step.
struct Inputs {
    SimState lattice = LatticeState(0.002L), colliding = Colliding();
    // The lattice with taon 8 on taon 7: its first step divides by zero.
    static SimState Colliding() {
        SimState s = LatticeState(0.002L);
        SetTaon(s, 8, s.PosX[7], s.PosY[7], s.PosZ[7]);
        return s;
    }
};

Outcome Compute(Inputs& in, int threads) {
    Outcome o;
    SimState& s = in.lattice;
    TimeStep(s, StepSwitches{}, threads);
    TimeStep(s, StepSwitches{}, threads);
    o.bytes = Bytes(s);
    const Ext80 f[3] = {ForceX(s, 7, StepSwitches{}), ForceY(s, 21, StepSwitches{}), ForceZ(s, 45, StepSwitches{})};
    for (const Ext80& v : f) o.bytes.append(reinterpret_cast<const char*>(&v), 10);
    try {
        TimeStep(in.colliding, StepSwitches{}, threads);
        o.fault = "no fault";
    } catch (const FloatFault& e) {
        o.fault = e.what();
    }
    return o;
}

// The x87 control word, the status flags cleared first (a flag left from
// earlier work would fire at once where its exception is unmasked).
void SetX87(std::uint16_t cw) { asm volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory"); }

// The child's exit status: 0 same results and mode kept, 1 other bytes,
// 2 another fault message, 3 the caller's mode not given back.
int ChildStatus(std::uint32_t mxcsr, std::uint16_t cw, int threads, const Outcome& want) {
    Inputs in;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        SetX87(cw);
        _mm_setcsr(mxcsr);
        WorkerPool::Shared();  // its threads start with the changed mode
        const Outcome got = Compute(in, threads);
        const std::uint32_t mxAfter = Mxcsr() & ~0x3Fu;
        const std::uint16_t cwAfter = X87ControlWord();
        _mm_setcsr(kProvenMxcsr);
        SetX87(kProvenX87ControlWord);
        int status = 0;
        if (got.bytes != want.bytes) status = 1;
        else if (got.fault != want.fault) status = 2;
        else if (mxAfter != (mxcsr & ~0x3Fu) || cwAfter != cw) status = 3;
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return 100 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// The cases of modes a library might leave, each in a forked child.
void ModesGiveTheSameBytes() {
    Inputs one, two;
    const Outcome want = Compute(one, 1);
    ASSERT_EQ(want.fault, "Floating point division by zero");
    ASSERT_TRUE(Compute(two, 2).bytes == want.bytes) << "two threads give other bytes than one";
    struct Case {
        const char* name;
        std::uint32_t mxcsr;
        std::uint16_t cw;
    };
    const Case cases[] = {
        {"SSE inexact unmasked", 0x0f80, 0x037f},
        {"SSE underflow unmasked", 0x1780, 0x037f},
        {"SSE overflow unmasked", 0x1b80, 0x037f},
        {"SSE division by zero unmasked", 0x1d80, 0x037f},
        {"SSE denormal unmasked", 0x1e80, 0x037f},
        {"SSE invalid unmasked", 0x1f00, 0x037f},
        {"SSE every exception unmasked", 0x0000, 0x037f},
        {"SSE rounding down", 0x3f80, 0x037f},
        {"SSE rounding up", 0x5f80, 0x037f},
        {"SSE rounding toward zero", 0x7f80, 0x037f},
        {"SSE flush to zero and denormals are zero", 0x9fc0, 0x037f},
        {"x87 rounding down", 0x1f80, 0x077f},
        {"x87 53-bit precision", 0x1f80, 0x027f},
        {"x87 division by zero unmasked", 0x1f80, 0x037b},
        {"x87 every exception unmasked", 0x1f80, 0x0340},
        {"both changed, every exception unmasked", 0x6000, 0x0f40},
    };
    for (const Case& c : cases)
        for (int threads : {1, 2}) {
            const int status = ChildStatus(c.mxcsr, c.cw, threads, want);
            const char* what[] = {"", "other bytes", "another fault message", "the caller's mode not given back"};
            EXPECT_EQ(status, 0) << c.name << ", " << threads << " thread(s): "
                                 << (status >= 100 ? "killed by signal " + std::to_string(status - 100)
                                                   : std::string(status <= 3 ? what[status] : "?"));
        }
}

}  // namespace

// Under the tier in use and under the SSE2 one, whose roundings to whole
// numbers follow the SSE rounding mode (the children inherit the tier).
TEST(FloatMode, StepAndForcesGiveTheSameBytesUnderAnyModeOfTheCaller) {
    const crmath::Tier before = crmath::TierInUse();
    std::vector<crmath::Tier> tiers{before};
    if (before != crmath::Tier::Sse2) tiers.push_back(crmath::Tier::Sse2);
    for (crmath::Tier tier : tiers) {
        crmath::UseTier(tier);
        SCOPED_TRACE(crmath::TierName(tier));
        ModesGiveTheSameBytes();
    }
    crmath::UseTier(before);
}

TEST(FloatMode, ProblemNamesTheRegisterThatDiffers) {
    EXPECT_EQ(FloatModeProblem(), "");
    {
        _mm_setcsr(0x7f80);
        const std::string p = FloatModeProblem();
        _mm_setcsr(kProvenMxcsr);
        EXPECT_NE(p.find("MXCSR of this thread is 0x7f80, not 0x1f80"), std::string::npos) << p;
    }
    {
        SetX87(0x077f);
        const std::string p = FloatModeProblem();
        SetX87(kProvenX87ControlWord);
        EXPECT_NE(p.find("x87 control word of this thread is 0x077f, not 0x037f"), std::string::npos) << p;
    }
    {
        // Status flags are not modes.
        _mm_setcsr(kProvenMxcsr | 0x3f);
        const std::string p = FloatModeProblem();
        _mm_setcsr(kProvenMxcsr);
        EXPECT_EQ(p, "");
    }
}
