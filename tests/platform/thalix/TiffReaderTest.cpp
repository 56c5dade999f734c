#include "TestImages.h"
#include "TiffWorkLimit.h"

#include "platform/thalix/codecs/Codecs.h"
#include "support/RunProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <jpeglib.h>
#include <sstream>
#include <tiffio.h>
#include <tuple>
#include <utility>
#include <zlib.h>

using namespace testimg;

namespace {

constexpr std::uint16_t kNoExtra = 0xFFFF;
constexpr std::uint16_t kRgb = PHOTOMETRIC_RGB, kGrey = PHOTOMETRIC_MINISBLACK,
                        kPal = PHOTOMETRIC_PALETTE, kCmyk = PHOTOMETRIC_SEPARATED;

struct Layout {
    const char* name;
    std::uint32_t width = 37, height = 21;
    std::uint16_t bits = 8, samples = 3, photometric = kRgb;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t rowsPerStrip = 7; // 0: tiles of 16 x 16
    std::uint16_t extra = kNoExtra;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    bool byteMap = false; // colour map entries of 8 bits, as old writers stored them
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

// Sample s of stored pixel (x, y): a different value in every channel, row
// and column, spread over the sample's whole range. Premultiplied colour
// never exceeds its alpha.
std::uint32_t Sample(const Layout& l, std::uint32_t x, std::uint32_t y, std::uint32_t s) {
    const std::uint32_t v = (x * 37 + y * 11 + s * 71) & 0xFF;
    std::uint32_t out = l.bits == 16 ? (v * 257 ^ (x & 0xFF)) : v >> (8 - l.bits);
    if (l.extra == EXTRASAMPLE_ASSOCALPHA && s + 1u < l.samples) {
        out = out * Sample(l, x, y, l.samples - 1u) / ((1u << l.bits) - 1);
    }
    return out;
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

// Level of colour c (red, green, blue) of palette entry i.
std::uint32_t MapLevel(std::uint32_t i, int c) {
    return (i * static_cast<std::uint32_t>(c + 3) * 29) & 0xFF;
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
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.sampleFormat);
    if (l.extra != kNoExtra) {
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &l.extra);
    }
    std::vector<std::uint16_t> map[3];
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        for (int c = 0; c < 3; ++c) {
            for (std::uint32_t i = 0; i < (1u << l.bits); ++i) {
                const std::uint32_t v = MapLevel(i, c);
                map[c].push_back(static_cast<std::uint16_t>(l.byteMap ? v : v * 257));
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

// The stored picture as libtiff's own whole-picture RGBA reader gives it,
// asked for in the page's own orientation: stored rows from the first,
// stored columns from the first, nothing turned.
std::vector<std::uint32_t> StoredByLibtiff(const fs::path& path, const Layout& l) {
    std::vector<std::uint32_t> raster(std::size_t{l.width} * l.height);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (tif != nullptr) {
        EXPECT_EQ(
            TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), l.orientation, 0), 1);
        TIFFClose(tif);
    }
    return raster;
}

std::uint32_t Pack4(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

// The stored pixel as written, in 8 bits: signed samples moved up by half
// their range, 16-bit colour rounded, 16-bit grey by its high byte, colour
// of fewer bits spread over 8, alpha kept straight; palette entries by their
// high byte, inks as libtiff's reader shows 8-bit inks.
std::uint32_t Written(const Layout& l, std::uint32_t x, std::uint32_t y) {
    const auto level = [&](std::uint32_t s, bool grey) {
        std::int64_t v = Sample(l, x, y, s);
        if (l.sampleFormat == SAMPLEFORMAT_INT) {
            const std::int64_t half = std::int64_t{1} << (l.bits - 1);
            v = (v >= half ? v - 2 * half : v) + half;
        }
        if (l.bits == 16) {
            return static_cast<std::uint32_t>(grey ? v / 256 : std::lround(v * 255.0 / 65535.0));
        }
        if (l.bits < 8 && !grey) {
            return static_cast<std::uint32_t>(v * 255 / ((1 << l.bits) - 1));
        }
        return static_cast<std::uint32_t>(v);
    };
    const bool grey = l.photometric == kGrey;
    const std::uint32_t colours = grey || l.photometric == kPal ? 1
                                  : l.photometric == kCmyk      ? 4
                                                                : 3;
    const std::uint32_t a = l.samples > colours ? level(colours, false) : 255;
    if (grey) {
        const std::uint32_t v = level(0, true);
        return Pack4(v, v, v, a);
    }
    if (l.photometric == kPal) {
        const std::uint32_t i = Sample(l, x, y, 0);
        return Pack4(MapLevel(i, 0), MapLevel(i, 1), MapLevel(i, 2), a);
    }
    if (l.photometric == kCmyk) {
        const std::uint32_t white = 255 - level(3, false);
        const auto ink = [&](std::uint32_t s) { return white * (255 - level(s, false)) / 255; };
        return Pack4(ink(0), ink(1), ink(2), a);
    }
    return Pack4(level(0, false), level(1, false), level(2, false), a);
}

// Layouts libtiff's whole-picture reader cannot show: colour of fewer than
// 8 bits, 16-bit palettes and inks.
bool LibtiffCannotRead(const Layout& l) {
    return (l.photometric == kRgb && l.bits < 8) || (l.photometric == kPal && l.bits == 16) ||
           (l.photometric == kCmyk && l.bits == 16);
}

// Where shown pixel (sx, sy), counted from the top left, is stored. The tag
// names the sides of the shown picture that stored row 0 and stored column 0
// lie along: 6, the usual turned camera, has row 0 down the right side and
// column 0 along the top.
std::pair<std::uint32_t, std::uint32_t> StoredPlace(std::uint16_t orientation, std::uint32_t w,
                                                    std::uint32_t h, std::uint32_t sx,
                                                    std::uint32_t sy) {
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return {w - 1 - sx, sy};
    case ORIENTATION_BOTRIGHT:
        return {w - 1 - sx, h - 1 - sy};
    case ORIENTATION_BOTLEFT:
        return {sx, h - 1 - sy};
    case ORIENTATION_LEFTTOP:
        return {sy, sx};
    case ORIENTATION_RIGHTTOP:
        return {sy, h - 1 - sx};
    case ORIENTATION_RIGHTBOT:
        return {w - 1 - sy, h - 1 - sx};
    case ORIENTATION_LEFTBOT:
        return {w - 1 - sy, sx};
    default:
        return {sx, sy};
    }
}

bool Transposed(std::uint16_t orientation) {
    return orientation >= ORIENTATION_LEFTTOP;
}

// How a shown pixel is checked against the independent value.
enum class Check {
    Exact,         // colour and (for a 32-bit picture) alpha
    Premultiplied, // alpha exact, colour premultiplied back within 1
};

// The picture as shown, rows from the bottom like the image's.
struct Expected {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    Check check = Check::Exact;
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const {
        return pixels[std::size_t{y} * width + x];
    }
};

// Libtiff's pixels, or the written ones where libtiff's reader differs from
// the program's convention (it premultiplies straight alpha, and reads
// signed samples as unsigned) or cannot read the layout.
Expected ExpectedPicture(const fs::path& path, const Layout& l) {
    const bool written = l.extra == EXTRASAMPLE_UNASSALPHA || l.sampleFormat == SAMPLEFORMAT_INT ||
                         LibtiffCannotRead(l);
    const std::vector<std::uint32_t> stored =
        LibtiffCannotRead(l) ? std::vector<std::uint32_t>() : StoredByLibtiff(path, l);
    Expected e;
    e.width = Transposed(l.orientation) ? l.height : l.width;
    e.height = Transposed(l.orientation) ? l.width : l.height;
    e.check = l.extra == EXTRASAMPLE_ASSOCALPHA ? Check::Premultiplied : Check::Exact;
    e.pixels.resize(std::size_t{e.width} * e.height);
    for (std::uint32_t sy = 0; sy < e.height; ++sy) {
        for (std::uint32_t sx = 0; sx < e.width; ++sx) {
            const auto [x, y] = StoredPlace(l.orientation, l.width, l.height, sx, sy);
            e.pixels[std::size_t{e.height - 1 - sy} * e.width + sx] =
                written ? Written(l, x, y) : stored[std::size_t{y} * l.width + x];
        }
    }
    return e;
}

// Every pixel of the image against the expected one; alpha where it kept one.
void ExpectSamePixels(const CxImage& img, const Expected& e) {
    ASSERT_EQ(img.GetWidth(), e.width);
    ASSERT_EQ(img.GetHeight(), e.height);
    int wrong = 0;
    for (std::uint32_t y = 0; y < img.GetHeight() && wrong < 5; ++y) {
        for (std::uint32_t x = 0; x < img.GetWidth() && wrong < 5; ++x) {
            const std::uint32_t r = e.At(x, y);
            const RGBQUAD p = img.GetPixelColor(x, y);
            const int a = img.GetBpp() == 32 ? img.GetBits(y)[x * 4 + 3] : int(TIFFGetA(r));
            int c[3] = {p.rgbRed, p.rgbGreen, p.rgbBlue};
            const int want[3] = {int(TIFFGetR(r)), int(TIFFGetG(r)), int(TIFFGetB(r))};
            bool same = a == int(TIFFGetA(r));
            for (int k = 0; k < 3; ++k) {
                if (e.check == Check::Premultiplied) {
                    c[k] = static_cast<int>(std::lround(c[k] * a / 255.0));
                    same = same && std::abs(c[k] - want[k]) <= 1;
                } else {
                    same = same && c[k] == want[k];
                }
            }
            if (!same) {
                ADD_FAILURE() << "pixel " << x << "," << y << " (from the bottom): " << c[0] << " "
                              << c[1] << " " << c[2] << " " << a << ", expected " << want[0] << " "
                              << want[1] << " " << want[2] << " " << TIFFGetA(r);
                ++wrong;
            }
        }
    }
}

class TiffLayouts : public ::testing::TestWithParam<std::tuple<Layout, std::uint16_t>> {};

// Each layout in each of the eight orientations, against libtiff's own
// reader turned as the tag says (or the written pixels, see above).
TEST_P(TiffLayouts, ShowThePictureAsTheTagSays) {
    Layout l = std::get<0>(GetParam());
    l.orientation = std::get<1>(GetParam());
    TempDir dir;
    const fs::path path = dir / "a.tif";
    WriteTiff(path, l);
    CxImage img;
    ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
    ExpectSamePixels(img, ExpectedPicture(path, l));
    // Indexed pages keep their indexes.
    const bool indexed =
        l.samples == 1 && l.photometric != kRgb && (l.bits == 1 || l.bits == 4 || l.bits == 8);
    EXPECT_EQ(img.GetBpp(), indexed ? l.bits : l.extra != kNoExtra ? 32u : 24u);
}

// Every layout of the table, CMYK through libtiff's RGBA reader.
std::vector<Layout> AllLayouts() {
    return {

        Layout{"rgb8_strips"},
        Layout{.name = "rgb8_one_deflate_strip",
               .compression = COMPRESSION_ADOBE_DEFLATE,
               .rowsPerStrip = 21},
        Layout{.name = "rgb16_one_deflate_strip",
               .bits = 16,
               .compression = COMPRESSION_ADOBE_DEFLATE,
               .rowsPerStrip = 21},
        Layout{.name = "rgb8_tiles", .compression = COMPRESSION_PACKBITS, .rowsPerStrip = 0},
        Layout{.name = "rgb8_planes", .planar = PLANARCONFIG_SEPARATE},
        Layout{.name = "rgb16_planes_tiles",
               .bits = 16,
               .planar = PLANARCONFIG_SEPARATE,
               .rowsPerStrip = 0},
        Layout{.name = "rgb16_signed_planes",
               .bits = 16,
               .planar = PLANARCONFIG_SEPARATE,
               .sampleFormat = SAMPLEFORMAT_INT},
        Layout{.name = "rgba8_premultiplied_lzw",
               .samples = 4,
               .compression = COMPRESSION_LZW,
               .extra = EXTRASAMPLE_ASSOCALPHA},
        Layout{.name = "rgba8_premultiplied_planes_tiles",
               .samples = 4,
               .planar = PLANARCONFIG_SEPARATE,
               .rowsPerStrip = 0,
               .extra = EXTRASAMPLE_ASSOCALPHA},
        Layout{.name = "rgba16_premultiplied",
               .bits = 16,
               .samples = 4,
               .extra = EXTRASAMPLE_ASSOCALPHA},
        Layout{.name = "rgba8_straight", .samples = 4, .extra = EXTRASAMPLE_UNASSALPHA},
        Layout{.name = "rgba16_straight_planes",
               .bits = 16,
               .samples = 4,
               .planar = PLANARCONFIG_SEPARATE,
               .extra = EXTRASAMPLE_UNASSALPHA},
        Layout{.name = "rgba8_unspecified", .samples = 4, .extra = EXTRASAMPLE_UNSPECIFIED},
        Layout{.name = "jpeg_ycbcr",
               .width = 48,
               .height = 32,
               .compression = COMPRESSION_JPEG,
               .rowsPerStrip = 16},
        Layout{.name = "jpeg_ycbcr_tiles",
               .width = 48,
               .height = 32,
               .compression = COMPRESSION_JPEG,
               .rowsPerStrip = 0},
        Layout{.name = "grey8", .samples = 1, .photometric = kGrey},
        Layout{.name = "grey8_tiles_lzw",
               .samples = 1,
               .photometric = kGrey,
               .compression = COMPRESSION_LZW,
               .rowsPerStrip = 0},
        Layout{.name = "grey8_signed",
               .samples = 1,
               .photometric = kGrey,
               .sampleFormat = SAMPLEFORMAT_INT},
        Layout{.name = "grey4", .bits = 4, .samples = 1, .photometric = kGrey},
        Layout{.name = "grey2", .bits = 2, .samples = 1, .photometric = kGrey},
        Layout{.name = "bilevel_white",
               .bits = 1,
               .samples = 1,
               .photometric = PHOTOMETRIC_MINISWHITE},
        Layout{.name = "grey16", .bits = 16, .samples = 1, .photometric = kGrey},
        Layout{.name = "grey16_signed_tiles",
               .bits = 16,
               .samples = 1,
               .photometric = kGrey,
               .rowsPerStrip = 0,
               .sampleFormat = SAMPLEFORMAT_INT},
        Layout{.name = "grey_alpha8_straight",
               .samples = 2,
               .photometric = kGrey,
               .extra = EXTRASAMPLE_UNASSALPHA},
        Layout{.name = "palette8_lzw",
               .samples = 1,
               .photometric = kPal,
               .compression = COMPRESSION_LZW},
        Layout{.name = "palette8_byte_map", .samples = 1, .photometric = kPal, .byteMap = true},
        Layout{.name = "palette8_byte_map_tiles",
               .samples = 1,
               .photometric = kPal,
               .rowsPerStrip = 0,
               .byteMap = true},
        Layout{.name = "palette4", .bits = 4, .samples = 1, .photometric = kPal},
        Layout{.name = "palette1_byte_map",
               .bits = 1,
               .samples = 1,
               .photometric = kPal,
               .byteMap = true},
        Layout{.name = "cmyk8", .samples = 4, .photometric = PHOTOMETRIC_SEPARATED},
        // Read by the program's own paths alone.
        Layout{.name = "rgb4", .bits = 4},
        Layout{.name = "rgb2_planes_tiles",
               .bits = 2,
               .planar = PLANARCONFIG_SEPARATE,
               .rowsPerStrip = 0},
        Layout{.name = "rgba4_straight_lzw",
               .bits = 4,
               .samples = 4,
               .compression = COMPRESSION_LZW,
               .extra = EXTRASAMPLE_UNASSALPHA},
        Layout{.name = "palette16", .bits = 16, .samples = 1, .photometric = kPal},
        Layout{.name = "cmyk16", .bits = 16, .samples = 4, .photometric = kCmyk},
        Layout{.name = "cmyk16_tiles_deflate",
               .bits = 16,
               .samples = 4,
               .photometric = kCmyk,
               .compression = COMPRESSION_ADOBE_DEFLATE,
               .rowsPerStrip = 0}};
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffLayouts,
                         ::testing::Combine(::testing::ValuesIn(AllLayouts()),
                                            ::testing::Range<std::uint16_t>(
                                                ORIENTATION_TOPLEFT, ORIENTATION_LEFTBOT + 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_o" +
                                    std::to_string(std::get<1>(info.param));
                         });

// The layouts libtiff's whole-picture reader cannot show, against
// ImageMagick's reading of them; a layout neither the program's paths nor
// libtiff's reader take is refused by name.
TEST(TiffReader, LayoutsLibtiffCannotShowAsImageMagickShowsThem) {
    for (const Layout& l : AllLayouts()) {
        if (!LibtiffCannotRead(l)) {
            continue;
        }
        SCOPED_TRACE(l.name);
        TempDir dir;
        const fs::path path = dir / "a.tif";
        WriteTiff(path, l);
        const ProgramRun run = RunProgram(
            {ORX_IM_CONVERT, path.string(), "-colorspace", "sRGB", "-depth", "8", "rgba:-"});
        ASSERT_TRUE(run.Ok()) << run.Failure();
        ASSERT_EQ(run.out.size(), std::size_t{l.width} * l.height * 4);
        CxImage img;
        ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), l.width);
        ASSERT_EQ(img.GetHeight(), l.height);
        int worst = 0;
        for (std::uint32_t y = 0; y < l.height; ++y) {
            for (std::uint32_t x = 0; x < l.width; ++x) {
                const auto* peer =
                    reinterpret_cast<const std::uint8_t*>(run.out.data()) + (y * l.width + x) * 4;
                const std::uint32_t row = img.GetYFlip(y);
                const RGBQUAD c = img.GetPixelColor(x, row);
                const int a = img.GetBpp() == 32 ? img.GetBits(row)[x * 4 + 3] : 255;
                worst =
                    std::max({worst, std::abs(c.rgbRed - peer[0]), std::abs(c.rgbGreen - peer[1]),
                              std::abs(c.rgbBlue - peer[2]), std::abs(a - peer[3])});
            }
        }
        // Inks are turned to colour in 8 bits here, in 16 by ImageMagick.
        EXPECT_LE(worst, l.photometric == kCmyk ? 1 : 0);
    }

