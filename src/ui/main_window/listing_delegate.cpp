// The listing grid's cell drawing.
#include "ui/main_window/listing_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

// Only a cell with nothing but display text, laid out left to right, aligned left and vertically
// centred, and not being edited, takes the fast path.
bool PlainText(const QStyleOptionViewItem& o) {
    return o.features == QStyleOptionViewItem::HasDisplay && o.direction == Qt::LeftToRight &&
           o.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) && !(o.state & QStyle::State_Editing);
}

}  // namespace

// Example: for a cell whose right edge is 99, the mark spans x 97 to 99 and runs from lineTop + 1
// with a height of lineHeight - 2, never less than 1.
QRect CutMarkRect(const QRect& cell, int lineTop, int lineHeight) {
    return QRect(cell.right() + 1 - kCutMarkWidth, lineTop + 1, kCutMarkWidth, std::max(1, lineHeight - 2));
}

void ListingDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (!PlainText(o)) {
        // The fallback gets the original option, since the style initialises it again itself.
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    const QWidget* w = o.widget;
    QStyle* style = w ? w->style() : QApplication::style();

    p->save();
    // The clip keeps the background and text inside the cell; the save is undone by the restore at
    // the end.
    p->setClipRect(o.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup cg = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // A disabled cell uses the disabled group, and an enabled cell in an inactive window uses
        // the inactive group.
        if (cg == QPalette::Normal && !(o.state & QStyle::State_Active)) cg = QPalette::Inactive;
        p->setPen(o.palette.color(cg, (o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(o.font);
        // The style's place for one line: inside the focus margins, the
        // line's whole-pixel height centred in the cell.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QFontMetricsF fm(o.font);
        // Whole pixels: for example, an ascent of 11.2 and a descent of 2.9 give a line height of
        // 15.
        const int lineHeight = static_cast<int>(std::ceil(fm.ascent() + fm.descent()));
        const int top = textRect.top() + (textRect.height() - lineHeight) / 2;
        const qreal x = textRect.left() + margin;
        // The text fits when its advance ends no further right than the cell's last pixel column.
        if (x + fm.horizontalAdvance(o.text) <= o.rect.right() + 1) {
            p->drawText(QPointF(x, top + fm.ascent()), o.text);
        } else {
            // Cut at the cell's edge: the text stops short of a mark there,
            // so a cut number never reads as a whole one.
            const QRect mark = CutMarkRect(o.rect, top, lineHeight);
            p->save();
            // The clip ends 1 px before the mark, leaving a gap between the cut text and the bar.
            p->setClipRect(QRect(o.rect.left(), o.rect.top(), mark.left() - 1 - o.rect.left(), o.rect.height()));
            p->drawText(QPointF(x, top + fm.ascent()), o.text);
            p->restore();
            p->fillRect(mark, kCutMarkColour);
        }
    }
    if (o.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect f;
        f.QStyleOption::operator=(o);
        f.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &o, w);
        f.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        // The focus frame's background follows the selection, matching the highlight when the cell
        // is selected.
        f.backgroundColor = o.palette.color(cg, (o.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p, w);
    }
    p->restore();
}
