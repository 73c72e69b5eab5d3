// The listing grid's table model.
#include "ui/main_window/listing_model.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

namespace {
constexpr qint64 kRefreshMs = 20;
}

void ListingModel::Changed() {
    if (refreshPending_) return;
    // Before the first refresh the timer is invalid, so it counts as a full interval and the first
    // change repaints at once.
    const qint64 since = lastRefresh_.isValid() ? lastRefresh_.elapsed() : kRefreshMs;
    if (since >= kRefreshMs) {
        Refresh();
        return;
    }
    refreshPending_ = true;
    // Waits out the rest of the interval. For example, a change 5 ms after a refresh schedules one
    // in 15 ms. Changes made meanwhile return early above and are picked up by that refresh.
    QTimer::singleShot(kRefreshMs - since, this, [this] { Refresh(); });
}

bool ListingModel::RepaintDue() const {
    return !refreshPending_ && (!lastRefresh_.isValid() || lastRefresh_.elapsed() >= kRefreshMs);
}

void ListingModel::Refresh() {
    // Cleared first, so a change arriving after this refresh schedules a new one.
    refreshPending_ = false;
    lastRefresh_.restart();
    // Announces the whole grid, for display text only.
    emit dataChanged(index(0, 0), index(ListingCells::kRows - 1, ListingCells::kColumns - 1), {Qt::DisplayRole});
    // The fixed cells change seldom (the header with the velocity switch,
    // the numbers never): their repaint, which lays the table out anew,
    // follows only a change.
    std::array<std::string, ListingCells::kColumns> across;
    std::array<std::string, ListingCells::kRows> down;
    // Row 0 and column 0 are read from the current cells. Cell (0,0) appears in both.
    for (int c = 0; c < ListingCells::kColumns; ++c) across[c] = cells_.At(c, 0);
    for (int r = 0; r < ListingCells::kRows; ++r) down[r] = cells_.At(0, r);
    // A header is only re-announced when its texts differ from the ones last announced.
    if (across != shownAcross_) emit headerDataChanged(Qt::Horizontal, 0, ListingCells::kColumns - 1);
    if (down != shownDown_) emit headerDataChanged(Qt::Vertical, 0, ListingCells::kRows - 1);
    shownAcross_ = across;
    shownDown_ = down;
}

int ListingModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ListingCells::kRows; }

int ListingModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ListingCells::kColumns; }

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Fixed cells get the button-face background and never a tooltip.
    const bool fixed = index.row() == 0 || index.column() == 0;
    if (role == Qt::DisplayRole) return QString::fromStdString(cells_.At(index.column(), index.row()));
    // The full text of a value cell, for a cell too narrow to show it all.
    if (role == Qt::ToolTipRole && !fixed && !cells_.At(index.column(), index.row()).empty())
        return QString::fromStdString(cells_.At(index.column(), index.row()));
    if (role == Qt::BackgroundRole && fixed) return QGuiApplication::palette().brush(QPalette::Button);
    return {};
}

Qt::ItemFlags ListingModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed cells stay enabled but cannot be selected.
    if (index.row() == 0 || index.column() == 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections past the grid's size get an empty value, as do other roles.
    if (role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Horizontal)
        return section < ListingCells::kColumns ? QString::fromStdString(cells_.At(section, 0)) : QVariant();
    return section < ListingCells::kRows ? QString::fromStdString(cells_.At(0, section)) : QVariant();
}
