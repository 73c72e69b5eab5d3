// The drawing surface the view paints on: pen, brush and font colours, one
// pixel, a filled rectangle, move/line and text on an opaque background.
// The program's window provides one; tests provide their own.
#pragma once

#include <cstdint>
#include <string>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colour {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Lime{0, 255, 0};
inline constexpr Rgb Yellow{255, 255, 0};
inline constexpr Rgb Fuchsia{255, 0, 255};
inline constexpr Rgb Aqua{0, 255, 255};
inline constexpr Rgb Maroon{128, 0, 0};
inline constexpr Rgb Green{0, 128, 0};
}  // namespace colour

// Coordinates are 64-bit so that a pixel plus an offset never overflows; an
// implementation ignores whatever falls outside its surface.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void SetPenColor(Rgb c) = 0;
    virtual void SetBrushColor(Rgb c) = 0;
    virtual void SetFontColor(Rgb c) = 0;
    virtual void SetPixel(std::int64_t x, std::int64_t y, Rgb c) = 0;
    // Filled with the brush, outlined with the pen; right and bottom excluded.
    virtual void FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) = 0;
    virtual void MoveTo(std::int64_t x, std::int64_t y) = 0;
    // A line from the pen position in the pen colour; (x, y) becomes the pen position.
    virtual void LineTo(std::int64_t x, std::int64_t y) = 0;
    // Text with its top-left corner at (x, y), font colour on the brush colour.
    virtual void TextOut(std::int64_t x, std::int64_t y, const std::string& text) = 0;
};
