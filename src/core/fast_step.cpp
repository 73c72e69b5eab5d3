// The fast time step. Per unordered pair and step it computes r and every
// radial quantity of the law once (C(r), the shell terms, r^-2, r^(B1/r),
// 1 - ln r), each logarithm of a repeated base once, and the per-step
// constants once; then it combines them with q in exactly the order of the
// literal law, so every result has the same bits as the reference step.
// Equal shell parameters share one shell term. Its logarithms and
// exponentials are the correctly rounded ones of core/ln_exp.h, as the
// literal law's are, taken for 32 pairs at a time through the calls for
// many arguments (RadialMany). The step around the radial quantities
// (StepWith, core/fast_step.h) also serves the benchmarks' step with the C
// library's functions.
//
// Threads: one run of the worker pool per step. The pairs go in runs of 32
// to whichever thread asks next, the first thread taking them from the
// front of the list and the others from the back, so that a thread on a
// slower or later core does less and each keeps to its own rows of the
// table; then, after a spinning barrier, the advanced taons go two at a
// time the same way, each thread summing a taon's three force components
// in one pass over the sources (each component in the law's order). Which thread
// computes what never changes a bit: every result is computed alone, in
// the law's order. Modes: the step runs under
// the x87 and SSE modes its bits were proven for (core/float_mode.h), set
// in every thread of the step and the caller's given back after.
//
// Faults: the fast path runs without per-operation checks, watches the
// floating-point status flags of every thread, and on any division by zero,
// invalid operation or overflow (or any non-finite input) hands the step to
// the checked reference step, which raises the first fault's message and
// leaves the state as after the last completed step.
#include <cfenv>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "core/fast_step.h"
#include "core/float_mode.h"
#include "core/law_literal.h"
#include "core/ln_exp.h"
#include "core/spin_barrier.h"
#include "core/time_step.h"
#include "core/worker_pool.h"

