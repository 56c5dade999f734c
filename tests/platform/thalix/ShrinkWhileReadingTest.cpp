#include "TestImages.h"

#include "platform/thalix/codecs/Codecs.h"
#include "support/RunProgram.h"

#include <tiffio.h>

using namespace testimg;

namespace {

// A noisy picture whose every block averages to something else, so a
// misplaced row, column or block shows.
CxImage Noisy(std::uint32_t w, std::uint32_t h, std::uint32_t bpp = 24) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    if (bpp == 8) {
        std::vector<RGBQUAD> pal(256);
        for (int i = 0; i < 256; ++i)
            pal[std::size_t(i)] = Rgb(i, 255 - i, (i * 7) & 0xFF);
        img.SetPalette(pal.data(), 256);
    }
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t v = (x * 37 + y * 11 + (x * y) % 13) & 0xFF;
            if (bpp == 8)
                img.SetPixelIndex(long(x), long(y), std::uint8_t(v));
            else
                img.SetPixelColor(long(x), long(y),
                                  Rgb(int(v), int((v * 3 + y) & 0xFF), int(x & 0xFF)));
        }
    return img;
}

// Writes the picture with libtiff in a layout the program's writer never
// uses: tiles, or rows stored from the bottom, or one deflated strip.
void WriteTiff(const std::string& path, CxImage& img, bool tiled, std::uint16_t orientation) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    // Stored row y: the picture's top row first, or its bottom row first.
    const auto stored = [&](std::uint32_t y, std::uint8_t* out) {
        const std::uint32_t top = orientation == ORIENTATION_BOTLEFT ? h - 1 - y : y;
        const std::uint8_t* src = img.GetBits(img.GetYFlip(top));
        for (std::uint32_t x = 0; x < w; ++x) {
            out[3 * x] = src[3 * x + 2];
            out[3 * x + 1] = src[3 * x + 1];
            out[3 * x + 2] = src[3 * x];
        }
    };
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<std::uint8_t> row(std::size_t{w} * 3), tile(16 * 16 * 3);
        for (std::uint32_t ty = 0; ty < h; ty += 16)
            for (std::uint32_t tx = 0; tx < w; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = ty; y < std::min(h, ty + 16); ++y) {
                    stored(y, row.data());
                    for (std::uint32_t x = tx; x < std::min(w, tx + 16); ++x)
                        std::memcpy(&tile[((y - ty) * 16 + (x - tx)) * 3], &row[3 * x], 3);
                }
                ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
        std::vector<std::uint8_t> row(std::size_t{w} * 3);
        for (std::uint32_t y = 0; y < h; ++y) {
            stored(y, row.data());
            ASSERT_GE(TIFFWriteScanline(tif, row.data(), y, 0), 0);
        }
    }
    TIFFClose(tif);
}

// A noisy picture with alpha whose blocks of 5 mix opaque, partly and
// wholly transparent pixels; the top left 10 x 10 is all transparent.
CxImage NoisyAlpha(std::uint32_t w, std::uint32_t h) {
    CxImage img = Noisy(w, h);
    EXPECT_TRUE(img.IncreaseBpp(32));
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(img.GetYFlip(y));
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t v = (x * 53 + y * 29) % 7;
            row[4 * x + 3] = x < 10 && y < 10 ? 0 : v < 2 ? 0 : v < 4 ? 255 : std::uint8_t(v * 36);
        }
    }
    return img;
}

enum class TiffAlpha { Contiguous, Tiles, Planes, PremultipliedPlanes };

// Writes a picture with alpha with libtiff: whole pixels in strips or in
// tiles, or each sample in its own plane, straight or premultiplied.
void WriteRgbaTiff(const std::string& path, CxImage& img, TiffAlpha layout) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    const bool planes = layout == TiffAlpha::Planes || layout == TiffAlpha::PremultipliedPlanes;
    const bool premultiplied = layout == TiffAlpha::PremultipliedPlanes;
    const std::uint16_t extra = premultiplied ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Sample s of stored row y, red first.
    const auto sample = [&](std::uint32_t x, std::uint32_t y, int s) {
        const std::uint8_t* p = img.GetBits(img.GetYFlip(y)) + 4 * x;
        const int v = s == 3 ? p[3] : p[2 - s];
        return std::uint8_t(premultiplied && s < 3 ? (v * p[3] + 127) / 255 : v);
    };
    if (layout == TiffAlpha::Tiles) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<std::uint8_t> tile(16 * 16 * 4);
        for (std::uint32_t ty = 0; ty < h; ty += 16)
            for (std::uint32_t tx = 0; tx < w; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = ty; y < std::min(h, ty + 16); ++y)
                    for (std::uint32_t x = tx; x < std::min(w, tx + 16); ++x)
                        for (int s = 0; s < 4; ++s)
                            tile[((y - ty) * 16 + (x - tx)) * 4 + s] = sample(x, y, s);
                ASSERT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<std::uint8_t> row(std::size_t{w} * 4);
        for (int plane = 0; plane < (planes ? 4 : 1); ++plane)
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x)
                    for (int s = 0; s < 4; ++s)
                        if (!planes)
                            row[4 * x + s] = sample(x, y, s);
                        else if (s == plane)
                            row[x] = sample(x, y, s);
                ASSERT_GE(TIFFWriteScanline(tif, row.data(), y, std::uint16_t(plane)), 0);
            }
    }
    TIFFClose(tif);
}

