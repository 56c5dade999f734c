/*
 * Tests for the CxImage operations that derive one thermal image from another: mirrored, flipped,
 * turned and cropped copies that carry temperatures, palette indexes, the blended visible picture
 * and the stored photograph, plus MirrorThermal, cell-mean subtraction, ROI copying and mirroring,
 * and clearing audit marks. MakeSource builds a 5 x 3 source in which every pixel has its own
 * temperature and index, so any pixel that ends up in the wrong place shows. Each Case pairs a
 * copy call with a Map that sends a result pixel back to its source pixel. The tests check every
 * result pixel through that map, first on the thermal grid and then, with the same map, on the
 * visible layer at its own size.
 */
#include "TestImages.h"

#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <concepts>
#include <functional>

using testimg::TempDir;

namespace {

// Width and height of the thermal source; the 10 x 6 visible picture is twice this grid.
constexpr std::uint32_t kW = 5, kH = 3;

// Every pixel distinct: temperature x + 10 y and index x + 5 y, rows from the top.
CxImage MakeSource() {
    CxImage img;
    // The IR format gives the image per-pixel temperatures as well as indexes.
    EXPECT_TRUE(img.Create(kW, kH, 8, kFormatIr));
    img.SetGrayPalette();
    for (long y = 0; y < long(kH); ++y)
        for (long x = 0; x < long(kW); ++x) {
            // Values are given in top-based rows: the top-left pixel gets temperature 0 and index
            // 0, the bottom-right one 24 and 14, so 8 bpp is enough.
            img.SetThermalValue(x, img.GetYFlip(y), double(x + 10 * y));
            img.SetPixelIndex(x, img.GetYFlip(y), std::uint8_t(x + 5 * y));
        }
    return img;
}

float TempAt(const CxImage& img, long x, long topY) {
    // Reads a temperature with y counted from the top, converted to the stored row.
    return img.GetThermalValue(x, img.GetYFlip(topY));
}

RGBQUAD BaseColour(long x, long y) {
    // Red is 20 per column (0 to 180) and green 40 per row (0 to 200), so red and green alone
    // identify the pixel; blue is the same everywhere.
    return testimg::Rgb(int(x * 20), int(y * 40), 90);
}

// A 10 x 6 visible picture, twice the grid of the source, each pixel its
// own colour; saved as BMP.
std::string WriteBase(const TempDir& dir) {
    CxImage base;
    EXPECT_TRUE(base.Create(10, 6, 24));
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 10; ++x)
            base.SetPixelColor(x, base.GetYFlip(y), BaseColour(x, y));
    const std::string path = (dir / "vis.bmp").string();
    EXPECT_TRUE(base.Save(path, kFormatBmp));
    return path;
}

// Maps a pixel (x, y from the top) of the result back to the source's pixel,
// for a source of w x h.
using Map = std::function<void(long x, long y, long w, long h, long& sx, long& sy)>;

// One derived-copy operation to test: copy builds the target from the source, map sends each
// result pixel back, and turned says width and height swap.
struct Case {
    const char* name;
    std::function<bool(CxImage&, const CxImage&)> copy;
    Map map;
    bool turned;
};

} // namespace

