// Drawing primitives of the view on a QImage, without antialiasing. For the
// window thread only: the laid-out texts are kept in one table for the
// process.
#include "ui/canvas/qt_canvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <algorithm>

#include "view/clip.h"

// Texts drawn again and again (the slot numbers after every step) are laid
// out once per font.
struct ShapedText {
    // The text already laid out for its font, so drawing it later needs no new layout.
    QStaticText text;
    // The width is the text's horizontal advance and the height is the font's line height. TextOut
    // uses both for the background box and the marked area.
    int width = 0, height = 0;
};

namespace {

QColor ToQ(Rgb c) { return QColor(c.r, c.g, c.b); }

using ShapedTexts = QHash<QString, ShapedText>;

// Each table is keyed by QFont::key(), so fonts with the same key share one table. The
// function-level static keeps the tables for the life of the process, across canvases.
ShapedTexts& TextsOf(const QFont& font) {
    static QHash<QString, ShapedTexts> fonts;
    return fonts[font.key()];
}

// Returns the stored entry when there is one. Otherwise, once the table holds more than 4096
// texts, it is emptied whole before the new text is added, which keeps its size bounded. A new
// text is taken as plain text and prepared for the font. The caller uses the returned reference
// before its next call, since that call may empty the table.
const ShapedText& Shaped(ShapedTexts& texts, const QFont& font, const QString& t) {
    auto it = texts.find(t);
    if (it != texts.end()) return *it;
    if (texts.size() > 4096) texts.clear();
    const QFontMetrics fm(font);
    ShapedText s;
    s.text = QStaticText(t);
    s.text.setTextFormat(Qt::PlainText);
    s.text.prepare(QTransform(), font);
    s.width = fm.horizontalAdvance(t);
    s.height = fm.height();
    return *texts.insert(t, s);
}

// Keeps 64-bit view coordinates within the picture, with one pixel to spare on each side, before
// they are narrowed to int. For example, a left of -5000000000 becomes -1.
std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// direct_ holds only for formats that store each pixel as one QRgb in a scan line. SetPixel and
// FillWhole write memory straight only in that case. qRgb is opaque, so the same bits also suit
// the premultiplied format.
QtCanvas::QtCanvas(QImage& image, const QFont& font, CanvasMarks* marks)
    : image_(image), marks_(marks), font_(font) {
    const QImage::Format f = image.format();
    direct_ = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The painter is begun on the first call and stays active on the picture until the canvas is
// destroyed. Antialiasing is off, so points and lines land on whole pixels, as the direct writes
// do.
QPainter& QtCanvas::Painter() {
    if (!painter_) {
        painter_.emplace(&image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setFont(font_);
    }
    return *painter_;
}

// The rectangle is first cut to the picture. For example, (-3,-3) 10x10 on a 640x480 picture
// becomes (0,0)-(6,6). That part then grows both drawn (since the last whole fill) and touched
// (since last shown).
void QtCanvas::Mark(const QRect& r) {
    if (!marks_) return;
    const QRect inside = r & image_.rect();
    marks_->drawn |= inside;
    marks_->touched |= inside;
}

// When the marks say the picture is already this colour apart from the drawn rectangle, only that
// rectangle's rows are filled. For example, after a black clear and points drawn in
// (10,10)-(20,20), the next black clear writes 11 rows of 11 pixels, and nothing at all if nothing
// was drawn. Any other case fills the whole picture.
void QtCanvas::FillWhole(const QColor& c) {
    const QRgb rgb = c.rgb();
    if (!marks_ || !marks_->uniform || marks_->colour != rgb) {
        image_.fill(c);
        if (marks_) marks_->touched = image_.rect();
    } else if (!marks_->drawn.isEmpty()) {
        const QRect r = marks_->drawn;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(y)) + r.left(), r.width(), rgb);
        marks_->touched |= r;
    }
    // Either way the picture is now one colour with nothing drawn on it.
    if (marks_) {
        marks_->uniform = true;
        marks_->colour = rgb;
        marks_->drawn = QRect();
    }
}

void QtCanvas::SetPenColor(Rgb c) { pen_ = ToQ(c); }
void QtCanvas::SetBrushColor(Rgb c) { brush_ = ToQ(c); }
void QtCanvas::SetFontColor(Rgb c) { fontColour_ = ToQ(c); }

void QtCanvas::SetPixel(std::int64_t x, std::int64_t y, Rgb c) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    // The same bits as the painter's opaque point, without a pen change.
    Mark(QRect(static_cast<int>(x), static_cast<int>(y), 1, 1));
    if (direct_) {
        reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)))[x] = qRgb(c.r, c.g, c.b);
        return;
    }
    // This leaves the painter's pen in the pixel's colour. LineTo and FillRect set pen_ again, and
    // TextOut compares the pen against the font colour.
    Painter().setPen(ToQ(c));
    painter_->drawPoint(static_cast<int>(x), static_cast<int>(y));
}

