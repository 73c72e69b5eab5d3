/*
 * Checks DrawTaons: it clears the view area and projects each present taon into the view's Screen
 * arrays. Each taon gets a 2×2 square and, with ShowNumbers, its slot number two pixels below and
 * to the right. In rovozivu mode, colours follow slot parity (odd red, even lime). Otherwise they
 * follow groups of 20 (yellow, fuchsia, aqua). All squares come before any number, absent slots
 * are neither projected nor drawn, and points that cannot be projected are skipped.
 */
#include <gtest/gtest.h>

#include <limits>

#include "recording_canvas.h"
#include "view/scene_drawing.h"
#include "view_fixture.h"

namespace {

// Puts taon k so that it projects to pixel (px, py) with the start view
// centred at (200, 100).
void PlaceAtPixel(SimState& s, int k, int px, int py) {
    // Inverts the start projection: 60 pixels per unit about centre (200, 100), with depth 0.
    PlaceTaon(s, k, (px - 200) / 60.0L, 0, (py - 100) / 60.0L);
}

const ViewArea kArea{400, 200};

}  // namespace

TEST(DrawTaons, SquareOfFourPixelsAndNumberBesideIt) {
    SimState s = EmptyState();
    ViewState v = StartView();
    v.ShowNumbers = true;
    PlaceAtPixel(s, 7, 100, 50);
    RecordingCanvas c(400, 200);
    DrawTaons(s, v, c, kArea, /*rovozivu=*/false);

    EXPECT_EQ(v.ScreenX[7], 100);
    EXPECT_EQ(v.ScreenY[7], 50);
    // The square covers (x, y) to (x+1, y+1) and nothing around it.
    for (auto [x, y] : {std::pair{100, 50}, {101, 50}, {100, 51}, {101, 51}}) EXPECT_EQ(c.At(x, y), colour::Yellow);
    for (auto [x, y] : {std::pair{99, 50}, {102, 50}, {100, 49}, {100, 52}, {102, 52}}) EXPECT_EQ(c.At(x, y), colour::Black);
    ASSERT_EQ(c.pixelCalls.size(), 4u);
    EXPECT_EQ(c.pixelCalls[1].x0, 101);  // (x, y), (x+1, y), (x, y+1), (x+1, y+1)
    EXPECT_EQ(c.pixelCalls[2].y0, 51);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].x, 102);
    EXPECT_EQ(c.texts[0].y, 52);
    EXPECT_EQ(c.texts[0].text, "7");
    EXPECT_EQ(c.texts[0].font, colour::Yellow);
    EXPECT_EQ(c.texts[0].background, colour::Black);

    c.ClearLog();
    // Slot 7 is odd, so rovozivu mode draws it red.
    DrawTaons(s, v, c, kArea, /*rovozivu=*/true);
    EXPECT_EQ(c.At(100, 50), colour::Red);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].font, colour::Red);
}

TEST(DrawTaons, ColoursByParityAndByGroup) {
    struct Case {
        int slot;
        Rgb rovozivu, zazidovovi;
    } cases[] = {
        {1, colour::Red, colour::Yellow},   {2, colour::Lime, colour::Yellow},   {20, colour::Lime, colour::Yellow},
        {21, colour::Red, colour::Fuchsia}, {40, colour::Lime, colour::Fuchsia}, {41, colour::Red, colour::Aqua},
        {59, colour::Red, colour::Aqua},    {60, colour::Lime, colour::Aqua},
    };
    SimState s = EmptyState();
    // Each slot gets its own pixel, and the check reads the square's lower-right pixel. Slot 60
    // lands at (180, 70), inside the 400×200 area.
    for (const Case& k : cases) PlaceAtPixel(s, k.slot, 3 * k.slot, 10 + k.slot);
    ViewState v = StartView();
    RecordingCanvas c(400, 200);
    for (bool rov : {true, false}) {
        DrawTaons(s, v, c, kArea, rov);
        for (const Case& k : cases)
            EXPECT_EQ(c.At(3 * k.slot + 1, 11 + k.slot), rov ? k.rovozivu : k.zazidovovi) << k.slot << " " << rov;
    }
}

TEST(DrawTaons, SquaresBeforeNumbersAndAbsentSlotsUntouched) {
    SimState s = EmptyState();
    PlaceAtPixel(s, 1, 50, 50);
    // The text box of taon 1 starts at (52, 52). Drawing every square first keeps taon 2's pixels
    // from being covered by a later square.
    PlaceAtPixel(s, 2, 53, 53);  // under taon 1's number box
    s.ShownX[3] = 0;             // absent, with coordinates
    ViewState v = StartView();
    v.ShowNumbers = true;
    v.ScreenX[3] = 777;
    v.ScreenY[3] = 888;
    RecordingCanvas c(400, 200);
    DrawTaons(s, v, c, kArea, true);
    EXPECT_EQ(c.pixelCalls.size(), 8u);
    ASSERT_EQ(c.texts.size(), 2u);  // no number for the absent slot
    EXPECT_EQ(c.texts[0].text, "1");
    EXPECT_EQ(c.texts[1].text, "2");
    EXPECT_EQ(v.ScreenX[3], 777);  // not projected
    EXPECT_EQ(v.ScreenY[3], 888);
    // Slot 3's zero coordinates would project to the centre (200, 100), which stays black because
    // absent slots are skipped.
    EXPECT_EQ(c.At(200, 100), colour::Black);
}

TEST(DrawTaons, EmptyStateIsPlainBlackAndBlownUpPointsAreSkipped) {
    SimState s = EmptyState();
    ViewState v = StartView();
    v.ShowNumbers = true;
    RecordingCanvas c(400, 200);
    DrawTaons(s, v, c, kArea, false);
    EXPECT_TRUE(c.AllBlack());
    EXPECT_EQ(c.rects, 1);

    PlaceTaon(s, 1, std::numeric_limits<Ext80>::quiet_NaN(), 0, 0);
    PlaceTaon(s, 2, std::numeric_limits<Ext80>::infinity(), 0, 0);
    PlaceTaon(s, 3, 1e3000L, 0, 1e3000L);
    // 35791394.1 × 60 + 200 = 2147483846, past the int32 maximum, so ScreenOk is false.
    PlaceTaon(s, 4, 35791394.1L, 0, 0);  // 2147483846 pixels: just out of range
    PlaceAtPixel(s, 5, 10, 10);
    c.ClearLog();
    DrawTaons(s, v, c, kArea, false);
    // Only slot 5's four pixels and its number are drawn.
    EXPECT_EQ(c.pixelCalls.size(), 4u);
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(c.texts[0].text, "5");
    EXPECT_FALSE(v.ScreenOk[1]);
    EXPECT_FALSE(v.ScreenOk[4]);
    EXPECT_TRUE(v.ScreenOk[5]);
}

// Only the 30×20 view area is cleared, not the whole 50×40 canvas.
TEST(DrawTaons, ClearsTheViewAreaWithPenAndBrushBlack) {
    SimState s = EmptyState();
    ViewState v = StartView();
    RecordingCanvas c(50, 40, colour::White);
    DrawTaons(s, v, c, ViewArea{30, 20}, false);
    EXPECT_EQ(c.At(0, 0), colour::Black);
    EXPECT_EQ(c.At(29, 19), colour::Black);
    EXPECT_EQ(c.At(30, 19), colour::White);  // right and bottom edges excluded
    EXPECT_EQ(c.At(29, 20), colour::White);
}