TEST(DerivedImage, CopiesTurnPictureTemperaturesAndVisibleLayerAndLeaveRoisBehind) {
    TempDir dir;
    // A visible picture over the grid and a 20 x 12 stored photograph.
    const std::string basePath = WriteBase(dir);
    CxImage photo = testimg::MakeColor(20, 12, 24, true);
    CxMemFile mem;
    ASSERT_TRUE(mem.Open());
    ASSERT_TRUE(photo.Encode(&mem, kFormatJpg));

    CxImage src = MakeSource();
    ASSERT_TRUE(src.SetExtMixFile(basePath));
    // The stored photograph is held as the JPEG bytes taken from the memory file.
    src.SetVisibleJpeg(mem.TakeBuffer());
    ASSERT_GE(src.AddROI(RECT{0, 0, 1, 1}, false, -1.0), 0);
    ASSERT_GE(src.AddROI(RECT{2, 1, 4, 2}, true, -1.0), 0);
    Mosaic mosaic;
    mosaic.AddFile("tile.sit", 0);
    // The source carries two ROIs and a one-file mosaic, so the copies can be shown to leave both
    // behind.
    src.RestoreMOSAIC_DATA(&mosaic);

    // For "left", result (0, 0) maps to sx = 4, sy = 0, the source's top-right corner; for "right"
    // it maps to sx = 0, sy = 2, the bottom-left one.
    const Case cases[] = {
        {"mirror", [](CxImage& t, const CxImage& s) { return t.CopyMirrorWithMix(s); },
         [](long x, long y, long wd, long, long& sx, long& sy) { sx = wd - 1 - x, sy = y; }, false},
        {"flip", [](CxImage& t, const CxImage& s) { return t.CopyFlipWithMix(s); },
         [](long x, long y, long, long ht, long& sx, long& sy) { sx = x, sy = ht - 1 - y; }, false},
        // Counter-clockwise: the top-right corner comes to the top-left.
        {"left", [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 1); },
         [](long x, long y, long wd, long, long& sx, long& sy) { sx = wd - 1 - y, sy = x; }, true},
        {"right", [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 0); },
         [](long x, long y, long, long ht, long& sx, long& sy) { sx = y, sy = ht - 1 - x; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage out;
        ASSERT_TRUE(c.copy(out, src)) << out.GetLastError();
        // A turned result is 3 wide and 5 high.
        const long ow = c.turned ? kH : kW, oh = c.turned ? kW : kH;
        ASSERT_EQ(out.GetWidth(), std::uint32_t(ow));
        ASSERT_EQ(out.GetHeight(), std::uint32_t(oh));
        for (long y = 0; y < oh; ++y)
            for (long x = 0; x < ow; ++x) {
                long sx = 0, sy = 0;
                c.map(x, y, kW, kH, sx, sy);
                // Mirror example: result (0, 1) maps to source (4, 1), so it must hold temperature
                // 14 and index 9.
                EXPECT_EQ(TempAt(out, x, y), float(sx + 10 * sy)) << x << "," << y;
                EXPECT_EQ(out.GetPixelIndex(x, out.GetYFlip(y)), sx + 5 * sy) << x << "," << y;
            }
        CxImage outBase;
        ASSERT_TRUE(out.GetImgMixBase(outBase));
        // The 10 x 6 visible layer turns with the grid to 6 x 10 and is checked with the same map
        // on its own size.
        const long bw = c.turned ? 6 : 10, bh = c.turned ? 10 : 6;
        ASSERT_EQ(outBase.GetWidth(), std::uint32_t(bw));
        for (long y = 0; y < bh; ++y)
            for (long x = 0; x < bw; ++x) {
                long sx = 0, sy = 0;
                c.map(x, y, 10, 6, sx, sy);
                const RGBQUAD got = outBase.GetPixelColor(x, outBase.GetYFlip(y));
                const RGBQUAD want = BaseColour(sx, sy);
                EXPECT_EQ(got.rgbRed, want.rgbRed) << x << "," << y;
                EXPECT_EQ(got.rgbGreen, want.rgbGreen) << x << "," << y;
            }
        EXPECT_EQ(out.GetMixFilename(), basePath);
        CxImage outPhoto;
        ASSERT_TRUE(out.GetVisible(outPhoto));
        // The 20 x 12 photograph is turned too when the grid is.
        EXPECT_EQ(outPhoto.GetWidth(), c.turned ? 12u : 20u);
        EXPECT_EQ(outPhoto.GetHeight(), c.turned ? 20u : 12u);
        // The copies drop the ROIs and the mosaic but still have an analysis record.
        EXPECT_EQ(out.GetNumROI(), 0);
        EXPECT_FALSE(out.IsMosaic());
        ASSERT_NE(out.GetQUVAData(), nullptr);
    }
    // The source is untouched.
    EXPECT_EQ(src.GetNumROI(), 2);
    EXPECT_TRUE(src.IsMosaic());
    EXPECT_EQ(TempAt(src, 4, 0), 4.0f);
}

