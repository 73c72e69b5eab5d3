// The History window over a large history (100,000 snapshots, about 380 MB,
// made once in MORVANE1_BENCH_DIR or the temporary folder and kept there as
// morvane1-bench-100k.mrvh for later runs): opening it (the step list read
// whole), the idle re-read every second (nothing changed: the change mark
// alone), the step list read whole against the steps after the last one,
// and the snapshots shown in turn as playback shows them, alone and with the
// main window drawing each preview.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "app/document.h"
#include "history/history_file.h"
#include "history/history_switches.h"
#include "support/sample_states.h"
#include "ui/analysis/history_window.h"
#include "ui_fixture.h"

namespace {

constexpr std::int64_t kSnapshots = 100000;

const std::string& LargeHistory() {
    static const std::string path = [] {
        const char* dir = std::getenv("MORVANE1_BENCH_DIR");
        const std::filesystem::path base = dir ? dir : std::filesystem::temp_directory_path();
        const std::string p = (base / "morvane1-bench-100k.mrvh").string();
        try {
            if (std::filesystem::exists(p) && HistoryFile(p, HistoryFile::Mode::Read).Count() == kSnapshots) return p;
        } catch (const std::exception&) {
        }
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(p + suffix);
        HistoryFile h(p, HistoryFile::Mode::Record);
        TaonFileRecord record;
        PackTaonRecord(LatticeState(), record);
        const std::string switches = SwitchesText(StepSwitches{});
        for (std::int64_t k = 0; k < kSnapshots; ++k) h.Append(k * 10, record, switches);
        h.Flush();
        return p;
    }();
    return path;
}

void BM_OpenLargeHistory(benchmark::State& st) {
    const QString path = QString::fromStdString(LargeHistory());
    Document doc;
    ScriptedDialogs dialogs;
    for (auto _ : st) {
        THistoryWindow w(doc, dialogs, nullptr);
        w.OpenFile(path);
        if (w.Steps().size() != static_cast<std::size_t>(kSnapshots)) st.SkipWithError("not every step listed");
    }
}

void BM_IdleReload(benchmark::State& st) {
    Document doc;
    ScriptedDialogs dialogs;
    THistoryWindow w(doc, dialogs, nullptr);
    w.OpenFile(QString::fromStdString(LargeHistory()));
    for (auto _ : st) w.Reload();
}

void BM_StepsWhole(benchmark::State& st) {
    const HistoryFile h(LargeHistory(), HistoryFile::Mode::Read);
    for (auto _ : st) benchmark::DoNotOptimize(h.Steps());
}

void BM_StepsAfterLast(benchmark::State& st) {
    const HistoryFile h(LargeHistory(), HistoryFile::Mode::Read);
    const std::int64_t last = (kSnapshots - 1) * 10;
    for (auto _ : st) benchmark::DoNotOptimize(h.StepsAfter(last - 100));
}

// Snapshots shown in turn; with range(0) == 1 in a main window, which draws
// each preview in its view and listing.
void BM_PlaybackSnapshot(benchmark::State& st) {
    ConfigHome home;
    Window w;
    if (st.range(0) == 1) w.show();
    THistoryWindow* hw = new THistoryWindow(w.g, w.dialogs, w.form.get());
    hw->OpenFile(QString::fromStdString(LargeHistory()));
    int i = 0;
    for (auto _ : st) {
        hw->SelectIndex(i);
        i = (i + 997) % static_cast<int>(kSnapshots);  // all over the file, not the cache's favourite
        QCoreApplication::processEvents();
    }
    st.counters["snapshots/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.SetLabel(st.range(0) == 1 ? "with the main window drawing" : "the History window alone");
}

}  // namespace

BENCHMARK(BM_OpenLargeHistory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IdleReload)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepsWhole)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StepsAfterLast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaybackSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);