struct Case {
    const char* name;
    int type;
    std::uint32_t bpp = 24;
    bool tiled = false;
    std::uint16_t orientation = 0; // 0: the program's own writer
    bool interlaced = false;
};

} // namespace

// Each layout read small gives the block means of the picture read whole.
TEST(ShrinkWhileReading, EveryLayoutGivesTheBlockMeansOfTheWholePicture) {
    TempDir dir;
    const Case cases[] = {
        {"rgb strips.tif", kFormatTif},
        {"palette strips.tif", kFormatTif, 8},
        {"one deflated strip.tif", kFormatTif, 24, false, ORIENTATION_TOPLEFT},
        {"rows from the bottom.tif", kFormatTif, 24, false, ORIENTATION_BOTLEFT},
        {"tiles.tif", kFormatTif, 24, true, ORIENTATION_TOPLEFT},
        {"rgb.png", kFormatPng},
        {"palette.png", kFormatPng, 8},
        {"interlaced.png", kFormatPng, 24, false, 0, true},
    };
    // 203 x 157 read to cover 40 x 30: blocks of 5, the last ones partial.
    constexpr std::uint32_t kW = 203, kH = 157;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage picture = Noisy(kW, kH, c.bpp);
        const std::string path = (dir.path() / c.name).string();
        if (c.orientation != 0) {
            WriteTiff(path, picture, c.tiled, c.orientation);
        } else {
            picture.SetCodecOption(c.interlaced ? 1 : 0, kFormatPng);
            ASSERT_TRUE(picture.Save(path, c.type)) << picture.GetLastError();
        }
        CxImage full;
        ASSERT_TRUE(full.Load(path, c.type)) << full.GetLastError();
        CxImage small;
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(small.LoadForThumb(path, c.type, 40, 30, &w, &h)) << small.GetLastError();
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        const CxImage expected = BlockMeans(full, 5, c.interlaced);
        ASSERT_EQ(small.GetWidth(), expected.GetWidth());
        ASSERT_EQ(small.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(small, expected), 1);
    }

    // A picture no larger than the box is read whole.
    CxImage tiny = Noisy(50, 40);
    const std::string path = (dir.path() / "tiny.png").string();
    ASSERT_TRUE(tiny.Save(path, kFormatPng));
    CxImage small;
    ASSERT_TRUE(small.LoadForThumb(path, kFormatPng, 40, 30));
    EXPECT_EQ(small.GetWidth(), 50u);
}

// A turned or mirrored page is shrunk as it is shown: its blocks count from
// the shown picture's top left whichever corner its stored rows start at, so
// on a page of no whole number of blocks the partial blocks lie at the shown
// right and bottom, in strips and in tiles.
TEST(ShrinkWhileReading, EveryOrientationCountsBlocksFromTheShownTopLeft) {
    TempDir dir;
    CxImage picture = Noisy(203, 157);
    for (std::uint16_t o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o) {
        for (const bool tiled : {false, true}) {
            SCOPED_TRACE(std::to_string(o) + (tiled ? " tiles" : " strips"));
            const std::string path = (dir.path() / "a.tif").string();
            WriteTiff(path, picture, tiled, o);
            CxImage full;
            ASSERT_TRUE(full.Load(path, kFormatTif)) << full.GetLastError();
            // The box turns with the page: blocks of 5 either way.
            const bool turned = o >= ORIENTATION_LEFTTOP;
            CxImage small;
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(
                small.LoadForThumb(path, kFormatTif, turned ? 30 : 40, turned ? 40 : 30, &w, &h))
                << small.GetLastError();
            EXPECT_EQ(w, full.GetWidth());
            EXPECT_EQ(h, full.GetHeight());
            const CxImage expected = BlockMeans(full, 5);
            ASSERT_EQ(small.GetWidth(), expected.GetWidth());
            ASSERT_EQ(small.GetHeight(), expected.GetHeight());
            EXPECT_LE(MaxDiff(small, expected), 1);
        }
    }
}

