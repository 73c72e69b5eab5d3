// The parallel projection of a model point to a pixel of the view area, the
// rounding of reals to pixels and the view centre.
#pragma once

#include <cstdint>

#include "view/view_state.h"

struct Pixel {
    std::int32_t x = 0, y = 0;
    bool ok = false;  // false: not finite or outside the 32-bit range
};

// Nearest integer, halves to even; not ok when not finite or out of range.
bool RoundToPixel(Ext80 value, std::int32_t& out);

// n / 2 rounded to the nearest integer, halves to even.
std::int32_t HalfRoundedEven(std::int32_t n);

// CentreX := half the outer width, CentreY := half the top of the bottom
// panel, both rounded halves to even.
void SetViewCentre(ViewState& v, std::int32_t outerWidth, std::int32_t panTop);

struct Turned {
    Ext80 u = 0, v = 0, w = 0;
};

// RotMatrix applied to (x, y, z), each sum taken left to right.
Turned Turn(const Matrix3& m, Ext80 x, Ext80 y, Ext80 z);

// The pixel of a turned point: (Centre + u*Scale/2) + Shift, likewise w.
Pixel PixelOf(const ViewState& v, const Turned& t);

// Turn and pixel in one.
Pixel Project(const ViewState& v, Ext80 x, Ext80 y, Ext80 z, Turned* turned = nullptr);
