/*
 * Exercises the export drawing code: the width set aside for a temperature scale strip, the choice
 * of scale step, the drawing and labelling of the thermal and palette scale strips, scaled copies
 * of thermal images with or without a blended photograph, profile graphs of line ROIs, and ROI
 * crosses. Helpers build synthetic thermal images whose values rise from left to right, and checks
 * compare exact RGB values of single pixels. Tests that change the global dllVar settings use the
 * DisplaySettings fixture, which restores those settings after each test. Label boxes and ROI
 * points are measured from the top, so the tests turn them into pixel rows with height - 1 - y.
 */
#include "TestImages.h"
#include "support/ComposedBlend.h"

#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/roi/RoiElem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A thermal image with a grey-to-red palette and the display range tmin..tmax.
CxImage MakeThermal(std::uint32_t w, std::uint32_t h, double tmin = 20.0, double tmax = 35.0) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    // Column x gets tmin + (tmax - tmin) * x / w, so the last column stays below tmax: with w = 40
    // and 20..35, column 39 gets 34.625.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, tmin + (tmax - tmin) * double(x) / double(w));
    // RGBQUAD lists blue, green and red in that order, so index i has blue 255 - i, green i / 2
    // and red i. Index 0 is pure blue.
    for (int i = 0; i < 256; ++i)
        img.SetPaletteColor(std::uint8_t(i), RGBQUAD{std::uint8_t(255 - i), std::uint8_t(i / 2),
                                                     std::uint8_t(i), 0});
    // The scale tests read the display range from these two values rather than from the pixel
    // values.
    img.GetQUVAData()->SetRangeMin(tmin);
    img.GetQUVAData()->SetRangeMax(tmax);
    return img;
}

// Only red, green and blue are compared; the fourth byte of the pixel is ignored.
bool IsColour(const CxImage& p, long x, long row, int r, int g, int b) {
    const RGBQUAD c = p.GetPixelColor(x, row);
    return c.rgbRed == r && c.rgbGreen == g && c.rgbBlue == b;
}

bool SameRgb(RGBQUAD a, RGBQUAD b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

bool IsRed(const CxImage& p, long x, long row) {
    return IsColour(p, x, row, 255, 0, 0);
}

// Runs over every row and over the columns from x0 to the right edge, xoring each red, green and
// blue byte into h and then multiplying, so one number stands for that whole area.
std::uint64_t Hash(const CxImage& p, long x0) {
    std::uint64_t h = 1469598103934665603ull;
    for (long row = 0; row < long(p.GetHeight()); ++row)
        for (long x = x0; x < long(p.GetWidth()); ++x) {
            const RGBQUAD c = p.GetPixelColor(x, row);
            for (std::uint8_t v : {c.rgbRed, c.rgbGreen, c.rgbBlue})
                h = (h ^ v) * 1099511628211ull;
        }
    return h;
}

// SetUp copies the whole global struct and TearDown writes it back, so a unit or decimals setting
// made in one test never reaches the next.
class DisplaySettings : public ::testing::Test {
protected:
    void SetUp() override { saved = dllVar; }
    void TearDown() override { dllVar = saved; }
    tag_IRLIB saved;
};

} // namespace

TEST(ScaleBarWidth, FollowsTheScaledSize) {
    // Each case gives the image size, the scale factor and the expected strip width in pixels. The
    // size that counts is the scaled one: 320x240 at 2.5 gives the same 160 as 800x600 at 1.0. The
    // pairs 601/600 and 800/799 sit on either side of a step.
    struct Case {
        std::uint32_t w, h;
        double f;
        int width;
    } cases[] = {
        {320, 240, 1.0, 80},   {320, 240, 2.0, 120},   {320, 240, 2.5, 160},
        {1024, 768, 1.0, 160}, {1280, 960, 1.0, 240},  {601, 401, 1.0, 120},
        {600, 401, 1.0, 80},   {800, 600, 1.0, 160},   {799, 600, 1.0, 120},
        {1001, 801, 1.0, 200}, {1701, 1201, 1.0, 280}, {2001, 1401, 1.0, 320},
    };
    for (const Case& c : cases) {
        const CxImage img = MakeThermal(c.w, c.h);
        EXPECT_EQ(GetScaleBarWidth(&img, c.f), c.width) << c.w << "x" << c.h << " at " << c.f;
    }
    // Only thermal images get a strip. A plain 24 bpp picture gives 0, and so does a null image.
    CxImage picture;
    ASSERT_TRUE(picture.Create(320, 240, 24));
    EXPECT_EQ(GetScaleBarWidth(&picture, 1.0), 0);
    EXPECT_EQ(GetScaleBarWidth(nullptr, 1.0), 0);
}

