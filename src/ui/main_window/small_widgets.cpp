// The round shape, the caption button and the glyphs of Go.
#include "ui/main_window/small_widgets.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

void RoundShape::SetFill(QColor c) {
    // Schedules a repaint so the new fill shows.
    fill_ = c;
    update();
}

void RoundShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(fill_);
    // One pixel off the right and bottom keeps the black outline inside the widget.
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}

void CaptionButton::paintEvent(QPaintEvent*) {
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // The style draws only the button's frame and state, with no text and no icon; the caption is
    // drawn below in a font that fits.
    opt.text.clear();
    opt.icon = QIcon();
    QStylePainter p(this);
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    const QRect room = rect().adjusted(2, 2, -2, -2);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont f = font();
    // QFontInfo gives the real pixel size even for a point-sized font, and the size drops one
    // pixel at a time. For example, a 13-pixel font whose caption first fits at 10 tries 13, 12,
    // 11 and 10. When nothing fits, the last size tried, 6, is kept.
    for (int px = qMax(6, QFontInfo(f).pixelSize()); px >= 6; --px) {
        f.setPixelSize(px);
        const QRect need = QFontMetrics(f).boundingRect(room, flags, caption);
        if (need.width() <= room.width() && need.height() <= room.height()) break;
    }
    p.setFont(f);
    // Passing isEnabled() makes the style pick the disabled text colours for a disabled button.
    style()->drawItemText(&p, room, flags, opt.palette, isEnabled(), caption, QPalette::ButtonText);
}

QIcon GoGlyph(bool cancelKind) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (cancelKind) {
        p.setPen(QPen(QColor(220, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    } else {
        p.setPen(QPen(QColor(0, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}};
        p.drawPolyline(tick, 3);
    }
    // The painter is ended before the pixmap goes into the icon; the same pixmap serves both the
    // Normal and Active modes.
    p.end();
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(pm, QIcon::Active);
    return icon;
}
