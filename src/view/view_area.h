// The view area: from the client origin to the window's outer width and the
// top of the bottom panel; and its clearing to black.
#pragma once

#include <cstdint>

#include "view/canvas.h"

struct ViewArea {
    std::int32_t outerWidth = 0;  // right edge (excluded)
    std::int32_t panTop = 0;      // bottom edge (excluded)
};

// Pen and brush black, the whole area filled; the brush stays black for the
// text drawn afterwards.
void ClearViewArea(Canvas& c, const ViewArea& area);
