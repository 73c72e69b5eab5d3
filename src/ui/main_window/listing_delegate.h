// The listing grid's cells, drawn as the style draws a plain text cell
// (background, selection, text colour, focus frame, the text clipped at the
// cell's edge) but with the text put straight at its baseline instead of
// through a text layout, the costliest part of a repaint that a run repeats
// up to 50 times a second (a third of it at the window's normal size). Cells
// with anything else (an icon, a check box, wrapped or otherwise aligned
// text, right-to-left) are left to the style. A text too long for its cell
// is cut short of a red bar at the cell's right edge, as spreadsheets mark
// it, so that a cut number is never read as a whole one; the tool tip keeps
// the full text.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

inline constexpr int kCutMarkWidth = 3;
inline const QColor kCutMarkColour{200, 0, 0};

// Where the mark of a cut text goes in a cell whose line of text starts at
// lineTop and is lineHeight high.
QRect CutMarkRect(const QRect& cell, int lineTop, int lineHeight);

class ListingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