    Layout planes{.name = "cmyk16_planes",
                  .bits = 16,
                  .samples = 4,
                  .photometric = kCmyk,
                  .planar = PLANARCONFIG_SEPARATE};
    TempDir dir;
    WriteTiff(dir / "a.tif", planes);
    CxImage img;
    EXPECT_FALSE(img.Load((dir / "a.tif").string(), kFormatTif));
    EXPECT_NE(std::string(img.GetLastError())
                  .find("pages of 16-bit CMYK with 4 samples in planes are not read"),
              std::string::npos)
        << img.GetLastError();
}

// A small copy, read while the rows come, gives the block means of the
// picture read whole: signed samples, alpha, planes and tiles as the whole
// read shows them.
TEST(TiffReader, SmallCopyAveragesTheWholePicture) {
    const Layout layouts[] = {
        Layout{.name = "grey16_signed",
               .bits = 16,
               .samples = 1,
               .photometric = kGrey,
               .sampleFormat = SAMPLEFORMAT_INT},
        Layout{.name = "grey4_tiles_turned",
               .bits = 4,
               .samples = 1,
               .photometric = kGrey,
               .rowsPerStrip = 0,
               .orientation = ORIENTATION_RIGHTTOP},
        Layout{.name = "palette8_tiles",
               .samples = 1,
               .photometric = kPal,
               .rowsPerStrip = 0,
               .byteMap = true},
        Layout{.name = "rgba8_straight_mirrored",
               .samples = 4,
               .extra = EXTRASAMPLE_UNASSALPHA,
               .orientation = ORIENTATION_BOTRIGHT},
        Layout{.name = "rgb16_signed_planes",
               .bits = 16,
               .planar = PLANARCONFIG_SEPARATE,
               .sampleFormat = SAMPLEFORMAT_INT},
        Layout{.name = "rgba8_premultiplied_planes_tiles",
               .samples = 4,
               .planar = PLANARCONFIG_SEPARATE,
               .rowsPerStrip = 0,
               .extra = EXTRASAMPLE_ASSOCALPHA},
        Layout{.name = "cmyk8_tiles",
               .samples = 4,
               .photometric = PHOTOMETRIC_SEPARATED,
               .rowsPerStrip = 0},
        Layout{.name = "jpeg_ycbcr", .compression = COMPRESSION_JPEG, .rowsPerStrip = 16},
    };
    for (Layout l : layouts) {
        SCOPED_TRACE(l.name);
        // Blocks of 5, the box turned with the page.
        l.width = 40;
        l.height = 20;
        const bool turned = l.orientation >= ORIENTATION_LEFTTOP;
        TempDir dir;
        const fs::path path = dir / "a.tif";
        WriteTiff(path, l);
        CxImage full;
        ASSERT_TRUE(full.Load(path.string(), kFormatTif)) << full.GetLastError();
        CxImage small;
        ASSERT_TRUE(small.LoadForThumb(path.string(), kFormatTif, turned ? 4 : 8, turned ? 8 : 4))
            << small.GetLastError();
        const CxImage expected = BlockMeans(full, 5);
        ASSERT_EQ(small.GetWidth(), expected.GetWidth());
        ASSERT_EQ(small.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(small, expected), 1);
    }
}

// Every layout the whole read opens has a small copy, read by the same
// route within the same work limit, that gives the block means of the whole
// picture: as written (strips of a few rows or tiles), and in one strip with
// a limit of a few rows, where the whole read goes a row at a time and the
// strip of premultiplied planes cannot be gathered.
TEST(TiffReader, EveryLayoutTheWholeReadOpensHasASmallCopy) {
    std::vector<std::string> refused;
    for (Layout l : AllLayouts()) {
        for (const bool oneStrip : {false, true}) {
            l.width = 301;
            l.height = 201;
            if (oneStrip) {
                // Deflated: libtiff cuts a single uncompressed strip into
                // small ones itself.
                l.rowsPerStrip = l.height;
                if (l.compression == COMPRESSION_NONE) {
                    l.compression = COMPRESSION_ADOBE_DEFLATE;
                }
            }
            const std::string name = std::string(l.name) + (oneStrip ? " in one strip" : "");
            SCOPED_TRACE(name);
            TempDir dir;
            const fs::path path = dir / "a.tif";
            WriteTiff(path, l);
            WorkLimit limit(oneStrip ? 128 * 1024 : codecs::kTiffWorkBytes);
            CxImage full;
            if (!full.Load(path.string(), kFormatTif)) {
                refused.push_back(name);
                continue;
            }
            CxImage small;
            ASSERT_TRUE(small.LoadForThumb(path.string(), kFormatTif, 60, 40))
                << small.GetLastError();
            const CxImage expected = BlockMeans(full, 5);
            ASSERT_EQ(small.GetWidth(), expected.GetWidth());
            ASSERT_EQ(small.GetHeight(), expected.GetHeight());
            EXPECT_LE(MaxDiff(small, expected), 1);
        }
    }
    // Only libtiff's RGBA reader needs the whole strip.
    EXPECT_EQ(refused, std::vector<std::string>{"cmyk8 in one strip"});
}

// The turn itself on a picture small enough to draw: stored rows ABC over
// DEF.
TEST(TiffReader, CameraTurnsShowUpright) {
    struct Case {
        std::uint16_t orientation;
        const char* shown; // rows from the top
    };
    const Case cases[] = {
        {ORIENTATION_TOPLEFT, "ABC/DEF"},   {ORIENTATION_BOTRIGHT, "FED/CBA"},
        {ORIENTATION_RIGHTTOP, "DA/EB/FC"}, // turned clockwise
        {ORIENTATION_LEFTBOT, "CF/BE/AD"},  // turned anticlockwise
        {ORIENTATION_LEFTTOP, "AD/BE/CF"},  // mirrored along the diagonal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        TempDir dir;
        const fs::path path = dir / "a.tif";
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, c.orientation);
        std::uint8_t rows[2][3] = {{'A', 'B', 'C'}, {'D', 'E', 'F'}};
        ASSERT_EQ(TIFFWriteScanline(tif, rows[0], 0, 0), 1);
        ASSERT_EQ(TIFFWriteScanline(tif, rows[1], 1, 0), 1);
        TIFFClose(tif);
        CxImage img;
        ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
        std::string shown;
        for (std::uint32_t top = 0; top < img.GetHeight(); ++top) {
            shown += top > 0 ? "/" : "";
            for (std::uint32_t x = 0; x < img.GetWidth(); ++x) {
                shown += static_cast<char>(img.GetPixelIndex(x, img.GetYFlip(top)));
            }
        }
        EXPECT_EQ(shown, c.shown);
    }
}

