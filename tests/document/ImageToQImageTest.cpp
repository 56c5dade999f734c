#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <vector>

namespace {

std::uint32_t Mix(std::uint32_t v) {
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

// Pixels and palette of no pattern a wrong lane or row order could match.
CxImage Scrambled(std::uint32_t w, std::uint32_t h, std::uint32_t bpp, std::uint32_t seed) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    if (bpp <= 8) {
        std::vector<RGBQUAD> pal(1u << bpp);
        for (std::uint32_t i = 0; i < pal.size(); ++i) {
            const std::uint32_t v = Mix(i * 7 + seed);
            pal[i] = RGBQUAD{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), 0};
        }
        img.SetPalette(pal.data(), static_cast<long>(pal.size()));
    }
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t v = Mix(y * w + x + seed);
            if (bpp <= 8)
                img.SetPixelIndex(x, y, std::uint8_t(v % (1u << bpp)));
            else
                img.SetPixelColor(
                    x, y, RGBQUAD{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), 0});
        }
    return img;
}

int Mismatches(const CxImage& img, const QImage& shown) {
    int wrong = 0;
    const long h = long(img.GetHeight());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < long(img.GetWidth()); ++x) {
            // The library keeps rows from the bottom, Qt from the top.
            const RGBQUAD c = img.GetPixelColor(x, h - 1 - y);
            wrong += shown.pixel(int(x), int(y)) != qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    return wrong;
}

TEST(ImageToQImage, EveryDepthShowsItsColoursTopRowFirst) {
    // 8-bit rows of 64-pixel steps and a tail; the last picture is large
    // enough to be converted in bands on several threads.
    const struct {
        std::uint32_t bpp, w, h;
    } cases[] = {{1, 195, 40},  {4, 195, 40},  {8, 195, 40},
                 {24, 195, 40}, {32, 195, 40}, {8, 260, 4100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpp);
        const CxImage img = Scrambled(c.w, c.h, c.bpp, c.bpp);
        const QImage shown = ImageToQImage(img);
        ASSERT_EQ(shown.size(), QSize(int(c.w), int(c.h)));
        EXPECT_EQ(Mismatches(img, shown), 0);
    }
    EXPECT_TRUE(ImageToQImage(CxImage()).isNull());
}

TEST(ImageToQImage, RebuildingReusesThePixelsButNeverThoseOfACopy) {
    const CxImage first = Scrambled(131, 7, 8, 1), second = Scrambled(131, 7, 8, 2);
    QImage picture;
    ImageToQImage(first, picture);
    const uchar* buffer = picture.constBits();
    ImageToQImage(second, picture);
    EXPECT_EQ(picture.constBits(), buffer);
    EXPECT_EQ(Mismatches(second, picture), 0);

    const QImage painted = picture; // a copy someone still paints
    ImageToQImage(first, picture);
    EXPECT_EQ(Mismatches(first, picture), 0);
    EXPECT_EQ(Mismatches(second, painted), 0);

    ImageToQImage(Scrambled(5, 3, 8, 3), picture);
    EXPECT_EQ(picture.size(), QSize(5, 3));
    ImageToQImage(CxImage(), picture);
    EXPECT_TRUE(picture.isNull());
}

