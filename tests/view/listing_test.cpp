/*
 * Checks that FillListing fills a grid with a header row, slot numbers 1 to 60 in column 0, and
 * one row per slot. Each row holds the position or the velocity of a present taon as text with the
 * given decimal separator. Absent slots get empty cells, and cell (0, 0) is never written. Each
 * fill rewrites every slot row, so a taon that has left is blanked on the next fill.
 */
#include <gtest/gtest.h>

#include "view/listing.h"
#include "view_fixture.h"

TEST(FillListing, PositionsOrVelocitiesOfPresentTaonsAsNumberText) {
    SimState s = EmptyState();
    PlaceTaon(s, 1, 1.5L, 2, -0.25L);
    PlaceTaon(s, 2, 0, 0.0001L, 0.00001L);
    // Very small and very large values switch to exponent text. 1.23456789012345678e17 is cut to
    // 15 significant digits, while 999999999999999 stays plain.
    PlaceTaon(s, 60, 0.000012345L, 1.23456789012345678e17L, 999999999999999.0L);
    s.VelX[1] = 1e15L;
    s.VelY[1] = -0.5L;
    s.PosX[3] = 42;  // absent: values are not listed
    ListingCells g;
    g.At(0, 0) = "corner";
    FillListing(s, false, '.', g);

    EXPECT_EQ(g.At(0, 0), "corner");  // never written
    EXPECT_EQ(g.At(1, 0), "X");
    EXPECT_EQ(g.At(2, 0), "Y");
    EXPECT_EQ(g.At(3, 0), "Z");
    for (int i = 1; i <= 60; ++i) EXPECT_EQ(g.At(0, i), std::to_string(i));
    const char* want[][4] = {
        {"1", "1.5", "2", "-0.25"},
        {"2", "0", "0.0001", "1E-5"},
        {"3", "", "", ""},
        {"60", "1.2345E-5", "1.23456789012346E17", "999999999999999"},
    };
    const int rows[] = {1, 2, 3, 60};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(g.At(c, rows[r]), want[r][c]) << rows[r] << "," << c;

    // Velocity mode changes the headings to u(x), u(y), u(z). A comma separator replaces the point
    // inside the numbers as well.
    FillListing(s, true, ',', g);
    EXPECT_EQ(g.At(1, 0), "u(x)");
    EXPECT_EQ(g.At(3, 0), "u(z)");
    EXPECT_EQ(g.At(1, 1), "1E15");
    EXPECT_EQ(g.At(2, 1), "-0,5");
    EXPECT_EQ(g.At(1, 3), "");

    FillListing(s, false, ',', g);
    EXPECT_EQ(g.At(1, 0), "X");
    EXPECT_EQ(g.At(2, 1), "2");
    EXPECT_EQ(g.At(1, 1), "1,5");
}

// Slot 5's number in column 0 stays. Only the value cells are emptied once Present is cleared.
TEST(FillListing, SlotThatLeftIsEmptiedOnTheNextFill) {
    SimState s = EmptyState();
    PlaceTaon(s, 5, 3, 4, 5);
    ListingCells g;
    FillListing(s, false, '.', g);
    EXPECT_EQ(g.At(2, 5), "4");
    s.Present[5] = 0;
    FillListing(s, false, '.', g);
    EXPECT_EQ(g.At(1, 5), "");
    EXPECT_EQ(g.At(0, 5), "5");
}