// Blocks taller than a 16-bit sum of bytes holds (257 rows of white) still
// average right, and rows too wide to be added down in the cache are summed
// across with their colours in place: a white picture stays white, a noisy
// one gives its block means.
TEST(ShrinkWhileReading, TallBlocksAndWideRowsGiveTheBlockMeans) {
    struct Size {
        std::uint32_t w, h, boxW, boxH, block;
    };
    // 600 x 560 to cover 2 x 2: blocks of 280; 5700 x 23 to cover 20 x 2:
    // blocks of 11, the last ones partial.
    const Size sizes[] = {{600, 560, 2, 2, 280}, {5700, 23, 20, 2, 11}};
    TempDir dir;
    for (const Size& z : sizes) {
        CxImage white;
        ASSERT_TRUE(white.Create(z.w, z.h, 24));
        std::fill(white.GetBits(0), white.GetBits(0) + std::size_t{white.GetEffWidth()} * z.h,
                  std::uint8_t{255});
        CxImage noisy = Noisy(z.w, z.h);
        for (CxImage* picture : {&white, &noisy}) {
            for (const bool tiled : {false, true}) {
                SCOPED_TRACE(std::to_string(z.w) + (picture == &white ? " white" : " noisy") +
                             (tiled ? " tiles" : " strips"));
                const std::string path = (dir.path() / "big.tif").string();
                WriteTiff(path, *picture, tiled, ORIENTATION_TOPLEFT);
                CxImage full;
                ASSERT_TRUE(full.Load(path, kFormatTif)) << full.GetLastError();
                CxImage small;
                ASSERT_TRUE(small.LoadForThumb(path, kFormatTif, z.boxW, z.boxH))
                    << small.GetLastError();
                const CxImage expected = BlockMeans(full, z.block);
                ASSERT_EQ(small.GetWidth(), expected.GetWidth());
                ASSERT_EQ(small.GetHeight(), expected.GetHeight());
                EXPECT_LE(MaxDiff(small, expected), 1);
            }
        }
    }
}

// With alpha, each layout read small gives the alpha-weighted block means of
// the picture read whole: the colour transparent pixels hide stays out.
TEST(ShrinkWhileReading, ColoursAreWeightedByTheirAlpha) {
    struct AlphaCase {
        const char* name;
        int type;
        TiffAlpha layout = TiffAlpha::Contiguous;
        bool interlaced = false;
    };
    const AlphaCase cases[] = {
        {"alpha.png", kFormatPng},
        {"interlaced alpha.png", kFormatPng, TiffAlpha::Contiguous, true},
        {"alpha strips.tif", kFormatTif},
        {"alpha tiles.tif", kFormatTif, TiffAlpha::Tiles},
        {"alpha planes.tif", kFormatTif, TiffAlpha::Planes},
        {"premultiplied planes.tif", kFormatTif, TiffAlpha::PremultipliedPlanes},
    };
    TempDir dir;
    constexpr std::uint32_t kW = 203, kH = 157;
    CxImage picture = NoisyAlpha(kW, kH);
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        if (c.type == kFormatTif) {
            WriteRgbaTiff(path, picture, c.layout);
        } else {
            picture.SetCodecOption(c.interlaced ? 1 : 0, kFormatPng);
            ASSERT_TRUE(picture.Save(path, c.type)) << picture.GetLastError();
        }
        CxImage full;
        ASSERT_TRUE(full.Load(path, c.type)) << full.GetLastError();
        ASSERT_EQ(full.GetBpp(), 32u);
        CxImage small;
        ASSERT_TRUE(small.LoadForThumb(path, c.type, 40, 30)) << small.GetLastError();
        ASSERT_EQ(small.GetBpp(), 32u);
        const CxImage expected = BlockMeans(full, 5, c.interlaced);
        ASSERT_EQ(small.GetWidth(), expected.GetWidth());
        ASSERT_EQ(small.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(small, expected), 1);
        EXPECT_LE(MaxAlphaDiff(small, expected), 1);
    }
}