TEST(ImageToQImage, BlendLayersShowTheBackgroundOpaqueAndTheClearIndexSeeThrough) {
    // A row of one pixel, rows of an odd width, and a picture large enough
    // to be converted in bands on several threads.
    const struct { std::uint32_t w, h; } cases[] = {{1, 1}, {131, 7}, {260, 4100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        CxImage img = Scrambled(c.w, c.h, 8, c.w);
        Fusion::Picture bg;
        bg.width = c.w;
        bg.height = c.h;
        bg.bgr.resize(std::size_t{c.w} * c.h * 3);
        for (std::size_t i = 0; i < bg.bgr.size(); ++i)
            bg.bgr[i] = std::uint8_t(Mix(std::uint32_t(i) + 99));
        img.GetFusionData()->SetBackground(bg);

        QImage back;
        ASSERT_TRUE(BackgroundToQImage(img, back));
        ASSERT_EQ(back.size(), QSize(int(c.w), int(c.h)));
        int wrong = 0;
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w; ++x) {
                // Rows from the bottom, blue first.
                const std::uint8_t* p = bg.bgr.data() + (std::size_t{c.h - 1 - y} * c.w + x) * 3;
                wrong += back.pixel(int(x), int(y)) != qRgb(p[2], p[1], p[0]);
            }
        EXPECT_EQ(wrong, 0);

        // A picture without temperatures: the see-through entry is the hole.
        // The image's own transparent colour plays no part.
        QImage picture;
        img.SetTransIndex(img.GetPixelIndex(0, 0) ^ 2);
        ImageToQImageBlend(img, picture);
        ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
        wrong = 0;
        for (long y = 0; y < long(c.h); ++y)
            for (long x = 0; x < long(c.w); ++x) {
                const long row = long(c.h) - 1 - y;
                const RGBQUAD colour = img.GetPixelColor(x, row);
                const bool seeThrough = img.GetPixelIndex(x, row) == CxImage::kMixSeeThroughIndex;
                wrong += picture.pixel(int(x), int(y)) !=
                         (seeThrough ? 0u : qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue));
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A thermogram drawn as a blend is see-through exactly where its temperature
// lies outside the blend range, a pixel without a value too; elsewhere it
// shows its own colours, the see-through entry's raised to the next. A copy
// marked for the exports has the same holes and colours, and the picture
// itself is never touched. The buffer of the last call serves the next.
TEST(ImageToQImage, ABlendIsSeeThroughExactlyWhereTheTemperatureLeavesItsRange) {
    const struct { std::uint32_t w, h; } cases[] = {{1, 1}, {131, 7}, {260, 4100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        CxImage img = Scrambled(c.w, c.h, 8, c.w + 5);
        ASSERT_TRUE(img.CreateThermalLayer());
        // Every index (0 among them) under every temperature, some without one.
        for (std::uint32_t y = 0; y < c.h; ++y)
            for (std::uint32_t x = 0; x < c.w; ++x) {
                const std::uint32_t v = Mix(y * 977 + x * 13 + 7);
                ASSERT_TRUE(img.SetThermalValue(long(x), long(y),
                                                v % 50 == 0 ? double(CxImage::kNoValue)
                                                            : 5.0 + double(v % 400) / 10.0));
                if (x == 0 && y == 0)
                    img.SetPixelIndex(0, 0, 0); // a covered or clear entry 0 in every case
            }
        const CxImage before(img);
        QImage picture;
        for (const auto& range :
             {std::pair{12.0, 30.0}, std::pair{-10.0, 100.0}, std::pair{20.0, 20.5}}) {
            SCOPED_TRACE(range.first);
            img.SetMixRange(range.first, range.second);
            ImageToQImageBlend(img, picture);
            ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
            ASSERT_EQ(picture.size(), QSize(int(c.w), int(c.h)));
            CxImage marked(img);
            ASSERT_TRUE(marked.MarkMixSeeThrough());
            EXPECT_EQ(marked.GetTransIndex(), CxImage::kMixSeeThroughIndex);
            int wrong = 0, wrongCopy = 0, clear = 0;
            for (long y = 0; y < long(c.h); ++y)
                for (long x = 0; x < long(c.w); ++x) {
                    const long row = long(c.h) - 1 - y;
                    const float t = img.GetThermalValue(x, row);
                    const bool covered = t >= range.first && t <= range.second;
                    const std::uint8_t index = img.GetPixelIndex(x, row);
                    const RGBQUAD colour = img.GetPaletteColor(std::max<std::uint8_t>(index, 1));
                    const QRgb drawn =
                        covered ? qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue) : 0u;
                    clear += !covered;
                    wrong += picture.pixel(int(x), int(y)) != drawn;
                    const std::uint8_t m = marked.GetPixelIndex(x, row);
                    const RGBQUAD mc = marked.GetPaletteColor(m);
                    wrongCopy += (m == 0 ? 0u : qRgb(mc.rgbRed, mc.rgbGreen, mc.rgbBlue)) != drawn;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongCopy, 0);
            if (c.w > 1)
                EXPECT_GT(clear, 0);
            EXPECT_EQ(Mismatches(before, ImageToQImage(img)), 0) << "the picture is untouched";
        }
    }
}

} // namespace
