// Projection arithmetic in extended precision. Values that blew up are
// flagged as not drawable instead of failing.
#include "view/projection.h"

#include <cmath>
#include <limits>

bool RoundToPixel(Ext80 value, std::int32_t& out) {
    if (!std::isfinite(value)) return false;
    // The program never changes the rounding mode: nearest, halves to even.
    // rint gives the same value as nearbyint and only may raise "inexact",
    // which nothing watches; it does not save and restore the floating-point
    // environment, which made nearbyint the costliest part of drawing.
    const Ext80 r = std::rint(value);
    if (r < static_cast<Ext80>(std::numeric_limits<std::int32_t>::min()) ||
        r > static_cast<Ext80>(std::numeric_limits<std::int32_t>::max()))
        return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

std::int32_t HalfRoundedEven(std::int32_t n) {
    std::int32_t out = 0;
    RoundToPixel(static_cast<Ext80>(n) / 2, out);  // always in range
    return out;
}

void SetViewCentre(ViewState& v, std::int32_t outerWidth, std::int32_t panTop) {
    v.CentreX = HalfRoundedEven(outerWidth);
    v.CentreY = HalfRoundedEven(panTop);
}

Turned Turn(const Matrix3& m, Ext80 x, Ext80 y, Ext80 z) {
    Turned t;
    t.u = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    t.v = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    t.w = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    return t;
}

Pixel PixelOf(const ViewState& v, const Turned& t) {
    Pixel p;
    const Ext80 sx = (static_cast<Ext80>(v.CentreX) + t.u * v.Scale / 2) + v.ShiftX;
    const Ext80 sy = (static_cast<Ext80>(v.CentreY) + t.w * v.Scale / 2) + v.ShiftY;
    p.ok = RoundToPixel(sx, p.x) && RoundToPixel(sy, p.y);
    return p;
}

Pixel Project(const ViewState& v, Ext80 x, Ext80 y, Ext80 z, Turned* turned) {
    const Turned t = Turn(v.RotMatrix, x, y, z);
    if (turned) *turned = t;
    return PixelOf(v, t);
}
