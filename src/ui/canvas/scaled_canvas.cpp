// Drawing of the view at an integer scale.
#include "ui/canvas/scaled_canvas.h"

#include <QFontMetrics>

#include "view/clip.h"

namespace {

QColor ToQ(Rgb c) { return QColor(c.r, c.g, c.b); }

// The same clamp as the window's canvas, in view pixels, so coordinates fit in int before scaling.
std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// A scale below 1 is taken as 1. The view size uses integer division, so a 1283-wide picture at
// scale 2 gives 641 view pixels. The font grows by pixel size when it has one, otherwise by point
// size.
ScaledCanvas::ScaledCanvas(QImage& image, const QFont& font, int scale)
    : image_(image), painter_(&image), s_(scale < 1 ? 1 : scale) {
    w_ = image.width() / s_;
    h_ = image.height() / s_;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QFont f = font;
    if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() * s_);
    else
        f.setPointSizeF(f.pointSizeF() * s_);
    painter_.setFont(f);
}

void ScaledCanvas::SetPenColor(Rgb c) { pen_ = ToQ(c); }
void ScaledCanvas::SetBrushColor(Rgb c) { brush_ = ToQ(c); }
void ScaledCanvas::SetFontColor(Rgb c) { font_ = ToQ(c); }

void ScaledCanvas::SetPixel(std::int64_t x, std::int64_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // Each view pixel becomes a square of s_ by s_ picture pixels.
    painter_.fillRect(QRect(static_cast<int>(x) * s_, static_cast<int>(y) * s_, s_, s_), ToQ(c));
}

void ScaledCanvas::FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    if (right <= left || bottom <= top || right <= 0 || bottom <= 0 || left >= w_ || top >= h_) return;
    const int l = static_cast<int>(Clamp(left, -1, w_)), t = static_cast<int>(Clamp(top, -1, h_));
    const int r = static_cast<int>(Clamp(right, 0, w_ + 1)), b = static_cast<int>(Clamp(bottom, 0, h_ + 1));
    // The rectangle in picture pixels, with right and bottom exclusive. At s_ = 2, left = -100
    // clamps to -1, so the left outline band covers x = -2 and x = -1, off the picture.
    const QRect all(l * s_, t * s_, (r - l) * s_, (b - t) * s_);
    painter_.fillRect(all, brush_);
    // The outline: a band one view pixel wide along each edge.
    painter_.fillRect(QRect(all.left(), all.top(), all.width(), s_), pen_);
    painter_.fillRect(QRect(all.left(), all.bottom() + 1 - s_, all.width(), s_), pen_);
    painter_.fillRect(QRect(all.left(), all.top(), s_, all.height()), pen_);
    painter_.fillRect(QRect(all.right() + 1 - s_, all.top(), s_, all.height()), pen_);
}

void ScaledCanvas::MoveTo(std::int64_t x, std::int64_t y) {
    penX_ = x;
    penY_ = y;
}

void ScaledCanvas::LineTo(std::int64_t x, std::int64_t y) {
    Segment seg{penX_, penY_, x, y};
    penX_ = x;
    penY_ = y;
    if (!ClipSegment(seg, -1, -1, w_, h_)) return;
    // At scale 1 this is the same 1-pixel line the window's canvas draws.
    if (s_ == 1) {
        painter_.setPen(pen_);
        painter_.drawLine(static_cast<int>(seg.x0), static_cast<int>(seg.y0), static_cast<int>(seg.x1),
                          static_cast<int>(seg.y1));
        return;
    }
    // Through the centres of the scaled pixels, as wide as one view pixel.
    QPen pen(pen_, s_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter_.setPen(pen);
    // This offset puts the line through pixel centres. At s_ = 4, view point (3,0) maps to (14,2).
    const qreal half = s_ / 2.0;
    painter_.drawLine(QPointF(seg.x0 * s_ + half, seg.y0 * s_ + half), QPointF(seg.x1 * s_ + half, seg.y1 * s_ + half));
}

void ScaledCanvas::TextOut(std::int64_t x, std::int64_t y, const std::string& text) {
    if (x >= w_ || y >= h_ || x < -1000 || y < -1000) return;
    const QString t = QString::fromStdString(text);
    const QFontMetrics fm(painter_.font());
    // The box is sized by the scaled font's metrics and placed at the scaled origin.
    const QRect box(static_cast<int>(x) * s_, static_cast<int>(y) * s_, fm.horizontalAdvance(t), fm.height());
    painter_.fillRect(box, brush_);
    painter_.setPen(font_);
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop, t);
}
