// Things the window benchmarks keep for every benchmark (a window shown
// once) are let go here, before the application they belong to ends: main
// calls RunBenchEnds after the benchmarks.
#pragma once

#include <functional>

void AtBenchEnd(std::function<void()> end);
void RunBenchEnds();