// Signed samples keep their order: -32768 is black, 32767 white; a 32-bit
// float page is refused with the reason.
TEST(TiffReader, SignedSamplesInOrderFloatRefused) {
    TempDir dir;
    const fs::path path = dir / "a.tif";
    const std::int16_t values[] = {-32768, -2149, 0, 1071, 32767};
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 5);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT);
    ASSERT_EQ(TIFFWriteScanline(tif, const_cast<std::int16_t*>(values), 0, 0), 1);
    TIFFClose(tif);
    CxImage img;
    ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
    const int shown[] = {0, 119, 128, 132, 255};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(img.GetPixelColor(x, 0).rgbGreen, shown[x]) << values[x];
    }

    tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    float temps[2] = {21.5f, 30.0f};
    ASSERT_EQ(TIFFWriteScanline(tif, temps, 0, 0), 1);
    TIFFClose(tif);
    EXPECT_FALSE(img.Load(path.string(), kFormatTif));
    EXPECT_NE(std::string(img.GetLastError()).find("32-bit"), std::string::npos)
        << img.GetLastError();
}

// Pages stored in one strip, however large, are read a row at a time within
// a work limit that holds a few rows; planes one after the other, JPEG
// through libjpeg's own colour conversion. A tile larger than the limit, or
// a layout left to libtiff's RGBA reader that would need too many passes, is
// refused before the picture is made, saying why.
TEST(TiffReader, LargeStripsWithinTheWorkLimit) {
    struct Case {
        Layout layout;
        std::uint64_t limit; // a few rows, far below the strip
        bool reads;
    };
    const Case cases[] = {
        {Layout{.name = "one_strip_rgb16",
                .width = 600,
                .height = 400,
                .bits = 16,
                .compression = COMPRESSION_ADOBE_DEFLATE,
                .rowsPerStrip = 400},
         128 * 1024, true},
        {Layout{.name = "one_strip_planes",
                .width = 600,
                .height = 400,
                .planar = PLANARCONFIG_SEPARATE,
                .compression = COMPRESSION_LZW,
                .rowsPerStrip = 400},
         128 * 1024, true},
        {Layout{.name = "one_strip_jpeg",
                .width = 600,
                .height = 400,
                .compression = COMPRESSION_JPEG,
                .rowsPerStrip = 400},
         128 * 1024, true},
        {Layout{.name = "one_strip_grey8",
                .width = 600,
                .height = 400,
                .samples = 1,
                .photometric = kGrey,
                .compression = COMPRESSION_ADOBE_DEFLATE,
                .rowsPerStrip = 400},
         128 * 1024, true},
        {Layout{.name = "tiles_rgb16",
                .width = 200,
                .height = 160,
                .bits = 16,
                .compression = COMPRESSION_PACKBITS,
                .rowsPerStrip = 0},
         1600, false}, // a tile of 16 x 16 and its conversion need 1648 bytes
        {Layout{.name = "one_strip_cmyk",
                .width = 200,
                .height = 160,
                .samples = 4,
                .photometric = PHOTOMETRIC_SEPARATED,
                .rowsPerStrip = 160},
         1600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        TempDir dir;
        const fs::path path = dir / "a.tif";
        WriteTiff(path, c.layout);
        WorkLimit limit(c.limit);
        CxImage img;
        if (c.reads) {
            ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
            ExpectSamePixels(img, ExpectedPicture(path, c.layout));
        } else {
            EXPECT_FALSE(img.Load(path.string(), kFormatTif));
            EXPECT_NE(std::string(img.GetLastError()).find("besides its pixels"), std::string::npos)
                << img.GetLastError();
            EXPECT_FALSE(img.IsValid());
        }
    }
}

// A layout left to libtiff's RGBA reader comes a band of rows at a time,
// each strip read again for each band, with the same result.
TEST(TiffReader, OtherLayoutsComeInBands) {
    const Layout l{.name = "one_strip_cmyk",
                   .width = 200,
                   .height = 160,
                   .samples = 4,
                   .photometric = PHOTOMETRIC_SEPARATED,
                   .compression = COMPRESSION_ADOBE_DEFLATE,
                   .rowsPerStrip = 160};
    TempDir dir;
    const fs::path path = dir / "a.tif";
    WriteTiff(path, l);
    WorkLimit limit(200 * 160 * 4 + 12 * 200 * 4); // the strip and bands of 12 rows
    CxImage img;
    ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
    ExpectSamePixels(img, ExpectedPicture(path, l));
}

// A strip that cannot be decoded leaves its rows empty, as libtiff's own
// reader leaves them, and the strips after it are read, on every kind of
// page; a page none of whose strips can be decoded is refused.
TEST(TiffReader, DamagedStripsAreSkipped) {
    for (const Layout& l : {Layout{.name = "rgb", .compression = COMPRESSION_ADOBE_DEFLATE},
                            Layout{.name = "grey",
                            .samples = 1,
                            .photometric = kGrey,
                            .compression = COMPRESSION_ADOBE_DEFLATE},
                            Layout{.name = "palette",
                            .samples = 1,
                            .photometric = kPal,
                            .compression = COMPRESSION_ADOBE_DEFLATE},
                            Layout{.name = "planes",
                            .planar = PLANARCONFIG_SEPARATE,
                            .compression = COMPRESSION_ADOBE_DEFLATE}}) {
        SCOPED_TRACE(l.name);
        TempDir dir;
        const fs::path path = dir / "a.tif";
        WriteTiff(path, l);
        const Expected intact = ExpectedPicture(path, l);
        std::vector<std::uint64_t> offsets;
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        for (std::uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i) {
            offsets.push_back(TIFFGetStrileOffset(tif, i));
        }
        TIFFClose(tif);
        auto bytes = ReadFile(path);
        const auto breakStrip = [&](std::uint32_t i) {
            std::memset(bytes.data() + offsets[i], 0xFF, 8); // no zlib header
        };
        // The middle strip; of a planar page, its red plane.
        breakStrip(1);
        WriteFile(path, bytes);
        CxImage img;
        ASSERT_TRUE(img.Load(path.string(), kFormatTif)) << img.GetLastError();
        const bool indexed = img.GetBpp() <= 8;
        for (std::uint32_t top = 0; top < l.height; ++top) {
            const std::uint32_t y = img.GetYFlip(top);
            for (std::uint32_t x = 0; x < l.width; ++x) {
                const RGBQUAD p = img.GetPixelColor(x, y);
                const std::uint32_t want = intact.At(x, y);
                if (top / 7 != 1) {
                    EXPECT_EQ(p.rgbRed, TIFFGetR(want)) << x << "," << top;
                    EXPECT_EQ(p.rgbBlue, TIFFGetB(want)) << x << "," << top;
                } else if (indexed) {
                    EXPECT_EQ(img.GetPixelIndex(x, y), 0) << x << "," << top;
                } else if (l.planar == PLANARCONFIG_SEPARATE) {
                    EXPECT_EQ(p.rgbRed, 0) << x << "," << top;
                    EXPECT_EQ(p.rgbBlue, TIFFGetB(want)) << x << "," << top;
                } else {
                    EXPECT_EQ(p.rgbRed + p.rgbGreen + p.rgbBlue, 0) << x << "," << top;
                }
            }
        }
        for (std::uint32_t i = 0; i < offsets.size(); ++i) {
            breakStrip(i);
        }
        WriteFile(path, bytes);
        EXPECT_FALSE(img.Load(path.string(), kFormatTif));
        EXPECT_STRNE(img.GetLastError(), "");
    }
}

// A 4-bit page whose file ends 3 rows early, its directory first as many
// writers put it: the rows the file holds are shown, the rest empty.
TEST(TiffReader, FileCutShortShowsTheRowsItHolds) {
    const Layout l{.name = "grey4", .bits = 4, .samples = 1, .photometric = kGrey};
    for (const std::uint32_t rowsPerStrip : {7u, 21u}) {
        SCOPED_TRACE(rowsPerStrip);
        const std::uint32_t rowBytes = (l.width * 4 + 7) / 8;
        // Header, then a directory of 9 entries, then the strips.
        std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
        const auto put16 = [&](std::uint32_t v) {
            file.push_back(static_cast<std::uint8_t>(v));
            file.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        const auto put32 = [&](std::uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        const std::uint32_t strips = (l.height + rowsPerStrip - 1) / rowsPerStrip;
        const std::uint32_t arrays = 8 + 2 + 9 * 12 + 4;
        const std::uint32_t data = arrays + 8 * strips;
        const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                               std::uint32_t value) {
            put16(tag);
            put16(type);
            put32(count);
            put32(value);
        };
        put16(9);
        entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, 1, l.width);
        entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, 1, l.height);
        entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 1, 4);
        entry(TIFFTAG_COMPRESSION, TIFF_SHORT, 1, COMPRESSION_NONE);
        entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, 1, PHOTOMETRIC_MINISBLACK);
        entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, strips, strips == 1 ? data : arrays);
        entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1, 1);
        entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, 1, rowsPerStrip);
        entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, strips,
              strips == 1 ? rowBytes * l.height : arrays + 4 * strips);
        put32(0);
        for (std::uint32_t i = 0; i < strips && strips > 1; ++i) {
            put32(data + i * rowsPerStrip * rowBytes);
        }
        for (std::uint32_t i = 0; i < strips && strips > 1; ++i) {
            put32(std::min(rowsPerStrip, l.height - i * rowsPerStrip) * rowBytes);
        }
        file.resize(data);
        const auto pixels = Pack(l, 0, 0, l.width, l.height, -1);
        file.insert(file.end(), pixels.begin(), pixels.end() - 3 * rowBytes);
        CxImage img;
        ASSERT_TRUE(img.Decode(file.data(), file.size(), kFormatTif)) << img.GetLastError();
        ASSERT_EQ(img.GetHeight(), l.height);
        for (std::uint32_t top = 0; top < l.height; ++top) {
            for (std::uint32_t x = 0; x < l.width; ++x) {
                const std::uint32_t want = top < l.height - 3 ? Sample(l, x, top, 0) : 0;
                EXPECT_EQ(img.GetPixelIndex(x, img.GetYFlip(top)), want) << x << "," << top;
            }
        }
        // Read small, the blocks of the rows it holds are those of the
        // whole read.
        TempDir dir;
        WriteFile(dir / "a.tif", file);
        CxImage small;
        ASSERT_TRUE(small.LoadForThumb((dir / "a.tif").string(), kFormatTif, 7, 4))
            << small.GetLastError();
        const CxImage expected = BlockMeans(img, 5);
        ASSERT_EQ(small.GetWidth(), expected.GetWidth());
        ASSERT_EQ(small.GetHeight(), expected.GetHeight());
        for (std::uint32_t top = 0; top < 3; ++top) {
            for (std::uint32_t x = 0; x < small.GetWidth(); ++x) {
                EXPECT_EQ(small.GetPixelColor(x, small.GetYFlip(top)).rgbGreen,
                          expected.GetPixelColor(x, expected.GetYFlip(top)).rgbGreen)
                    << x << "," << top;
            }
        }
    }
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
                      .find("reading a 16384 x 16384 picture stored in tiles of 16384 x 16384 "
                            "pixels needs"),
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

