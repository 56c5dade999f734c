/*
 * Exercises CxImage's geometric, resampling, rotation, colour-depth and tone operations, checking
 * that the thermal layer follows the picture through each one. Fixture builds small images at any
 * depth with the predictable temperature 100 + x + 10y. Geometry pairs an operation with its
 * expected output size and a map from each output pixel to its source pixel, so one loop can check
 * colours and temperatures at every depth. The remaining tests compare results with hand-computed
 * sizes, ramps and value ranges. They also check that escape, a zero size and a NaN angle make the
 * call fail without changing the image.
 */
#include "platform/thalix/CQuantizer.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// RGBQUAD fields run blue, green, red, reserved, so this gives blue 40x, green 50y and red 200 -
// 10x. Every pixel of the default 5 x 3 fixture gets a different colour.
RGBQUAD Colour(long x, long y) {
    return RGBQUAD{std::uint8_t(x * 40), std::uint8_t(y * 50), std::uint8_t(200 - x * 10), 0};
}

// A w x h picture whose every pixel differs, at bpp, with temperatures
// 100 + x + 10 y (rows from the bottom like the pixels).
CxImage Fixture(std::uint32_t bpp, std::uint32_t w = 5, std::uint32_t h = 3) {
    CxImage image;
    EXPECT_TRUE(image.Create(w, h, bpp));
    // Palette entry i is blue i, green 255 - i and red 7i, wrapping in 8 bits. The blue value
    // alone makes every entry distinct.
    if (bpp <= 8)
        for (std::uint32_t i = 0; i < image.GetNumColors(); ++i)
            image.SetPaletteColor(std::uint8_t(i), RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i),
                                                           std::uint8_t(i * 7), 0});
    for (long y = 0; y < long(h); ++y)
        for (long x = 0; x < long(w); ++x) {
            // An index is the pixel's position modulo the palette size. For example, at 4 bits
            // pixel (2, 1) of a 5-wide image takes index 7, and at 1 bit the indices alternate
            // between 0 and 1.
            if (bpp <= 8)
                image.SetPixelIndex(x, y,
                                    std::uint8_t((x + y * long(w)) % (1 << std::min(bpp, 8u))));
            else
                image.SetPixelColor(x, y, Colour(x, y));
            image.SetThermalValue(x, y, 100.0 + double(x) + 10.0 * double(y));
        }
    return image;
}

// One row of the case table: run performs the operation in place and reports success, and w and h
// give the expected size.
struct Geometry {
    const char* name;
    std::function<bool(CxImage&)> run;
    std::uint32_t w, h;
    // Source pixel of output pixel (x, y), both counted from the bottom row.
    std::function<void(long, long, long&, long&)> from;
};

