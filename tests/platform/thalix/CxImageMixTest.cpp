/*
 * Tests `CxImage`'s blend layer, in which a visible photograph is linked to a thermal image,
 * resampled onto its grid as a background and rendered in grey or colour. The tests also cover how
 * the layer survives copies, loads and analysis files, the `Mix`/`MixOver` compositing, EXIF
 * copying, profile drawing, shot date texts and file kinds. `MakeThermal` builds an IR image at
 * one temperature with a grey palette, `Solid` builds a filled picture, and `WriteHalves` writes a
 * red/blue BMP to a temporary directory that `AddMixFile` then links. `PlainBackground` is an
 * independent per-pixel resampler, and `RenderMix` must match its output byte for byte.
 */
#include "TestImages.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/ir/MosaicBlock.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>

using testimg::TempDir;

namespace {

// Every pixel gets the same temperature, and the grey palette makes each index show as its own
// grey level.
CxImage MakeThermal(std::uint32_t w, std::uint32_t h, double celsius = 20.0) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, celsius);
    img.SetGrayPalette();
    return img;
}

// 24 bits unless asked; the compositing tests use 32-bit destinations as well.
CxImage Solid(std::uint32_t w, std::uint32_t h, RGBQUAD c, std::uint32_t bpp = 24) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(x, y, c);
    return img;
}

// A picture whose left half is red and right half blue, saved as BMP.
std::string WriteHalves(const TempDir& dir, const std::string& name, std::uint32_t w,
                        std::uint32_t h) {
    CxImage pic = Solid(w, h, testimg::Rgb(255, 0, 0));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = w / 2; x < w; ++x)
            pic.SetPixelColor(x, y, testimg::Rgb(0, 0, 255));
    const std::string path = (dir / name).string();
    EXPECT_TRUE(pic.Save(path, kFormatBmp)) << pic.GetLastError();
    return path;
}