TEST(DerivedImage, RectangleCopyCutsTheVisibleLayerInProportionAndRefusesAnEmptyRectangle) {
    TempDir dir;
    const std::string basePath = WriteBase(dir);
    CxImage src = MakeSource();
    ASSERT_TRUE(src.SetExtMixFile(basePath));
    ASSERT_GE(src.AddROI(RECT{0, 0, 1, 1}, false, -1.0), 0);

    // Columns 1 to 3 and the top two rows; a rectangle running off the image is clipped.
    CxImage out;
    // Right and bottom are exclusive here: RECT {1, 0, 4, 2} takes columns 1 to 3 and rows 0 to 1,
    // so 3 x 2.
    ASSERT_TRUE(out.CopyRectWithMix(src, RECT{1, 0, 4, 2}));
    ASSERT_EQ(out.GetWidth(), 3u);
    ASSERT_EQ(out.GetHeight(), 2u);
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 3; ++x)
            EXPECT_EQ(TempAt(out, x, y), float(x + 1 + 10 * y));
    CxImage outBase;
    ASSERT_TRUE(out.GetImgMixBase(outBase));
    // The visible layer is cut at twice the scale: origin (2, 0), size 6 x 4, so its (5, 3) comes
    // from base pixel (7, 3).
    ASSERT_EQ(outBase.GetWidth(), 6u);
    ASSERT_EQ(outBase.GetHeight(), 4u);
    EXPECT_EQ(outBase.GetPixelColor(0, outBase.GetYFlip(0)).rgbRed, BaseColour(2, 0).rgbRed);
    EXPECT_EQ(outBase.GetPixelColor(5, outBase.GetYFlip(3)).rgbGreen, BaseColour(7, 3).rgbGreen);
    EXPECT_EQ(out.GetNumROI(), 0);

    CxImage clipped;
    // Clipped to the 5 x 3 source, {3, 1, 9, 9} leaves columns 3 to 4 and rows 1 to 2, and its (1,
    // 1) is source (4, 2), temperature 24.
    ASSERT_TRUE(clipped.CopyRectWithMix(src, RECT{3, 1, 9, 9}));
    EXPECT_EQ(clipped.GetWidth(), 2u);
    EXPECT_EQ(clipped.GetHeight(), 2u);
    EXPECT_EQ(TempAt(clipped, 1, 1), 24.0f);

    CxImage refused;
    // A rectangle starting past column 4 is empty after clipping: the copy fails and the target
    // stays invalid.
    EXPECT_FALSE(refused.CopyRectWithMix(src, RECT{6, 0, 9, 2}));
    EXPECT_FALSE(refused.IsValid());
}

TEST(DerivedImage, MirrorThermalMirrorsPictureAndTemperaturesOnlyIntoAnImageOfTheSameSize) {
    const CxImage src = MakeSource();
    CxImage out(src);
    ASSERT_GE(out.AddROI(RECT{0, 0, 1, 1}, false, -1.0), 0);
    // The target must already match the source in size; its ROI list is left as it was.
    ASSERT_TRUE(out.MirrorThermal(src)) << out.GetLastError();
    for (long y = 0; y < long(kH); ++y)
        for (long x = 0; x < long(kW); ++x) {
            EXPECT_EQ(TempAt(out, x, y), float(kW - 1 - x + 10 * y));
            EXPECT_EQ(out.GetPixelIndex(x, out.GetYFlip(y)), kW - 1 - x + 5 * y);
        }
    // ROIs are the caller's business.
    EXPECT_EQ(out.GetNumROI(), 1);

    CxImage other;
    ASSERT_TRUE(other.Create(4, 3, 8, kFormatIr));
    // A target of another size is refused, and so is a colour image of the right size.
    EXPECT_FALSE(other.MirrorThermal(src));
    CxImage plain = testimg::MakeColor(kW, kH);
    EXPECT_FALSE(plain.MirrorThermal(src));
}

