// The view area widget.
#include "ui/canvas/view_widget.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qint64 kFrameMs = 16;  // about 60 frames a second
}

// Each paint copies its whole rectangle from the picture, so Qt need not erase first. The picture
// is 1x1 black until the first resize.
ViewWidget::ViewWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_ = QImage(1, 1, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    nextFrame_.setSingleShot(true);
    connect(&nextFrame_, &QTimer::timeout, this, [this] { UpdateTouched(); });
}

// Marks the pending paint as one that only shows a drawing, so paintEvent does not call
// onSystemPaint, and repaints only the touched rectangle.
void ViewWidget::UpdateTouched() {
    drawingShown_ = true;
    update(marks_.touched);
}

void ViewWidget::ShowDrawing() {
    if (marks_.touched.isEmpty()) return;  // the screen shows the picture already
    // With no paint yet, a full frame counts as passed, so the drawing shows at once. If the last
    // paint was 5 ms ago while paced, the timer waits 11 ms.
    const qint64 since = lastShown_.isValid() ? lastShown_.elapsed() : kFrameMs;
    if (!paced_ || since >= kFrameMs) UpdateTouched();
    else if (!nextFrame_.isActive()) nextFrame_.start(static_cast<int>(kFrameMs - since));
}

void ViewWidget::SetPaced(bool paced) {
    paced_ = paced;
    // Leaving pacing stops the timer and shows any pending drawing at once.
    if (paced) return;
    nextFrame_.stop();
    if (!marks_.touched.isEmpty()) UpdateTouched();
}

void ViewWidget::RequestFullPaint() {
    drawingShown_ = false;
    update();
}

void ViewWidget::paintEvent(QPaintEvent* e) {
    // Any paint not scheduled by UpdateTouched, whether the window system's or RequestFullPaint's,
    // first has the handler draw the picture afresh.
    if (!drawingShown_ && onSystemPaint) onSystemPaint();
    drawingShown_ = false;
    lastShown_.restart();
    // Only what the paint covers reaches the screen; what changed elsewhere
    // waits for the paint that covers it.
    const QRect r = e->rect();
    if (r.contains(marks_.touched) || marks_.touched.isEmpty()) {
        marks_.touched = QRect();
        nextFrame_.stop();  // this paint shows the latest drawing already
    }
    QPainter p(this);
    p.drawImage(r.topLeft(), picture_, r);
}

void ViewWidget::resizeEvent(QResizeEvent*) {
    // The picture is never smaller than 1x1. Old content stays at the top left, and new area is
    // black. It was written outside a canvas, so the marks follow the rule in CanvasMarks.
    const QSize sz(qMax(1, width()), qMax(1, height()));
    if (picture_.size() == sz) return;
    QImage next(sz, QImage::Format_RGB32);
    next.fill(Qt::black);
    QPainter p(&next);
    p.drawImage(0, 0, picture_);
    picture_ = next;
    marks_.uniform = false;
    marks_.touched = picture_.rect();
}

void ViewWidget::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown) onMouseDown(e);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (onMouseUp) onMouseUp(e);
}