// Only the three colour bytes are compared, so 24- and 32-bit pixels can match.
bool Same(RGBQUAD a, RGBQUAD b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

TEST(MixLayer, LinkedPictureBecomesBaseAndBackgroundOnTheImageGrid) {
    TempDir dir;
    const std::string file = WriteHalves(dir, "vis.bmp", 40, 30);
    CxImage img = MakeThermal(8, 6);
    EXPECT_FALSE(img.IsWithMixBase());
    EXPECT_FALSE(img.IsWithBackGround());
    CxImage none;
    // Without a linked picture no background is handed out and the output stays empty.
    EXPECT_FALSE(img.GetImgBackGround(none));
    EXPECT_FALSE(none.IsValid());

    ASSERT_TRUE(img.AddMixFile(file)) << img.GetLastError();
    EXPECT_TRUE(img.IsWithMixBase());
    EXPECT_TRUE(img.IsWithBackGround());
    EXPECT_FALSE(img.IsMixDisplayOn());
    EXPECT_EQ(img.GetMixFilename(), file);

    CxImage base, bg;
    ASSERT_TRUE(img.GetImgMixBase(base));
    EXPECT_EQ(base.GetWidth(), 40u);
    EXPECT_EQ(base.GetHeight(), 30u);
    ASSERT_TRUE(img.GetImgBackGround(bg));
    // The background is resampled onto the 8 by 6 thermal grid, while the base keeps the
    // photograph's 40 by 30; the corners keep red on the left and blue on the right.
    ASSERT_EQ(bg.GetWidth(), 8u);
    ASSERT_EQ(bg.GetHeight(), 6u);
    EXPECT_TRUE(Same(bg.GetPixelColor(0, 0), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(bg.GetPixelColor(7, 5), testimg::Rgb(0, 0, 255)));

    // After a resample the background still fits the image.
    ASSERT_TRUE(img.Resample(4, 3, 1));
    ASSERT_TRUE(img.GetImgBackGround(bg));
    EXPECT_EQ(bg.GetWidth(), 4u);
    EXPECT_EQ(bg.GetHeight(), 3u);

    img.SetMixDisplayOn(true);
    EXPECT_TRUE(img.IsMixDisplayOn());
    // A file that cannot be read keeps the layer as it was.
    EXPECT_FALSE(img.AddMixFile((dir / "missing.jpg").string()));
    EXPECT_FALSE(img.SetExtMixFile((dir / "missing.jpg").string()));
    EXPECT_NE(std::string(img.GetLastError()).find("missing.jpg"), std::string::npos);
    EXPECT_EQ(img.GetMixFilename(), file);
    EXPECT_TRUE(img.IsMixDisplayOn());
    // A copy carries the layer; loading another file into an image drops it.
    CxImage copy(img);
    EXPECT_TRUE(copy.IsWithMixBase());
    ASSERT_TRUE(img.Load(file));
    EXPECT_FALSE(img.IsWithMixBase());
    EXPECT_EQ(img.GetMixFilename(), "");
}

TEST(MixLayer, AnalysisFileKeepsTheLinkEvenWhenThePictureIsGone) {
    TempDir dir;
    const std::string file = WriteHalves(dir, "vis.bmp", 16, 12);
    const std::string shot = (dir / "shot.sit").string();
    CxImage img = MakeThermal(8, 6);
    ASSERT_TRUE(img.AddMixFile(file));
    ASSERT_TRUE(img.SaveZYK(shot)) << img.GetLastError();

    CxImage back = MakeThermal(8, 6);
    ASSERT_TRUE(back.LoadZYK(shot)) << back.GetLastError();
    EXPECT_TRUE(back.IsWithBackGround());
    EXPECT_EQ(back.GetMixFilename(), file);

    // With the picture removed, loading keeps the link's name but has no background; saving again
    // must not drop that name.
    std::filesystem::remove(file);
    CxImage orphan = MakeThermal(8, 6);
    ASSERT_TRUE(orphan.LoadZYK(shot)) << orphan.GetLastError();
    EXPECT_FALSE(orphan.IsWithBackGround());
    EXPECT_EQ(orphan.GetMixFilename(), file);
    ASSERT_TRUE(orphan.SaveZYK(shot));
    CxImage again = MakeThermal(8, 6);
    ASSERT_TRUE(again.LoadZYK(shot));
    EXPECT_EQ(again.GetMixFilename(), file);
}

// `GetVisible` tries the JPEG stored in the image first, then the mix base, then a file beside the
// shot with the same stem (pic.bmp for pic.sit).
TEST(MixLayer, VisiblePictureComesFromStoreThenBaseThenCompanion) {
    TempDir dir;
    const std::string shot = (dir / "pic.sit").string();
    CxImage img = MakeThermal(8, 6);
    CxImage out;
    EXPECT_FALSE(img.GetVisible(shot, out));
    EXPECT_FALSE(out.IsValid());
    EXPECT_STRNE(img.GetLastError(), "");

    // The companion beside the file.
    WriteHalves(dir, "pic.bmp", 10, 4);
    ASSERT_TRUE(img.GetVisible(shot, out)) << img.GetLastError();
    EXPECT_EQ(out.GetWidth(), 10u);
    // The one-argument overload never looks beside a file, so only the stored photo and the mix
    // base count.
    EXPECT_FALSE(img.GetVisible(out)) << "without a path only the image's own pictures count";

    // The mix base comes before the companion.
    ASSERT_TRUE(img.AddMixFile(WriteHalves(dir, "linked.bmp", 12, 4)));
    ASSERT_TRUE(img.GetVisible(shot, out));
    EXPECT_EQ(out.GetWidth(), 12u);

    // The photograph stored in the image comes first.
    CxImage photo = Solid(14, 4, testimg::Rgb(0, 200, 0));
    const std::string jpg = (dir / "photo.jpg").string();
    ASSERT_TRUE(photo.Save(jpg, kFormatJpg));
    img.SetVisibleJpeg(testimg::ReadFile(jpg));
    ASSERT_TRUE(img.GetVisible(out));
    EXPECT_EQ(out.GetWidth(), 14u);

    // A damaged stored photograph does not hide the others.
    img.SetVisibleJpeg({0xFF, 0xD8, 0xFF, 0x00});
    ASSERT_TRUE(img.GetVisible(shot, out));
    EXPECT_EQ(out.GetWidth(), 12u);
}

TEST(MixBlend, GridAndPhotographPointsMapBothWaysWithinAPixel) {
    TempDir dir;
    struct Case {
        double scale, ratio;
        float rot;
        POINT offset, start;
        bool exact;
    } cases[] = {
        {1.0, 1.0, 0.0f, {0, 0}, {0, 0}, true},   {1.0, 1.0, 0.0f, {-7, 4}, {3, -2}, true},
        {0.37, 1.0, 0.0f, {0, 0}, {0, 0}, false}, {1.6, 0.8, 0.0f, {5, 5}, {0, 0}, false},
        {0.5, 1.2, 0.6f, {-3, 2}, {1, 1}, false}, {1.0, 1.0, -0.785f, {0, 0}, {0, 0}, false},
    };
    // Odd sizes: the centres do not fall on whole pixels of both.
    CxImage img = MakeThermal(33, 21);
    ASSERT_TRUE(img.AddMixFile(WriteHalves(dir, "vis.bmp", 47, 31)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        img.SetMixScale(c.scale);
        img.SetMixDefXY(c.ratio);
        img.SetMixRot(c.rot);
        img.SetMixOffset(c.offset);
        img.SetMixPInit(c.start);
        for (long y = 0; y < 31; y += 3)
            for (long x = 0; x < 47; x += 3) {
                const POINT back = img.PMix2PBack(POINT{x, y});
                const POINT again = img.PBack2PMix(back);
                if (c.exact) {
                    EXPECT_EQ(again.x, x);
                    EXPECT_EQ(again.y, y);
                    // Whole-pixel shift: centres on centres.
                    EXPECT_EQ(back.x, x + 33 / 2 - 47 / 2 + c.offset.x + c.start.x);
                    EXPECT_EQ(back.y, y + 21 / 2 - 31 / 2 + c.offset.y + c.start.y);
                } else if (c.scale >= 1.0 && c.scale * c.ratio >= 1.0) {
                    EXPECT_LE(std::abs(again.x - x), 1) << x << "," << y;
                    EXPECT_LE(std::abs(again.y - y), 1) << x << "," << y;
                } else {
                    // Shrunk, several photograph pixels share a grid pixel:
                    // the way back lands within that many.
                    EXPECT_LE(std::abs(again.x - x), 1.0 / (c.scale * std::min(1.0, c.ratio)) + 1);
                    EXPECT_LE(std::abs(again.y - y), 1.0 / (c.scale * std::min(1.0, c.ratio)) + 1);
                }
            }
    }
}

TEST(MixBlend, PhotographIsPlacedByScaleStretchAndRotationAndGreyForTypeOne) {
    TempDir dir;
    // Left half red, right half blue, laid at scale 1 on a grid of its size.
    CxImage img = MakeThermal(20, 10);
    ASSERT_TRUE(img.AddMixFile(WriteHalves(dir, "vis.bmp", 20, 10)));
    EXPECT_DOUBLE_EQ(img.GetMixScale(), 1.0);
    EXPECT_DOUBLE_EQ(img.GetMixDefXY(), 1.0);
    // The original placement covers the whole 20 by 10 photograph.
    const RECT org = img.GetMixRectOrg();
    EXPECT_EQ(org.right, 20);
    EXPECT_EQ(org.bottom, 10);
    CxImage bg;
    // Rows are given from the top and converted with `GetYFlip` before reading.
    const auto colourAt = [&](long x, long topY) {
        EXPECT_TRUE(img.GetImgBackGround(bg));
        return bg.GetPixelColor(x, bg.GetYFlip(topY));
    };
    EXPECT_TRUE(Same(colourAt(2, 5), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(colourAt(17, 5), testimg::Rgb(0, 0, 255)));
    // Shifted right by 6: the red reaches column 15, nothing left of 6.
    img.SetMixOffset(POINT{6, 0});
    EXPECT_TRUE(Same(colourAt(14, 5), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(colourAt(3, 5), testimg::Rgb(0, 0, 0)));
    // Half a turn: blue comes to the left.
    img.SetMixOffset(POINT{0, 0});
    // A half turn about the centre mirrors the picture, bringing blue to the left.
    img.SetMixRot(3.14159265f);
    EXPECT_TRUE(Same(colourAt(2, 5), testimg::Rgb(0, 0, 255)));
    // Twice as wide, as high as before: only the photograph's middle half
    // covers the grid, still red on the left and blue on the right.
    img.SetMixRot(0.0f);
    // Width scales by `scale` (2) and height by `scale * ratio` (1), so grid columns 0..19 see
    // photo columns 5..14: column 6 falls on red and column 13 on blue.
    img.SetMixScale(2.0);
    img.SetMixDefXY(0.5);
    EXPECT_TRUE(Same(colourAt(6, 1), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(colourAt(13, 8), testimg::Rgb(0, 0, 255)));
    // Grey keeps the brightness of each colour.
    const std::uint64_t before = img.GetMixChanges();
    // Type 1 renders grey, and the change counter must rise with every render.
    ASSERT_TRUE(img.RenderMix(1));
    EXPECT_GT(img.GetMixChanges(), before);
    EXPECT_EQ(img.GetMixType(), 1);
    const RGBQUAD grey = colourAt(6, 1);
    EXPECT_EQ(grey.rgbRed, grey.rgbGreen);
    EXPECT_EQ(grey.rgbRed, grey.rgbBlue);
    // Pure red weighted 77/256 with rounding gives 77 under `PlainBackground`'s formula, inside
    // the allowed 76 plus or minus 1.
    EXPECT_NEAR(grey.rgbRed, 76, 1);
    // Without any photograph nothing is rendered.
    CxImage bare = MakeThermal(4, 4);
    // With no photograph linked, rendering fails and no background appears.
    EXPECT_FALSE(bare.RenderMix(2));
    EXPECT_FALSE(bare.IsWithBackGround());
}

// The picture a thermogram keeps is the same with its blend shown or not; a
// copy marked for drawing over the photograph has entry 0 exactly where the
// temperature lies outside the blend range.
TEST(MixBlend, ThePictureIsWholeAndACopyMarkedForDrawingHasEntryZeroOutsideTheBlendRange) {
    TempDir dir;
    // Temperatures 10, 15, ... 45 along the row; display 10..40.
    CxImage img = MakeThermal(8, 1);
    // Temperatures 10, 15, ... 45 along the single row.
    for (long x = 0; x < 8; ++x)
        img.SetThermalValue(x, 0, 10.0 + 5.0 * x);
    ASSERT_TRUE(img.AddMixFile(WriteHalves(dir, "vis.bmp", 8, 1)));
    ASSERT_TRUE(img.CalcThermalStat());
    const auto indices = [](const CxImage& pic) {
        std::vector<int> v;
        for (long x = 0; x < 8; ++x)
            v.push_back(pic.GetPixelIndex(x, 0));
        return v;
    };
    // Display range 10..40: 10 maps to index 0, while 40 and 45 both map to 255.
    ASSERT_TRUE(img.MakeTDib(10.0, 40.0, true));
    const std::vector<int> whole = indices(img);
    EXPECT_EQ(whole[0], 0) << "the coldest display temperature";
    EXPECT_EQ(whole[7], 255);
    img.SetMixDisplayOn(true);
    const auto marked = [&] {
        CxImage copy(img, true, false, false);
        EXPECT_TRUE(copy.MarkMixSeeThrough());
        // The marked copy takes `kMixSeeThroughIndex` as its transparent index; the tests expect
        // clear pixels at index 0.
        EXPECT_EQ(copy.GetTransIndex(), CxImage::kMixSeeThroughIndex);
        return indices(copy);
    };
    const struct {
        const char* name;
        double low, high; // 0, 0: none set
        std::vector<int> clear;
    } rows[] = {
        // The image's own range stands for an unset one: nothing is clear,
        // not even the pixels above the display range.
        {"unset", 0, 0, {}},
        {"10..25", 10, 25, {4, 5, 6, 7}},
        {"20..30", 20, 30, {0, 1, 5, 6, 7}},
        {"ends included", 15, 35, {0, 6, 7}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // A range is set only when low < high; the unset row runs first, before any range exists.
        if (r.low < r.high)
            img.SetMixRange(r.low, r.high);
        ASSERT_TRUE(img.MakeThermalGain(0, true));
        EXPECT_EQ(indices(img), whole) << "the picture is the same with the blend on";
        // The kept picture itself carries no transparent index; only the marked copy does.
        EXPECT_EQ(img.GetTransIndex(), -1);
        const std::vector<int> got = marked();
        for (int x = 0; x < 8; ++x) {
            const bool clear = std::find(r.clear.begin(), r.clear.end(), x) != r.clear.end();
            if (clear)
                EXPECT_EQ(got[std::size_t(x)], 0) << x;
            else
                EXPECT_EQ(got[std::size_t(x)], std::max(whole[std::size_t(x)], 1)) << x;
        }
    }
    // A pixel without a value is outside every range.
    img.SetThermalValue(1, 0, CxImage::kNoValue);
    ASSERT_TRUE(img.MakeThermalGain(0, true));
    EXPECT_EQ(marked()[1], 0);
    EXPECT_EQ(img.GetPixelIndex(1, 0), 0) << "below the display range, as with the blend off";
}

TEST(MixBlend, AnalysisFileKeepsEveryBlendFieldAndOlderFilesKeepTheFittedPlacement) {
    TempDir dir;
    const std::string file = WriteHalves(dir, "vis.bmp", 16, 12);
    const std::string shot = (dir / "shot.sit").string();
    CxImage img = MakeThermal(8, 6);
    ASSERT_TRUE(img.AddMixFile(file));
    img.SetMixScale(0.75);
    img.SetMixDefXY(1.25);
    img.SetMixRot(-0.3f);
    img.SetMixOffset(POINT{-4, 3});
    img.SetMixPInit(POINT{2, -1});
    img.SetMixRange(21.5, 33.25);
    ASSERT_TRUE(img.RenderMix(1));
    COL points;
    points.count = 3;
    points.points[0] = {1, 2};
    points.points[1] = {15, 11};
    // A point outside the 16 by 12 picture is still saved and loaded unchanged.
    points.points[2] = {-1, 40};
    img.SetMixCOL(&points);
    ASSERT_TRUE(img.SaveZYK(shot)) << img.GetLastError();

    CxImage back = MakeThermal(8, 6);
    ASSERT_TRUE(back.LoadZYK(shot)) << back.GetLastError();
    EXPECT_EQ(back.GetFusionData()->GetGeometry(), img.GetFusionData()->GetGeometry());
    EXPECT_EQ(back.GetMixRot(), -0.3f);
    double lo = 0, hi = 0;
    back.GetMixRange(lo, hi);
    EXPECT_EQ(lo, 21.5);
    EXPECT_EQ(hi, 33.25);
    EXPECT_EQ(back.GetMixType(), 1);
    COL got;
    back.GetMixCOL(&got);
    EXPECT_EQ(got, points);

    // A file written before the blend was kept: the link's fitted placement.
    ZykData old;
    old.imageWidth = 8;
    old.imageHeight = 6;
    old.mixFile = file;
    const auto bytes = SerializeZyk(old);
    std::ofstream((dir / "old.zyk").string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CxImage older = MakeThermal(8, 6);
    ASSERT_TRUE(older.LoadZYK((dir / "old.sit").string())) << older.GetLastError();
    // The fitted scale is 8 / 16, which equals 6 / 12, so the 16 by 12 photograph just fills the 8
    // by 6 grid; the type falls back to 2.
    EXPECT_DOUBLE_EQ(older.GetMixScale(), 0.5);
    EXPECT_DOUBLE_EQ(older.GetMixDefXY(), 1.0);
    EXPECT_EQ(older.GetMixOffset().x, 0);
    EXPECT_EQ(older.GetMixType(), 2);
}

TEST(MixBlend, BlendValuesNoUserCouldMakeAreRefused) {
    // Each lambda spoils one field: a zero or negative scale or ratio, non-finite numbers, a huge
    // start, an unknown type, or point counts the parser must reject.
    const std::function<void(ZykMix&)> bad[] = {
        [](ZykMix& m) { m.geometry.scale = 0.0; },
        [](ZykMix& m) { m.geometry.ratio = -1.0; },
        [](ZykMix& m) { m.geometry.offsetX = std::numeric_limits<double>::quiet_NaN(); },
        [](ZykMix& m) { m.geometry.startY = 2000000; },
        [](ZykMix& m) { m.geometry.rotation = std::numeric_limits<float>::infinity(); },
        [](ZykMix& m) { m.high = std::numeric_limits<double>::infinity(); },
        [](ZykMix& m) { m.type = 3; },
        [](ZykMix& m) { m.points.count = 34; },
        [](ZykMix& m) { m.points.capacity = -1; },
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        ZykData d;
        d.mix.present = true;
        bad[i](d.mix);
        ZykData out;
        std::string error;
        EXPECT_FALSE(ParseZyk(SerializeZyk(d), out, error));
        // The refusal must say it concerns the blend.
        EXPECT_NE(error.find("blend"), std::string::npos) << error;
    }
    ZykData good;
    good.mix.present = true;
    ZykData out;
    std::string error;
    // A present but default blend section must load.
    EXPECT_TRUE(ParseZyk(SerializeZyk(good), out, error)) << error;
    EXPECT_TRUE(out.mix.present);
}

TEST(Mix, DestinationCopyLaysTwoPicturesSideBySide) {
    // The layout of a picture with its visible photograph: the thermal part
    // at column 0, the photograph after it, both from the bottom row.
    const CxImage thermal = Solid(6, 4, testimg::Rgb(10, 20, 30));
    const CxImage visible = Solid(5, 3, testimg::Rgb(200, 100, 0));
    CxImage out = Solid(11, 4, testimg::Rgb(255, 255, 255), 32);
    ASSERT_TRUE(out.Mix(thermal, CxImage::kMixDstCopy, 0, 0));
    // A negative x moves the source right, so the photograph starts at column 6; rows count from
    // the bottom, so row 3 stays white above the 3-row photo.
    ASSERT_TRUE(out.Mix(visible, CxImage::kMixDstCopy, -6, 0));
    EXPECT_TRUE(Same(out.GetPixelColor(5, 3), testimg::Rgb(10, 20, 30)));
    EXPECT_TRUE(Same(out.GetPixelColor(6, 0), testimg::Rgb(200, 100, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(10, 2), testimg::Rgb(200, 100, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(6, 3), testimg::Rgb(255, 255, 255))) << "above the photo";

    // Any operation other than `kMixDstCopy` is refused, and so is an empty source.
    EXPECT_FALSE(out.Mix(thermal, 0, 0, 0)) << "other operations are refused";
    EXPECT_FALSE(out.Mix(CxImage(), CxImage::kMixDstCopy, 0, 0));
    // Offsets far outside touch nothing and do not fault.
    EXPECT_TRUE(out.Mix(visible, CxImage::kMixDstCopy, std::numeric_limits<int>::min() / 2,
                        std::numeric_limits<int>::max() / 2));
}

TEST(Mix, OverLeavesTransparentPixelsAndClipsAtEveryEdge) {
    const RGBQUAD under = testimg::Rgb(1, 2, 3);
    const RGBQUAD ink = testimg::Rgb(200, 40, 90);
    // Indexed sources leave their transparent column 0; full-colour ones cover all.
    struct Depths {
        std::uint32_t src, dst;
    };
    for (const Depths d :
         {Depths{8, 24}, Depths{8, 32}, Depths{4, 24}, Depths{24, 32}, Depths{32, 24}}) {
        CxImage src;
        if (d.src <= 8) {
            src = testimg::MakeIndexed(4, 4, d.src);
            src.SetPaletteColor(9, ink);
            for (long y = 0; y < 4; ++y)
                for (long x = 0; x < 4; ++x)
                    src.SetPixelIndex(x, y, x == 0 ? 0 : 9);
            src.SetTransIndex(0);
        } else {
            src = Solid(4, 4, ink, d.src);
        }
        // Indexed sources mark column 0 with the transparent index 0, so coverage begins at column
        // 1; full-colour sources cover every column.
        const long firstCovered = d.src <= 8 ? 1 : 0;
        struct Case {
            long x, y;
        };
        // The placements are inside, partly off the top-left, partly off the bottom-right, wholly
        // off to the left, and off the top.
        for (const Case c : {Case{0, 0}, Case{-2, -2}, Case{5, 5}, Case{-10, 0}, Case{4, -1}}) {
            SCOPED_TRACE(std::to_string(d.src) + " on " + std::to_string(d.dst) + " at " +
                         std::to_string(c.x) + "," + std::to_string(c.y));
            CxImage dst = Solid(7, 7, under, d.dst);
            ASSERT_TRUE(dst.MixOver(src, c.x, c.y));
            for (long y = 0; y < 7; ++y) {
                for (long x = 0; x < 7; ++x) {
                    const long sx = x - c.x, sy = y - c.y;
                    // A destination pixel is covered only where its source position lies inside
                    // the 4 by 4 source, after its transparent column.
                    const bool covered = sx >= firstCovered && sx < 4 && sy >= 0 && sy < 4;
                    EXPECT_TRUE(Same(dst.GetPixelColor(x, y), covered ? ink : under))
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(Mix, OverWithBackgroundShowsTheBackgroundThroughTransparentPixels) {
    CxImage img = MakeThermal(4, 3);
    for (long x = 0; x < 4; ++x)
        for (long y = 0; y < 3; ++y)
            img.SetPixelIndex(x, y, x < 2 ? 0 : 200);
    img.SetTransIndex(0);
    const CxImage bg = Solid(4, 3, testimg::Rgb(0, 255, 0));
    CxImage out = Solid(4, 3, testimg::Rgb(0, 0, 0), 32);
    ASSERT_TRUE(out.MixOverWithBackGround(img, bg, 0, 0));
    // Index 0 is transparent, so columns 0..1 show the green background and columns 2..3 show
    // palette entry 200.
    EXPECT_TRUE(Same(out.GetPixelColor(1, 1), testimg::Rgb(0, 255, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(2, 1), img.GetPaletteColor(200)));
    // An empty background makes the call fail.
    EXPECT_FALSE(out.MixOverWithBackGround(img, CxImage(), 0, 0));
}

TEST(Mix, ExifRecordTravelsToThePicture) {
    CxImage src = MakeThermal(2, 2);
    CxImage pic = Solid(2, 2, testimg::Rgb(0, 0, 0));
    // A source without a record copies nothing and reports false.
    EXPECT_FALSE(pic.CopyEXIFINFO(src));
    EXPECT_EQ(pic.GetEXIFData(), nullptr);
    tag_ExifInfo e;
    e.SetDateTime("2020:01:02 03:04:05");
    src.SetEXIFData(e);
    ASSERT_TRUE(pic.CopyEXIFINFO(src));
    ASSERT_NE(pic.GetEXIFData(), nullptr);
    EXPECT_EQ(pic.GetEXIFData()->GetDateTime(), "2020:01:02 03:04:05");
    EXPECT_NE(pic.GetEXIFData(), src.GetEXIFData()) << "a copy, not a shared record";
}

TEST(Profile, ScaleFollowsTheDisplayRangeAndRefusesAnEmptyOne) {
    // The factor is 40 divided by the display span: 40 gives 1 and 10 gives 4; a zero, negative,
    // NaN or infinite span gives 0.
    EXPECT_FLOAT_EQ(CxImage::Delta2Fatt(40.0), 1.0f);
    EXPECT_FLOAT_EQ(CxImage::Delta2Fatt(10.0), 4.0f);
    EXPECT_EQ(CxImage::Delta2Fatt(0.0), 0.0f);
    EXPECT_EQ(CxImage::Delta2Fatt(-5.0), 0.0f);
    EXPECT_EQ(CxImage::Delta2Fatt(std::nan("")), 0.0f);
    EXPECT_EQ(CxImage::Delta2Fatt(std::numeric_limits<double>::infinity()), 0.0f);
}

TEST(Profile, HotSamplesAreLiftedAboveTheLine) {
    ROI_ELEM roi;
    roi.m_kind = ROI_LINE;
    roi.m_points = {POINT{2, 20}, POINT{22, 20}}; // rows from the top
    roi.m_min = 10.0;
    // 21 samples, one for each column from x = 2 to x = 22.
    std::vector<float> samples(21, 10.0f);
    // 10 degrees above `m_min`, which at scale 1 lifts the end 10 rows.
    samples[20] = 20.0f; // hot end
    roi.m_profile.segments.push_back(samples);
    const std::uint32_t red = 0x0000FF;

    CxImage pic = Solid(30, 30, testimg::Rgb(0, 0, 0));
    ASSERT_TRUE(pic.DrawProfile(&roi, 1.0f, red, 1.0)) << pic.GetLastError();
    // Cold samples lie on the line (row 20 from the top); the hot end is 10
    // rows higher.
    EXPECT_TRUE(Same(pic.GetPixelColor(5, pic.GetYFlip(20)), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(pic.GetPixelColor(22, pic.GetYFlip(10)), testimg::Rgb(255, 0, 0)));
    EXPECT_TRUE(Same(pic.GetPixelColor(5, pic.GetYFlip(10)), testimg::Rgb(0, 0, 0)));

    // At factor 2 every distance doubles.
    CxImage big = Solid(60, 60, testimg::Rgb(0, 0, 0));
    ASSERT_TRUE(big.DrawProfile(&roi, 1.0f, red, 2.0));
    // Doubled, the hot end moves from (22, 10) to (44, 20).
    EXPECT_TRUE(Same(big.GetPixelColor(44, big.GetYFlip(20)), testimg::Rgb(255, 0, 0)));

    ROI_ELEM point;
    // A default `ROI_ELEM` is not a line, so it is refused, and so is a null pointer.
    EXPECT_FALSE(pic.DrawProfile(&point, 1.0f, red, 1.0));
    EXPECT_FALSE(pic.DrawProfile(nullptr, 1.0f, red, 1.0));
    // A huge scale stays within reach of the picture instead of overflowing.
    EXPECT_TRUE(pic.DrawProfile(&roi, 1e30f, red, 1.0));
}

TEST(ShotDate, TextsFromSetupRecordThenExif) {
    struct Case {
        const char* setupDate;
        const char* setupTime;
        const char* exif;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"110307", "140509", "", "07/03/2011", "14:05:09"},
        {"991231", "235959", "", "31/12/1999", "23:59:59"},
        {"", "", "2020:01:02 03:04:05", "02/01/2020", "03:04:05"},
        {"111307", "250000", "2020:01:02 03:04:05", "02/01/2020", "03:04:05"}, // bad set-up
        {"11a307", "", "", "", ""},
        {"", "", "2020:13:02 03:04", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setupDate) + " " + c.exif);
        CxImage img = MakeThermal(2, 2);
        img.GetTSETUPData()->SetShotDate(c.setupDate);
        img.GetTSETUPData()->SetShotTime(c.setupTime);
        if (*c.exif) {
            tag_ExifInfo e;
            e.SetDateTime(c.exif);
            img.SetEXIFData(e);
        }
        EXPECT_EQ(img.GetDateLog(), c.date);
        EXPECT_EQ(img.GetTimeLog(), c.time);
    }
}

TEST(ShotDate, StampIsTodayAndNeedsAThermalImage) {
    CxImage img = MakeThermal(2, 2);
    const auto day = [](std::time_t when) {
        std::tm t{};
        localtime_r(&when, &t);
        // Wide enough that `snprintf` never truncates any int values.
        char text[48]; // room for any three ints
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1,
                      t.tm_year + 1900);
        return std::string(text);
    };
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(img.SetDateTime());
    const std::time_t after = std::time(nullptr);
    // Either day when midnight passes meanwhile.
    EXPECT_TRUE(img.GetDateLog() == day(before) || img.GetDateLog() == day(after))
        << img.GetDateLog();
    // "HH:MM:SS" is 8 characters.
    EXPECT_EQ(img.GetTimeLog().size(), 8u);

    CxImage photo = Solid(2, 2, testimg::Rgb(0, 0, 0));
    // A picture that is not thermal gets no stamp.
    EXPECT_FALSE(photo.SetDateTime());
    EXPECT_EQ(photo.GetDateLog(), "");
}

TEST(MosaicData, FileKindsTellDerivedResultsApart) {
    CxImage img = MakeThermal(6, 4);
    for (int kind : {0, 2, 3}) {
        img.SetTypeFile(kind);
        // Only kind 2 is a DO file and only kind 3 a MIR file; kind 0 is neither.
        EXPECT_EQ(img.IsDOFile(), kind == 2);
        EXPECT_EQ(img.IsMIRFile(), kind == 3);
    }
}

// The photograph on the grid as the plain per-pixel loop makes it: positions
// summed step by step from the start of each run of 128 pixels, four
// neighbours weighted in 1/256, clamped within half a pixel of the edges.
Fusion::Picture PlainBackground(const Fusion::Picture& photo, const Fusion::Geometry& g,
                                std::uint32_t w, std::uint32_t h, bool grey) {
    Fusion::Picture out;
    out.width = w;
    out.height = h;
    out.bgr.assign(std::size_t{w} * h * 3, 0);
    Fusion::Affine toPhoto;
    // If the grid-to-photo placement cannot be inverted, the result stays all black.
    if (!Fusion::Placement(g, w, h, photo.width, photo.height).Inverse(toPhoto))
        return out;
    const std::uint32_t sw = photo.width, sh = photo.height;
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        // Photo rows are stored bottom-up, so a top-based y is read from row sh - 1 - y.
        return photo.bgr.data() + (std::size_t{sh - 1 - y} * sw + x) * 3;
    };
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t left = 0; left < w; left += 128) {
            double u = 0, v = 0;
            // The centre of each run's first pixel is mapped, then moved by half a pixel so that
            // whole numbers fall on photo pixel centres; later pixels add the inverse's x step, as
            // `RenderMix` must do.
            toPhoto.Apply(left + 0.5, y + 0.5, u, v);
            u -= 0.5;
            v -= 0.5;
            for (std::uint32_t x = left; x < std::min(left + 128, w);
                 ++x, u += toPhoto.a, v += toPhoto.c) {
                std::uint32_t x0, y0, wx, wy;
                // Fully inside, the position is split as 8.8 fixed point: u = 3.75 gives fu = 960,
                // x0 = 3 and wx = 192.
                if (u >= 0.0 && v >= 0.0 && u < sw - 1.0 && v < sh - 1.0) {
                    const auto fu = static_cast<std::uint32_t>(u * 256.0);
                    const auto fv = static_cast<std::uint32_t>(v * 256.0);
                    x0 = fu >> 8, y0 = fv >> 8, wx = fu & 255, wy = fv & 255;
                } else if (u > -0.5 && v > -0.5 && u < sw - 0.5 && v < sh - 0.5) {
                    const double cu = std::clamp(u, 0.0, sw - 1.0);
                    const double cv = std::clamp(v, 0.0, sh - 1.0);
                    x0 = static_cast<std::uint32_t>(cu), y0 = static_cast<std::uint32_t>(cv);
                    wx = static_cast<std::uint32_t>((cu - x0) * 256.0);
                    wy = static_cast<std::uint32_t>((cv - y0) * 256.0);
                } else {
                    continue;
                }
                // Neighbours are clamped, so the last column or row and a one-row photo read the
                // edge pixel twice.
                const std::uint32_t x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                std::uint32_t c[3];
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t t = at(x0, y0)[k] * (256 - wx) + at(x1, y0)[k] * wx;
                    const std::uint32_t b = at(x0, y1)[k] * (256 - wx) + at(x1, y1)[k] * wx;
                    // Two 8-bit weightings give 16 fraction bits, and adding 32768 rounds the
                    // result; 255 * 256 * 256 still fits in 32 bits.
                    c[k] = (t * (256 - wy) + b * wy + 32768) >> 16;
                }
                if (grey)
                    c[0] = c[1] = c[2] = (29 * c[0] + 150 * c[1] + 77 * c[2] + 128) >> 8;
                // The output is stored bottom-up like the photo.
                std::uint8_t* d = out.bgr.data() + (std::size_t{h - 1 - y} * w + x) * 3;
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<std::uint8_t>(c[k]);
            }
        }
    return out;
}

TEST(MixBackground, EveryGeometryGivesThePixelsOfThePlainLoop) {
    struct Case {
        const char* name;
        std::uint32_t gridW, gridH, photoW, photoH;
        Fusion::Geometry g;
    };
    const auto geometry = [](double scale, double ratio, float turn, double dx, double dy,
                             std::int32_t sx = 0, std::int32_t sy = 0) {
        Fusion::Geometry g;
        g.scale = scale;
        g.ratio = ratio;
        g.rotation = turn;
        g.offsetX = dx;
        g.offsetY = dy;
        g.startX = sx;
        g.startY = sy;
        return g;
    };
    const Case cases[] = {
        // Whole pixels onto whole pixels: weights of 0 and 256.
        {"same size", 131, 37, 131, 37, geometry(1, 1, 0, 0, 0)},
        // Shrunk and slightly turned, as the blend dialog's sliders leave it,
        // over more than one run of 128 pixels and a part one.
        {"shrunk and turned", 300, 90, 640, 200, geometry(0.47, 1, 0.03f, 0, 0)},
        // Inside the grid with black round it: the photograph's last row and
        // column are read from the grid's edges inwards.
        {"inside the grid", 160, 120, 97, 61, geometry(1.13, 1, 0, 3.5, -2.25)},
        {"inside and turned", 160, 120, 97, 61, geometry(1, 1, -0.4f, 7, 5)},
        // Enlarged, stretched, turned and moved past the grid's corner.
        {"enlarged past a corner", 150, 100, 80, 60, geometry(2.3, 0.8, 0.7f, 40, -30, 5, -3)},
        {"quarter turn", 140, 100, 120, 90, geometry(0.9, 1.2, 1.5707963f, -20, 11)},
        {"half turn", 140, 100, 120, 90, geometry(1.05, 1, 3.1415927f, 0.5, 0.5)},
        {"negative scale", 140, 100, 120, 90, geometry(-1, 1, 0, 0, 0)},
        // The smallest photograph with four neighbours, and one row only.
        {"two by two", 40, 30, 2, 2, geometry(12, 1, 0.2f, 0, 0)},
        {"one row", 40, 30, 50, 1, geometry(0.8, 20, 0, 0, 0)},
        // Far off the grid: all black.
        {"far off", 60, 40, 60, 40, geometry(1, 1, 0, 500, 0)},
    };
    std::uint32_t seed = 7;
    for (const Case& c : cases) {
        Fusion::Picture photo;
        photo.width = c.photoW;
        photo.height = c.photoH;
        photo.bgr.resize(std::size_t{c.photoW} * c.photoH * 3);
        // Every byte value, the brightest ones included.
        for (std::uint8_t& b : photo.bgr) {
            // A linear congruential step; its top byte spreads values over all 256, 255 included.
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(seed >> 24);
        }
        CxImage img = MakeThermal(c.gridW, c.gridH);
        img.GetFusionData()->SetBase(photo);
        img.GetFusionData()->SetGeometry(c.g);
        // Type 1 compares against the grey reference and type 2 against the colour one.
        for (int type : {1, 2}) {
            ASSERT_TRUE(img.RenderMix(type)) << c.name;
            const Fusion::Picture& made = img.GetFusionData()->GetBackground();
            const Fusion::Picture want = PlainBackground(photo, c.g, c.gridW, c.gridH, type == 1);
            ASSERT_EQ(made.width, c.gridW) << c.name;
            ASSERT_EQ(made.height, c.gridH) << c.name;
            // The sizes are already asserted equal, so `mismatch` finds the first differing byte
            // for the message.
            const auto diff = std::mismatch(made.bgr.begin(), made.bgr.end(), want.bgr.begin());
            EXPECT_TRUE(diff.first == made.bgr.end())
                << c.name << ", type " << type << ": byte " << (diff.first - made.bgr.begin())
                << " is " << int(*diff.first) << ", the plain loop gives " << int(*diff.second);
        }
    }
}

} // namespace
