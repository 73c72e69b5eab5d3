// The listing grid's cell drawing.
#include "ui/main_window/listing_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

bool PlainText(const QStyleOptionViewItem& o) {
    return o.features == QStyleOptionViewItem::HasDisplay && o.direction == Qt::LeftToRight &&
           o.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter) && !(o.state & QStyle::State_Editing);
}

}  // namespace

void ListingDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (!PlainText(o)) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    const QWidget* w = o.widget;
    QStyle* style = w ? w->style() : QApplication::style();

    p->save();
    p->setClipRect(o.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup cg = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(o.state & QStyle::State_Active)) cg = QPalette::Inactive;
        p->setPen(o.palette.color(cg, (o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(o.font);
        // The style's place for one line: inside the focus margins, the
        // line's whole-pixel height centred in the cell.
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QFontMetricsF fm(o.font);
        const int lineHeight = static_cast<int>(std::ceil(fm.ascent() + fm.descent()));
        const int top = textRect.top() + (textRect.height() - lineHeight) / 2;
        p->drawText(QPointF(textRect.left() + margin, top + fm.ascent()), o.text);
    }
    if (o.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect f;
        f.QStyleOption::operator=(o);
        f.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &o, w);
        f.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        f.backgroundColor = o.palette.color(cg, (o.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p, w);
    }
    p->restore();
}