// ---- pages of one colour, packed as well as their coding allows -------------

testing::AssertionResult Ran(const std::vector<std::string>& argv) {
    const ProgramRun run = RunProgram(argv);
    if (run.Ok()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << argv[0] << ": " << run.Failure();
}

// ImageMagick's page of one colour, its options before the output.
std::function<testing::AssertionResult(const fs::path&)>
Magick(const std::string& size, const std::string& colour, std::vector<std::string> options) {
    return [=](const fs::path& path) {
        std::vector<std::string> argv{ORX_IM_CONVERT, "-size", size, "xc:" + colour};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("tiff:" + path.string());
        return Ran(argv);
    };
}

// Pillow's page of one colour, strips of its own choosing.
std::function<testing::AssertionResult(const fs::path&)>
Pillow(const std::string& mode, int width, int height, int colour, const std::string& compression) {
    return [=](const fs::path& path) {
        static const char* kScript = R"(
import sys
from PIL import Image
mode, w, h, colour, compression, path = sys.argv[1:]
Image.new(mode, (int(w), int(h)), int(colour)).save(path, compression=compression)
)";
        return Ran({"/usr/bin/python3", "-c", kScript, mode, std::to_string(width),
                    std::to_string(height), std::to_string(colour), compression, path.string()});
    };
}

