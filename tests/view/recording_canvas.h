// A canvas for tests: a small raster for pixels and filled rectangles, and
// a log of the lines and texts drawn with their colours.
#pragma once

#include <string>
#include <vector>

#include "view/canvas.h"

// Implements Canvas over a w×h raster plus logs of lines, texts, pixel calls and a rectangle
// count.
class RecordingCanvas : public Canvas {
public:
    struct Line {
        std::int64_t x0, y0, x1, y1;
        Rgb pen;
    };
    struct Text {
        std::int64_t x, y;
        std::string text;
        Rgb font, background;
    };

    // The raster starts in the fill colour, so tests can tell pixels that were never drawn.
    RecordingCanvas(int w, int h, Rgb fill = Rgb{1, 2, 3}) : w_(w), h_(h), px_(static_cast<size_t>(w * h), fill) {}

    void SetPenColor(Rgb c) override { pen_ = c; }
    void SetBrushColor(Rgb c) override { brush_ = c; }
    void SetFontColor(Rgb c) override { font_ = c; }
    void SetPixel(std::int64_t x, std::int64_t y, Rgb c) override {
        // Pixel calls are logged as Lines with both ends equal.
        pixelCalls.push_back({x, y, x, y, c});
        Put(x, y, c);
    }
    // Right and bottom edges are excluded. Border pixels take the pen colour and inner pixels the
    // brush colour, so a clear with both set to black leaves the area all black.
    void FillRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) override {
        for (std::int64_t y = t; y < b; ++y)
            for (std::int64_t x = l; x < r; ++x) Put(x, y, (x == l || y == t || x == r - 1 || y == b - 1) ? pen_ : brush_);
        ++rects;
    }
    void MoveTo(std::int64_t x, std::int64_t y) override { penX_ = x, penY_ = y; }
    void LineTo(std::int64_t x, std::int64_t y) override {
        lines.push_back({penX_, penY_, x, y, pen_});
        penX_ = x, penY_ = y;
    }
    // The current brush colour is recorded as the text background.
    void TextOut(std::int64_t x, std::int64_t y, const std::string& t) override { texts.push_back({x, y, t, font_, brush_}); }

    // No bounds check: the caller must pass coordinates inside the raster.
    Rgb At(int x, int y) const { return px_[static_cast<size_t>(y * w_ + x)]; }
    bool AllBlack() const {
        for (const Rgb& c : px_)
            if (!(c == colour::Black)) return false;
        return true;
    }
    // Empties the logs but leaves the raster as drawn.
    void ClearLog() { lines.clear(), texts.clear(), pixelCalls.clear(), rects = 0; }

    std::vector<Line> lines, pixelCalls;
    std::vector<Text> texts;
    int rects = 0;

private:
    // Pixels outside the raster are dropped, so drawing past the edges has no effect.
    void Put(std::int64_t x, std::int64_t y, Rgb c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y * w_ + x)] = c;
    }
    int w_, h_;
    std::vector<Rgb> px_;
    Rgb pen_{}, brush_{}, font_{};
    std::int64_t penX_ = 0, penY_ = 0;
};
