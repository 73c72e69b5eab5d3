// The listing grid's cells, drawn as the style draws a plain text cell
// (background, selection, text colour, focus frame, the text clipped at the
// cell's edge) but with the text put straight at its baseline instead of
// through a text layout, the costliest part of a repaint that a run repeats
// up to 50 times a second (a third of it at the window's normal size). Cells
// with anything else (an icon, a check box, wrapped or otherwise aligned
// text, right-to-left) are left to the style.
#pragma once

#include <QStyledItemDelegate>

class ListingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