TEST(ScaleStep, NiceStepsAndRoundingUp) {
    struct Case {
        double min, max, step;
    } cases[] = {
        {0, 100, 5}, {20, 35, 0.5}, {0, 1, 0.05}, {0, 2000, 100}, {0, 0.2, 0.005}, {-10, 10, 1},
    };
    // The tolerance is relative to the step, so 0.005 and 100 are held to the same precision.
    for (const Case& c : cases)
        EXPECT_NEAR(CalcScaleStep(c.min, c.max), c.step, c.step * 1e-9) << c.min << ".." << c.max;
    // Ranges without width give no step rather than a logarithm of zero.
    EXPECT_EQ(CalcScaleStep(5, 5), 0.0);
    // A reversed range also counts as having no width, and so does a NaN end.
    EXPECT_EQ(CalcScaleStep(10, 0), 0.0);
    EXPECT_EQ(CalcScaleStep(0, std::nan("")), 0.0);

    // The result is the smallest multiple of the step that is not below the value: 20 stays at 20,
    // 20.5 goes to 25, and -3 goes up to -2 rather than down to -4.
    EXPECT_DOUBLE_EQ(RoundUpToStep(20, 5), 20);
    EXPECT_DOUBLE_EQ(RoundUpToStep(20.5, 5), 25);
    EXPECT_DOUBLE_EQ(RoundUpToStep(-3, 2), -2);
}

TEST_F(DisplaySettings, NarrowStripHasSingleTicksAndATwoPixelAxis) {
    dllVar.decimals = 1;
    const CxImage img = MakeThermal(40, 30);
    CxImage pic;
    // The new picture is black, and the last check of this test relies on that. A strip of 80 in a
    // picture 160 wide starts at x0 = 80.
    ASSERT_TRUE(pic.Create(160, 240, 32));
    DrawThermalScale(&img, &pic, 80);
    // k = 1: x0 = 80, bar 84..103, frame at 83 and 104, axis at 111 and 112,
    // bar rows 25..214.
    const int x0 = 80, r0 = 25, hB = 190, xT = x0 + 24 + 4;
    // Row r0 carries the frame; the bar's colours run from index 1 above it to 255.
    EXPECT_TRUE(SameRgb(pic.GetPixelColor(90, r0 + 1), img.GetPaletteColor(1)));
    EXPECT_TRUE(SameRgb(pic.GetPixelColor(90, r0 + hB - 1), img.GetPaletteColor(255)));
    // Frame columns x0 + 3 and x0 + 24 are black.
    EXPECT_TRUE(IsColour(pic, x0 + 3, r0 + 10, 0, 0, 0));
    EXPECT_TRUE(IsColour(pic, x0 + 24, r0 + 10, 0, 0, 0));
    // At k = 1 the axis is the two columns xT - 1 and xT, and the column after them has no red.
    EXPECT_TRUE(IsRed(pic, xT - 1, r0 + 7));
    EXPECT_TRUE(IsRed(pic, xT, r0 + 7));
    EXPECT_FALSE(IsRed(pic, xT + 1, r0 + 7));
    // Minor tick at 20.5: row trunc(0.5 / (15 / 190)) + 25 = 31, six pixels long.
    for (int x = xT; x < xT + 6; ++x)
        EXPECT_TRUE(IsRed(pic, x, 31)) << x;
    // The tick ends after six pixels and is one row thick.
    EXPECT_FALSE(IsRed(pic, xT + 6, 31));
    EXPECT_FALSE(IsRed(pic, xT + 2, 32));
    // The picture left of the strip is untouched.
    EXPECT_TRUE(IsColour(pic, x0 - 1, 100, 0, 0, 0));
}