void QtCanvas::FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    const std::int64_t w = image_.width(), h = image_.height();
    // right and bottom are exclusive. An empty rectangle, or one wholly off the picture, draws
    // nothing.
    if (right <= left || bottom <= top || right <= 0 || bottom <= 0 || left >= w || top >= h) return;
    // Clamping to one pixel beyond each side keeps an off-picture edge's outline off the picture.
    // For example, left -100 on a 640-wide picture gives l = -1, so that outline column is at x =
    // -1.
    const int l = static_cast<int>(Clamp(left, -1, w)), t = static_cast<int>(Clamp(top, -1, h));
    const int r = static_cast<int>(Clamp(right, 0, w + 1)), b = static_cast<int>(Clamp(bottom, 0, h + 1));
    // When the pen and brush match, the outline cannot be told from the fill, so this covers the
    // whole picture in one colour.
    if (direct_ && pen_ == brush_ && l <= 0 && t <= 0 && r >= w && b >= h) {
        // The whole picture in one colour, outline included: the clear of
        // the view area.
        FillWhole(brush_);
        return;
    }
    Mark(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
    QPainter& p = Painter();
    p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), brush_);
    // Outline in the pen colour on the rectangle's own edges.
    p.setPen(pen_);
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one because a 1-pixel drawRect covers one pixel more than its
    // QRect. So left 10 and right 20 give an outline over columns 10 to 19, the same as the fill.
    p.drawRect(QRect(QPoint(l, t), QPoint(r - 2, b - 2)));
}

void QtCanvas::MoveTo(std::int64_t x, std::int64_t y) {
    penX_ = x;
    penY_ = y;
}

void QtCanvas::LineTo(std::int64_t x, std::int64_t y) {
    Segment s{penX_, penY_, x, y};
    // The pen position moves to the end even when nothing is drawn, so the next LineTo starts from
    // there.
    penX_ = x;
    penY_ = y;
    if (!ClipSegment(s, -1, -1, image_.width(), image_.height())) return;
    // A box around the clipped ends, with one pixel extra on each side for the line's end pixels.
    Mark(QRect(QPoint(static_cast<int>(s.x0), static_cast<int>(s.y0)), QPoint(static_cast<int>(s.x1), static_cast<int>(s.y1)))
             .normalized()
             .adjusted(-1, -1, 1, 1));
    // The pen is set again because SetPixel or TextOut may have changed it.
    Painter().setPen(pen_);
    painter_->drawLine(static_cast<int>(s.x0), static_cast<int>(s.y0), static_cast<int>(s.x1), static_cast<int>(s.y1));
}

void QtCanvas::TextOut(std::int64_t x, std::int64_t y, const std::string& text) {
    // A text starting up to 1000 pixels left of or above the picture may still show in part. Texts
    // farther off, or past the right or bottom edge, are skipped, which also keeps x and y within
    // int.
    if (x >= image_.width() || y >= image_.height() || x < -1000 || y < -1000) return;
    const QString t = QString::fromStdString(text);
    QPainter& p = Painter();
    // The font's table is looked up once per canvas and then kept.
    if (!texts_) texts_ = &TextsOf(p.font());
    const ShapedText& shaped = Shaped(*texts_, p.font(), t);
    const QRect box(static_cast<int>(x), static_cast<int>(y), shaped.width, shaped.height);
    // Glyphs may reach a little beyond their advance and line height.
    Mark(box.adjusted(-shaped.height, -shaped.height, shaped.height, shaped.height));
    // The box is filled with the brush colour, and the text is drawn over it.
    p.fillRect(box, brush_);
    if (p.pen().color() != fontColour_) p.setPen(fontColour_);  // every pen here is a plain colour
    p.drawStaticText(box.topLeft(), shaped.text);
}