TEST(DerivedImage, DishomogeneityIsEachValueLessItsCellMean) {
    CxImage src = MakeSource();
    // (3, 2) has no value: it counts in no mean and stays without one.
    src.SetThermalValue(3, src.GetYFlip(2), CxImage::kNoValue);
    CxImage out(src);
    // Cells of 2 from column 1: columns 1-2 and 3-4, rows 0-1 and 2; column 0 is outside.
    ASSERT_TRUE(out.MixThermalOmogOver(src, RECT{1, 0, 5, 3}, 2)) << out.GetLastError();
    const struct {
        long x, y;
        double want;
    } cells[] = {
        {0, 0, 0.0},                           // outside the rectangle: as it was
        {0, 2, 20.0},                          // as it was
        {1, 0, 1.0 - (1 + 2 + 11 + 12) / 4.0}, // first cell, mean 6.5
        {2, 1, 12.0 - 6.5},
        {4, 1, 14.0 - (3 + 4 + 13 + 14) / 4.0},
        {1, 2, 21.0 - 21.5}, // a partial cell at the bottom edge
        {4, 2, 0.0},         // its only valued pixel
    };
    for (const auto& c : cells)
        EXPECT_NEAR(TempAt(out, c.x, c.y), c.want, 1e-5) << c.x << "," << c.y;
    EXPECT_EQ(TempAt(out, 3, 2), CxImage::kNoValue);

    // A cell size of 0 and a target smaller than the source are both refused.
    EXPECT_FALSE(out.MixThermalOmogOver(src, RECT{0, 0, 5, 3}, 0));
    CxImage smaller;
    ASSERT_TRUE(smaller.Create(2, 2, 8, kFormatIr));
    EXPECT_FALSE(smaller.MixThermalOmogOver(src, RECT{0, 0, 2, 2}, 2));
}

// An index always reaches the one-ROI overload: a long does not compile
// rather than mirroring every ROI through the bool one.
template <typename Index>
concept MirrorsOneRoi = requires(CxImage& i, Index n) {
    { i.MirrorROI(n) } -> std::same_as<bool>;
};
// The second concept asks only that the call compiles, whatever it returns, so the assertion below
// fails if a long argument resolves to any overload at all.
template <typename Index>
concept MirrorRoiCompiles = requires(CxImage& i, Index n) {
    i.MirrorROI(n);
};
static_assert(MirrorsOneRoi<int>);
static_assert(!MirrorRoiCompiles<long>);

TEST(DerivedImage, RoiCopyReplacesTheListAndOneRoiMirrorsAlone) {
    CxImage src = MakeSource();
    ASSERT_GE(src.AddROI(RECT{0, 0, 1, 1}, false, -1.0), 0);
    ASSERT_GE(src.AddROI(RECT{3, 1, 3, 2}, false, -1.0), 0);
    CxImage target(src);
    ASSERT_EQ(target.GetNumROI(), 2);
    // CopyROI replaces the target's list, so the count stays 2 rather than growing to 4.
    target.CopyROI(src);
    ASSERT_EQ(target.GetNumROI(), 2);

    // Only ROI 0 moves: columns 0 to 1 on a width of 5 become columns 3 to 4.
    ASSERT_TRUE(target.MirrorROI(0));
    const ROI_ELEM* first = target.GetROI(0);
    EXPECT_EQ(first->m_rect.left, 3);
    EXPECT_EQ(first->m_rect.right, 4);
    // Measured again where it now lies: columns 3-4 of rows 0-1.
    EXPECT_DOUBLE_EQ(first->m_max, 14.0);
    EXPECT_EQ(target.GetROI(1)->m_rect.left, 3);
    // Index 2 is past the two ROIs and is refused.
    EXPECT_FALSE(target.MirrorROI(2));
}

TEST(DerivedImage, AuditMarksAreCleared) {
    CxImage img = MakeSource();
    img.GetQUVAData()->SetWallSide(2);
    img.GetQUVAData()->SetWallId(7);
    // SetZero_ORX clears the wall side and wall id but leaves the image its full 5 x 3 extent.
    img.SetZero_ORX();
    EXPECT_EQ(img.GetQUVAData()->GetWallSide(), 0);
    EXPECT_EQ(img.GetQUVAData()->GetWallId(), 0);
    RECT r;
    img.GetRectDim(&r);
    EXPECT_EQ(r.right, long(kW));
    EXPECT_EQ(r.bottom, long(kH));
    CxImage plain;
    plain.SetZero_ORX(); // no records: nothing to clear, no fault
}