namespace fast_step {
namespace {

constexpr int kFaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// The logarithm and exponential of the program's step.
struct CrMath {
    static Ext80 Ln(Ext80 x) { return crmath::Ln(x); }
    static Ext80 Exp(Ext80 x) { return crmath::Exp(x); }
};

// The radial quantities of a block of pairs, their logarithms and
// exponentials taken all at once in three rounds: the logarithms; the
// exponentials of multiples of them; the exponentials whose arguments need
// results of the second round. Every operation has the operands and order
// of the law for one pair, so the results have the same bits; only the
// order in which pairs are worked on differs. An exponential of an argument
// below -11500 is 0 either way, so it needs no test here.
constexpr int kBlockPairs = kRadialRun;

struct RadialBlock {
    // Slots per pair of the three rounds' arguments.
    static constexpr int kLnFixed = 3, kExpFixed = 6, kLateFixed = 2;
    Ext80 r[kBlockPairs];
    Ext80 ln[(kLnFixed + 2 * 6) * kBlockPairs], lnOut[(kLnFixed + 2 * 6) * kBlockPairs];
    Ext80 ex[(kExpFixed + 3 * 6) * kBlockPairs], exOut[(kExpFixed + 3 * 6) * kBlockPairs];
    Ext80 late[(kLateFixed + 6) * kBlockPairs], lateOut[(kLateFixed + 6) * kBlockPairs];
    Ext80 m[6][kBlockPairs];
};

void RadialMany(const SimState& s, const StepConst& c, const std::pair<int, int>* pairs, int count,
                const bool* needPe, PairData* out, RadialBlock& b) {
    const int S = c.shellCount;
    const int P = count;
    // Slot k of pair p is at [k * P + p].
    auto LN = [&](int k, int p) -> Ext80& { return b.ln[k * P + p]; };
    auto LO = [&](int k, int p) { return b.lnOut[k * P + p]; };
    auto EX = [&](int k, int p) -> Ext80& { return b.ex[k * P + p]; };
    auto EO = [&](int k, int p) { return b.exOut[k * P + p]; };
    auto LA = [&](int k, int p) -> Ext80& { return b.late[k * P + p]; };
    auto LAO = [&](int k, int p) { return b.lateOut[k * P + p]; };

    for (int p = 0; p < P; ++p) {
        const auto [i, j] = pairs[p];
        const Ext80 dx = s.PosX[i] - s.PosX[j];
        const Ext80 dy = s.PosY[i] - s.PosY[j];
        const Ext80 dz = s.PosZ[i] - s.PosZ[j];
        const Ext80 r = std::sqrt((dy * dy + dx * dx) + dz * dz);
        b.r[p] = r;
        LN(0, p) = r;
        LN(1, p) = 9.45L * r;
        LN(2, p) = 0.09L * r;
        for (int q = 0; q < S; ++q) {
            LN(3 + 2 * q, p) = c.shell[q].a * r;
            LN(4 + 2 * q, p) = c.shell[q].b * r;
        }
    }
    crmath::Ln(b.ln, b.lnOut, static_cast<std::size_t>((RadialBlock::kLnFixed + 2 * S) * P));

    for (int p = 0; p < P; ++p) {
        const Ext80 lnr = LO(0, p), lng = LO(1, p), lnt = LO(2, p);
        EX(0, p) = 19 * lng;
        EX(1, p) = 18 * lng;
        EX(2, p) = -1 * lnt;
        EX(3, p) = -2 * lnt;
        EX(4, p) = -2 * lnr;
        EX(5, p) = needPe[p] ? (s.B1 / b.r[p]) * lnr : 0.0L;
        for (int q = 0; q < S; ++q) {
            const Ext80 lns = LO(3 + 2 * q, p);
            EX(6 + 3 * q, p) = 20 * lns;
            EX(7 + 3 * q, p) = 18 * lns;
            EX(8 + 3 * q, p) = -1 * LO(4 + 2 * q, p);
        }
    }
    crmath::Exp(b.ex, b.exOut, static_cast<std::size_t>((RadialBlock::kExpFixed + 3 * S) * P));

    for (int p = 0; p < P; ++p) {
        const Ext80 lng = LO(1, p), lnt = LO(2, p);
        const Ext80 g19 = EO(0, p);
        LA(0, p) = -g19 * lng;
        LA(1, p) = (EO(2, p) * 75) * lnt;
        for (int q = 0; q < S; ++q) {
            const Ext80 m = 2.5L - EO(6 + 3 * q, p);
            b.m[q][p] = m;
            LA(2 + q, p) = EO(8 + 3 * q, p) * m * LO(3 + 2 * q, p);
        }
    }
    crmath::Exp(b.late, b.lateOut, static_cast<std::size_t>((RadialBlock::kLateFixed + S) * P));

    for (int p = 0; p < P; ++p) {
        PairData& d = out[p];
        const Ext80 r = b.r[p];
        const Ext80 lnr = LO(0, p), lng = LO(1, p), lnt = LO(2, p);
        d.r = r;
        const Ext80 pg = LAO(0, p);
        const Ext80 lg = 19 * lng + 1;
        const Ext80 c1 = pg * (lg * (c.mg * EO(1, p)));
        const Ext80 pt = LAO(1, p);
        const Ext80 c2 = pt * ((1 - lnt) * (EO(3, p) * c.k));
        const Ext80 C = c1 - c2;
        const Ext80 r2 = EO(4, p);
        Ext80 H[6];
        for (int q = 0; q < S; ++q) {
            const ShellConst& sc = c.shell[q];
            const Ext80 lns = LO(3 + 2 * q, p);
            const Ext80 m = b.m[q][p];
            const Ext80 h1 = (1 - lns) * (m * (r2 * sc.c));
            const Ext80 h2 = lns * (EO(7 + 3 * q, p) * sc.d);
            H[q] = LAO(2 + q, p) * -(h1 - h2);
        }
        d.sum2 = ((C + H[c.shellOf[0]]) + H[c.shellOf[1]]) + H[c.shellOf[2]];
        d.sum3 = ((C + H[c.shellOf[3]]) + H[c.shellOf[4]]) + H[c.shellOf[5]];
        d.r2 = r2;
        if (needPe[p]) {
            d.l = 1 - lnr;
            d.pb = EO(5, p);
        }
    }
}

bool FiniteInputs(const SimState& s, const StepSwitches& sw) {
    const Ext80 params[] = {s.dt, s.A1, s.B1, s.A2, s.B2, s.C2, s.D2, s.A3, s.B3, s.C3, s.D3};
    for (Ext80 v : params)
        if (!std::isfinite(v)) return false;
    for (int i = 1; i <= s.TaonCount; ++i) {
        if (!s.Present[i]) continue;
        if (!std::isfinite(s.PosX[i]) || !std::isfinite(s.PosY[i]) || !std::isfinite(s.PosZ[i])) return false;
        if (sw.Blockade && BlockadeHolds(i)) continue;
        const Ext80 v[] = {s.NewVelX[i], s.NewVelY[i], s.NewVelZ[i], s.NewPosX[i], s.NewPosY[i], s.NewPosZ[i]};
        for (Ext80 x : v)
            if (!std::isfinite(x)) return false;
    }
    return true;
}

// Scratch space reused from step to step.
struct Scratch {
    std::vector<int> present;                 // present slots, ascending
    std::vector<std::pair<int, int>> pairs;   // (i, j), i < j
    std::vector<int> pairsOf;                 // the present slots `pairs` was made for
    std::vector<int> targets;                 // slots advanced this step
    PairData table[kMaxTaons + 1][kMaxTaons + 1];
    SlotReals vel[3], pos[3];
};

// The radial quantities of up to kBlockPairs pairs, in this thread's block.
void CrRadials(const SimState& s, const StepConst& c, const std::pair<int, int>* pairs, int count,
               const bool* needPe, PairData* out) {
    static thread_local std::unique_ptr<RadialBlock> blockPtr;
    if (!blockPtr) blockPtr = std::make_unique<RadialBlock>();
    RadialMany(s, c, pairs, count, needPe, out, *blockPtr);
}

// Runs of work [0, count) handed out one at a time: the first party takes
// them from the front, the others from the back, so that two threads
// rarely write to the same cache lines at the same time.
class Claims {
public:
    explicit Claims(int count) : word_(static_cast<std::uint64_t>(count) << 32) {}
    // The index taken, or -1 once all are taken.
    int Take(bool front) {
        std::uint64_t w = word_.load(std::memory_order_relaxed);
        for (;;) {
            const auto lo = static_cast<std::uint32_t>(w), hi = static_cast<std::uint32_t>(w >> 32);
            if (lo >= hi) return -1;
            const std::uint64_t next = front ? w + 1 : w - (std::uint64_t{1} << 32);
            if (word_.compare_exchange_weak(w, next, std::memory_order_relaxed)) return static_cast<int>(front ? lo : hi - 1);
        }
    }

private:
    std::atomic<std::uint64_t> word_;  // next from the front, low half; end of the back, high half
};

// Per-thread state of one step, on a cache line of its own.
struct alignas(64) Party {
    bool faulted = false;
};

}  // namespace

void StepWith(SimState& s, const StepSwitches& sw, int threads, MakeConstFn makeConst, RadialsFn radials) {
    // The modes the bits were proven for, whatever the caller's thread has;
    // each chunk on a worker sets them for its own thread too.
    const ProvenFloatMode mode;
    if (!FiniteInputs(s, sw)) {
        ReferenceTimeStep(s, sw);
        return;
    }
    // One scratch per stepping thread, freed when the thread ends.
    static thread_local std::unique_ptr<Scratch> scratchPtr;
    if (!scratchPtr) scratchPtr = std::make_unique<Scratch>();
    Scratch& w = *scratchPtr;
    const int n = s.TaonCount;
    w.present.clear();
    w.targets.clear();
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i]) continue;
        w.present.push_back(i);
        if (!(sw.Blockade && BlockadeHolds(i))) w.targets.push_back(i);
    }
    if (w.present != w.pairsOf) {  // the same pairs as the last step otherwise
        w.pairs.clear();
        for (std::size_t a = 0; a < w.present.size(); ++a)
            for (std::size_t b = a + 1; b < w.present.size(); ++b) w.pairs.emplace_back(w.present[a], w.present[b]);
        w.pairsOf = w.present;
    }

    WorkerPool& pool = WorkerPool::Shared();
    if (threads <= 0) threads = pool.MaxThreads();
    // Waking a worker costs more than a handful of pairs.
    if (w.pairs.size() < 32) threads = 1;
    const int parties = std::clamp(threads, 1, std::min(pool.MaxThreads(), kMaxTaons));
    Party party[kMaxTaons];

    std::feclearexcept(kFaultFlags);
    const StepConst c = makeConst(s, sw);
    const bool constFault = std::fetestexcept(kFaultFlags) != 0;

    const Ext80 cool = CoolFactor(sw);
    const Ext80 sigmaSame = PairSignOf(0, 0, sw) * ModeSignOf(sw);
    const Ext80 sigmaOdd = PairSignOf(0, 1, sw) * ModeSignOf(sw);
    const SlotReals* pos[3] = {&s.PosX, &s.PosY, &s.PosZ};
    const SlotReals* newVel[3] = {&s.NewVelX, &s.NewVelY, &s.NewVelZ};
    const SlotReals* newPos[3] = {&s.NewPosX, &s.NewPosY, &s.NewPosZ};
    const bool out[3] = {sw.PeOut, sw.Pes1Out, sw.Pes2Out};
    const int pairCount = static_cast<int>(w.pairs.size()), targetCount = static_cast<int>(w.targets.size());

    // Phase 1: the radial quantities of every pair, in runs that the
    // threads take from a shared counter. Phase 2, after a barrier: the sums
    // of the advanced taons, a few taons at a time from another counter
    // (each taon's sums in the same order whichever thread forms them).
    constexpr int kTake = 32, kTakeTargets = 2;
    static_assert(kTake <= kRadialRun);
    Claims pairRuns((pairCount + kTake - 1) / kTake);
    Claims targetRuns((targetCount + kTakeTargets - 1) / kTakeTargets);
    auto radialPhase = [&](bool front) {
        auto needPe = [&](int i, int j) {
            return !sw.PeOut && (GroupOf(i, n) == SourceGroup::PE || GroupOf(j, n) == SourceGroup::PE);
        };
        for (;;) {
            const int run = pairRuns.Take(front);
            if (run < 0) break;
            const int k = run * kTake;
            const int count = std::min(kTake, pairCount - k);
            bool pe[kRadialRun];
            PairData data[kRadialRun];
            for (int p = 0; p < count; ++p) pe[p] = needPe(w.pairs[k + p].first, w.pairs[k + p].second);
            radials(s, c, &w.pairs[k], count, pe, data);
            for (int p = 0; p < count; ++p) w.table[w.pairs[k + p].first][w.pairs[k + p].second] = data[p];
        }
    };
    auto forcePhase = [&](int begin, int end, bool& faulted) {
        for (int t = begin; t < end; ++t) {
            const int i = w.targets[t];
            Ext80 S[3] = {0, 0, 0};
            for (int j : w.present) {
                if (j == i) continue;
                const SourceGroup g = GroupOf(j, n);
                if (out[static_cast<int>(g)]) continue;
                const PairData& p = i < j ? w.table[i][j] : w.table[j][i];
                const Ext80 sigma = ((i - j) % 2 == 0) ? sigmaSame : sigmaOdd;
                for (int a = 0; a < 3; ++a) {
                    const SlotReals& P = *pos[a];
                    const Ext80 q = (sigma * (P[i] - P[j])) / p.r;
                    switch (g) {
                        case SourceGroup::PE:
                            S[a] = S[a] - p.l * (p.pb * (((q * p.r2) * s.A1) * s.B1));
                            break;
                        case SourceGroup::PES1:
                            S[a] = (q * s.A2) * p.sum2 + S[a];
                            break;
                        case SourceGroup::PES2:
                            S[a] = (q * s.A3) * p.sum3 + S[a];
                            break;
                    }
                }
            }
            for (int a = 0; a < 3; ++a) {
                const Ext80 f = S[a] * s.dt;
                const Ext80 v = cool * (*newVel[a])[i] + f;
                const Ext80 x = (*newPos[a])[i] + v * s.dt;
                w.vel[a][i] = v;
                w.pos[a][i] = x;
                if (!std::isfinite(v) || !std::isfinite(x)) faulted = true;
            }
        }
    };
    SpinBarrier barrier(parties);
    std::atomic<bool> failed{false};
    pool.Run(parties, parties, [&](int, int, int chunk) {
        const ProvenFloatMode chunkMode;
        Party& me = party[chunk];
        std::exception_ptr error;
        try {
            radialPhase(chunk == 0);
        } catch (...) {
            // Kept until every party has arrived, so that none waits for ever.
            error = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
        if (std::fetestexcept(kFaultFlags)) me.faulted = true;
        if (parties > 1) barrier.Arrive();
        if (error) std::rethrow_exception(error);
        if (failed.load(std::memory_order_relaxed)) return;
        std::feclearexcept(kFaultFlags);
        for (int run; (run = targetRuns.Take(chunk == 0)) >= 0;)
            forcePhase(run * kTakeTargets, std::min(targetCount, (run + 1) * kTakeTargets), me.faulted);
        if (std::fetestexcept(kFaultFlags)) me.faulted = true;
    });

    bool fault = constFault;
    for (int k = 0; k < parties; ++k) fault = fault || party[k].faulted;
    if (fault) {
        // The reference step raises the first fault in the law's order, or,
        // should the flags have been raised without a fault, computes the
        // same bits.
        ReferenceTimeStep(s, sw);
        return;
    }
    SlotReals* dstVel[3] = {&s.NewVelX, &s.NewVelY, &s.NewVelZ};
    SlotReals* dstPos[3] = {&s.NewPosX, &s.NewPosY, &s.NewPosZ};
    for (int i : w.targets)
        for (int a = 0; a < 3; ++a) {
            (*dstVel[a])[i] = w.vel[a][i];
            (*dstPos[a])[i] = w.pos[a][i];
        }
    CommitStep(s, sw);
}

}  // namespace fast_step

void TimeStep(SimState& s, const StepSwitches& sw, int threads) {
    fast_step::StepWith(s, sw, threads, fast_step::MakeConst<fast_step::CrMath>, fast_step::CrRadials);
}