TEST(Process, GeometryMovesPixelsAndTemperaturesAlikeAtEveryDepth) {
    // The fixture is 5 x 3.
    const Geometry cases[] = {
        {"Mirror", [](CxImage& i) { return i.Mirror(); }, 5, 3,
         [](long x, long y, long& sx, long& sy) { sx = 4 - x, sy = y; }},
        {"Flip", [](CxImage& i) { return i.Flip(); }, 5, 3,
         [](long x, long y, long& sx, long& sy) { sx = x, sy = 2 - y; }},
        {"RotateLeft", [](CxImage& i) { return i.RotateLeft(); }, 3, 5,
         [](long x, long y, long& sx, long& sy) { sx = y, sy = 2 - x; }},
        {"RotateRight", [](CxImage& i) { return i.RotateRight(); }, 3, 5,
         [](long x, long y, long& sx, long& sy) { sx = 4 - y, sy = x; }},
        {"Rotate2 90", [](CxImage& i) { return i.Rotate2(90.0f); }, 3, 5,
         [](long x, long y, long& sx, long& sy) { sx = y, sy = 2 - x; }},
        {"Rotate2 180", [](CxImage& i) { return i.Rotate2(-180.0f); }, 5, 3,
         [](long x, long y, long& sx, long& sy) { sx = 4 - x, sy = 2 - y; }},
        // Columns 1..3 and top lines 1..2, i.e. bottom rows 0..1.
        {"Crop", [](CxImage& i) { return i.Crop(1, 1, 4, 3); }, 3, 2,
         [](long x, long y, long& sx, long& sy) { sx = 1 + x, sy = y; }},
        {"Resample nearest x1", [](CxImage& i) { return i.Resample(5, 3, 1); }, 5, 3,
         [](long x, long y, long& sx, long& sy) { sx = x, sy = y; }},
    };
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u, 32u}) {
        for (const Geometry& g : cases) {
            SCOPED_TRACE(std::string(g.name) + " at " + std::to_string(bpp));
            const CxImage src = Fixture(bpp);
            // The operation runs on a copy, so src stays untouched for comparing every output
            // pixel with its source.
            CxImage out(src);
            ASSERT_TRUE(g.run(out)) << out.GetLastError();
            ASSERT_EQ(out.GetWidth(), g.w);
            ASSERT_EQ(out.GetHeight(), g.h);
            ASSERT_TRUE(out.IsThermalImage());
            for (long y = 0; y < long(g.h); ++y)
                for (long x = 0; x < long(g.w); ++x) {
                    long sx = 0, sy = 0;
                    g.from(x, y, sx, sy);
                    // GetPixelColor resolves indexed depths through the palette, so this check
                    // compares colours rather than indices.
                    const RGBQUAD a = out.GetPixelColor(x, y), b = src.GetPixelColor(sx, sy);
                    EXPECT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen &&
                                a.rgbBlue == b.rgbBlue)
                        << x << "," << y;
                    // Temperatures are compared exactly, because these operations only move values
                    // without blending them.
                    EXPECT_EQ(out.GetThermalValue(x, y), src.GetThermalValue(sx, sy))
                        << x << "," << y;
                }
        }
    }
}

TEST(Process, ResamplingScalesPictureAndThermalLayer) {
    const CxImage src = Fixture(24, 4, 4);
    struct Case {
        int mode; // -1: Resample2 with the method
        CxImage::InterpolationMethod im;
    };
    // Modes 0..2 of Resample and five Resample2 methods each enlarge the 4 x 4 fixture to 8 x 12.
    for (const Case c : {Case{0, {}}, Case{1, {}}, Case{2, {}}, Case{-1, CxImage::IM_BILINEAR},
                         Case{-1, CxImage::IM_BICUBIC2}, Case{-1, CxImage::IM_BSPLINE},
                         Case{-1, CxImage::IM_LANCZOS}, Case{-1, CxImage::IM_HERMITE}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(int(c.im)));
        CxImage out(src);
        ASSERT_TRUE(c.mode >= 0 ? out.Resample(8, 12, c.mode) : out.Resample2(8, 12, c.im));
        EXPECT_EQ(out.GetWidth(), 8u);
        EXPECT_EQ(out.GetHeight(), 12u);
        ASSERT_TRUE(out.IsThermalImage());
        for (long y = 0; y < 12; ++y)
            for (long x = 0; x < 8; ++x) {
                const float t = out.GetThermalValue(x, y);
                // The source ranges from 100 at (0,0) to 133 at (3,3), and no method may leave
                // that range.
                EXPECT_GE(t, 100.0f);
                EXPECT_LE(t, 133.0f);
            }
        // The corner keeps the corner's value within a step of interpolation.
        EXPECT_NEAR(out.GetThermalValue(0, 0), 100.0f, 4.0f);
        EXPECT_NEAR(out.GetThermalValue(7, 11), 133.0f, 4.0f);
    }
    // Nearest neighbour doubles every pixel exactly.
    CxImage twice(src);
    ASSERT_TRUE(twice.Resample(8, 8, 1));
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x) {
            // For example, output (5, 3) must equal source (2, 1) in both colour and temperature.
            EXPECT_EQ(twice.GetPixelColor(x, y).rgbRed, src.GetPixelColor(x / 2, y / 2).rgbRed);
            EXPECT_EQ(twice.GetThermalValue(x, y), src.GetThermalValue(x / 2, y / 2));
        }
    // Shrinking averages; temperatures are never taken from a missing value.
    CxImage big = Fixture(24, 40, 40);
    // A single missing value in the corner must not be averaged into its neighbours. Every output
    // must be either a real temperature of at least 100 or exactly kNoValue.
    big.SetThermalValue(0, 0, CxImage::kNoValue);
    ASSERT_TRUE(big.Resample2(10, 10, CxImage::IM_BILINEAR));
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 10; ++x)
            EXPECT_TRUE(big.GetThermalValue(x, y) >= 100.0f ||
                        big.GetThermalValue(x, y) == CxImage::kNoValue);
    CxImage bad(src);
    // A zero width fails and leaves the image 4 pixels wide.
    EXPECT_FALSE(bad.Resample2(0, 5));
    EXPECT_EQ(bad.GetWidth(), 4u);
}

