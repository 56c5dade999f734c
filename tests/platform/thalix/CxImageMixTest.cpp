#include "TestImages.h"

#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

using testimg::TempDir;

namespace {

CxImage MakeThermal(std::uint32_t w, std::uint32_t h, double celsius = 20.0) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, celsius);
    img.SetGrayPalette();
    return img;
}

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

TEST(Mix, DestinationCopyLaysTwoPicturesSideBySide) {
    // The layout of a picture with its visible photograph: the thermal part
    // at column 0, the photograph after it, both from the bottom row.
    const CxImage thermal = Solid(6, 4, testimg::Rgb(10, 20, 30));
    const CxImage visible = Solid(5, 3, testimg::Rgb(200, 100, 0));
    CxImage out = Solid(11, 4, testimg::Rgb(255, 255, 255), 32);
    ASSERT_TRUE(out.Mix(thermal, CxImage::kMixDstCopy, 0, 0));
    ASSERT_TRUE(out.Mix(visible, CxImage::kMixDstCopy, -6, 0));
    EXPECT_TRUE(Same(out.GetPixelColor(5, 3), testimg::Rgb(10, 20, 30)));
    EXPECT_TRUE(Same(out.GetPixelColor(6, 0), testimg::Rgb(200, 100, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(10, 2), testimg::Rgb(200, 100, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(6, 3), testimg::Rgb(255, 255, 255))) << "above the photo";

    EXPECT_FALSE(out.Mix(thermal, 0, 0, 0)) << "other operations are refused";
    EXPECT_FALSE(out.Mix(CxImage(), CxImage::kMixDstCopy, 0, 0));
    // Offsets far outside touch nothing and do not fault.
    EXPECT_TRUE(out.Mix(visible, CxImage::kMixDstCopy, std::numeric_limits<int>::min() / 2,
                        std::numeric_limits<int>::max() / 2));
}

TEST(Mix, OverLeavesTransparentPixelsAndClipsAtEveryEdge) {
    CxImage src = testimg::MakeIndexed(4, 4);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            src.SetPixelIndex(x, y, x == 0 ? 0 : 9);
    src.SetTransIndex(0);
    const RGBQUAD under = testimg::Rgb(1, 2, 3);

    struct Case {
        long x, y;
    };
    for (const Case c : {Case{0, 0}, Case{-2, -2}, Case{5, 5}, Case{-10, 0}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        CxImage dst = Solid(7, 7, under);
        ASSERT_TRUE(dst.MixOver(src, c.x, c.y));
        for (long y = 0; y < 7; ++y) {
            for (long x = 0; x < 7; ++x) {
                const long sx = x - c.x, sy = y - c.y;
                const bool covered = sx >= 1 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_TRUE(Same(dst.GetPixelColor(x, y), covered ? src.GetPaletteColor(9) : under))
                    << x << "," << y;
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
    EXPECT_TRUE(Same(out.GetPixelColor(1, 1), testimg::Rgb(0, 255, 0)));
    EXPECT_TRUE(Same(out.GetPixelColor(2, 1), img.GetPaletteColor(200)));
    EXPECT_FALSE(out.MixOverWithBackGround(img, CxImage(), 0, 0));
}

TEST(Mix, ExifRecordTravelsToThePicture) {
    CxImage src = MakeThermal(2, 2);
    CxImage pic = Solid(2, 2, testimg::Rgb(0, 0, 0));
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
    std::vector<float> samples(21, 10.0f);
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
    EXPECT_TRUE(Same(big.GetPixelColor(44, big.GetYFlip(20)), testimg::Rgb(255, 0, 0)));

    ROI_ELEM point;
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
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(img.SetDateTime());
    std::tm t{};
    localtime_r(&before, &t);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900);
    EXPECT_EQ(img.GetDateLog(), expected); // may differ once a day, at midnight
    EXPECT_EQ(img.GetTimeLog().size(), 8u);

    CxImage photo = Solid(2, 2, testimg::Rgb(0, 0, 0));
    EXPECT_FALSE(photo.SetDateTime());
    EXPECT_EQ(photo.GetDateLog(), "");
}

TEST(MosaicData, FileKindsTellDerivedResultsApart) {
    CxImage img = MakeThermal(6, 4);
    for (int kind : {0, 2, 3}) {
        img.SetTypeFile(kind);
        EXPECT_EQ(img.IsDOFile(), kind == 2);
        EXPECT_EQ(img.IsMIRFile(), kind == 3);
    }
}

} // namespace