// libtiff's own fax coder: a white page in strips of 64 rows, or in tiles
// of 128 x 128.
std::function<testing::AssertionResult(const fs::path&)>
LibtiffFax(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
           std::uint32_t group3Options, bool tiled) {
    return [=](const fs::path& path) {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        if (tif == nullptr) {
            return testing::AssertionFailure() << "libtiff cannot write " << path;
        }
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        if (compression == COMPRESSION_CCITTFAX3) {
            TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, group3Options);
        }
        bool ok = true;
        if (tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 128);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 128);
            std::vector<std::uint8_t> tile(128 * 128 / 8, 0);
            for (std::uint32_t y = 0; y < height; y += 128) {
                for (std::uint32_t x = 0; x < width; x += 128) {
                    ok = ok && TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
                }
            }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
            std::vector<std::uint8_t> row((width + 7) / 8, 0);
            for (std::uint32_t y = 0; y < height; ++y) {
                ok = ok && TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
            }
        }
        TIFFClose(tif);
        return ok ? testing::AssertionSuccess()
                  : testing::AssertionFailure() << "libtiff cannot write the page";
    };
}

// libjpeg's arithmetic coding of a grey page, kept whole as the page's one
// strip as converters that do not decode JPEG data store it.
testing::AssertionResult ArithmeticJpegPage(const fs::path& path) {
    constexpr std::uint32_t side = 4096;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = side;
    c.image_height = side;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    c.arith_code = TRUE;
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(side, 200);
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < c.image_height) {
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    bool ok = tif != nullptr;
    if (ok) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
        ok = TIFFWriteRawStrip(tif, 0, out, static_cast<tmsize_t>(size)) ==
             static_cast<tmsize_t>(size);
        TIFFClose(tif);
    }
    std::free(out);
    return ok ? testing::AssertionSuccess()
              : testing::AssertionFailure() << "libtiff cannot write the page";
}