TEST_F(DisplaySettings, WideStripDoublesTicksAndWidensTheAxis) {
    const CxImage img = MakeThermal(40, 30);
    CxImage pic;
    ASSERT_TRUE(pic.Create(400, 480, 32));
    // Strip 160 in a picture 400 wide: x0 = 240, and the larger strip doubles every size.
    DrawThermalScale(&img, &pic, 160);
    // k = 2: x0 = 240, xT = 240 + 48 + 8, r0 = 50, hB = 380.
    const int xT = 296, r0 = 50;
    // The axis is three columns wide here.
    for (int x : {xT - 1, xT, xT + 1})
        EXPECT_TRUE(IsRed(pic, x, r0 + 100)) << x;
    // Minor tick at 20.5: row trunc(0.5 / (15 / 380)) + 50 = 62, and row 63 too.
    for (int row : {62, 63})
        for (int x = xT; x < xT + 12; ++x)
            EXPECT_TRUE(IsRed(pic, x, row)) << x << "," << row;
}

TEST_F(DisplaySettings, ReferenceStrip) {
    dllVar.decimals = 1;
    dllVar.unit = 0;
    const CxImage img = MakeThermal(40, 30);
    CxImage pic;
    ASSERT_TRUE(pic.Create(200, 240, 32));
    // x0 = 200 - 120 = 80, which is where the hash below starts.
    DrawThermalScale(&img, &pic, 120);
    // Set ORX_STRIP_DUMP to a file path to save the picture as a BMP and look at it.
    if (const char* out = std::getenv("ORX_STRIP_DUMP"))
        pic.Save(out, kFormatBmp);
    // The hash covers every pixel of the strip, labels included, so any change to its layout,
    // colours or text changes this number.
    EXPECT_EQ(Hash(pic, 80), 13308438885978832445ull) << "strip hash changed";
}

TEST_F(DisplaySettings, FlatRangeAndTinyPicturesDrawNoTicks) {
    // With minimum equal to maximum, CalcScaleStep gives 0, so no ticks are drawn.
    const CxImage flat = MakeThermal(40, 30, 25.0, 25.0);
    CxImage pic;
    ASSERT_TRUE(pic.Create(160, 240, 32));
    DrawThermalScale(&flat, &pic, 80);
    // x0 = 80 and xT = x0 + 28.
    const int xT = 108;
    // The axis is there; no tick reaches beyond it, the end labels are drawn.
    EXPECT_TRUE(IsRed(pic, xT, 100));
    // Column xT + 3 lies where ticks would be, and no row of it may be red.
    for (int row = 0; row < 240; ++row)
        EXPECT_FALSE(IsRed(pic, xT + 3, row)) << row;
    bool ink = false;
    // Pixel rows 0 to 19 are the bottom of the picture, where the bottom end label goes. Any pixel
    // there that is not white counts as ink.
    for (int row = 0; row < 20 && !ink; ++row)
        for (int x = 84; x < 160 && !ink; ++x)
            ink = !IsColour(pic, x, row, 255, 255, 255);
    EXPECT_TRUE(ink) << "bottom label";

    const CxImage img = MakeThermal(40, 30);
    // Heights 1 to 51 leave too little room for a bar. Drawing into them must still leave a valid
    // picture.
    for (std::uint32_t h : {1u, 30u, 50u, 51u}) {
        CxImage tiny;
        ASSERT_TRUE(tiny.Create(100, h, 32));
        DrawThermalScale(&img, &tiny, 80);
        EXPECT_TRUE(tiny.IsValid());
    }
    // A strip wider than the picture is not drawn at all.
    CxImage narrow;
    ASSERT_TRUE(narrow.Create(50, 100, 32));
    DrawThermalScale(&img, &narrow, 80);
    // The strip is 80 wide but the picture only 50, so its right edge keeps its black.
    EXPECT_TRUE(IsColour(narrow, 49, 50, 0, 0, 0));
}

namespace {
// Every label box inside the picture and apart from every other.
void ExpectReadable(const std::vector<ScaleLabel>& labels, const CxImage& pic,
                    const std::string& what) {
    // Edges are treated as half-open, so boxes that merely touch count as apart.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ScaleLabel& a = labels[i];
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.left + a.width <= long(pic.GetWidth()) &&
                    a.top + a.height <= long(pic.GetHeight()))
            << what << ": \"" << a.text << "\" leaves the picture";
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const ScaleLabel& b = labels[j];
            const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                               a.top + a.height <= b.top || b.top + b.height <= a.top;
            EXPECT_TRUE(apart) << what << ": \"" << a.text << "\" overlaps \"" << b.text << "\"";
        }
    }
}

