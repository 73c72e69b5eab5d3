// The canvas of the window: draws into the picture of the view area, a
// QImage, clipping everything to the picture. Pixels and fills of the whole
// picture go straight into a 32-bit picture's memory; the painter is begun
// only for what needs it (lines, outlined rectangles, text), so the drawing
// after a step, a clear and a few hundred pixels, costs no painter at all.
// Given the picture's marks, a clear fills only what was drawn since the
// last clear in the same colour.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <optional>

#include "view/canvas.h"

// What a picture holds since it was last filled whole in one colour: that
// colour, and a rectangle around everything drawn since; and a rectangle
// around everything written since its owner last showed it (the owner
// empties that one). Whoever writes into the picture other than through a
// canvas given these marks sets uniform to false and touched to the whole.
struct CanvasMarks {
    bool uniform = false;
    QRgb colour = 0;
    QRect drawn;
    QRect touched;
};

struct ShapedText;  // a text laid out once for a font

class QtCanvas : public Canvas {
public:
    // Draws into image until destroyed; font is the window's font; marks,
    // when given, belong to image and are kept up to date.
    QtCanvas(QImage& image, const QFont& font, CanvasMarks* marks = nullptr);

    void SetPenColor(Rgb c) override;
    void SetBrushColor(Rgb c) override;
    void SetFontColor(Rgb c) override;
    void SetPixel(std::int64_t x, std::int64_t y, Rgb c) override;
    void FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) override;
    void MoveTo(std::int64_t x, std::int64_t y) override;
    void LineTo(std::int64_t x, std::int64_t y) override;
    void TextOut(std::int64_t x, std::int64_t y, const std::string& text) override;

private:
    QPainter& Painter();
    void Mark(const QRect& r);
    void FillWhole(const QColor& c);

    QImage& image_;
    CanvasMarks* marks_;
    const QFont font_;
    std::optional<QPainter> painter_;  // begun on first use
    QColor pen_, brush_, fontColour_;
    std::int64_t penX_ = 0, penY_ = 0;
    bool direct_ = false;  // a 32-bit picture, written straight into
    QHash<QString, ShapedText>* texts_ = nullptr;  // the font's laid-out texts, once needed
};