// Blocks of opaque pixels with alpha, of clear and opaque ones, and wider
// than 512 pixels: each still the alpha-weighted block mean.
TEST(ShrinkWhileReading, OpaqueAndWideBlocksWithAlphaGiveTheBlockMeans) {
    struct Size {
        std::uint32_t w, h, boxW, boxH, block;
    };
    const Size sizes[] = {{203, 157, 40, 30, 5}, {1300, 600, 2, 1, 600}};
    TempDir dir;
    for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(z.w) + " x " + std::to_string(z.h));
        // The top half opaque, bright enough for a wide block's sums to
        // pass 16 bits; below, clear and opaque pixels mixed.
        CxImage picture = NoisyAlpha(z.w, z.h);
        for (std::uint32_t y = 0; y < z.h / 2 + 3; ++y) {
            std::uint8_t* row = picture.GetBits(picture.GetYFlip(y));
            for (std::uint32_t x = 0; x < z.w; ++x) {
                row[4 * x] = static_cast<std::uint8_t>(row[4 * x] | 0xF0);
                row[4 * x + 3] = 255;
            }
        }
        const std::string path = (dir.path() / "half opaque.png").string();
        ASSERT_TRUE(picture.Save(path, kFormatPng)) << picture.GetLastError();
        CxImage full;
        ASSERT_TRUE(full.Load(path, kFormatPng)) << full.GetLastError();
        CxImage small;
        ASSERT_TRUE(small.LoadForThumb(path, kFormatPng, z.boxW, z.boxH)) << small.GetLastError();
        const CxImage expected = BlockMeans(full, z.block);
        ASSERT_EQ(small.GetWidth(), expected.GetWidth());
        ASSERT_EQ(small.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(small, expected), 1);
        EXPECT_LE(MaxAlphaDiff(small, expected), 1);
    }
}

// Columns of transparent red between opaque white ones make a white
// thumbnail, not a pink one, whichever way the file is read small: shrunk
// while read, or read whole and then shrunk, in every format with alpha.
TEST(ShrinkWhileReading, ThumbnailsShowNoColourOfTransparentPixels) {
    TempDir dir;
    const auto striped = [](std::uint32_t w, std::uint32_t h) {
        CxImage img;
        EXPECT_TRUE(img.Create(w, h, 32));
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = img.GetBits(y);
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t white = x % 2 == 1 ? 255 : 0;
                const std::uint8_t px[4] = {white, white, 255, white};
                std::copy(px, px + 4, row + 4 * x);
            }
        }
        return img;
    };
    CxImage large = striped(400, 300), small = striped(120, 90);
    const std::string largePng = (dir.path() / "large.png").string();
    const std::string smallPng = (dir.path() / "small.png").string();
    ASSERT_TRUE(large.Save(largePng, kFormatPng)) << large.GetLastError();
    ASSERT_TRUE(small.Save(smallPng, kFormatPng)) << small.GetLastError();
    const std::string tif = (dir.path() / "large.tif").string();
    WriteRgbaTiff(tif, large, TiffAlpha::Contiguous);
    // ImageMagick writes bitmaps with an alpha mask and 32-bit TGA.
    const std::string bmp = (dir.path() / "small.bmp").string();
    const std::string tga = (dir.path() / "small.tga").string();
    for (const std::string& out : {bmp, tga}) {
        const ProgramRun run = RunProgram({ORX_IM_CONVERT, smallPng, out});
        ASSERT_TRUE(run.Ok()) << "convert: " << run.Failure();
    }
    const std::pair<std::string, int> files[] = {
        {largePng, kFormatPng}, {smallPng, kFormatPng}, {tif, kFormatTif},
        {bmp, kFormatBmp},      {tga, kFormatTga},
    };
    for (const auto& [path, type] : files) {
        SCOPED_TRACE(path);
        CxImage thumb;
        ASSERT_TRUE(thumb.LoadForThumb(path, type, 100, 75)) << thumb.GetLastError();
        ASSERT_EQ(thumb.GetBpp(), 32u);
        ASSERT_TRUE(thumb.ThumbSmart(100, 75, 1)) << thumb.GetLastError();
        int darkest = 255;
        for (std::uint32_t y = 0; y < thumb.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < thumb.GetWidth(); ++x) {
                const RGBQUAD c = thumb.GetPixelColor(x, y);
                darkest = std::min({darkest, int(c.rgbRed), int(c.rgbGreen), int(c.rgbBlue)});
            }
        EXPECT_GE(darkest, 254);
    }
}
