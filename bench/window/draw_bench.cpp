// The window's drawing after a step: the 60-taon lattice drawn into a view
// picture of the window's normal size (701 x 205), as a run draws it after
// every step, with and without the slot numbers, and with the picture's
// marks (the clear fills only what the last drawing covered) as the window
// draws, or without (the whole picture filled). Compare with the step itself
// (morvane1-bench, BM_Fast_Lattice60).
#include <benchmark/benchmark.h>

#include <QImage>

#include "support/sample_states.h"
#include "ui/canvas/qt_canvas.h"
#include "view/scene_drawing.h"

namespace {

void DrawAfterStep(benchmark::State& st, bool numbers, bool marked) {
    const SimState sim = LatticeState();
    ViewState view;
    view.Scale = 120;
    view.CentreX = 350;
    view.CentreY = 100;
    view.ShowNumbers = numbers;
    QImage picture(701, 205, QImage::Format_RGB32);  // as the window's
    picture.fill(Qt::black);
    const QFont font;
    CanvasMarks marks;
    for (auto _ : st) {
        QtCanvas canvas(picture, font, marked ? &marks : nullptr);
        DrawTaons(sim, view, canvas, ViewArea{703, 205}, false, nullptr, true);
        benchmark::DoNotOptimize(picture.constBits());
    }
    st.counters["drawings/s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

void BM_DrawTaons(benchmark::State& st) { DrawAfterStep(st, false, true); }
void BM_DrawTaons_Numbers(benchmark::State& st) { DrawAfterStep(st, true, true); }
void BM_DrawTaons_WholeClear(benchmark::State& st) { DrawAfterStep(st, false, false); }

}  // namespace

BENCHMARK(BM_DrawTaons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTaons_Numbers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTaons_WholeClear)->Unit(benchmark::kMicrosecond);
