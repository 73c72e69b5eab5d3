// Clipping of a segment to a rectangle, so that a surface never has to draw
// lines with coordinates far outside it.
#pragma once

#include <cstdint>

struct Segment {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Cuts the segment to the closed rectangle [left, right] x [top, bottom];
// false when nothing of it lies inside. The cut ends are rounded to pixels.
bool ClipSegment(Segment& s, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