// Joins the label texts in brackets, for use in failure messages.
std::string Texts(const std::vector<ScaleLabel>& labels) {
    std::string all;
    for (const ScaleLabel& l : labels)
        all += "[" + l.text + "]";
    return all;
}
} // namespace

// Pictures of the sizes reports and exports make, over ranges wide and narrow,
// in both units: both ends labelled, a few major labels, none overlapping.
TEST_F(DisplaySettings, ScaleLabelsHaveRoomAtEverySize) {
    struct Size {
        std::uint32_t w, h;
    } sizes[] = {{80, 60}, {160, 120}, {320, 240}, {640, 480}, {1024, 768}};
    struct Range {
        double min, max;
    } ranges[] = {{5.0, 35.0}, {20.0, 35.0}, {-12.35, 48.7}, {18.0, 18.4}, {-40.0, 500.0}};
    // Five sizes, five ranges and two units give 50 pictures. The ranges include a negative
    // minimum, a span of 0.4 degrees and a span of 540 degrees.
    for (int unit : {0, 1}) {
        dllVar.unit = unit;
        dllVar.decimals = 2;
        for (const Size& size : sizes)
            for (const Range& range : ranges) {
                const CxImage img = MakeThermal(size.w, size.h, range.min, range.max);
                CxImage pic;
                // At factor 1.0 this makes a picture the image's width plus the strip's width,
                // with the image copied on the left.
                ASSERT_TRUE(MakeScaledPictureWithScale(&img, &pic, 1.0));
                const int strip = GetScaleBarWidth(&img, 1.0);
                DrawThermalScale(&img, &pic, strip);
                // The label boxes come from the same image, picture and strip width as the
                // drawing, so they can be checked against its pixels.
                const std::vector<ScaleLabel> labels = ThermalScaleLabels(&img, &pic, strip);
                const std::string what = std::to_string(size.w) + "x" + std::to_string(size.h) +
                                         (unit ? " F " : " C ") + Texts(labels);
                ExpectReadable(labels, pic, what);
                // The first two labels are the two ends, and each one carries the unit.
                ASSERT_GE(labels.size(), 2u) << what;
                const std::string degrees = unit ? "°F" : "°C";
                EXPECT_NE(labels[0].text.find(degrees), std::string::npos) << what;
                EXPECT_NE(labels[1].text.find(degrees), std::string::npos) << what;
                // Pictures at least 120 high must also show at least two labels between the ends.
                if (size.h >= 120)
                    EXPECT_GE(labels.size(), 4u) << what << ": no major label";
                // The labels are what the strip shows: ink inside each box.
                for (const ScaleLabel& l : labels) {
                    bool ink = false;
                    // A box counts as drawn if any pixel in it is not pure white. The box's
                    // top-based y is turned into a pixel row first.
                    for (long y = l.top; y < l.top + l.height && !ink; ++y)
                        for (long x = l.left; x < l.left + l.width && !ink; ++x)
                            ink = IsColour(pic, x, long(pic.GetHeight()) - 1 - y, 20, 20, 20) ||
                                  !IsColour(pic, x, long(pic.GetHeight()) - 1 - y, 255, 255, 255);
                    EXPECT_TRUE(ink) << what << ": \"" << l.text << "\" not drawn";
                }
                // Set ORX_STRIP_DUMP_DIR to save every picture. Each file name is built from the
                // width, the whole-number minimum and the unit.
                if (const char* dir = std::getenv("ORX_STRIP_DUMP_DIR"))
                    pic.Save(std::string(dir) + "/" + std::to_string(size.w) + "_" +
                                 std::to_string(int(range.min)) + (unit ? "F" : "C") + ".bmp",
                             kFormatBmp);
            }
    }
}

