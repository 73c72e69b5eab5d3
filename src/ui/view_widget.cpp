// The view area widget.
#include "ui/view_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qint64 kFrameMs = 16;  // about 60 frames a second
}

ViewWidget::ViewWidget(QWidget* parent) : QWidget(parent) {
    // The picture is kept at the widget's size and painted whole, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_ = QImage(1, 1, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    nextFrame_.setSingleShot(true);
    connect(&nextFrame_, &QTimer::timeout, this, [this] { update(); });
}

void ViewWidget::ShowDrawing() {
    drawingShown_ = true;
    // Before the first paint, `since` counts as a full frame, so the first drawing shows at once.
    const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : kFrameMs;
    if (!paced_ || since >= kFrameMs) update();
    else if (!nextFrame_.isActive()) nextFrame_.start(static_cast<int>(kFrameMs - since));
}

void ViewWidget::SetPaced(bool paced) {
    paced_ = paced;
    // Turning pacing off shows a waiting frame at once instead of letting it wait for the timer.
    if (!paced && nextFrame_.isActive()) {
        nextFrame_.stop();
        update();
    }
}

void ViewWidget::RequestFullPaint() {
    drawingShown_ = false;
    update();
}

void ViewWidget::paintEvent(QPaintEvent*) {
    // A paint not asked for by ShowDrawing, such as an expose or a RequestFullPaint, lets the
    // owner redraw the picture first.
    if (!drawingShown_ && onSystemPaint) onSystemPaint();
    drawingShown_ = false;
    lastShown_.restart();
    nextFrame_.stop();  // this paint shows the latest drawing already
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void ViewWidget::resizeEvent(QResizeEvent*) {
    // The size is at least 1 by 1, so the QImage is never null. The old picture is kept at the top
    // left and the new area is black.
    const QSize sz(qMax(1, width()), qMax(1, height()));
    if (picture_.size() == sz) return;
    QImage next(sz, QImage::Format_RGB32);
    next.fill(Qt::black);
    QPainter p(&next);
    p.drawImage(0, 0, picture_);
    picture_ = next;
    // The picture's contents have changed, so marks_.uniform no longer holds.
    marks_.uniform = false;
}

void ViewWidget::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown) onMouseDown(e);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseUp) onMouseUp(e);
}
