// The correctly rounded Ln and Exp side by side with the C library's
// logl/expl, over the arguments the law passes on a real run (a step of the
// 60-taon lattice, each distinct argument once, in a shuffled order); and
// the 60-taon fast step with each pair of functions, and with the two-lane
// first tier of processors without AVX2 and FMA.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/ln_exp.h"
#include "core/time_step.h"
#include "support/mpfr_oracle.h"
#include "support/sample_states.h"
#include "timing_steps.h"

namespace {

struct LawArguments {
    std::vector<Ext80> ln, exp;
    LawArguments() {
        RecordLawArguments(LatticeState(0.002L), StepSwitches{}, 1, ln, exp);
        std::mt19937_64 g(19);
        for (std::vector<Ext80>* v : {&ln, &exp}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end(), SameBits), v->end());
            // Exp below -11500 is not evaluated by the step.
            v->erase(std::remove_if(v->begin(), v->end(), [](Ext80 x) { return !(x > -11500.0L); }), v->end());
            std::shuffle(v->begin(), v->end(), g);
        }
    }
};

const LawArguments& Args() {
    static const LawArguments a;
    return a;
}

template <Ext80 (*F)(Ext80)>
void Run(benchmark::State& st, const std::vector<Ext80>& xs) {
    Ext80 sum = 0;
    for (auto _ : st)
        for (Ext80 x : xs) sum += F(x);
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(xs.size()));
}

// Many arguments at once, as the step calls them.
template <void (*F)(const Ext80*, Ext80*, std::size_t)>
void RunMany(benchmark::State& st, const std::vector<Ext80>& xs) {
    std::vector<Ext80> ys(xs.size());
    for (auto _ : st) {
        F(xs.data(), ys.data(), xs.size());
        benchmark::DoNotOptimize(ys.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(xs.size()));
}

// One first tier for one benchmark; the benchmark is skipped where the
// processor lacks it.
struct TierFor {
    TierFor(benchmark::State& st, crmath::Tier t) : before(crmath::TierInUse()), ok(crmath::UseTier(t)) {
        if (!ok) st.SkipWithError((std::string("this processor lacks the tier ") + crmath::TierName(t)).c_str());
    }
    ~TierFor() { crmath::UseTier(before); }
    crmath::Tier before;
    bool ok;
};

Ext80 Ours_Ln(Ext80 x) { return crmath::Ln(x); }
Ext80 Ours_Exp(Ext80 x) { return crmath::Exp(x); }
Ext80 Libm_Ln(Ext80 x) { return std::log(x); }
Ext80 Libm_Exp(Ext80 x) { return std::exp(x); }

// One call at a time: the way a lone call goes (Ln: the integer tier; Exp:
// the double-double tier's one-lane form where the processor has it), and
// the integer tier alone, as on a processor without AVX2 and FMA.
void BM_Ln_Ours(benchmark::State& st) { Run<Ours_Ln>(st, Args().ln); }
void BM_Ln_OursIntegerTier(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Integer); t.ok) Run<Ours_Ln>(st, Args().ln);
}
void BM_Exp_Ours(benchmark::State& st) { Run<Ours_Exp>(st, Args().exp); }
void BM_Exp_OursIntegerTier(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Integer); t.ok) Run<Ours_Exp>(st, Args().exp);
}

// Many at once, as the step calls them: in the tier in use (the four-lane
// form where the processor has it), in the two-lane SSE2 form and the
// integer tier as on a processor without AVX2 and FMA, and in the
// eight-lane form where the processor has AVX-512.
void BM_Ln_OursMany(benchmark::State& st) { RunMany<crmath::Ln>(st, Args().ln); }
void BM_Ln_OursManyAvx512(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Avx512); t.ok) RunMany<crmath::Ln>(st, Args().ln);
}
void BM_Ln_OursManySse2(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Sse2); t.ok) RunMany<crmath::Ln>(st, Args().ln);
}
void BM_Ln_OursManyIntegerTier(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Integer); t.ok) RunMany<crmath::Ln>(st, Args().ln);
}
void BM_Exp_OursMany(benchmark::State& st) { RunMany<crmath::Exp>(st, Args().exp); }
void BM_Exp_OursManySse2(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Sse2); t.ok) RunMany<crmath::Exp>(st, Args().exp);
}
void BM_Exp_OursManyIntegerTier(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Integer); t.ok) RunMany<crmath::Exp>(st, Args().exp);
}
void BM_Exp_OursManyAvx512(benchmark::State& st) {
    if (TierFor t(st, crmath::Tier::Avx512); t.ok) RunMany<crmath::Exp>(st, Args().exp);
}

void BM_Ln_Libm(benchmark::State& st) { Run<Libm_Ln>(st, Args().ln); }
void BM_Exp_Libm(benchmark::State& st) { Run<Libm_Exp>(st, Args().exp); }

void BM_Fast_Lattice60_Libm(benchmark::State& st) {
    SimState s = LatticeState();
    const int threads = static_cast<int>(st.range(0));
    for (auto _ : st) {
        LibmTimeStepForTiming(s, StepSwitches{}, threads);
        benchmark::DoNotOptimize(s.PosX[1]);
    }
    st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

// The program's step with the first tier of a processor without AVX2 and
// FMA (the two-lane SSE2 form).
void BM_Fast_Lattice60_Sse2(benchmark::State& st) {
    TierFor t(st, crmath::Tier::Sse2);
    if (!t.ok) return;
    SimState s = LatticeState();
    const int threads = static_cast<int>(st.range(0));
    for (auto _ : st) {
        TimeStep(s, StepSwitches{}, threads);
        benchmark::DoNotOptimize(s.PosX[1]);
    }
    st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Ln_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_OursIntegerTier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_OursMany)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_OursManySse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_OursManyIntegerTier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_OursManyAvx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ln_Libm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_OursIntegerTier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_OursMany)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_OursManySse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_OursManyIntegerTier)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_OursManyAvx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Exp_Libm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fast_Lattice60_Libm)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fast_Lattice60_Sse2)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
