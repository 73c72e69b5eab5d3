// Clearing of the view area.
#include "view/view_area.h"

void ClearViewArea(Canvas& c, const ViewArea& area) {
    c.SetPenColor(colour::Black);
    c.SetBrushColor(colour::Black);
    c.FillRect(0, 0, area.outerWidth, area.panTop);
}
