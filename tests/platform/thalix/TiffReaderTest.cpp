#include "TestImages.h"

#include "platform/thalix/codecs/Codecs.h"

#include <cstring>
#include <tiffio.h>
#include <zlib.h>

using namespace testimg;

namespace {

// The reader's work limit for one test.
class WorkLimit {
public:
    explicit WorkLimit(std::uint64_t bytes) : m_old(codecs::TiffWorkBytes()) {
        codecs::SetTiffWorkBytes(bytes);
    }
    ~WorkLimit() { codecs::SetTiffWorkBytes(m_old); }
    WorkLimit(const WorkLimit&) = delete;
    WorkLimit& operator=(const WorkLimit&) = delete;

private:
    std::uint64_t m_old;
};

constexpr std::uint16_t kNoExtra = 0xFFFF;

struct Layout {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t bits, samples, photometric;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t rowsPerStrip = 7; // 0: tiles of 16 x 16
    std::uint16_t extra = kNoExtra;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

// Sample s of stored pixel (x, y): a different value in every channel, row
// and column, spread over the sample's whole range.
std::uint32_t Sample(const Layout& l, std::uint32_t x, std::uint32_t y, std::uint32_t s) {
    const std::uint32_t v = (x * 37 + y * 11 + s * 71) & 0xFF;
    if (l.bits == 16) {
        return v * 257 ^ (x & 0xFF);
    }
    return v >> (8 - l.bits);
}

// Packs the samples of stored rows [y0, y0 + rows) and columns [x0, x0 + w)
// of one plane (-1: all samples of a pixel together).
std::vector<std::uint8_t> Pack(const Layout& l, std::uint32_t x0, std::uint32_t y0, std::uint32_t w,
                               std::uint32_t rows, int plane) {
    const std::uint32_t perPixel = plane < 0 ? l.samples : 1;
    const std::size_t rowBytes = (std::size_t{w} * perPixel * l.bits + 7) / 8;
    std::vector<std::uint8_t> out(rowBytes * rows, 0);
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* row = out.data() + r * rowBytes;
        for (std::uint32_t x = 0; x < w; ++x) {
            for (std::uint32_t k = 0; k < perPixel; ++k) {
                const std::uint32_t s = plane < 0 ? k : static_cast<std::uint32_t>(plane);
                const std::uint32_t in =
                    x0 + x < l.width && y0 + r < l.height ? Sample(l, x0 + x, y0 + r, s) : 0;
                const std::size_t at = std::size_t{x} * perPixel + k;
                if (l.bits == 16) {
                    const std::uint16_t v = static_cast<std::uint16_t>(in);
                    std::memcpy(row + 2 * at, &v, 2);
                } else if (l.bits == 8) {
                    row[at] = static_cast<std::uint8_t>(in);
                } else {
                    const std::size_t bit = at * l.bits;
                    row[bit / 8] |= static_cast<std::uint8_t>(in << (8 - l.bits - bit % 8));
                }
            }
        }
    }
    return out;
}

void WriteTiff(const fs::path& path, const Layout& l) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 l.compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : l.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    if (l.extra != kNoExtra) {
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &l.extra);
    }
    std::vector<std::uint16_t> map[3];
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        for (int c = 0; c < 3; ++c) {
            for (std::uint32_t i = 0; i < (1u << l.bits); ++i) {
                map[c].push_back(static_cast<std::uint16_t>(((i * (c + 3) * 29) & 0xFF) * 257));
            }
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    if (l.compression == COMPRESSION_JPEG) {
        // Colour goes in as RGB; libtiff stores it as subsampled YCbCr.
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    if (l.rowsPerStrip == 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        for (int p = 0; p < planes; ++p) {
            for (std::uint32_t y = 0; y < l.height; y += 16) {
                for (std::uint32_t x = 0; x < l.width; x += 16) {
                    auto tile = Pack(l, x, y, 16, 16, planes > 1 ? p : -1);
                    ASSERT_GE(
                        TIFFWriteTile(tif, tile.data(), x, y, 0, static_cast<std::uint16_t>(p)), 0);
                }
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
        const std::uint32_t strips = (l.height + l.rowsPerStrip - 1) / l.rowsPerStrip;
        for (int p = 0; p < planes; ++p) {
            for (std::uint32_t i = 0; i < strips; ++i) {
                const std::uint32_t y = i * l.rowsPerStrip;
                const std::uint32_t rows = std::min(l.rowsPerStrip, l.height - y);
                auto strip = Pack(l, 0, y, l.width, rows, planes > 1 ? p : -1);
                ASSERT_GE(TIFFWriteEncodedStrip(tif, i + static_cast<std::uint32_t>(p) * strips,
                                                strip.data(), static_cast<tmsize_t>(strip.size())),
                          0);
            }
        }
    }
    TIFFClose(tif);
}

// The picture as libtiff's own whole-picture RGBA reader gives it, bottom
// row first, as the program read every colour TIFF until now.
std::vector<std::uint32_t> Reference(const fs::path& path, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint32_t> raster(std::size_t{w} * h);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (tif != nullptr) {
        EXPECT_EQ(TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_BOTLEFT, 0), 1);
        TIFFClose(tif);
    }
    return raster;
}

// Every pixel of the image against the reference; alpha where it kept one.
void ExpectSamePixels(const CxImage& img, const std::vector<std::uint32_t>& ref) {
    int wrong = 0;
    for (std::uint32_t y = 0; y < img.GetHeight() && wrong < 5; ++y) {
        for (std::uint32_t x = 0; x < img.GetWidth() && wrong < 5; ++x) {
            const std::uint32_t r = ref[std::size_t{y} * img.GetWidth() + x];
            const RGBQUAD p = img.GetPixelColor(x, y);
            const int a = img.GetBpp() == 32 ? img.GetBits(y)[x * 4 + 3] : int(TIFFGetA(r));
            if (p.rgbRed != TIFFGetR(r) || p.rgbGreen != TIFFGetG(r) || p.rgbBlue != TIFFGetB(r) ||
                a != int(TIFFGetA(r))) {
                ADD_FAILURE() << "pixel " << x << "," << y
                              << " (from the bottom): " << int(p.rgbRed) << " " << int(p.rgbGreen)
                              << " " << int(p.rgbBlue) << " " << a << ", libtiff " << TIFFGetR(r)
                              << " " << TIFFGetG(r) << " " << TIFFGetB(r) << " " << TIFFGetA(r);
                ++wrong;
            }
        }
    }
}

class TiffLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(TiffLayouts, ReadLikeLibtiffsWholePictureReader) {
    const Layout& l = GetParam();
    TempDir dir;
    const fs::path path = dir / "a.tif";
    WriteTiff(path, l);
    CxImage img;
    ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), l.width);
    ASSERT_EQ(img.GetHeight(), l.height);
    ExpectSamePixels(img, Reference(path, l.width, l.height));
}