// The 3-D picture's legend puts its top label above the bar, clear of the top tick's.
TEST(PaletteScale, LegendLabelsHaveRoom) {
    // All colours are black; only the placement of the labels is checked.
    RGBQUAD colours[256] = {};
    for (std::uint32_t h : {60u, 240u, 480u, 900u}) {
        // Widths 159 and 160 sit on either side of the change from k = 1 to k = 2.
        for (int legend : {80, 159, 160, 320}) {
            CxImage pic;
            ASSERT_TRUE(pic.Create(std::uint32_t(legend) + 200, h, 32));
            DrawPaletteScale(0.0, 60.0, colours, &pic, legend);
            const std::vector<ScaleLabel> labels = PaletteScaleLabels(0.0, 60.0, &pic, legend);
            const std::string what = std::to_string(legend) + " x " + std::to_string(h);
            ExpectReadable(labels, pic, what + " " + Texts(labels));
            ASSERT_GE(labels.size(), 2u) << what;
            // The first label is the top of the range, 60, padded with two leading spaces.
            EXPECT_EQ(labels[0].text, "  60 °C") << what;
        }
    }
}

TEST(PaletteScale, WholeNumberScaleFactorAndGivenColours) {
    RGBQUAD colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{0, std::uint8_t(i), 0, 0};
    CxImage pic;
    ASSERT_TRUE(pic.Create(400, 240, 32));
    // 159 columns still draw at k = 1: a two-pixel axis.
    DrawPaletteScale(0.0, 100.0, colours, &pic, 159);
    // x0 = 400 - 159 = 241. At k = 1 the column after xT is no longer red.
    const int x0 = 400 - 159, xT = x0 + 28;
    EXPECT_TRUE(IsRed(pic, xT, 100));
    EXPECT_FALSE(IsRed(pic, xT + 1, 100));
    // Green is 0 at row 25 and 255 at row 214, so the given colours climb up the bar from the
    // bottom.
    EXPECT_EQ(pic.GetPixelColor(x0 + 10, 25).rgbGreen, 0);
    EXPECT_EQ(pic.GetPixelColor(x0 + 10, 25 + 189).rgbGreen, 255);
    // With a null picture nothing is drawn; the call only has to return.
    DrawPaletteScale(0.0, 100.0, colours, nullptr, 80);
}

TEST(ScaledPicture, ResamplesIntoACopyAndLeavesTheImageAlone) {
    CxImage img = MakeThermal(64, 48);
    img.SetTransIndex(7);
    tag_ExifInfo exif;
    img.SetEXIFData(exif);
    // This snapshot of the image's bits, together with the later checks, shows that scaling writes
    // only to the copy.
    const std::vector<std::uint8_t> before(img.GetBits(), img.GetBits() + img.GetSize());

    CxImage pic;
    ASSERT_TRUE(MakeScaledPicture(&img, &pic, 1.5));
    // 64 x 1.5 = 96 and 48 x 1.5 = 72. The copy is always 32 bpp and carries the EXIF data.
    EXPECT_EQ(pic.GetWidth(), 96u);
    EXPECT_EQ(pic.GetHeight(), 72u);
    EXPECT_EQ(pic.GetBpp(), 32u);
    EXPECT_NE(pic.GetEXIFData(), nullptr);

    CxImage withScale;
    ASSERT_TRUE(MakeScaledPictureWithScale(&img, &withScale, 1.0));
    // A 64x48 image at factor 1.0 gets an 80-pixel strip, as the smallest sizes do in
    // ScaleBarWidth.
    EXPECT_EQ(withScale.GetWidth(), 64u + 80u);
    EXPECT_TRUE(SameRgb(withScale.GetPixelColor(10, 10), img.GetPixelColor(10, 10)));

    EXPECT_EQ(img.GetTransIndex(), 7);
    EXPECT_EQ(std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.GetSize()), before);

    // Blended over the visible background, the image still keeps its own
    // transparency.
    const std::string photo = ::testing::TempDir() + "scale_draw_photo.bmp";
    // A black 24 bpp photograph of the same size, saved to a temporary file and linked as the
    // image's blend photograph.
    CxImage visible;
    ASSERT_TRUE(visible.Create(64, 48, 24));
    ASSERT_TRUE(visible.Save(photo, kFormatBmp));
    ASSERT_TRUE(img.AddMixFile(photo));
    img.SetMixDisplayOn(true);
    ASSERT_TRUE(MakeScaledPicture(&img, &pic, 2.0));
    EXPECT_EQ(pic.GetWidth(), 128u);
    EXPECT_EQ(img.GetTransIndex(), 7);
    std::remove(photo.c_str());
    // A zero factor fails, and so does a null image.
    EXPECT_FALSE(MakeScaledPicture(&img, &pic, 0.0));
    EXPECT_FALSE(MakeScaledPicture(nullptr, &pic, 1.0));
}

