/*
 * Checks the mixmodel helpers that turn blend geometry into slider positions and back, fit a
 * starting geometry to an image, decide whether a geometry change is big enough to apply, read a
 * typed blend range and format the status line. Each test is a table or a few direct calls, and no
 * state is shared between them.
 */
#include "palette/MixImgModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MixImgModel, SliderScalesTruncateBothWays) {
    struct Case {
        double scale, ratio;
        float degrees;
        int size, xy, rotation;
    };
    // Positions are compared exactly, so these rows fix the truncation: 1.9 gives 999, and +45
    // degrees maps to -1000 while -45 maps to 1000, so rotation runs against the slider.
    const Case cases[] = {
        {1.0, 1.0, 0.0f, 500, 500, 0},
        {0.5, 1.2, 0.0f, 222, 167, 0},       // the SIT start geometry
        {0.1, 1.3, 45.0f, 0, 0, -1000},      // +45 degrees at -1000
        {1.9, 0.7, -45.0f, 999, 1000, 1000}, // 1.9 lands just short of 1000
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixmodel::SizePosition(c.scale), c.size) << c.scale;
        EXPECT_EQ(mixmodel::RatioPosition(c.ratio), c.xy) << c.ratio;
        // Radians are worked out in double and then narrowed to float, the type RotationPosition
        // receives.
        const float radians = float(double(c.degrees) * 3.14159265358979323846 / 180.0);
        EXPECT_EQ(mixmodel::RotationPosition(radians), c.rotation) << c.degrees;
    }
    EXPECT_DOUBLE_EQ(mixmodel::ScaleAt(500), 1.0);
    EXPECT_DOUBLE_EQ(mixmodel::RatioAt(500), 1.0);
    EXPECT_FLOAT_EQ(mixmodel::RotationAt(-1000), float(3.14159265358979323846 / 4));
    // Position to value to position is no identity under truncation.
    EXPECT_EQ(mixmodel::SizePosition(mixmodel::ScaleAt(1)), 0);
    // Position 1 of the ratio slider comes back as 2, while position 222 on the size slider
    // survives the trip.
    EXPECT_EQ(mixmodel::RatioPosition(mixmodel::RatioAt(1)), 2);
    EXPECT_EQ(mixmodel::SizePosition(mixmodel::ScaleAt(222)), 222);
}

TEST(MixImgModel, StartGeometryCoversTheImage) {
    struct Case {
        long rw, rh, w, h;
        bool sit;
        double scale, ratio;
    };
    // Unflagged, 640x480 over 320x240 gives scale 0.5, shrinking one side only leaves scale 1, and
    // a doubled second side alone gives ratio 0.5; the flag on 752x480 gives ratio 1.2, and a zero
    // first value falls back to 1 and 1.
    const Case cases[] = {
        {320, 240, 320, 240, false, 1.0, 1.0}, {640, 480, 320, 240, false, 0.5, 1.0},
        {640, 240, 320, 240, false, 1.0, 1.0}, // sx 0.5, sy 1: the larger
        {320, 480, 320, 240, false, 1.0, 0.5}, {752, 480, 320, 240, true, 0.5, 1.2},
        {752, 480, 320, 240, false, 0.5, 1.0}, {0, 480, 320, 240, false, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const mixmodel::Geometry g = mixmodel::FitGeometry(c.rw, c.rh, c.w, c.h, c.sit);
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.rw << "x" << c.rh;
        EXPECT_DOUBLE_EQ(g.ratio, c.ratio) << c.rw << "x" << c.rh;
    }
}

TEST(MixImgModel, OnlyAChangeAboveTheThresholdIsApplied) {
    // A shift of 5e-7 in either scale counts as no change, while one of 2e-6 in scale or rotation
    // does, so the threshold lies between the two.
    EXPECT_FALSE(mixmodel::GeometryChanged(1.0, 1.0, 0.1f, 1.0000005, 0.9999995, 0.1f));
    EXPECT_TRUE(mixmodel::GeometryChanged(1.0, 1.0, 0.1f, 1.000002, 1.0, 0.1f));
    EXPECT_TRUE(mixmodel::GeometryChanged(1.0, 1.0, 0.1f, 1.0, 1.0, 0.100002f));
    // A rotation read back in single precision is no change.
    const float r = mixmodel::RotationAt(333);
    EXPECT_FALSE(mixmodel::GeometryChanged(1.0, 1.0, r, 1.0, 1.0, float(double(r))));
}

TEST(MixImgModel, TypedBlendRangeIsReadWithoutTheLocale) {
    struct Case {
        const char *lo, *hi;
        bool ok;
        double a, b;
    };
    // The comma row fails whatever the locale. Empty, reversed, NaN and overflowing input are
    // refused, and equal ends are accepted.
    const Case cases[] = {
        {"20.5", "31", true, 20.5, 31.0}, {" -3 ", "+4.25", true, -3.0, 4.25},
        {"20,5", "31", false, 0, 0},      {"abc", "31", false, 0, 0},
        {"", "31", false, 0, 0},          {"40", "30", false, 0, 0},
        {"30", "30", true, 30.0, 30.0},   {"nan", "30", false, 0, 0},
        {"1e400", "2", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto r = mixmodel::ParseBlendRange(c.lo, c.hi);
        ASSERT_EQ(r.has_value(), c.ok) << c.lo << " " << c.hi;
        if (r) {
            EXPECT_DOUBLE_EQ(r->first, c.a);
            EXPECT_DOUBLE_EQ(r->second, c.b);
        }
    }
}

TEST(MixImgModel, StatusLine) {
    EXPECT_EQ(mixmodel::StatusText(0, 0, 0, 0, 0, 0.5, 1.2, 0.0f),
              "NP[0] P[0,0] Off[0,0] Scala:0.50 XY:1.20 Rot:0.00");
    EXPECT_EQ(mixmodel::StatusText(2, 3, -4, 5, 6, 1.0, 1.0, mixmodel::RotationAt(-1000)),
              "NP[2] P[3,-4] Off[5,6] Scala:1.00 XY:1.00 Rot:45.00");
}

} // namespace
