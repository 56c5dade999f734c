/*
 * Checks the perspective rectification of CxImage. A quadrilateral recorded in an ASF is mapped
 * onto an upright rectangle, and the tests compare the corners, output sizes and sampled values
 * with hand-computed expectations. Record builds the ASF from four corners, Forward applies the
 * stored forward transform s, and CxImage::omo_i maps output points back into the source. Thermal
 * supplies a temperature plane, so bilinear samples can be predicted exactly. Each AutoCalcRAD
 * call writes its results, such as scale and the inverse coefficients, into the ASF it is given.
 */
#include "TestImages.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Corners as the document writes them: rows from the bottom, top-left,
// top-right, bottom-left, bottom-right.
ASF Record(POINT tl, POINT tr, POINT bl, POINT br) {
    // The horizontal pair holds the top side (tl to tr) and the bottom side (bl to br). The
    // vertical pair holds the left side (tl down to bl) and the right side (tr down to br). Each
    // corner therefore appears once in each pair.
    ASF a;
    a.horizontal.count = a.vertical.count = 2;
    a.horizontal.start[0] = tl;
    a.horizontal.end[0] = tr;
    a.horizontal.start[1] = bl;
    a.horizontal.end[1] = br;
    a.vertical.start[0] = tl;
    a.vertical.start[1] = tr;
    a.vertical.end[0] = bl;
    a.vertical.end[1] = br;
    return a;
}

// Evaluates the projective map held in s, where both coordinates share the denominator s[6]x +
// s[7]y + 1. When s[6] and s[7] are zero, the map is affine.
DPoint Forward(const ASF& a, double x, double y) {
    const auto& s = a.s;
    const double w = s[6] * x + s[7] * y + 1;
    return {(s[0] * x + s[1] * y + s[2]) / w, (s[3] * x + s[4] * y + s[5]) / w};
}

// Every temperature is 20 + x + 0.5y, a plane, so bilinear interpolation anywhere inside
// reproduces the formula exactly. For example, pixel (7, 6) holds 30.
CxImage Thermal(std::uint32_t w, std::uint32_t h) {
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, 8));
    EXPECT_TRUE(image.CreateThermalLayer());
    for (long y = 0; y < long(h); ++y)
        for (long x = 0; x < long(w); ++x)
            image.SetThermalValue(x, y, 20.0 + double(x) + 0.5 * double(y));
    return image;
}

TEST(Perspective, CornersMapOntoTheRectangleAndBack) {
    CxImage image = testimg::MakeColor(80, 60, 24, true);
    // The quadrilateral is skewed on every side, so none of its sides are parallel.
    ASF a = Record({12, 50}, {70, 44}, {5, 8}, {66, 14});
    CxImage out;
    for (double ratio : {1.0, 0.5, 1.5}) {
        SCOPED_TRACE(ratio);
        ASSERT_TRUE(image.AutoCalcRAD(&a, &out, ratio, false)) << image.GetLastError();
        const double w = out.GetWidth(), h = out.GetHeight();
        const POINT corners[4] = {a.horizontal.start[0], a.horizontal.end[0], a.horizontal.start[1],
                                  a.horizontal.end[1]};
        // Side lengths from the corners: top (12,50) to (70,44) is hypot(58,6) ≈ 58.31, bottom ≈
        // 61.29, left ≈ 42.58 and right ≈ 30.27. That gives across ≈ 59.80 and down ≈ 36.42 times
        // the ratio.
        const double top = std::hypot(58, 6), bottom = std::hypot(61, 6);
        const double left = std::hypot(7, 42), right = std::hypot(4, 30);
        const double across = (top + bottom) / 2, down = (left + right) / 2 * ratio;
        // Top-left goes to (0, down) and bottom-left goes to the origin, because output rows count
        // from the bottom.
        const DPoint targets[4] = {{0, down}, {across, down}, {0, 0}, {across, 0}};
        for (int k = 0; k < 4; ++k) {
            const DPoint f = Forward(a, double(corners[k].x), double(corners[k].y));
            EXPECT_NEAR(f.x, targets[k].x, 1e-6);
            EXPECT_NEAR(f.y, targets[k].y, 1e-6);
            DPoint back;
            // omo_i must invert the forward map exactly, taking each target back to its recorded
            // corner.
            CxImage::omo_i(&a, targets[k], back);
            EXPECT_NEAR(back.x, double(corners[k].x), 1e-6);
            EXPECT_NEAR(back.y, double(corners[k].y), 1e-6);
        }
        // Width: mean of top and bottom sides; height: mean of the others x DH/DL.
        EXPECT_EQ(w, std::floor(across) + 1);
        // With ratio 1 the output is 60 x 37. Ratio 0.5 gives a height of 19, and ratio 1.5 gives
        // 55.
        EXPECT_EQ(h, std::floor(down) + 1);
        // AutoCalcRAD stores the ratio it was given in the record.
        EXPECT_DOUBLE_EQ(a.scale, ratio);
        EXPECT_EQ(out.GetBpp(), 24u);
    }
}