TEST(Process, ArbitraryRotationSizesAndBackground) {
    CxImage src;
    ASSERT_TRUE(src.Create(20, 10, 24));
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 20; ++x)
            src.SetPixelColor(x, y, RGBQUAD{255, 255, 255, 0});
    CxImage grown(src);
    ASSERT_TRUE(grown.Rotate2(30.0f));
    // |20 cos 30| + |10 sin 30| = 22.3, |20 sin 30| + |10 cos 30| = 18.7.
    EXPECT_EQ(grown.GetWidth(), 23u);
    EXPECT_EQ(grown.GetHeight(), 19u);
    const RGBQUAD red{0, 0, 255, 0};
    CxImage kept(src);
    // The last two true arguments keep the original 20 x 10 size. In RGBQUAD order, red is blue 0,
    // green 0, red 255.
    ASSERT_TRUE(kept.Rotate2(12.345f, nullptr, CxImage::IM_BICUBIC, CxImage::OM_BACKGROUND, &red,
                             true, true));
    EXPECT_EQ(kept.GetWidth(), 20u);
    EXPECT_EQ(kept.GetHeight(), 10u);
    // Corners fall outside the turned picture and take the background.
    EXPECT_GE(kept.GetPixelColor(19, 0).rgbRed, 250);
    EXPECT_LE(kept.GetPixelColor(19, 0).rgbBlue, 5);
    EXPECT_EQ(kept.GetPixelColor(10, 5).rgbBlue, 255);
    CxImage transparent(src);
    // Transparent fill needs an alpha channel, so the result becomes 32 bits, with zero alpha
    // wherever no source pixel lands.
    ASSERT_TRUE(transparent.Rotate2(45.0f, nullptr, CxImage::IM_BILINEAR, CxImage::OM_TRANSPARENT));
    EXPECT_EQ(transparent.GetBpp(), 32u);
    EXPECT_EQ(transparent.GetPixelColor(0, 0).rgbReserved, 0);
    EXPECT_FALSE(CxImage(src).Rotate2(std::nanf("")));
}

TEST(Process, EscapeStopsAndLeavesTheImage) {
    for (int op = 0; op < 4; ++op) {
        CxImage image = Fixture(24, 300, 300);
        const CxImage before(image);
        // Escape is set before the call, so each operation must stop early, return false and leave
        // both the size and the pixels as they were.
        image.SetEscape(1);
        bool ok = true;
        switch (op) {
        case 0:
            ok = image.Mirror();
            break;
        case 1:
            ok = image.Negative();
            break;
        case 2:
            ok = image.Resample2(600, 600, CxImage::IM_BILINEAR);
            break;
        default:
            ok = image.Rotate2(10.0f);
            break;
        }
        EXPECT_FALSE(ok) << op;
        EXPECT_EQ(image.GetWidth(), 300u);
        EXPECT_EQ(image.GetPixelColor(3, 7).rgbRed, before.GetPixelColor(3, 7).rgbRed) << op;
    }
    CxImage image = Fixture(24, 50, 50);
    ASSERT_TRUE(image.Flip());
    // Without escape, a completed operation reports a progress of at least 99.
    EXPECT_GE(image.GetProgress(), 99);
}

