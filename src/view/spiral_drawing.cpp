// Drawing of the spiral figure.
#include "view/spiral_drawing.h"

#include <string>

#include "view/projection.h"
#include "view/rotation.h"

namespace {

// Corners of the face each point 4..19 was built on.
constexpr int kFaces[16][3] = {
    {1, 2, 3}, {1, 2, 3}, {1, 2, 5}, {1, 2, 6}, {2, 6, 7}, {2, 6, 8}, {2, 8, 9}, {2, 8, 10},
    {2, 10, 11}, {2, 10, 12}, {10, 12, 13}, {10, 12, 14}, {10, 14, 15}, {10, 14, 16}, {10, 16, 17}, {10, 16, 18},
};

// Three edges of the triangle 1-2-3, then three edges from its face corners to each of points
// 4..19: 3 + 16 × 3 = 51 segments, which fills the array exactly.
std::array<SpiralSegment, kSpiralSegments> MakeSegments() {
    std::array<SpiralSegment, kSpiralSegments> seg{};
    int n = 0;
    seg[n++] = {1, 2, true};
    seg[n++] = {2, 3, false};
    seg[n++] = {3, 1, false};
    for (int k = 4; k <= kSpiralPoints; ++k) {
        const int* f = kFaces[k - 4];
        for (int j = 0; j < 3; ++j) {
            // The first edge of points 10 and 16 (2–10 and 10–16), with 1–2 above, makes the three
            // white segments.
            const bool white = j == 0 && (k == 10 || k == 16);
            seg[n++] = {f[j], k, white};
        }
    }
    return seg;
}

}  // namespace

const std::array<SpiralSegment, kSpiralSegments>& SpiralSegments() {
    // Built once, on the first call; later calls return the same array.
    static const std::array<SpiralSegment, kSpiralSegments> seg = MakeSegments();
    return seg;
}

void ProjectFigurePoints(SimState& s, ViewState& v, int n) {
    for (int k = 1; k <= n; ++k) {
        // The turned coordinates replace the shown ones, so each drawing turns the figure further
        // by the increments in RotMatrix; this is the delta matrix built by DrawSpiral.
        const Turned t = Turn(v.RotMatrix, s.ShownX[k], s.ShownY[k], s.ShownZ[k]);
        s.ShownX[k] = t.u;
        s.ShownY[k] = t.v;
        s.ShownZ[k] = t.w;
        const Pixel p = PixelOf(v, t);
        v.ScreenX[k] = p.ok ? p.x : 0;
        v.ScreenY[k] = p.ok ? p.y : 0;
        v.ScreenOk[k] = p.ok;
    }
}

void DrawSpiral(SimState& s, ViewState& v, const FigureState& f, Canvas& c, const ViewArea& area) {
    // The increment matrix is built even when the kind is not 1, so RotMatrix holds the increments
    // afterwards either way.
    BuildDeltaMatrix(v);
    ClearViewArea(c, area);
    if (f.FigureKind != 1) return;
    ProjectFigurePoints(s, v, kSpiralPoints);
    c.SetPenColor(colour::Red);
    for (const SpiralSegment& sg : SpiralSegments()) {
        // The pen turns white only for a white segment and goes back to red after it, so the
        // segments that follow stay red.
        if (sg.white) c.SetPenColor(colour::White);
        // A segment is skipped when either end did not round to a pixel.
        if (v.ScreenOk[sg.a] && v.ScreenOk[sg.b]) {
            c.MoveTo(v.ScreenX[sg.a], v.ScreenY[sg.a]);
            c.LineTo(v.ScreenX[sg.b], v.ScreenY[sg.b]);
        }
        if (sg.white) c.SetPenColor(colour::Red);
    }
    if (!v.ShowNumbers) return;
    c.SetFontColor(colour::Lime);
    for (int k = 1; k <= kSpiralPoints; ++k)
        if (v.ScreenOk[k]) c.TextOut(v.ScreenX[k], v.ScreenY[k], std::to_string(k));
}