TEST(Perspective, AnUprightRectangleIsOnlyShifted) {
    CxImage image = testimg::MakeColor(40, 30, 24);
    // Columns 10..29, rows (from the bottom) 5..20: 20 x 16 pixels.
    ASF a = Record({10, 20}, {29, 20}, {10, 5}, {29, 5});
    CxImage out;
    // An upright rectangle must come out as a pure copy shifted by (10, 5) with no resampling
    // error, because all three channels are compared exactly.
    ASSERT_TRUE(image.AutoCalcRAD(&a, &out, 1.0, false)) << image.GetLastError();
    ASSERT_EQ(out.GetWidth(), 20u);
    ASSERT_EQ(out.GetHeight(), 16u);
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 20; ++x) {
            const RGBQUAD o = out.GetPixelColor(x, y), s = image.GetPixelColor(x + 10, y + 5);
            ASSERT_EQ(o.rgbRed, s.rgbRed) << x << "," << y;
            ASSERT_EQ(o.rgbGreen, s.rgbGreen);
            ASSERT_EQ(o.rgbBlue, s.rgbBlue);
        }
    // Both pairs of opposite sides are flagged as parallel. The inverse coefficients i[2] and i[5]
    // hold the shift of 10 columns and 5 rows.
    EXPECT_EQ(a.horizontal.parallel, 1);
    EXPECT_EQ(a.vertical.parallel, 1);
    EXPECT_NEAR(a.i[2], 10.0, 1e-9);
    EXPECT_NEAR(a.i[5], 5.0, 1e-9);
}

