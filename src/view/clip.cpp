// Liang-Barsky clipping in extended precision.
#include "view/clip.h"

#include <cmath>

#include "core/ext80.h"

bool ClipSegment(Segment& s, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    const Ext80 x0 = static_cast<Ext80>(s.x0), y0 = static_cast<Ext80>(s.y0);
    const Ext80 dx = static_cast<Ext80>(s.x1) - x0, dy = static_cast<Ext80>(s.y1) - y0;
    Ext80 t0 = 0, t1 = 1;
    // The point at parameter t is inside edge k (left, right, top, bottom) when p[k]*t <= q[k].
    const Ext80 p[4] = {-dx, dx, -dy, dy};
    const Ext80 q[4] = {x0 - static_cast<Ext80>(left), static_cast<Ext80>(right) - x0,
                        y0 - static_cast<Ext80>(top), static_cast<Ext80>(bottom) - y0};
    for (int k = 0; k < 4; ++k) {
        // A segment parallel to an edge is either wholly outside it (q < 0) or needs no cut there;
        // a single point is kept only when it lies inside.
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const Ext80 t = q[k] / p[k];
        // Negative p marks where the segment enters, which raises t0; positive p marks where it
        // leaves, which lowers t1; t0 > t1 means nothing remains.
        if (p[k] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    const Segment in = s;
    if (t0 > 0) {
        // The segment (-10, 5) to (10, 5) in [0, 20] x [0, 20] gives t0 = 0.5 and a new start (0,
        // 5), with its end left at (10, 5). Because x0 and dx were read before s changed, writing
        // the start first does not disturb the end.
        s.x0 = static_cast<std::int64_t>(std::nearbyint(x0 + t0 * dx));
        s.y0 = static_cast<std::int64_t>(std::nearbyint(y0 + t0 * dy));
    }
    if (t1 < 1) {
        s.x1 = static_cast<std::int64_t>(std::nearbyint(x0 + t1 * dx));
        s.y1 = static_cast<std::int64_t>(std::nearbyint(y0 + t1 * dy));
    } else {
        s.x1 = in.x1;
        s.y1 = in.y1;
    }
    auto clamp = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : v > hi ? hi : v; };
    // The clamp keeps both ends within the closed rectangle, whatever the rounding gives.
    s.x0 = clamp(s.x0, left, right);
    s.x1 = clamp(s.x1, left, right);
    s.y0 = clamp(s.y0, top, bottom);
    s.y1 = clamp(s.y1, top, bottom);
    return true;
}