// The colours of a page as Pillow reads it, with their pixel counts.
struct PeerColours {
    std::uint32_t width = 0, height = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> colours; // count, 0xRRGGBB
};

PeerColours ColoursByPillow(const fs::path& path) {
    static const char* kScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
colours = im.convert('RGB').getcolors(1 << 24)
sys.stdout.write('%d %d %s' % (im.width, im.height,
    ' '.join('%d %d' % (n, r << 16 | g << 8 | b) for n, (r, g, b) in colours)))
)";
    const ProgramRun run = RunProgram({"/usr/bin/python3", "-c", kScript, path.string()});
    PeerColours p;
    EXPECT_TRUE(run.Ok()) << "python3: " << run.Failure();
    std::istringstream in(run.out);
    in >> p.width >> p.height;
    std::uint64_t n = 0;
    std::uint32_t rgb = 0;
    while (in >> n >> rgb) {
        p.colours.emplace_back(n, rgb);
    }
    return p;
}

// Pixels of the picture unlike colour: how many, and the first. Rows the
// same as the first in their bytes are taken as it is.
std::string Unlike(const CxImage& img, std::uint32_t colour) {
    std::uint64_t wrong = 0;
    std::string first;
    const std::size_t rowBytes = img.GetEffWidth();
    for (std::uint32_t y = 0; y < img.GetHeight(); ++y) {
        if (y > 0 && std::memcmp(img.GetBits(y), img.GetBits(0), rowBytes) == 0) {
            continue;
        }
        for (std::uint32_t x = 0; x < img.GetWidth(); ++x) {
            const RGBQUAD c = img.GetPixelColor(x, y);
            const std::uint32_t rgb = std::uint32_t{c.rgbRed} << 16 | c.rgbGreen << 8 | c.rgbBlue;
            if (rgb != colour && wrong++ == 0) {
                char text[64];
                std::snprintf(text, sizeof text, " (%u,%u is %06x, not %06x)", x, y, rgb, colour);
                first = text;
            }
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels" + first;
}

struct OneColourPage {
    const char* name;
    std::function<testing::AssertionResult(const fs::path&)> write;
};

void PrintTo(const OneColourPage& p, std::ostream* os) {
    *os << p.name;
}

class OneColourPages : public ::testing::TestWithParam<OneColourPage> {};

// A page of one colour packs to very little: fax rows to a bit each. Read
// whole and small, it is the colour Pillow shows.
TEST_P(OneColourPages, OpenWholeAndSmallAsThePeerShowsThem) {
    TempDir dir;
    const fs::path path = dir / "page.tif";
    ASSERT_TRUE(GetParam().write(path));
    const PeerColours peer = ColoursByPillow(path);
    ASSERT_EQ(peer.colours.size(), 1u) << "Pillow sees more than one colour";
    ASSERT_EQ(peer.colours[0].first, std::uint64_t{peer.width} * peer.height);
    const std::uint32_t colour = peer.colours[0].second;

    CxImage full;
    ASSERT_TRUE(full.Load(path.string(), kFormatTif)) << full.GetLastError();
    ASSERT_EQ(full.GetWidth(), peer.width);
    ASSERT_EQ(full.GetHeight(), peer.height);
    EXPECT_EQ(Unlike(full, colour), "");

    CxImage small;
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;
    ASSERT_TRUE(small.LoadForThumb(path.string(), kFormatTif, 32, 32, &fullWidth, &fullHeight))
        << small.GetLastError();
    EXPECT_EQ(fullWidth, peer.width);
    EXPECT_EQ(fullHeight, peer.height);
    EXPECT_LT(small.GetHeight(), peer.height);
    EXPECT_EQ(Unlike(small, colour), "");
}

// A fax page's header whose data falls short of what the best coder writes
// for a page of one colour (a bit a row in Group 4, an end-of-line code a
// row in Group 3, a byte a row in Modified Huffman) is refused, read whole
// or small, before its picture is made.
TEST(TiffReader, FaxPageWithTooFewBytesForItsRowsRefused) {
    constexpr std::uint32_t side = 16384;
    const std::pair<std::uint16_t, std::uint32_t> cases[] = {
        {COMPRESSION_CCITTFAX4, side / 8 - 1},
        {COMPRESSION_CCITTFAX3, side * 12 / 8 - 1},
        {COMPRESSION_CCITTRLE, side - 1},
    };
    for (const auto& [compression, bytes] : cases) {
        SCOPED_TRACE(compression);
        TempDir dir;
        const fs::path path = dir / "page.tif";
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
        std::vector<std::uint8_t> data(bytes, 0x80);
        ASSERT_EQ(TIFFWriteRawStrip(tif, 0, data.data(), static_cast<tmsize_t>(bytes)),
                  static_cast<tmsize_t>(bytes));
        TIFFClose(tif);
        const std::string reason = "bytes of pixel data cannot hold a 16384 x 16384 picture";
        CxImage img;
        EXPECT_FALSE(img.Load(path.string(), kFormatTif));
        EXPECT_NE(std::string(img.GetLastError()).find(reason), std::string::npos)
            << img.GetLastError();
        CxImage small;
        EXPECT_FALSE(small.LoadForThumb(path.string(), kFormatTif, 32, 32));
        EXPECT_NE(std::string(small.GetLastError()).find(reason), std::string::npos)
            << small.GetLastError();
    }
}

const std::vector<std::string> kStrips = {"-define", "tiff:rows-per-strip=64"};
const std::vector<std::string> kTiles = {"-define", "tiff:tile-geometry=128x128"};
const std::vector<std::string> kOneStrip = {"-define", "tiff:rows-per-strip=4000"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Tiff, OneColourPages,
    ::testing::Values(
        // Fax pages: a width that is no multiple of 8, white and black.
        OneColourPage{"MagickGroup4OneStrip",
                      Magick("1001x10000", "white", {"-compress", "Group4"})},
        OneColourPage{"MagickGroup4Narrow", Magick("100x10000", "white", {"-compress", "Group4"})},
        OneColourPage{"MagickGroup4BlackStrips",
                      Magick("1001x3000", "black", With({"-compress", "Group4"}, kStrips))},
        OneColourPage{"MagickGroup4Tiles",
                      Magick("1001x3000", "white", With({"-compress", "Group4"}, kTiles))},
        OneColourPage{"MagickGroup3OneStrip", Magick("1001x3000", "white", {"-compress", "Fax"})},
        OneColourPage{"MagickGroup3BlackTiles",
                      Magick("1001x3000", "black", With({"-compress", "Fax"}, kTiles))},
        OneColourPage{"PillowGroup4", Pillow("1", 1001, 10000, 255, "group4")},
        OneColourPage{"PillowGroup4Black", Pillow("1", 1001, 3000, 0, "group4")},
        OneColourPage{"PillowGroup3", Pillow("1", 1001, 3000, 255, "group3")},
        OneColourPage{"PillowModifiedHuffman", Pillow("1", 1001, 3000, 255, "tiff_ccitt")},
        OneColourPage{"LibtiffGroup4Tiles", LibtiffFax(1001, 3000, COMPRESSION_CCITTFAX4, 0, true)},
        OneColourPage{"LibtiffGroup3TwoDimensional",
                      LibtiffFax(1001, 3000, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, false)},
        OneColourPage{"LibtiffGroup3OneDimensionalTiles",
                      LibtiffFax(1001, 3000, COMPRESSION_CCITTFAX3, 0, true)},
        // The other codings, in one strip at their best.
        OneColourPage{
            "MagickLzw",
            Magick("4000x4000", "gray50",
                   With({"-type", "Grayscale", "-depth", "8", "-compress", "LZW"}, kOneStrip))},
        OneColourPage{"MagickDeflate", Magick("4000x4000", "gray50",
                                              With({"-type", "Grayscale", "-depth", "8",
                                                    "-compress", "Zip", "-quality", "95"},
                                                   kOneStrip))},
        OneColourPage{
            "MagickPackBits",
            Magick("4000x4000", "gray50",
                   With({"-type", "Grayscale", "-depth", "8", "-compress", "RLE"}, kOneStrip))},
        OneColourPage{"PillowJpeg", Pillow("RGB", 2000, 2000, 0x336699, "jpeg")},
        OneColourPage{"ArithmeticJpeg", ArithmeticJpegPage}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