namespace {
// A line ROI along the x axis whose profile holds the given segments, with the given minimum and
// maximum for the vertical axis.
ROI_ELEM LineRoi(std::vector<std::vector<float>> segments, double min, double max) {
    ROI_ELEM roi;
    roi.m_kind = ROI_LINE;
    roi.m_points = {{0, 0}, {10, 0}};
    roi.m_profile.segments = std::move(segments);
    roi.m_min = min;
    roi.m_max = max;
    return roi;
}

// Rows 25 to 215 cover the plot area of the graph.
bool ColumnHas(const CxImage& p, int x, int r, int g, int b) {
    for (int row = 25; row <= 215; ++row)
        if (IsColour(p, x, row, r, g, b))
            return true;
    return false;
}
} // namespace

TEST(ProfileGraph, StretchesMarksSegmentsAndJoinsTheLastSample) {
    std::vector<float> a(50), b(50);
    for (int i = 0; i < 50; ++i) {
        a[std::size_t(i)] = 20.0f + float(i) * 0.1f;
        b[std::size_t(i)] = 25.0f - float(i) * 0.1f;
    }
    // Two segments of 50 samples, 100 samples in all, over a range of 20 to 25.
    const ROI_ELEM roi = LineRoi({a, b}, 20.0, 25.0);
    CxImage pic;
    // The graph has a fixed size of 600x240, whatever the size of the picture passed in.
    DrawProfileGraph(&roi, &pic);
    ASSERT_EQ(pic.GetWidth(), 600u);
    ASSERT_EQ(pic.GetHeight(), 240u);
    // Sample 50 starts the second segment: column trunc(50 * 5.3 + 60) = 325.
    EXPECT_TRUE(IsRed(pic, 325, 120));
    EXPECT_FALSE(IsRed(pic, 320, 120));
    // The last sample (99) sits at column trunc(99 * 5.3 + 60) = 584.
    EXPECT_TRUE(ColumnHas(pic, 584, 0, 0, 255));
    EXPECT_TRUE(IsColour(pic, 0, 100, 0, 0, 0));
    // Pixel (300, 5), above the plot, has the light background colour 224, 231, 240.
    EXPECT_TRUE(IsColour(pic, 300, 5, 224, 231, 240));
}

TEST(ProfileGraph, DecimatesLongProfilesToTheLastColumn) {
    // 3000 samples, many more than the graph has columns. Each sample is later set to a saw tooth
    // between 20 and 24.95.
    std::vector<float> a(3000, 30.0f);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = 20.0f + float(i % 100) * 0.05f;
    const ROI_ELEM roi = LineRoi({a}, 20.0, 25.0);
    CxImage pic;
    DrawProfileGraph(&roi, &pic);
    // Even after thinning out, the line still reaches column 589 and does not stop short.
    EXPECT_TRUE(ColumnHas(pic, 589, 0, 0, 255));
}

TEST(ProfileGraph, MissingOrFlatProfilesGiveAPlainOrTicklessGraph) {
    CxImage pic;
    // A null ROI gives a graph of plain background, including the margin column 0.
    DrawProfileGraph(nullptr, &pic);
    ASSERT_TRUE(pic.IsValid());
    for (int x : {0, 60, 300, 599})
        EXPECT_TRUE(IsColour(pic, x, 120, 224, 231, 240));
    const ROI_ELEM flat = LineRoi({std::vector<float>(20, 22.0f)}, 22.0, 22.0);
    // A flat profile still draws its line.
    DrawProfileGraph(&flat, &pic);
    EXPECT_TRUE(ColumnHas(pic, 200, 0, 0, 255));
    // A null picture is a no-op; the call only has to return.
    DrawProfileGraph(&flat, nullptr);
}

