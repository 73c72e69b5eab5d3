// Small rectangle sums shared by the window placements: an area that is
// zero for an empty rectangle, and a rectangle put wholly on the screen
// (made no larger than the screen, then moved in).
#pragma once

#include <QRect>
#include <algorithm>

inline long long Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

inline QRect Clamp(QRect r, const QRect& screen) {
    r.setWidth(std::min(r.width(), screen.width()));
    r.setHeight(std::min(r.height(), screen.height()));
    r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() + 1 - r.height()));
    return r;
}
