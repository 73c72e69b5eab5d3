// Drawing primitives of the view on a QImage, without antialiasing.
#include "ui/qt_canvas.h"

#include <QFontMetrics>

#include "view/clip.h"

namespace {

QColor ToQ(Rgb c) { return QColor(c.r, c.g, c.b); }

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// The painter is active on the image from here until the canvas is destroyed, so the image must
// outlive it. Without antialiasing each call sets whole pixels.
QtCanvas::QtCanvas(QImage& image, const QFont& font) : image_(image), painter_(&image) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setFont(font);
}

void QtCanvas::SetPenColor(Rgb c) { pen_ = ToQ(c); }
void QtCanvas::SetBrushColor(Rgb c) { brush_ = ToQ(c); }
void QtCanvas::SetFontColor(Rgb c) { font_ = ToQ(c); }

void QtCanvas::SetPixel(std::int64_t x, std::int64_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    // Only the painter's pen changes here, not pen_, so FillRect and LineTo set pen_ again before
    // they draw.
    painter_.setPen(ToQ(c));
    painter_.drawPoint(static_cast<int>(x), static_cast<int>(y));
}

void QtCanvas::FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    const std::int64_t w = image_.width(), h = image_.height();
    if (right <= left || bottom <= top || right <= 0 || bottom <= 0 || left >= w || top >= h) return;
    // Edges are clamped one pixel beyond the image, so the outline of a clipped side falls off the
    // picture. For example, left -50 becomes -1, and the outline column -1 is not drawn.
    const int l = static_cast<int>(Clamp(left, -1, w)), t = static_cast<int>(Clamp(top, -1, h));
    const int r = static_cast<int>(Clamp(right, 0, w + 1)), b = static_cast<int>(Clamp(bottom, 0, h + 1));
    painter_.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), brush_);
    // Outline in the pen colour on the rectangle's own edges.
    painter_.setPen(pen_);
    painter_.setBrush(Qt::NoBrush);
    // A one-pixel pen strokes a QRect one pixel wider and taller than its corners, so ending at
    // r-2 and b-2 puts the outline on the last filled column and row, r-1 and b-1.
    painter_.drawRect(QRect(QPoint(l, t), QPoint(r - 2, b - 2)));
}

void QtCanvas::MoveTo(std::int64_t x, std::int64_t y) {
    penX_ = x;
    penY_ = y;
}

void QtCanvas::LineTo(std::int64_t x, std::int64_t y) {
    Segment s{penX_, penY_, x, y};
    // The pen moves to the unclipped end even when nothing is drawn, so the next LineTo starts
    // from the true point.
    penX_ = x;
    penY_ = y;
    // The clip rectangle reaches one pixel past each side, so a cut end lands just outside the
    // image and shows no false end point.
    if (!ClipSegment(s, -1, -1, image_.width(), image_.height())) return;
    painter_.setPen(pen_);
    painter_.drawLine(static_cast<int>(s.x0), static_cast<int>(s.y0), static_cast<int>(s.x1), static_cast<int>(s.y1));
}

void QtCanvas::TextOut(std::int64_t x, std::int64_t y, const std::string& text) {
    // Text that starts right of or below the image, or more than 1000 pixels left of or above it,
    // is skipped.
    if (x >= image_.width() || y >= image_.height() || x < -1000 || y < -1000) return;
    const QString t = QString::fromStdString(text);
    const QFontMetrics fm(painter_.font());
    const QRect box(static_cast<int>(x), static_cast<int>(y), fm.horizontalAdvance(t), fm.height());
    // The box is filled with the brush first, which gives the text its opaque background.
    painter_.fillRect(box, brush_);
    painter_.setPen(font_);
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop, t);
}
