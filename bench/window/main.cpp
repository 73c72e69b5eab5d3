// The window benchmarks run offscreen unless told otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <vector>

#include "bench_end.h"

namespace {

std::vector<std::function<void()>>& Ends() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

}  // namespace

void AtBenchEnd(std::function<void()> end) { Ends().push_back(std::move(end)); }

void RunBenchEnds() {
    // Newest first, as statics would go.
    while (!Ends().empty()) {
        auto end = std::move(Ends().back());
        Ends().pop_back();
        end();
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The windows go while the application is still there.
    RunBenchEnds();
    return 0;
}