TEST(Perspective, DegenerateOutlinesAreRefusedWithAReason) {
    CxImage image = testimg::MakeColor(40, 30, 24);
    struct Case {
        const char* name;
        ASF record;
        const char* reason;
    };
    // In the first case, top-left, top-right and bottom-left all lie on row 20. The next two cases
    // reverse the bottom corners, so the left and right sides cross. The last case collapses all
    // four corners to one point. Each refusal must name its reason in GetLastError and leave out
    // invalid.
    const Case cases[] = {
        {"three on a line", Record({0, 20}, {10, 20}, {20, 20}, {30, 5}), "three corners"},
        {"crossed sides", Record({0, 20}, {30, 20}, {25, 2}, {2, 5}), "cross"},
        {"crossed evenly", Record({0, 20}, {30, 20}, {30, 5}, {0, 5}), "cross"},
        {"one point", Record({5, 5}, {5, 5}, {5, 5}, {5, 5}), "no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASF a = c.record;
        CxImage out;
        EXPECT_FALSE(image.AutoCalcRAD(&a, &out, 1.0, false));
        EXPECT_NE(std::string(image.GetLastError()).find(c.reason), std::string::npos)
            << image.GetLastError();
        EXPECT_FALSE(out.IsValid());
    }
    // Corners far outside a small image would make a huge output.
    ASF big = Record({-100, 150}, {140, 150}, {-100, -100}, {140, -100});
    CxImage out;
    // These corners span 240 x 250 pixels on a 40 x 30 image. The call is refused with a message
    // containing "four times".
    EXPECT_FALSE(image.AutoCalcRAD(&big, &out, 1.0, false));
    EXPECT_NE(std::string(image.GetLastError()).find("four times"), std::string::npos);
    ASF ok = Record({0, 29}, {39, 29}, {0, 0}, {39, 0});
    // A zero ratio is refused even for an outline that covers the whole image.
    EXPECT_FALSE(image.AutoCalcRAD(&ok, &out, 0.0, false));
}

TEST(Perspective, TemperaturesAreBilinearButNeverBlendAMissingValue) {
    CxImage image = Thermal(20, 16);
    // A missing pixel at column 7, row 6 (from the bottom).
    image.GetThermalData()[6 * 20 + 7] = CxImage::kNoValue;
    image.SetTypeFile(3);
    ASF a = Record({2, 13}, {17, 13}, {2, 1}, {17, 1});
    a.rect = {0, 0, 19, 15};
    CxImage out;
    ASSERT_TRUE(image.AutoCalcRAD(&a, &out, 1.0, false)) << image.GetLastError();
    EXPECT_TRUE(out.IsThermalImage());
    EXPECT_EQ(out.GetTypeFile(), 1);
    EXPECT_EQ(out.GetBpp(), 8u);
    // Stretched down, most samples fall between source rows.
    ASF b = Record({2, 13}, {17, 13}, {2, 1}, {17, 1});
    CxImage stretched;
    ASSERT_TRUE(image.AutoCalcRAD(&b, &stretched, 1.5, false));
    int missing = 0;
    for (long y = 0; y < long(stretched.GetHeight()); ++y)
        for (long x = 0; x < long(stretched.GetWidth()); ++x) {
            DPoint src;
            // omo_i gives the source position from which this output pixel was sampled.
            CxImage::omo_i(&b, {double(x), double(y)}, src);
            const float t = stretched.GetThermalValue(x, y);
            const long nx = std::lround(src.x), ny = std::lround(src.y);
            // The missing pixel (7, 6) is one of the four around the sample.
            const double fx = std::floor(src.x), fy = std::floor(src.y);
            // When floor(src) falls in 6..7 by 5..6, pixel (7, 6) is one of the four bilinear
            // neighbours. Such samples must take the nearest pixel's value instead of a blend.
            const bool nearMissing = (fx == 6 || fx == 7) && (fy == 5 || fy == 6);
            if (nearMissing) {
                // The nearest neighbour's value, never a blend with -1000.
                EXPECT_FLOAT_EQ(t, image.GetThermalValue(nx, ny)) << x << "," << y;
                missing += t == CxImage::kNoValue;
            } else {
                EXPECT_NEAR(t, 20.0 + src.x + 0.5 * src.y, 1e-3) << x << "," << y;
            }
        }
    // At least one sample must land nearest the missing pixel itself, so that the no-value
    // passthrough is really exercised.
    EXPECT_GT(missing, 0);
}

TEST(Perspective, PicturesKeepTheirColourDepth) {
    CxImage indexed = testimg::MakeIndexed(30, 20);
    ASF a = Record({3, 17}, {27, 15}, {2, 2}, {26, 3});
    CxImage out;
    ASSERT_TRUE(indexed.AutoCalcRAD(&a, &out, 1.0, false)) << indexed.GetLastError();
    // An 8-bit indexed source stays indexed rather than being widened, and its palette is carried
    // over.
    EXPECT_EQ(out.GetBpp(), 8u);
    EXPECT_FALSE(out.IsThermalImage());
    for (std::uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(out.GetPaletteColor(i).rgbGreen, indexed.GetPaletteColor(i).rgbGreen);
    CxImage four = testimg::MakeIndexed(30, 20, 4);
    // out is reused and held 8 bits, yet a 4-bit source must give a 4-bit result.
    ASSERT_TRUE(four.AutoCalcRAD(&a, &out, 1.0, false)) << four.GetLastError();
    EXPECT_EQ(out.GetBpp(), 4u);
}

TEST(Perspective, TheSelectionRectifiesOnlyInsideTheOutline) {
    CxImage image = Thermal(40, 30);
    ASF a = Record({0, 29}, {39, 29}, {0, 0}, {39, 0});
    // The outline keeps its rows from the top: columns 10..20, top rows 5..15.
    a.outline = {POINT{10, 5}, POINT{20, 5}, POINT{20, 15}, POINT{10, 15}};
    CxImage whole, part;
    ASSERT_TRUE(image.AutoCalcRAD(&a, &whole, 1.0, false));
    ASSERT_TRUE(image.AutoCalcRAD(&a, &part, 1.0, true)) << image.GetLastError();
    // Columns 10..20 and rows 5..15 are inclusive, which gives 11 x 11.
    EXPECT_EQ(part.GetWidth(), 11u);
    EXPECT_EQ(part.GetHeight(), 11u);
    // Its bottom-left pixel is the source's column 10, top row 15.
    EXPECT_FLOAT_EQ(part.GetThermalValue(0, 0),
                    image.GetThermalValue(10, long(image.GetYFlip(15))));
    DPoint src;
    // After the selective call, the record's inverse includes the crop offset, so output (0, 0)
    // maps back to that same source pixel.
    CxImage::omo_i(&a, {0, 0}, src);
    EXPECT_NEAR(src.x, 10, 1e-6);
    EXPECT_NEAR(src.y, double(image.GetYFlip(15)), 1e-6);
    // An outline beyond the image gives nothing.
    a.outline = {POINT{100, 100}, POINT{120, 100}, POINT{120, 120}, POINT{100, 120}};
    EXPECT_FALSE(image.AutoCalcRAD(&a, &part, 1.0, true));
}

TEST(Perspective, IndexedHistogramCountsPaletteLevels) {
    CxImage image = testimg::MakeIndexed(16, 4);
    long r[256], g[256], b[256], grey[256];
    image.Histogram(r, g, b, grey);
    long total = 0;
    for (int i = 0; i < 256; ++i)
        total += grey[i];
    // 16 x 4 makes 64 pixels, and the grey array counts each pixel once under its palette index.
    EXPECT_EQ(total, 64);
    // Index i holds the pixels (x + 3y) % 16 == i: four of each.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(grey[i], 4) << i;
    EXPECT_EQ(g[255], 4); // palette entry 0 is (0, 255, 0)
}

// Rows whose width is no multiple of four end in pixels the counting loop
// takes one by one, and in padding bytes that are no pixels at all.
TEST(Perspective, IndexedHistogramCountsRowEndsButNotPadding) {
    for (const std::uint32_t w : {1u, 7u, 13u}) {
        CxImage image = testimg::MakeIndexed(w, 5);
        // The assert guarantees that every row ends in at least one padding byte.
        ASSERT_GT(image.GetEffWidth(), w);
        for (std::uint32_t y = 0; y < 5; ++y)
            std::fill(image.GetBits(y) + w, image.GetBits(y) + image.GetEffWidth(), 15);
        long want[256] = {}, grey[256];
        for (std::uint32_t y = 0; y < 5; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                ++want[image.GetPixelIndex(x, y)];
        // The red, green and blue arrays may be null, in which case only grey is filled.
        image.Histogram(nullptr, nullptr, nullptr, grey);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(grey[i], want[i]) << "width " << w << ", index " << i;
    }
}

} // namespace
