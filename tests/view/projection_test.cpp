/*
 * Pins projection from 3D points to pixels: 60 pixels per unit at scale 120, screen x from x,
 * screen y from z, and y as depth. Also pins the halving of the view size to a centre, the
 * rounding to int32 pixels (half to even) with rejection of non-finite and out-of-range values,
 * and the rotation matrix as Rx·Ry·Rz. It further shows that Project uses whichever of the view or
 * delta matrix was built last, and that segments are clipped to a rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "view/clip.h"
#include "view/projection.h"
#include "view/rotation.h"
#include "view_fixture.h"

// Scale 120 maps one unit to 60 pixels. The point's y coordinate does not move the pixel.
TEST(Projection, UnitAxesWithZeroAnglesAndScale120) {
    ViewState v = StartView(352, 120);
    struct Case {
        Ext80 x, y, z;
        int px, py;
    } cases[] = {
        {1, 0, 0, 412, 120},   // 60 pixels right of the centre
        {0, 0, 1, 352, 180},   // 60 pixels below
        {0, 1, 0, 352, 120},   // depth: on the centre
        {-1, 0, -1, 292, 60},
    };
    for (const Case& c : cases) {
        const Pixel p = Project(v, c.x, c.y, c.z);
        EXPECT_TRUE(p.ok);
        EXPECT_EQ(p.x, c.px) << double(c.x) << " " << double(c.y) << " " << double(c.z);
        EXPECT_EQ(p.y, c.py);
    }
    // The shifts are added to the pixel directly: 412 + 5 = 417 and 120 - 10 = 110.
    v.ShiftX = 5;
    v.ShiftY = -10;
    const Pixel p = Project(v, 1, 0, 0);
    EXPECT_EQ(p.x, 417);
    EXPECT_EQ(p.y, 110);
}

// Halves round to even: 703/2 = 351.5 gives 352, 701/2 = 350.5 gives 350, and -3/2 = -1.5 gives
// -2.
TEST(Projection, CentreHalvesToEven) {
    ViewState v;
    SetViewCentre(v, 703, 239);
    EXPECT_EQ(v.CentreX, 352);
    EXPECT_EQ(v.CentreY, 120);
    SetViewCentre(v, 701, 237);
    EXPECT_EQ(v.CentreX, 350);
    EXPECT_EQ(v.CentreY, 118);
    SetViewCentre(v, 700, -3);
    EXPECT_EQ(v.CentreX, 350);
    EXPECT_EQ(v.CentreY, -2);
}

// RoundToPixel reports false for NaN, infinities and anything that rounds outside int32. The
// output is only checked when the result is true.
TEST(Projection, RoundingToPixelsAndValuesThatCannotBeDrawn) {
    struct Case {
        Ext80 value;
        bool ok;
        std::int32_t px;
    } cases[] = {
        {2.5L, true, 2},
        {3.5L, true, 4},
        {-2.5L, true, -2},
        {-3.5L, true, -4},
        {2.4999999L, true, 2},
        {2147483647.0L, true, 2147483647},
        {2147483647.5L, false, 0},  // rounds to 2^31
        {-2147483648.0L, true, std::numeric_limits<std::int32_t>::min()},
        {-2147483648.5L, true, std::numeric_limits<std::int32_t>::min()},  // halves to even
        {-2147483649.0L, false, 0},
        {1e30L, false, 0},
        {std::numeric_limits<Ext80>::infinity(), false, 0},
        {-std::numeric_limits<Ext80>::infinity(), false, 0},
        {std::numeric_limits<Ext80>::quiet_NaN(), false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t out = 0;
        EXPECT_EQ(RoundToPixel(c.value, out), c.ok) << double(c.value);
        if (c.ok) {
            EXPECT_EQ(out, c.px) << double(c.value);
        }
    }
    ViewState v = StartView();
    EXPECT_FALSE(Project(v, std::numeric_limits<Ext80>::quiet_NaN(), 0, 0).ok);
    EXPECT_FALSE(Project(v, 1e4000L, 0, 0).ok);
    // Project fails once the pixel is outside int32: 1e9 units would be 6e10 pixels, while 1e7
    // units (6e8 pixels) fits.
    EXPECT_FALSE(Project(v, 1e9L, 0, 0).ok);  // 6e10 pixels
    EXPECT_TRUE(Project(v, 1e7L, 0, 0).ok);
}

TEST(Rotation, MatrixIsTheProductOfTheThreeAxisRotations) {
    auto mul = [](const Matrix3& a, const Matrix3& b) {
        Matrix3 m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
        return m;
    };
    const Ext80 t = 0.3L, p = -1.1L, f = 2.5L;
    const Matrix3 rx{{{1, 0, 0}, {0, std::cos(t), -std::sin(t)}, {0, std::sin(t), std::cos(t)}}};
    const Matrix3 ry{{{std::cos(p), 0, std::sin(p)}, {0, 1, 0}, {-std::sin(p), 0, std::cos(p)}}};
    const Matrix3 rz{{{std::cos(f), -std::sin(f), 0}, {std::sin(f), std::cos(f), 0}, {0, 0, 1}}};
    const Matrix3 want = mul(mul(rx, ry), rz);
    const Matrix3 got = RotationMatrix(t, p, f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(double(got[i][j]), double(want[i][j]), 1e-15) << i << j;
    // At zero angles the result equals the identity exactly, not just within tolerance.
    EXPECT_EQ(RotationMatrix(0, 0, 0), kIdentity3);
}

// The view matrix uses the View angles and the delta matrix uses the Delta angles.
TEST(Rotation, ViewAndDeltaMatricesUseTheirOwnAngles) {
    ViewState v = StartView(0, 0);
    v.ViewTeta = std::numbers::pi_v<long double> / 2;  // turning about x brings depth y onto screen z
    v.DeltaPhi = std::numbers::pi_v<long double> / 2;
    BuildViewMatrix(v);
    Pixel p = Project(v, 0, 1, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 60);
    // After this call Project uses the delta turn alone. The view matrix would otherwise have sent
    // x to screen y = 60.
    BuildDeltaMatrix(v);
    p = Project(v, 1, 0, 0);  // about z: x goes to depth, nothing moves on screen
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    p = Project(v, 0, 1, 0);
    EXPECT_EQ(p.x, -60);
}

// Clipping works on coordinates near ±2e9 without overflowing. Endpoints are moved onto the
// rectangle's edges.
TEST(Clip, SegmentsFarOutsideAreCutToTheRectangle) {
    Segment s{-2000000000, 50, 2000000000, 50};
    ASSERT_TRUE(ClipSegment(s, 0, 0, 99, 99));
    EXPECT_EQ(s.x0, 0);
    EXPECT_EQ(s.x1, 99);
    EXPECT_EQ(s.y0, 50);
    EXPECT_EQ(s.y1, 50);

    Segment d{-100, -100, 200, 200};  // the diagonal
    ASSERT_TRUE(ClipSegment(d, 0, 0, 99, 99));
    EXPECT_EQ(d.x0, 0);
    EXPECT_EQ(d.y0, 0);
    EXPECT_EQ(d.x1, 99);
    EXPECT_EQ(d.y1, 99);

    Segment inside{10, 20, 30, 40};
    ASSERT_TRUE(ClipSegment(inside, 0, 0, 99, 99));
    EXPECT_EQ(inside.x0, 10);
    EXPECT_EQ(inside.y1, 40);

    // Segments and single points lying wholly outside return false.
    Segment miss{-10, 200, 300, 150};
    EXPECT_FALSE(ClipSegment(miss, 0, 0, 99, 99));
    Segment dot{150, 150, 150, 150};
    EXPECT_FALSE(ClipSegment(dot, 0, 0, 99, 99));
}