TEST(DerivedImage, CopiesKeepThePhotographUnderEveryPixelWhateverTheBlendGeometry) {
    TempDir dir;
    // A smooth 60 x 44 photograph (no black, so a pixel off it is plain)
    // laid scaled, stretched, turned and shifted over a 24 x 16 grid.
    CxImage photo;
    ASSERT_TRUE(photo.Create(60, 44, 24));
    for (long y = 0; y < 44; ++y)
        for (long x = 0; x < 60; ++x)
            photo.SetPixelColor(x, photo.GetYFlip(y),
                                testimg::Rgb(int(20 + x * 3), int(20 + y * 4), int(200 - x - y)));
    const std::string path = (dir / "photo.bmp").string();
    ASSERT_TRUE(photo.Save(path, kFormatBmp));
    CxImage src;
    ASSERT_TRUE(src.Create(24, 16, 8, kFormatIr));
    // The photograph is blended under the 24 x 16 grid with a scale, stretch, turn, offset and
    // start point, and before keeps the background as the source sees it.
    ASSERT_TRUE(src.AddMixFile(path));
    src.SetMixScale(0.45);
    src.SetMixDefXY(1.15);
    src.SetMixRot(0.2f);
    src.SetMixOffset(POINT{2, -1});
    src.SetMixPInit(POINT{1, 1});
    CxImage before;
    ASSERT_TRUE(src.GetImgBackGround(before));

    const long w = 24, h = 16;
    const Case cases[] = {
        {"mirror", [](CxImage& t, const CxImage& s) { return t.CopyMirrorWithMix(s); },
         [](long x, long y, long wd, long, long& sx, long& sy) { sx = wd - 1 - x, sy = y; }, false},
        {"flip", [](CxImage& t, const CxImage& s) { return t.CopyFlipWithMix(s); },
         [](long x, long y, long, long ht, long& sx, long& sy) { sx = x, sy = ht - 1 - y; }, false},
        {"left", [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 1); },
         [](long x, long y, long wd, long, long& sx, long& sy) { sx = wd - 1 - y, sy = x; }, true},
        {"right", [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 0); },
         [](long x, long y, long, long ht, long& sx, long& sy) { sx = y, sy = ht - 1 - x; }, true},
        // An odd corner and size: the grid's centre moves by half a pixel.
        {"crop",
         [](CxImage& t, const CxImage& s) {
             // {3, 5, 20, 14} gives a 17 x 9 result, with an odd corner and odd size.
             return t.CopyRectWithMix(s, RECT{3, 5, 20, 14});
         },
         [](long x, long y, long, long, long& sx, long& sy) { sx = x + 3, sy = y + 5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage out, after;
        ASSERT_TRUE(c.copy(out, src)) << out.GetLastError();
        ASSERT_TRUE(out.GetImgBackGround(after));
        ASSERT_EQ(after.GetWidth(), out.GetWidth());
        long compared = 0;
        for (long y = 0; y < long(out.GetHeight()); ++y)
            for (long x = 0; x < long(out.GetWidth()); ++x) {
                long sx = 0, sy = 0;
                c.map(x, y, w, h, sx, sy);
                const RGBQUAD a = after.GetPixelColor(x, after.GetYFlip(y));
                const RGBQUAD b = before.GetPixelColor(sx, before.GetYFlip(sy));
                // Pixels at the photograph's edge may fall either side of it.
                if ((a.rgbRed == 0) != (b.rgbRed == 0))
                    continue;
                ++compared;
                // A pixel may differ by up to 2 in each channel, from resampling.
                EXPECT_NEAR(a.rgbRed, b.rgbRed, 2) << x << "," << y;
                EXPECT_NEAR(a.rgbGreen, b.rgbGreen, 2) << x << "," << y;
                EXPECT_NEAR(a.rgbBlue, b.rgbBlue, 2) << x << "," << y;
            }
        // At least three quarters of the pixels must have been compared: for the 17 x 9 crop, more
        // than 153 * 3 / 4 = 114.
        EXPECT_GT(compared, long(out.GetWidth() * out.GetHeight() * 3 / 4));
    }
}
