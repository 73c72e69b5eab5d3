// The listing grid's table model: shows a ListingCells grid, row 0 and
// column 0 as fixed header cells (also as the header texts), nothing
// editable.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <array>
#include <string>

#include "view/listing.h"

class ListingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListingModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    ListingCells& Cells() { return cells_; }
    // The cells changed: refresh what is shown. The cells themselves are
    // always current; the grid on screen is repainted at most every 20 ms,
    // the last change always reaching the screen.
    void Changed();
    // A change now would reach the screen at once: the last repaint is
    // 20 ms or more ago and none is waiting.
    bool RepaintDue() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The fixed cells for the table's headers: row 0 across, column 0 down.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Refresh();

    ListingCells cells_;
    // The fixed cells as last announced to the table's headers.
    std::array<std::string, ListingCells::kColumns> shownAcross_;
    std::array<std::string, ListingCells::kRows> shownDown_;
    QElapsedTimer lastRefresh_;
    bool refreshPending_ = false;
};