constexpr std::uint16_t kRgb = PHOTOMETRIC_RGB, kGrey = PHOTOMETRIC_MINISBLACK,
                        kPal = PHOTOMETRIC_PALETTE;

INSTANTIATE_TEST_SUITE_P(
    Tiff, TiffLayouts,
    ::testing::Values(
        Layout{"rgb8_strips", 37, 21, 8, 3, kRgb},
        Layout{"rgb8_one_deflate_strip_bottom_up", 37, 21, 8, 3, kRgb, PLANARCONFIG_CONTIG,
               ORIENTATION_BOTLEFT, COMPRESSION_ADOBE_DEFLATE, 21},
        Layout{"rgb8_right_to_left", 37, 21, 8, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPRIGHT},
        Layout{"rgb8_transposed_bottom_right", 37, 21, 8, 3, kRgb, PLANARCONFIG_CONTIG,
               ORIENTATION_RIGHTBOT, COMPRESSION_LZW},
        Layout{"rgba8_premultiplied_lzw", 37, 21, 8, 4, kRgb, PLANARCONFIG_CONTIG,
               ORIENTATION_TOPLEFT, COMPRESSION_LZW, 7, EXTRASAMPLE_ASSOCALPHA},
        Layout{"rgba8_straight", 37, 21, 8, 4, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_NONE, 7, EXTRASAMPLE_UNASSALPHA},
        Layout{"rgba8_unspecified", 37, 21, 8, 4, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_NONE, 7, EXTRASAMPLE_UNSPECIFIED},
        Layout{"rgb16_deflate", 37, 21, 16, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_ADOBE_DEFLATE},
        Layout{"rgb8_tiles", 37, 21, 8, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_NONE, 0},
        Layout{"rgb8_tiles_left_bottom", 37, 21, 8, 3, kRgb, PLANARCONFIG_CONTIG,
               ORIENTATION_LEFTBOT, COMPRESSION_PACKBITS, 0},
        Layout{"rgb8_planes", 37, 21, 8, 3, kRgb, PLANARCONFIG_SEPARATE},
        Layout{"rgb16_planes_tiles", 37, 21, 16, 3, kRgb, PLANARCONFIG_SEPARATE,
               ORIENTATION_BOTLEFT, COMPRESSION_NONE, 0},
        Layout{"jpeg_ycbcr", 48, 32, 8, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_JPEG, 16},
        Layout{"grey8", 37, 21, 8, 1, kGrey},
        Layout{"grey8_bottom_up", 37, 21, 8, 1, kGrey, PLANARCONFIG_CONTIG, ORIENTATION_BOTLEFT},
        Layout{"grey4", 37, 21, 4, 1, kGrey}, Layout{"grey16", 37, 21, 16, 1, kGrey},
        Layout{"palette8", 37, 21, 8, 1, kPal, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_LZW},
        Layout{"palette8_tiles", 37, 21, 8, 1, kPal, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
               COMPRESSION_NONE, 0},
        Layout{"palette4", 37, 21, 4, 1, kPal}),
    [](const auto& info) { return std::string(info.param.name); });

