// Drawing of the taons.
#include "view/scene_drawing.h"

#include <string>

#include "view/projection.h"
#include "view/rotation.h"

// Odd slots leave a remainder and get red, so slot 3 is red and slot 4 is lime.
Rgb ParityColour(int slot) { return slot % 2 != 0 ? colour::Red : colour::Lime; }

Rgb GroupColour(int slot, int taonCount) {
    switch (GroupOf(slot, taonCount)) {
        case SourceGroup::PE: return colour::Yellow;
        case SourceGroup::PES1: return colour::Fuchsia;
        case SourceGroup::PES2: return colour::Aqua;
    }
    // Reached only by a SourceGroup value outside the three cases, so the function always returns
    // a colour.
    return colour::Aqua;
}

Rgb TaonColour(int slot, int taonCount, bool rovozivu) {
    return rovozivu ? ParityColour(slot) : GroupColour(slot, taonCount);
}

void ProjectTaons(const SimState& s, ViewState& v) {
    BuildViewMatrix(v);
    // Clamping TaonCount keeps i within the kMaxTaons + 1 entries of the per-slot arrays; slot 0
    // is never projected.
    const int n = s.TaonCount < kMaxTaons ? s.TaonCount : kMaxTaons;
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i]) continue;
        const Pixel p = Project(v, s.ShownX[i], s.ShownY[i], s.ShownZ[i]);
        // A point that did not round is stored as 0, 0 with ScreenOk false; readers go by
        // ScreenOk, not by the coordinates.
        v.ScreenX[i] = p.ok ? p.x : 0;
        v.ScreenY[i] = p.ok ? p.y : 0;
        // Absent slots are skipped and keep their old pixels, so every reader here also checks
        // Present.
        v.ScreenOk[i] = p.ok;
    }
}

void DrawTaons(const SimState& s, ViewState& v, Canvas& c, const ViewArea& area, bool rovozivu, Trails* trails,
               bool recordTrails) {
    ProjectTaons(s, v);
    const int n = s.TaonCount < kMaxTaons ? s.TaonCount : kMaxTaons;
    // Recording follows the projection so the trail gets this frame's pixels, and precedes
    // DrawTrails so the newest segment reaches the current point.
    if (trails && recordTrails) RecordTrails(*trails, s, v);
    ClearViewArea(c, area);
    if (trails) DrawTrails(*trails, s, v, c, rovozivu);
    auto colourOf = [&](int i) { return TaonColour(i, s.TaonCount, rovozivu); };
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i] || !v.ScreenOk[i]) continue;
        const std::int64_t x = v.ScreenX[i], y = v.ScreenY[i];
        const Rgb col = colourOf(i);
        // The projected pixel is the square's top-left corner; the 64-bit sums cannot overflow at
        // the 32-bit edge.
        c.SetPixel(x, y, col);
        c.SetPixel(x + 1, y, col);
        c.SetPixel(x, y + 1, col);
        c.SetPixel(x + 1, y + 1, col);
    }
    if (!v.ShowNumbers) return;
    // Numbers are drawn in a pass after all squares, so no later square covers a number; the +2
    // offset puts each number below and right of its square.
    for (int i = 1; i <= n; ++i) {
        if (!s.Present[i] || !v.ScreenOk[i]) continue;
        c.SetFontColor(colourOf(i));
        c.TextOut(std::int64_t{v.ScreenX[i]} + 2, std::int64_t{v.ScreenY[i]} + 2, std::to_string(i));
    }
}