TEST(Process, ColourDepthChanges) {
    // Three colours survive 4 bits with a quantized palette exactly.
    CxImage three;
    ASSERT_TRUE(three.Create(6, 6, 24));
    const RGBQUAD colours[3] = {{10, 200, 30, 0}, {250, 0, 120, 0}, {90, 90, 90, 0}};
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x)
            three.SetPixelColor(x, y, colours[(x + y) % 3]);
    CQuantizer q(16, 8);
    ASSERT_TRUE(q.ProcessImage(three));
    EXPECT_EQ(q.GetColorCount(), 3u);
    RGBQUAD pal[16] = {};
    // SetColorTable writes the three colours found into pal, and the remaining entries stay zero.
    q.SetColorTable(pal);
    CxImage four(three);
    // Every pixel's colour is present in pal, so mapping to 4 bits without dithering is exact.
    ASSERT_TRUE(four.DecreaseBpp(4, false, pal, 16));
    EXPECT_EQ(four.GetBpp(), 4u);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x) {
            const RGBQUAD a = four.GetPixelColor(x, y), b = colours[(x + y) % 3];
            EXPECT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue);
        }
    // Back up: 24 bits carry the same colours.
    ASSERT_TRUE(four.IncreaseBpp(24));
    EXPECT_EQ(four.GetPixelColor(1, 0).rgbRed, colours[1].rgbRed);
    // Going from 24 bits to 8 bits is not an increase, so IncreaseBpp refuses it.
    EXPECT_FALSE(four.IncreaseBpp(8));

    // Error diffusion keeps a mid grey's mean at 1 bit; without it the
    // picture goes all one way.
    CxImage grey;
    ASSERT_TRUE(grey.Create(32, 32, 24));
    for (long y = 0; y < 32; ++y)
        for (long x = 0; x < 32; ++x)
            grey.SetPixelColor(x, y, RGBQUAD{100, 100, 100, 0});
    for (bool diffuse : {true, false}) {
        CxImage one(grey);
        // For grey 100 at 1 bit, diffusion spreads the error so the mean stays near 100. Without
        // diffusion, every pixel falls to 0.
        ASSERT_TRUE(one.DecreaseBpp(1, diffuse));
        EXPECT_EQ(one.GetBpp(), 1u);
        double sum = 0;
        for (long y = 0; y < 32; ++y)
            for (long x = 0; x < 32; ++x)
                sum += one.GetPixelColor(x, y).rgbRed;
        if (diffuse)
            EXPECT_NEAR(sum / 1024, 100.0, 8.0);
        else
            EXPECT_EQ(sum, 0.0);
    }
    // Many colours into 256: the quantizer never gives more than asked.
    const CxImage rich = Fixture(24, 64, 64);
    // The channel values wrap across 64 x 64 pixels, giving many colours, yet the count must stay
    // at or under 256.
    CQuantizer q8(256, 7);
    ASSERT_TRUE(q8.ProcessImage(rich));
    EXPECT_LE(q8.GetColorCount(), 256u);
    CxImage eight(rich);
    // Dropping to 8 bits must keep the thermal layer.
    ASSERT_TRUE(eight.DecreaseBpp(8, true));
    EXPECT_EQ(eight.GetBpp(), 8u);
    EXPECT_TRUE(eight.IsThermalImage());
}

