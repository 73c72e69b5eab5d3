// The benchmarks' entry: Google Benchmark's, with the processor's name, its
// vector extensions and the first tier of Ln and Exp in use added to the
// context that heads every report, so that figures from different machines
// can be told apart.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "core/ln_exp.h"

namespace {

// The first "model name" of /proc/cpuinfo with the family, model and
// stepping (virtual machines often give only the vendor's brand), or
// "unknown".
std::string ProcessorName() {
    std::ifstream in("/proc/cpuinfo");
    std::string name, family, model, stepping;
    auto value = [](const std::string& line) {
        const std::size_t colon = line.find(':');
        const std::size_t at = colon == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", colon + 1);
        return at == std::string::npos ? std::string() : line.substr(at);
    };
    // The first processor's block, up to its blank line.
    for (std::string line; std::getline(in, line) && !(line.empty() && !name.empty());) {
        if (line.rfind("model name", 0) == 0) name = value(line);
        else if (line.rfind("cpu family", 0) == 0) family = value(line);
        else if (line.rfind("model", 0) == 0) model = value(line);
        else if (line.rfind("stepping", 0) == 0) stepping = value(line);
    }
    if (name.empty()) return "unknown";
    return name + " (family " + family + ", model " + model + ", stepping " + stepping + ")";
}

std::string Extensions() {
    __builtin_cpu_init();
    std::string out;
    auto add = [&](bool has, const char* name) {
        if (has) out += out.empty() ? name : std::string(" ") + name;
    };
    add(__builtin_cpu_supports("avx2"), "avx2");
    add(__builtin_cpu_supports("fma"), "fma");
    add(__builtin_cpu_supports("avx512f"), "avx512f");
    add(__builtin_cpu_supports("avx512dq"), "avx512dq");
    add(__builtin_cpu_supports("avx512vl"), "avx512vl");
    return out.empty() ? "none of avx2 fma avx512f avx512dq avx512vl" : out;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::AddCustomContext("processor", ProcessorName());
    benchmark::AddCustomContext("vector extensions", Extensions());
    benchmark::AddCustomContext("ln/exp first tier", crmath::TierName(crmath::TierInUse()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
