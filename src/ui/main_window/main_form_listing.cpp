// The listing grid of the main window: refilling it from the state (during
// a run only for the grid's repaints), the double click that switches
// positions and velocities, the column widths, and copying selected cells
// as tab-separated text.
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "ui/common/decimal_separator.h"
#include "ui/main_window/listing_model.h"
#include "ui/main_window/main_form.h"
#include "view/listing.h"

void MainFormParts::FillListingNow() {
    FillListing(g_.ShownState(), View_.ListVelocities, DecimalSeparator(), listing_->Cells());
    listingBehind_ = false;
    listing_->Changed();
}

void MainFormParts::ListAfterStep() {
    // The texts are written only for a repaint of the grid; a step whose
    // listing would not reach the screen leaves it to a later one.
    if (listing_->RepaintDue()) FillListingNow();
    else listingBehind_ = true;
}

void MainFormParts::CatchUpListing() {
    if (listingBehind_) FillListingNow();
}

void MainFormParts::DaonsTableDblClick() {
    View_.ListVelocities = !View_.ListVelocities;
    FillListingNow();
}

void MainFormParts::SetListingColumnWidth(int width) {
    QHeaderView* h = DaonsTable->horizontalHeader();
    h->setDefaultSectionSize(width);
    // Columns the user dragged wider take the width again too.
    for (int c = 1; c < ListingCells::kColumns; ++c) h->resizeSection(c, width);
    DaonsTable->verticalHeader()->setFixedWidth(width);  // column 0, the fixed one
}

void MainFormParts::CopyListingSelection() {
    CatchUpListing();
    const QModelIndexList picked = DaonsTable->selectionModel()->selectedIndexes();
    if (picked.isEmpty()) return;
    int top = ListingCells::kRows, bottom = -1, left = ListingCells::kColumns, right = -1;
    for (const QModelIndex& i : picked) {
        top = qMin(top, i.row());
        bottom = qMax(bottom, i.row());
        left = qMin(left, i.column());
        right = qMax(right, i.column());
    }
    QStringList lines;
    for (int r = top; r <= bottom; ++r) {
        QStringList cells;
        for (int c = left; c <= right; ++c) {
            const QModelIndex i = listing_->index(r, c);
            cells << (DaonsTable->selectionModel()->isSelected(i) ? i.data().toString() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
