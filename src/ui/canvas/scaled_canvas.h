// A canvas that draws the view at an integer scale: every pixel of the view
// becomes a square of scale x scale, lines are scale pixels wide, text is
// scale times as high. At scale 1 it draws what the window's canvas draws.
// Used to save pictures of the view at 2x and 4x with the same projection.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "view/canvas.h"

class ScaledCanvas : public Canvas {
public:
    // image is scale times the size of the view area; font is the window's.
    ScaledCanvas(QImage& image, const QFont& font, int scale);

    void SetPenColor(Rgb c) override;
    void SetBrushColor(Rgb c) override;
    void SetFontColor(Rgb c) override;
    void SetPixel(std::int64_t x, std::int64_t y, Rgb c) override;
    void FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) override;
    void MoveTo(std::int64_t x, std::int64_t y) override;
    void LineTo(std::int64_t x, std::int64_t y) override;
    void TextOut(std::int64_t x, std::int64_t y, const std::string& text) override;

private:
    QImage& image_;
    QPainter painter_;
    int s_;
    std::int64_t w_, h_;  // the view area's size in view pixels
    QColor pen_, brush_, font_;
    std::int64_t penX_ = 0, penY_ = 0;
};