// Under a tight limit the rows come a few at a time, each strip or tile read
// again for each band, with the same result; tighter still, the page is
// refused before its picture is made, saying why.
TEST(TiffReader, BandsWithinTheWorkLimit) {
    struct Case {
        Layout layout;
        std::uint64_t buffer; // libtiff's strip or tile buffer
    };
    const Case cases[] = {
        {Layout{"one_strip_rgb16", 200, 160, 16, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_BOTLEFT,
                COMPRESSION_ADOBE_DEFLATE, 160},
         200 * 160 * 6},
        {Layout{"tiles_rgb8", 200, 160, 8, 3, kRgb, PLANARCONFIG_CONTIG, ORIENTATION_TOPLEFT,
                COMPRESSION_PACKBITS, 0},
         16 * 16 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        TempDir dir;
        const fs::path path = dir / "a.tif";
        WriteTiff(path, c.layout);
        const std::uint64_t row = 200 * 4;
        {
            WorkLimit limit(c.buffer + 12 * row); // bands of 12 rows
            CxImage img;
            ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
            ExpectSamePixels(img, Reference(path, 200, 160));
        }
        if (c.layout.rowsPerStrip != 0) {
            WorkLimit limit(c.buffer + 8 * row); // 20 passes over the strip
            CxImage img;
            EXPECT_FALSE(img.Load(path.string(), kFormatTif));
            EXPECT_NE(std::string(img.GetLastError()).find("besides its pixels"), std::string::npos)
                << img.GetLastError();
            EXPECT_FALSE(img.IsValid());
        }
    }
}

// A strip that cannot be decoded leaves its rows empty, as libtiff's own
// reader leaves them, and the strips after it are read; a page none of whose
// strips can be decoded is refused.
TEST(TiffReader, DamagedStripsAreSkipped) {
    const Layout l{"three_strips",
                   37,
                   21,
                   8,
                   3,
                   kRgb,
                   PLANARCONFIG_CONTIG,
                   ORIENTATION_TOPLEFT,
                   COMPRESSION_ADOBE_DEFLATE,
                   7};
    TempDir dir;
    const fs::path path = dir / "a.tif";
    WriteTiff(path, l);
    const auto ref = Reference(path, l.width, l.height);
    std::vector<std::uint64_t> offsets;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) {
        offsets.push_back(TIFFGetStrileOffset(tif, i));
    }
    TIFFClose(tif);
    auto bytes = ReadFile(path);
    const auto breakStrip = [&](std::uint32_t i) {
        std::memset(bytes.data() + offsets[i], 0xFF, 8); // no zlib header
    };
    breakStrip(1);
    WriteFile(path, bytes);
    CxImage img;
    ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
    for (std::uint32_t top = 0; top < l.height; ++top) {
        const std::uint32_t y = img.GetYFlip(top);
        for (std::uint32_t x = 0; x < l.width; ++x) {
            const RGBQUAD p = img.GetPixelColor(x, y);
            if (top / 7 == 1) {
                EXPECT_EQ(p.rgbRed + p.rgbGreen + p.rgbBlue, 0) << x << "," << top;
            } else {
                EXPECT_EQ(p.rgbRed, TIFFGetR(ref[std::size_t{y} * l.width + x])) << x << "," << top;
            }
        }
    }
    breakStrip(0);
    breakStrip(2);
    WriteFile(path, bytes);
    EXPECT_FALSE(img.Load(path.string(), kFormatTif));
    EXPECT_STRNE(img.GetLastError(), "");
}