TEST(RoiDrawing, CrossesKeepTheirSizeWhateverTheFlagWord) {
    CxImage img = MakeThermal(64, 48);
    ROI_ELEM point;
    point.m_kind = ROI_POINT;
    point.m_points = {{10, 10}};
    point.m_color = 0x0000FF; // red
    ASSERT_GE(img.AddROI(point), 0);

    // The flag word of images read from camera files is 0: the ROIs are drawn all the same.
    for (int flag : {0, 1}) {
        CxImage pic;
        // At factor 2 the point (10, 10) lands at (20, 20) in the picture.
        ASSERT_TRUE(MakeScaledPicture(&img, &pic, 2.0));
        img.GetQUVAData()->SetRoiFlag(flag);
        const long row = long(pic.GetHeight()) - 1 - 20;
        // Column 30 is not red before drawing.
        EXPECT_FALSE(IsRed(pic, 30, row));
        DrawROIs(&img, &pic, 2.0, false, true);
        // Each arm reaches 10 pixels from the centre and no further, for either flag value.
        EXPECT_TRUE(IsRed(pic, 20 + 10, row)) << flag;
        EXPECT_TRUE(IsRed(pic, 20 - 10, row)) << flag;
        EXPECT_FALSE(IsRed(pic, 20 + 11, row)) << flag;
        EXPECT_TRUE(IsRed(pic, 20, row + 10)) << flag;
    }
}

TEST(ScaledPicture, BlendShowsThePhotographExactlyOutsideTheBlendRange) {
    // 10, 15, ... 45 along one row, a green photograph as large behind it.
    CxImage img;
    ASSERT_TRUE(img.Create(8, 1, 8, kFormatIr));
    for (long x = 0; x < 8; ++x)
        img.SetThermalValue(x, 0, 10.0 + 5.0 * x);
    CxImage visible;
    ASSERT_TRUE(visible.Create(8, 1, 24));
    for (long x = 0; x < 8; ++x)
        visible.SetPixelColor(x, 0, RGBQUAD{0, 255, 0, 0});
    const std::string photo = ::testing::TempDir() + "scale_draw_green.bmp";
    ASSERT_TRUE(visible.Save(photo, kFormatBmp));
    ASSERT_TRUE(img.AddMixFile(photo));
    img.SetMixDisplayOn(true);
    // Only values above 25 show the photograph. x = 3 holds exactly 25 and stays thermogram, while
    // x = 4 holds 30 and shows pure green.
    img.SetMixRange(10.0, 25.0);
    // Renders the palette indices for 10..40 before scaling.
    ASSERT_TRUE(img.MakeTDib(10.0, 40.0, true));

    CxImage pic;
    ASSERT_TRUE(MakeScaledPicture(&img, &pic, 1.0));
    for (long x = 0; x < 8; ++x) {
        const bool green = IsColour(pic, x, 0, 0, 255, 0);
        EXPECT_EQ(green, 10.0 + 5.0 * x > 25.0) << x;
    }
    std::remove(photo.c_str());
}

namespace {

// A 24 x 16 thermogram, 10 to 40 °C along its columns, with a block of 60 °C
// and a block without values inside the blend range 18-30 °C.
constexpr std::uint32_t kBW = 24, kBH = 16;
// The block at columns 9 to 12 holds 10 + 30x/23, that is 21.7 to 25.7, which lies inside this
// range.
constexpr double kBlendLow = 18.0, kBlendHigh = 30.0;

CxImage BlendThermogram(const ThermPal& pal) {
    CxImage img;
    EXPECT_TRUE(img.Create(kBW, kBH, 8, kFormatIr));
    for (long y = 0; y < long(kBH); ++y)
        for (long x = 0; x < long(kBW); ++x) {
            // Column 23 gets exactly 40.
            double t = 10.0 + 30.0 * double(x) / (kBW - 1);
            if (x >= 9 && x <= 12 && y >= 3 && y <= 6)
                t = 60.0;
            if (x >= 9 && x <= 12 && y >= 10 && y <= 13)
                t = CxImage::kNoValue;
            img.SetThermalValue(x, y, t);
        }
    // The palette is set before MakeTDib, which renders the indices with it.
    img.SetThermPal(pal);
    EXPECT_TRUE(img.MakeTDib(10.0, 40.0, true));
    return img;
}

ThermPal Palette(bool grey, bool reversed, bool bands) {
    std::vector<RGBQUAD> colours(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = std::uint8_t(i);
        // Entry 0 of the colour palette is pure red: no photograph pixel is.
        colours[std::size_t(i)] =
            grey ? RGBQUAD{v, v, v, 0} : RGBQUAD{v, std::uint8_t(i / 2), std::uint8_t(255 - i), 0};
    }
    ThermPal pal;
    pal.SetPalette(colours);
    pal.SetReverseOn(reversed);
    pal.SetIsoOn(bands);
    // The palette's range mode is set to automatic.
    pal.SetMode(ThermPal::kModeAutomatic);
    return pal;
}

} // namespace

