// Cost of recording a run into a history file: the fast step of the full
// 60-taon lattice alone, and with every step recorded (packed and appended
// in batched transactions), and the recording alone. Run with --benchmark_enable_random_interleaving
// and repetitions to compare the two on a busy machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/time_step.h"
#include "history/history_recorder.h"
#include "support/sample_states.h"

namespace {

std::string ScratchHistory() {
    const char* dir = std::getenv("MORVANE1_BENCH_DIR");
    const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
    return (base / ("morvane1-bench-" + std::to_string(getpid()) + ".mrvh")).string();
}

void RemoveHistory(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

void BM_Lattice60_Plain(benchmark::State& st) {
    SimState s = LatticeState();
    const StepSwitches sw{};
    const int threads = static_cast<int>(st.range(0));
    for (auto _ : st) {
        TimeStep(s, sw, threads);
        benchmark::DoNotOptimize(s.PosX[1]);
    }
    st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

void BM_Lattice60_RecordEveryStep(benchmark::State& st) {
    SimState s = LatticeState();
    const StepSwitches sw{};
    const int threads = static_cast<int>(st.range(0));
    const std::string path = ScratchHistory();
    RemoveHistory(path);
    {
        HistoryRecorder rec(path, 1);
        TaonFileRecord buf;
        std::int64_t step = 0;
        for (auto _ : st) {
            TimeStep(s, sw, threads);
            rec.AfterStep(++step, s, sw, buf);
        }
        rec.Flush();
    }
    RemoveHistory(path);
    st.counters["steps/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

// The recording alone: packing and appending one snapshot of the lattice,
// to set against the time of one step.
void BM_Lattice60_RecordOnly(benchmark::State& st) {
    const SimState s = LatticeState();
    const StepSwitches sw{};
    const std::string path = ScratchHistory();
    RemoveHistory(path);
    {
        HistoryRecorder rec(path, 1);
        TaonFileRecord buf;
        std::int64_t step = 0;
        for (auto _ : st) rec.AfterStep(++step, s, sw, buf);
        rec.Flush();
    }
    RemoveHistory(path);
}

}  // namespace

BENCHMARK(BM_Lattice60_RecordOnly)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lattice60_Plain)->Arg(1)->Arg(2)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Lattice60_RecordEveryStep)->Arg(1)->Arg(2)->UseRealTime()->MinTime(2.0);
