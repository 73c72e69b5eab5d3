// Steps per second of the literal and the fast time step on the easy square
// and on a full 60-taon state (bench/ln_exp_bench.cpp times the fast step
// with the C library's logarithm and exponential, as it was before).
#include <benchmark/benchmark.h>

#include "core/time_step.h"
#include "support/sample_states.h"
#include "timing_steps.h"

namespace {

enum class Kind { Reference, Unchecked, Fast };

template <Kind K>
void RunSteps(benchmark::State& st, SimState s) {
    const StepSwitches sw{};
    const int threads = static_cast<int>(st.range(0));
    for (auto _ : st) {
        if constexpr (K == Kind::Fast) TimeStep(s, sw, threads);
        else if constexpr (K == Kind::Unchecked) UncheckedReferenceTimeStep(s, sw);
        else ReferenceTimeStep(s, sw);
        benchmark::DoNotOptimize(s.PosX[1]);
    }
    st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

void BM_Reference_Square(benchmark::State& st) { RunSteps<Kind::Reference>(st, EasySquareState()); }
void BM_Reference_Lattice60(benchmark::State& st) { RunSteps<Kind::Reference>(st, LatticeState()); }
void BM_Unchecked_Square(benchmark::State& st) { RunSteps<Kind::Unchecked>(st, EasySquareState()); }
void BM_Unchecked_Lattice60(benchmark::State& st) { RunSteps<Kind::Unchecked>(st, LatticeState()); }
void BM_Fast_Square(benchmark::State& st) { RunSteps<Kind::Fast>(st, EasySquareState()); }
void BM_Fast_Lattice60(benchmark::State& st) { RunSteps<Kind::Fast>(st, LatticeState()); }

}  // namespace

BENCHMARK(BM_Reference_Square)->Arg(1)->UseRealTime();
BENCHMARK(BM_Reference_Lattice60)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unchecked_Square)->Arg(1)->UseRealTime();
BENCHMARK(BM_Unchecked_Lattice60)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fast_Square)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK(BM_Fast_Lattice60)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