TEST(Process, NegativeGreyAndHistogram) {
    CxImage image = Fixture(24, 4, 2);
    ASSERT_TRUE(image.Negative());
    // At 24 bits each channel is inverted: the red of pixel (1,1) goes from 200 - 10 = 190 to 65.
    EXPECT_EQ(image.GetPixelColor(1, 1).rgbRed, 255 - Colour(1, 1).rgbRed);
    CxImage indexed = Fixture(8, 4, 2);
    const RGBQUAD before = indexed.GetPixelColor(2, 1);
    // For an indexed image the palette colours are inverted, so the pixel's colour changes even
    // though its index does not.
    ASSERT_TRUE(indexed.Negative());
    EXPECT_EQ(indexed.GetPixelColor(2, 1).rgbGreen, 255 - before.rgbGreen);
    // GrayScale converts to 8 bits and keeps the thermal layer.
    ASSERT_TRUE(image.GrayScale());
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_TRUE(image.IsThermalImage());

    CxImage flat;
    ASSERT_TRUE(flat.Create(3, 2, 24));
    flat.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0});
    long r[256], g[256];
    // Histogram returns the pixel count, which is 6 here: five black pixels and one with red 255.
    // An empty image returns 0.
    EXPECT_EQ(flat.Histogram(r, g), 6);
    EXPECT_EQ(r[0], 5);
    EXPECT_EQ(r[255], 1);
    EXPECT_EQ(CxImage().Histogram(r), 0);
}

} // namespace

namespace {

// Bilinear sampling of a linear ramp is the ramp itself: the fast paths
// (with and without a thermal layer, straight and turned) must agree with it.
TEST(Process, BilinearOfARampIsTheRamp) {
    for (bool thermal : {false, true}) {
        CxImage ramp;
        ASSERT_TRUE(ramp.Create(24, 20, 24));
        for (long y = 0; y < 20; ++y)
            for (long x = 0; x < 24; ++x) {
                ramp.SetPixelColor(x, y, RGBQUAD{std::uint8_t(8 * x), std::uint8_t(10 * y), 7, 0});
                if (thermal)
                    ramp.SetThermalValue(x, y, 20.0 + double(x));
            }
        // The thermal flag switches the layer on, so both the plain and the thermal sampling paths
        // are checked against the same colours.
        SCOPED_TRACE(thermal);
        CxImage up(ramp);
        ASSERT_TRUE(up.Resample2(48, 40, CxImage::IM_BILINEAR));
        for (long y = 1; y < 39; ++y)
            for (long x = 1; x < 47; ++x) {
                // This is a centre-aligned mapping for a 2x enlargement: x = 5 gives 2.25, so blue
                // is 18. The outer row and column are skipped because their samples would reach
                // outside the source.
                const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
                EXPECT_NEAR(up.GetPixelColor(x, y).rgbBlue, 8 * sx, 1.01) << x << "," << y;
                EXPECT_NEAR(up.GetPixelColor(x, y).rgbGreen, 10 * sy, 1.01) << x << "," << y;
            }
        CxImage corner(ramp);
        ASSERT_TRUE(corner.Resample(47, 39, 0));
        // Resample mode 0 to 47 x 39 must put the last output pixel exactly on the last source
        // pixel, giving blue 8*23 = 184 and green 190.
        EXPECT_EQ(corner.GetPixelColor(46, 38).rgbBlue, 8 * 23);
        EXPECT_EQ(corner.GetPixelColor(46, 38).rgbGreen, 10 * 19);
        CxImage turned(ramp);
        ASSERT_TRUE(turned.Rotate2(10.0f, nullptr, CxImage::IM_BILINEAR, CxImage::OM_BACKGROUND,
                                   nullptr, true, true));
        // The turn keeps the size and pivots about the centre (11.5, 9.5). Blue depends only on x,
        // so it must follow the rotated source x, c*rx + s*ry + 11.5, which stays inside the image
        // for this interior window.
        const double c = std::cos(10.0 * 3.14159265358979 / 180),
                     s = std::sin(10.0 * 3.14159265358979 / 180);
        for (long y = 5; y < 15; ++y)
            for (long x = 5; x < 19; ++x) {
                const double rx = x - 11.5, ry = y - 9.5;
                const double sx = c * rx + s * ry + 11.5;
                EXPECT_NEAR(turned.GetPixelColor(x, y).rgbBlue, 8 * sx, 1.01) << x << "," << y;
            }
    }
}

} // namespace
