// One repaint of the listing grid at the window's normal size (the 60-taon
// lattice's positions; the first rows and the X, Y, Z columns visible), as
// a run repaints it up to 50 times a second: the cells drawn by the style
// and by the listing's own cell drawing. And the refill of the cell texts
// from the state that precedes each such repaint.
#include <benchmark/benchmark.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>

#include "support/sample_states.h"
#include "ui/main_window/listing_delegate.h"
#include "ui/main_window/listing_model.h"
#include "view/listing.h"

namespace {

void BM_ListingRepaint(benchmark::State& st) {
    ListingModel model;
    FillListing(LatticeState(), false, '.', model.Cells());
    QTableView view;
    view.setModel(&model);
    view.resize(410, 123);
    view.setRowHidden(0, true);
    view.setColumnHidden(0, true);
    view.setTextElideMode(Qt::ElideNone);
    view.setWordWrap(false);
    view.horizontalHeader()->setDefaultSectionSize(64);
    view.verticalHeader()->setDefaultSectionSize(18);
    if (st.range(0) == 1) view.setItemDelegate(new ListingDelegate(&view));
    view.show();
    QImage picture(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : st) {
        QPainter p(&picture);
        view.viewport()->render(&p);
    }
    st.SetLabel(st.range(0) == 1 ? "own cell drawing" : "style's cell drawing");
}

void BM_FillListing(benchmark::State& st) {
    const SimState s = LatticeState();
    ListingCells cells;
    for (auto _ : st) {
        FillListing(s, false, '.', cells);
        benchmark::DoNotOptimize(cells);
    }
}

}  // namespace

BENCHMARK(BM_ListingRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillListing)->Unit(benchmark::kMicrosecond);