TEST(ScaledPicture, BlendShowsThePhotographWhereTheBlendLetsItThroughAtEveryFactor) {
    testimg::TempDir dir;
    // The same photograph is used both ways: saved as a BMP to link as a file, and encoded as JPEG
    // bytes to store in the image.
    CxImage photo = testimg::MakeColor(kBW, kBH, 24, true);
    const std::string linked = (dir / "photo.bmp").string();
    ASSERT_TRUE(photo.Save(linked, kFormatBmp));
    CxMemFile jpeg;
    ASSERT_TRUE(jpeg.Open());
    ASSERT_TRUE(photo.Encode(&jpeg, kFormatJpg));
    const std::vector<std::uint8_t> stored = jpeg.TakeBuffer();

    const struct {
        const char* name;
        bool grey, reversed, bands;
    } palettes[] = {
        {"grey", true, false, false},
        {"colour", false, false, false},
        {"reversed", false, true, false},
        {"isotherm bands", false, false, true},
    };
    // Four palettes, two photograph sources, with and without a strip, and four factors: 64 runs
    // in all.
    for (const auto& pal : palettes)
        for (const bool storedPhoto : {false, true})
            for (const bool strip : {false, true})
                for (const double f : {0.5, 1.0, 1.5, 2.0}) {
                    SCOPED_TRACE(::testing::Message()
                                 << pal.name << (storedPhoto ? ", stored" : ", linked")
                                 << (strip ? ", strip" : "") << " at " << f);
                    CxImage img = BlendThermogram(Palette(pal.grey, pal.reversed, pal.bands));
                    if (storedPhoto)
                        img.SetVisibleJpeg(stored);
                    else
                        ASSERT_TRUE(img.AddMixFile(linked));
                    img.SetMixRange(kBlendLow, kBlendHigh);
                    // Both functions take the same arguments, so one variable can pick between
                    // them.
                    const auto make = strip ? MakeScaledPictureWithScale : MakeScaledPicture;

                    // off is made before blending is turned on, and on after, with the same
                    // settings otherwise.
                    CxImage off, on;
                    ASSERT_TRUE(make(&img, &off, f));
                    img.SetMixDisplayOn(true);
                    const CxImage before(img, true, false, false);
                    ASSERT_TRUE(make(&img, &on, f));
                    ASSERT_EQ(on.GetWidth(), off.GetWidth());
                    ASSERT_EQ(on.GetHeight(), off.GetHeight());
                    // No transparent index is left set on the image after making the blended
                    // picture.
                    EXPECT_EQ(img.GetTransIndex(), -1);
                    for (long y = 0; y < long(kBH); ++y)
                        for (long x = 0; x < long(kBW); ++x)
                            ASSERT_EQ(img.GetPixelIndex(x, y), before.GetPixelIndex(x, y))
                                << "the image is only read";

                    // The thermogram's part of the picture, truncated: 24 x 1.5 = 36.
                    const long w = long(kBW * f), h = long(kBH * f);
                    const ComposedBlend n = CheckComposedBlend(img, on, f);
                    EXPECT_EQ(n.wrongPhoto, 0) << "of " << n.photo << " photograph pixels";
                    EXPECT_EQ(n.wrongThermogram, 0)
                        << "of " << n.thermogram << " thermogram pixels";
                    // The area must really hold both kinds of pixel: more than a quarter
                    // photograph and more than an eighth thermogram. A picture showing only one of
                    // them fails here.
                    EXPECT_GT(n.photo, w * h / 4);
                    EXPECT_GT(n.thermogram, w * h / 8);
                    // The strip's room is the same as without the blend.
                    for (long row = 0; row < h; ++row)
                        for (long x = w; x < long(on.GetWidth()); ++x)
                            ASSERT_TRUE(
                                SameRgb(on.GetPixelColor(x, row), off.GetPixelColor(x, row)));
                }
}