// 16384 x 16384 RGB, the program's pixel limit, in one deflated strip of
// 768 MB that compresses to under a megabyte: each stored row is one grey
// level, the left and right halves different.
std::vector<std::uint8_t> HugeStrip(std::uint32_t side) {
    std::vector<std::uint8_t> row(std::size_t{side} * 3), out;
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    std::vector<std::uint8_t> chunk(1 << 16);
    for (std::uint32_t y = 0; y < side; ++y) {
        std::memset(row.data(), static_cast<int>(y & 0xFF), row.size() / 2);
        std::memset(row.data() + row.size() / 2, static_cast<int>((y + 128) & 0xFF),
                    row.size() / 2);
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

void WriteHuge(const fs::path& path, std::uint32_t side, const std::vector<std::uint8_t>& data,
               bool tiled) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    auto* bytes = const_cast<std::uint8_t*>(data.data());
    const auto n = static_cast<tmsize_t>(data.size());
    if (tiled) {
        // The same bytes as one tile the size of the picture.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
        ASSERT_EQ(TIFFWriteRawTile(tif, 0, bytes, n), n);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
        ASSERT_EQ(TIFFWriteRawStrip(tif, 0, bytes, n), n);
    }
    TIFFClose(tif);
}

TEST(TiffReader, HugeSinglePageIsReadRowByRowOrRefusedAtOnce) {
    constexpr std::uint32_t side = 16384;
    ASSERT_EQ(std::uint64_t{side} * side, CxImage::kDefaultMaxPixels);
    const std::vector<std::uint8_t> strip = HugeStrip(side);
    ASSERT_LT(strip.size(), 1u << 20);
    TempDir dir;
    // Stored in one tile, the strip would need a 768 MB buffer to decode:
    // refused before the picture is made.
    WriteHuge(dir / "tile.tif", side, strip, true);
    {
        CxImage img;
        EXPECT_FALSE(img.Load((dir / "tile.tif").string(), kFormatTif));
        EXPECT_NE(std::string(img.GetLastError())
                      .find("reading a 16384 x 16384 picture stored in tiles of 16384 rows needs"),
                  std::string::npos)
            << img.GetLastError();
    }
    // In one strip it is decoded a row at a time into the image itself: it
    // reads with no more than a megabyte to spare, libtiff's allocations
    // held to the same.
    WriteHuge(dir / "strip.tif", side, strip, false);
    WorkLimit limit(1 << 20);
    CxImage img;
    ASSERT_TRUE(img.Load((dir / "strip.tif").string(), kFormatTif)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), side);
    ASSERT_EQ(img.GetHeight(), side);
    ASSERT_EQ(img.GetBpp(), 24u);
    for (std::uint32_t top : {0u, 1u, 300u, side - 1}) {
        const std::uint32_t y = img.GetYFlip(top);
        const auto left = static_cast<std::uint8_t>(top & 0xFF);
        const auto right = static_cast<std::uint8_t>((top + 128) & 0xFF);
        EXPECT_EQ(img.GetPixelColor(0, y).rgbGreen, left) << top;
        EXPECT_EQ(img.GetPixelColor(side / 2 - 1, y).rgbRed, left) << top;
        EXPECT_EQ(img.GetPixelColor(side / 2, y).rgbBlue, right) << top;
        EXPECT_EQ(img.GetPixelColor(side - 1, y).rgbGreen, right) << top;
    }
}

} // namespace
