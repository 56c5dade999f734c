#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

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

} // namespace
