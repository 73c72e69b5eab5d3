// The round shape.
#include "ui/small_widgets.h"

#include <QPainter>

void RoundShape::SetFill(QColor c) {
    fill_ = c;
    update();
}

void RoundShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(fill_);
    p.drawEllipse(rect().adjusted(0, 0, -1, -1));
}
