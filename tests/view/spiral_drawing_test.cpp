/*
 * Checks DrawSpiral on the figure that BuildFigure makes for FigureState{true, 1}. It draws the 51
 * SpiralSegments between the projected pixels of points 1 to 19: three white, the rest red. With
 * ShowNumbers, it adds lime numbers on the point pixels. Each call turns points 1 to 19 in the sim
 * by the Delta increments. Another figure kind only clears the area, and a point that cannot be
 * projected drops just its own segments.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "figures/figures.h"
#include "recording_canvas.h"
#include "view/projection.h"
#include "view/rotation.h"
#include "view/spiral_drawing.h"
#include "view_fixture.h"

namespace {

const ViewArea kArea{400, 240};
const FigureState kSpiral{true, 1};

SimState BuiltSpiral() {
    SimState s = EmptyState();
    BuildFigure(s, kSpiral);
    return s;
}

}  // namespace

// Lines are drawn in table order, so line n matches SpiralSegments()[n] from a to b.
TEST(DrawSpiral, FiftyOneSegmentsBetweenThePointPixelsThreeOfThemWhite) {
    SimState s = BuiltSpiral();
    ViewState v = StartView();
    RecordingCanvas c(400, 240);
    DrawSpiral(s, v, kSpiral, c, kArea);
    ASSERT_EQ(c.lines.size(), 51u);
    std::set<std::pair<int, int>> white;
    std::set<std::pair<int, int>> all;
    for (size_t n = 0; n < c.lines.size(); ++n) {
        const SpiralSegment& sg = SpiralSegments()[n];
        const auto& l = c.lines[n];
        EXPECT_EQ(l.x0, v.ScreenX[sg.a]);
        EXPECT_EQ(l.y0, v.ScreenY[sg.a]);
        EXPECT_EQ(l.x1, v.ScreenX[sg.b]);
        EXPECT_EQ(l.y1, v.ScreenY[sg.b]);
        all.insert({sg.a, sg.b});
        if (l.pen == colour::White) white.insert({sg.a, sg.b});
        else EXPECT_EQ(l.pen, colour::Red) << n;
    }
    // The white segments form the path 1-2-10-16.
    EXPECT_EQ(white, (std::set<std::pair<int, int>>{{1, 2}, {2, 10}, {10, 16}}));
    EXPECT_EQ(all.size(), 51u);  // no segment twice
    // Spot checks of the face table: point 6 on 1, 2, 5; point 14 on 10, 12, 13.
    for (auto p : {std::pair{5, 6}, {1, 6}, {13, 14}, {12, 14}, {9, 10}, {18, 19}, {3, 1}}) EXPECT_TRUE(all.count(p)) << p.first << "-" << p.second;
    EXPECT_TRUE(c.texts.empty());
}

// With all increments zero, repeated draws leave the coordinates exactly as built and the pixels
// unchanged.
TEST(DrawSpiral, StandsStillWithZeroIncrementsAndTurnsByThemOtherwise) {
    SimState s = BuiltSpiral();
    const SimState built = s;
    ViewState v = StartView();
    RecordingCanvas c(400, 240);
    DrawSpiral(s, v, kSpiral, c, kArea);
    const auto first = c.lines;
    c.ClearLog();
    DrawSpiral(s, v, kSpiral, c, kArea);
    for (int k = 1; k <= 19; ++k) {
        EXPECT_EQ(s.ShownX[k], built.ShownX[k]);
        EXPECT_EQ(s.ShownZ[k], built.ShownZ[k]);
    }
    for (size_t n = 0; n < first.size(); ++n) EXPECT_EQ(first[n].x1, c.lines[n].x1);

    v.DeltaTeta = 0.01L;
    // A hundred draws at DeltaTeta 0.01 add up to one turn of 1 radian about x. The tolerance
    // absorbs the rounding of repeated turns.
    for (int tick = 0; tick < 100; ++tick) DrawSpiral(s, v, kSpiral, c, kArea);
    const Matrix3 m = RotationMatrix(1, 0, 0);
    for (int k = 1; k <= 19; ++k) {
        const Turned t = Turn(m, built.ShownX[k], built.ShownY[k], built.ShownZ[k]);
        EXPECT_NEAR(double(s.ShownX[k]), double(t.u), 1e-14) << k;
        EXPECT_NEAR(double(s.ShownY[k]), double(t.v), 1e-14) << k;
        EXPECT_NEAR(double(s.ShownZ[k]), double(t.w), 1e-14) << k;
    }
    for (int k = 20; k <= 60; ++k) EXPECT_EQ(s.ShownX[k], built.ShownX[k]);  // only the figure's points turn
}

// Unlike taon numbers, spiral numbers sit exactly on the point pixel, with no +2 offset.
TEST(DrawSpiral, NumbersInLimeExactlyOnThePointPixels) {
    SimState s = BuiltSpiral();
    ViewState v = StartView();
    v.ShowNumbers = true;
    RecordingCanvas c(400, 240);
    DrawSpiral(s, v, kSpiral, c, kArea);
    ASSERT_EQ(c.texts.size(), 19u);
    for (int k = 1; k <= 19; ++k) {
        const auto& t = c.texts[k - 1];
        EXPECT_EQ(t.text, std::to_string(k));
        EXPECT_EQ(t.x, v.ScreenX[k]);
        EXPECT_EQ(t.y, v.ScreenY[k]);
        EXPECT_EQ(t.font, colour::Lime);
        EXPECT_EQ(t.background, colour::Black);
    }
}

// Even with DeltaPsi 0.5 set, kind 2 leaves the points unturned. AllBlack against the default fill
// colour shows the area was still cleared.
TEST(DrawSpiral, OtherFigureKindLeavesTheAreaBlackAndPointsUnturned) {
    SimState s = BuiltSpiral();
    const SimState built = s;
    ViewState v = StartView();
    v.DeltaPsi = 0.5L;
    RecordingCanvas c(400, 240);
    DrawSpiral(s, v, FigureState{true, 2}, c, kArea);
    EXPECT_TRUE(c.lines.empty());
    EXPECT_TRUE(c.AllBlack());
    EXPECT_EQ(s.ShownX[5], built.ShownX[5]);
}

// Point 19 belongs to three segments, so 51 - 3 = 48 lines remain.
TEST(DrawSpiral, PointsThatCannotBeDrawnDropTheirSegmentsOnly) {
    SimState s = BuiltSpiral();
    s.ShownX[19] = 1e3000L;  // point 19 ends three segments
    ViewState v = StartView();
    RecordingCanvas c(400, 240);
    DrawSpiral(s, v, kSpiral, c, kArea);
    EXPECT_EQ(c.lines.size(), 48u);
    EXPECT_FALSE(v.ScreenOk[19]);
}
