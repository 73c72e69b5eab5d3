// The canvas of the window: draws into the picture of the view area, a
// QImage, clipping everything to the picture.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

#include "view/canvas.h"

class QtCanvas : public Canvas {
public:
    // Draws into image until destroyed; font is the window's font.
    QtCanvas(QImage& image, const QFont& font);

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
    QColor pen_, brush_, font_;
    std::int64_t penX_ = 0, penY_ = 0;
};
