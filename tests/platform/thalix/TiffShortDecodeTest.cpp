#include "TestImages.h"
#include "TiffWorkLimit.h"

#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <tiffio.h>
#include <zlib.h>

using namespace testimg;

namespace {

// The reader's work buffers hold this byte when made, as a heap's leftovers
// would; -1 leaves them as the heap gives them.
class Leftovers {
public:
    explicit Leftovers(int byte) { codecs::SetTiffWorkFill(byte); }
    ~Leftovers() { codecs::SetTiffWorkFill(-1); }
    Leftovers(const Leftovers&) = delete;
    Leftovers& operator=(const Leftovers&) = delete;
};

// A page whose strips or tiles libtiff's decoder reports read while it
// writes only part of them.
struct DamagedPage {
    const char* name;
    std::uint16_t compression;
    std::uint16_t samples = 1; // 4: RGB and alpha in planes
    std::uint32_t height = 40;
    std::uint32_t rowsPerStrip = 10;
    bool tiled = false; // tiles of 16 x 16
    std::uint32_t group3 = 0;
    // The reader's work limit: small enough that a strip is read a row at
    // a time, or that planes with alpha are read together for a small copy.
    std::uint64_t limit = codecs::kTiffWorkBytes;
    // Every strip or tile is reported read, so libtiff's RGBA reader, a
    // strip or tile at a time from a buffer of zeros, defines the picture.
    bool peer = true;
    // ThunderScan: the last row's runs end before the row does.
    bool shortRow = false;
    // Deflate: 8-bit samples, with or without the horizontal predictor;
    // or 16-bit grey, which libtiff swaps after decoding on a big-endian
    // page.
    std::uint16_t predictor = PREDICTOR_NONE;
    bool wide = false;
    bool bigEndian = false;
    // Deflate: the decoder leaves only this many bytes of a damaged strip or
    // tile unwritten (0: half of it).
    std::uint32_t unwritten = 0;
    // A sample format the reader leaves to libtiff's RGBA reader.
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
};

constexpr std::uint32_t kWidth = 61;

bool Thunder(const DamagedPage& p) {
    return p.compression == COMPRESSION_THUNDERSCAN;
}

bool Deflate(const DamagedPage& p) {
    return p.compression == COMPRESSION_ADOBE_DEFLATE;
}

std::uint32_t Width(const DamagedPage& p) {
    // A ThunderScan run counts at most 63 pixels.
    return Thunder(p) ? 60 : kWidth;
}

void SetTags(TIFF* tif, const DamagedPage& p) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, Width(p));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, Thunder(p) ? 4 : p.wide ? 16 : Deflate(p) ? 8 : 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    if (p.samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     Thunder(p) || p.wide ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    }
    if (p.group3 != 0) {
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, p.group3);
    }
    if (p.predictor != PREDICTOR_NONE) {
        TIFFSetField(tif, TIFFTAG_PREDICTOR, p.predictor);
    }
    if (p.sampleFormat != SAMPLEFORMAT_UINT) {
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, p.sampleFormat);
    }
    if (p.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
    }
}

// ThunderScan rows of 60 pixels that libtiff's decoder counts whole but
// leaves the last run of unwritten: a raw pixel, two 3-bit deltas, a raw
// pixel, a run of 10, a raw pixel and a run to the row's end. The last row
// of a short strip stops before that run.
std::vector<std::uint8_t> ThunderStrip(std::uint32_t top, std::uint32_t rows, int plane,
                                       bool shortLastRow) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = top; y < top + rows; ++y) {
        const auto v = [&](std::uint32_t k) {
            return static_cast<std::uint8_t>((y * 5 + k * 3 + static_cast<std::uint32_t>(plane)) &
                                             0xF);
        };
        out.push_back(0xC0 | v(1));
        out.push_back(0x80 | 1 << 3 | 7); // +1, -1
        out.push_back(0xC0 | v(2));
        out.push_back(10);
        out.push_back(0xC0 | v(3));
        if (!(shortLastRow && y + 1 == top + rows)) {
            out.push_back(60 - 15);
        }
    }
    return out;
}

// Strips or tiles of the page as libtiff codes them, in file order.
std::vector<std::vector<std::uint8_t>> FaxData(const fs::path& path, const DamagedPage& p) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return {};
    }
    SetTags(tif, p);
    const std::uint32_t rowBytes = (kWidth + 7) / 8;
    const auto bits = [&](std::uint32_t x, std::uint32_t y) {
        return ((x * 7 + y * 3) % 11 < 4) != ((x / 5 + y / 3) % 3 == 0);
    };
    if (p.tiled) {
        for (std::uint32_t ty = 0; ty < p.height; ty += 16) {
            for (std::uint32_t tx = 0; tx < kWidth; tx += 16) {
                std::vector<std::uint8_t> tile(2 * 16, 0);
                for (std::uint32_t r = 0; r < 16; ++r) {
                    for (std::uint32_t c = 0; c < 16; ++c) {
                        if (tx + c < kWidth && ty + r < p.height && bits(tx + c, ty + r)) {
                            tile[r * 2 + c / 8] |= static_cast<std::uint8_t>(0x80 >> (c % 8));
                        }
                    }
                }
                EXPECT_GE(TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0), 0);
            }
        }
    } else {
        std::vector<std::uint8_t> row(rowBytes);
        for (std::uint32_t y = 0; y < p.height; ++y) {
            std::fill(row.begin(), row.end(), std::uint8_t{0});
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                if (bits(x, y)) {
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
        }
    }
    TIFFClose(tif);
    std::vector<std::vector<std::uint8_t>> data;
    tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    const std::uint32_t count = p.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::vector<std::uint8_t> raw(p.tiled ? TIFFGetStrileByteCount(tif, i)
                                              : TIFFRawStripSize(tif, i));
        const tmsize_t n = static_cast<tmsize_t>(raw.size());
        EXPECT_EQ(p.tiled ? TIFFReadRawTile(tif, i, raw.data(), n)
                          : TIFFReadRawStrip(tif, i, raw.data(), n),
                  n);
        data.push_back(std::move(raw));
    }
    TIFFClose(tif);
    return data;
}

// Deflated strips or tiles of 8- or 16-bit samples, stored in the page's
// byte order. Every other one, the first among them, ends in a run of one
// value and its stream goes on with more of the run than the unit holds:
// libtiff takes such a unit as read, and its decoder, stopping at the first
// copy of the run that does not fit, leaves the rest of the unit unwritten.
// The run fills the unit's second half, or (unwritten) only its last
// unwritten + 1 bytes, the first of them a single byte before the copies.
std::vector<std::vector<std::uint8_t>> DeflateData(const DamagedPage& p) {
    const std::uint32_t unitWidth = p.tiled ? 16 : kWidth;
    const std::uint32_t unitRows = p.tiled ? 16 : p.rowsPerStrip;
    const std::uint32_t across = p.tiled ? (kWidth + 15) / 16 : 1;
    const std::uint32_t size = p.wide ? 2 : 1;
    std::vector<std::vector<std::uint8_t>> data;
    for (std::uint32_t top = 0; top < p.height; top += unitRows) {
        for (std::uint32_t u = 0; u < across; ++u) {
            const bool overlong = data.size() % 2 == 0;
            const bool halfRun = overlong && p.unwritten == 0;
            const std::uint32_t rows = p.tiled ? 16 : std::min(unitRows, p.height - top);
            std::vector<std::uint8_t> bytes(std::size_t{unitWidth} * rows * size);
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::uint8_t* row = &bytes[std::size_t{r} * unitWidth * size];
                for (std::uint32_t c = 0; c < unitWidth; ++c) {
                    const std::uint32_t x = u * 16 + c, y = top + r;
                    // Behind a predictor the run is of zeros, so that it
                    // stays one after the differences are taken.
                    const auto level =
                        halfRun && r >= rows / 2
                            ? static_cast<std::uint8_t>(p.predictor == PREDICTOR_NONE ? 200 : 0)
                            : static_cast<std::uint8_t>(x * 5 + y * 3 + (x / 7 % 3) * 40);
                    if (!p.wide) {
                        row[c] = level;
                        continue;
                    }
                    // Both bytes of a sample shown, its high byte first on a
                    // big-endian page.
                    const std::uint8_t low =
                        halfRun && r >= rows / 2 ? level : static_cast<std::uint8_t>(level ^ 0x5A);
                    row[2 * c + (p.bigEndian ? 0 : 1)] = level;
                    row[2 * c + (p.bigEndian ? 1 : 0)] = low;
                }
                if (p.predictor == PREDICTOR_HORIZONTAL) {
                    for (std::uint32_t c = unitWidth - 1; c > 0; --c) {
                        row[c] = static_cast<std::uint8_t>(row[c] - row[c - 1]);
                    }
                }
            }
            if (overlong && p.unwritten != 0) {
                const std::size_t run = bytes.size() - p.unwritten - 1;
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(run), bytes.end(),
                          std::uint8_t{200});
                bytes[run - 1] = 17;
            }
            if (overlong) {
                bytes.resize(bytes.size() + 600, bytes.back());
            }
            uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
            std::vector<std::uint8_t> packed(packedSize);
            EXPECT_EQ(compress(packed.data(), &packedSize, bytes.data(),
                               static_cast<uLong>(bytes.size())),
                      Z_OK);
            packed.resize(packedSize);
            data.push_back(std::move(packed));
        }
    }
    return data;
}

// Writes the damaged page: ThunderScan strips as made, fax strips or tiles
// coded by libtiff with every other one, the first among them, cut to half
// its bytes.
void WriteDamaged(const fs::path& path, const DamagedPage& p) {
    std::vector<std::vector<std::uint8_t>> data;
    if (Thunder(p)) {
        const std::uint32_t strips = (p.height + p.rowsPerStrip - 1) / p.rowsPerStrip;
        for (int plane = 0; plane < p.samples; ++plane) {
            for (std::uint32_t i = 0; i < strips; ++i) {
                const std::uint32_t top = i * p.rowsPerStrip;
                data.push_back(ThunderStrip(top, std::min(p.rowsPerStrip, p.height - top), plane,
                                            p.shortRow && i + 1 == strips));
            }
        }
    } else if (Deflate(p)) {
        data = DeflateData(p);
    } else {
        data = FaxData(fs::path(path).replace_filename("intact.tif"), p);
        for (std::size_t i = 0; i < data.size(); i += 2) {
            data[i].resize(data[i].size() / 2);
        }
    }
    TIFF* tif = TIFFOpen(path.c_str(), p.bigEndian ? "wb" : "wl");
    ASSERT_NE(tif, nullptr);
    SetTags(tif, p);
    for (std::uint32_t i = 0; i < data.size(); ++i) {
        auto* bytes = data[i].data();
        const auto n = static_cast<tmsize_t>(data[i].size());
        ASSERT_EQ(
            p.tiled ? TIFFWriteRawTile(tif, i, bytes, n) : TIFFWriteRawStrip(tif, i, bytes, n), n);
    }
    TIFFClose(tif);
}

// The page as libtiff's RGBA reader gives it a strip or tile at a time,
// each decoded into a buffer of zeros: rows from the top, 0xAABBGGRR.
std::vector<std::uint32_t> ByLibtiff(const fs::path& path, const DamagedPage& p) {
    const std::uint32_t w = Width(p);
    std::vector<std::uint32_t> page(std::size_t{w} * p.height);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return page;
    }
    if (p.tiled) {
        // Row r of a tile is raster row 15 - r, also at the page's edges.
        std::vector<std::uint32_t> raster(16 * 16);
        for (std::uint32_t ty = 0; ty < p.height; ty += 16) {
            for (std::uint32_t tx = 0; tx < w; tx += 16) {
                EXPECT_EQ(TIFFReadRGBATile(tif, tx, ty, raster.data()), 1);
                for (std::uint32_t r = 0; r < 16 && ty + r < p.height; ++r) {
                    for (std::uint32_t c = 0; c < 16 && tx + c < w; ++c) {
                        page[std::size_t{ty + r} * w + tx + c] = raster[(15 - r) * 16 + c];
                    }
                }
            }
        }
    } else {
        std::vector<std::uint32_t> raster(std::size_t{w} * p.rowsPerStrip);
        for (std::uint32_t top = 0; top < p.height; top += p.rowsPerStrip) {
            const std::uint32_t rows = std::min(p.rowsPerStrip, p.height - top);
            EXPECT_EQ(TIFFReadRGBAStrip(tif, top, raster.data()), 1);
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::memcpy(&page[std::size_t{top + r} * w], &raster[std::size_t{rows - 1 - r} * w],
                            w * sizeof(std::uint32_t));
            }
        }
    }
    TIFFClose(tif);
    return page;
}

// A page of 16-bit grey as libtiff decodes it a strip or tile at a time,
// each into a buffer of zeros, shown as the image window shows such grey:
// by each sample's high byte; rows from the top, 0xAARRGGBB.
std::vector<std::uint32_t> ByDecoding(const fs::path& path, const DamagedPage& p) {
    const std::uint32_t w = Width(p);
    std::vector<std::uint32_t> page(std::size_t{w} * p.height);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return page;
    }
    const std::uint32_t unitWidth = p.tiled ? 16 : w;
    const std::uint32_t unitRows = p.tiled ? 16 : p.rowsPerStrip;
    for (std::uint32_t top = 0; top < p.height; top += unitRows) {
        for (std::uint32_t left = 0; left < w; left += unitWidth) {
            std::vector<std::uint16_t> unit(std::size_t{unitWidth} * unitRows, 0);
            const auto bytes = static_cast<tmsize_t>(unit.size() * 2);
            const tmsize_t read =
                p.tiled
                    ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), unit.data(),
                                          bytes)
                    : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), unit.data(), bytes);
            EXPECT_GT(read, 0) << "unit at " << left << ", " << top;
            for (std::uint32_t r = 0; r < unitRows && top + r < p.height; ++r) {
                for (std::uint32_t c = 0; c < unitWidth && left + c < w; ++c) {
                    const std::uint32_t grey = unit[std::size_t{r} * unitWidth + c] >> 8;
                    page[std::size_t{top + r} * w + left + c] =
                        0xFFu << 24 | grey << 16 | grey << 8 | grey;
                }
            }
        }
    }
    TIFFClose(tif);
    return page;
}

// The picture's pixels, rows from the top, as 0xRRGGBB and alpha.
std::vector<std::uint32_t> Shown(const CxImage& img) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t top = 0; top < img.GetHeight(); ++top) {
        const std::uint32_t y = img.GetYFlip(top);
        for (std::uint32_t x = 0; x < img.GetWidth(); ++x) {
            const RGBQUAD c = img.GetPixelColor(x, y);
            const std::uint32_t a = img.GetBpp() == 32 ? img.GetBits(y)[x * 4 + 3] : 255;
            out.push_back(a << 24 | std::uint32_t{c.rgbRed} << 16 | c.rgbGreen << 8 | c.rgbBlue);
        }
    }
    return out;
}

// How many pixels differ, and the first of them.
std::string Differences(const std::vector<std::uint32_t>& got,
                        const std::vector<std::uint32_t>& want, std::uint32_t width) {
    if (got.size() != want.size()) {
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    }
    std::size_t wrong = 0;
    std::string first;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i] && wrong++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, " (first at %zu,%zu: %08x, not %08x)", i % width,
                          i / width, got[i], want[i]);
            first = text;
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels" + first;
}

void PrintTo(const DamagedPage& p, std::ostream* os) {
    *os << p.name;
}

class ShortDecodes : public ::testing::TestWithParam<DamagedPage> {};

// Read whole and small, with the work buffers holding different leftovers
// (or none chosen), the page is the same every time; the bytes the decoder
// left unwritten read as zero, as libtiff's RGBA reader shows them a strip
// or tile at a time; the small copy is the block means of the whole read.
TEST_P(ShortDecodes, ReadTheSameEveryTimeWithUnwrittenBytesAsZero) {
    const DamagedPage& p = GetParam();
    TempDir dir;
    const fs::path path = dir / "damaged.tif";
    WriteDamaged(path, p);
    WorkLimit limit(p.limit);

    std::vector<std::uint32_t> whole[3];
    std::vector<std::uint32_t> small[3];
    CxImage full;
    const int fills[3] = {0xAA, 0x55, -1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(fills[i]);
        Leftovers leftovers(fills[i]);
        ASSERT_TRUE(full.Load(path.string(), kFormatTif)) << full.GetLastError();
        ASSERT_EQ(full.GetWidth(), Width(p));
        ASSERT_EQ(full.GetHeight(), p.height);
        whole[i] = Shown(full);
        CxImage thumb;
        ASSERT_TRUE(thumb.LoadForThumb(path.string(), kFormatTif, 12, 8)) << thumb.GetLastError();
        const CxImage expected = BlockMeans(full, 5);
        ASSERT_EQ(thumb.GetWidth(), expected.GetWidth());
        ASSERT_EQ(thumb.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(thumb, expected), 1);
        EXPECT_LE(MaxAlphaDiff(thumb, expected), 1);
        small[i] = Shown(thumb);
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(Differences(whole[i], whole[0], Width(p)), "") << "whole, leftovers " << fills[i];
        EXPECT_EQ(Differences(small[i], small[0], 12), "") << "small, leftovers " << fills[i];
    }
    if (p.wide) {
        // libtiff's RGBA reader rounds 16-bit grey; the window takes the
        // high byte.
        EXPECT_EQ(Differences(whole[0], ByDecoding(path, p), Width(p)), "");
    } else if (p.peer) {
        std::vector<std::uint32_t> peer = ByLibtiff(path, p);
        for (std::uint32_t& px : peer) {
            px = 0xFFu << 24 | TIFFGetR(px) << 16 | TIFFGetG(px) << 8 | TIFFGetB(px);
        }
        EXPECT_EQ(Differences(whole[0], peer, Width(p)), "");
    }
}

// A strip of 1000 rows does not fit a limit of 8 KB and is read a row at a
// time; the small copy of planes with alpha then reads its planes together.
INSTANTIATE_TEST_SUITE_P(
    Tiff, ShortDecodes,
    ::testing::Values(
        DamagedPage{.name = "ThunderScanStrips", .compression = COMPRESSION_THUNDERSCAN},
        DamagedPage{.name = "ThunderScanRows",
                    .compression = COMPRESSION_THUNDERSCAN,
                    .height = 1000,
                    .rowsPerStrip = 1000,
                    .limit = 8192},
        DamagedPage{.name = "ThunderScanRunsEndBeforeTheRow",
                    .compression = COMPRESSION_THUNDERSCAN,
                    .peer = false,
                    .shortRow = true},
        DamagedPage{.name = "ThunderScanPlanesWithAlpha",
                    .compression = COMPRESSION_THUNDERSCAN,
                    .samples = 4,
                    .peer = false},
        DamagedPage{.name = "ThunderScanPlanesTogether",
                    .compression = COMPRESSION_THUNDERSCAN,
                    .samples = 4,
                    .height = 1000,
                    .rowsPerStrip = 1000,
                    .limit = 8192,
                    .peer = false},
        DamagedPage{.name = "Group4Strips", .compression = COMPRESSION_CCITTFAX4},
        DamagedPage{.name = "Group4Tiles", .compression = COMPRESSION_CCITTFAX4, .tiled = true},
        DamagedPage{.name = "Group4Rows",
                    .compression = COMPRESSION_CCITTFAX4,
                    .height = 1000,
                    .rowsPerStrip = 1000,
                    .limit = 8192},
        // libtiff refuses these strips whole; they are read a row at a time.
        DamagedPage{.name = "Group3Strips", .compression = COMPRESSION_CCITTFAX3, .peer = false},
        DamagedPage{.name = "Group3Tiles", .compression = COMPRESSION_CCITTFAX3, .tiled = true},
        DamagedPage{.name = "Group3TwoDimensionalTiles",
                    .compression = COMPRESSION_CCITTFAX3,
                    .tiled = true,
                    .group3 = GROUP3OPT_2DENCODING},
        DamagedPage{.name = "Group3Rows",
                    .compression = COMPRESSION_CCITTFAX3,
                    .height = 1000,
                    .rowsPerStrip = 1000,
                    .limit = 8192,
                    .peer = false},
        DamagedPage{
            .name = "ModifiedHuffmanStrips", .compression = COMPRESSION_CCITTRLE, .peer = false},
        DamagedPage{
            .name = "ModifiedHuffmanTiles", .compression = COMPRESSION_CCITTRLE, .tiled = true},
        DamagedPage{.name = "DeflateStrips", .compression = COMPRESSION_ADOBE_DEFLATE},
        DamagedPage{
            .name = "DeflateTiles", .compression = COMPRESSION_ADOBE_DEFLATE, .tiled = true},
        DamagedPage{.name = "DeflatePredictorStrips",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .predictor = PREDICTOR_HORIZONTAL},
        DamagedPage{.name = "DeflatePredictorTiles",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .tiled = true,
                    .predictor = PREDICTOR_HORIZONTAL},
        // 16-bit grey in either byte order: libtiff swaps a big-endian
        // page's samples after decoding, unwritten bytes included.
        DamagedPage{.name = "DeflateWideStripsLittleEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .wide = true},
        DamagedPage{.name = "DeflateWideStripsBigEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .wide = true,
                    .bigEndian = true},
        DamagedPage{.name = "DeflateWideTilesBigEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .tiled = true,
                    .wide = true,
                    .bigEndian = true},
        // One strip, shorter than RowsPerStrip says strips are.
        DamagedPage{.name = "DeflateWideStripShorterThanItsRowsBigEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .rowsPerStrip = 64,
                    .wide = true,
                    .bigEndian = true},
        DamagedPage{.name = "DeflateWideLastByteUnwrittenBigEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .wide = true,
                    .bigEndian = true,
                    .unwritten = 1},
        // Only the last 1 to 9 bytes of a strip or tile left unwritten.
        DamagedPage{.name = "DeflateLastByteUnwritten",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .unwritten = 1},
        DamagedPage{.name = "DeflateLastSixBytesUnwritten",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .unwritten = 6},
        DamagedPage{.name = "DeflateLastSevenBytesUnwrittenBigEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .bigEndian = true,
                    .unwritten = 7},
        DamagedPage{.name = "DeflateTilesLastThreeBytesUnwritten",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .tiled = true,
                    .unwritten = 3},
        DamagedPage{.name = "DeflateWideTilesLastFiveBytesUnwrittenLittleEndian",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .tiled = true,
                    .wide = true,
                    .unwritten = 5},
        DamagedPage{.name = "DeflateLastNineBytesUnwritten",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .unwritten = 9},
        DamagedPage{.name = "Group4TilesThroughTheRgbaReader",
                    .compression = COMPRESSION_CCITTFAX4,
                    .tiled = true,
                    .sampleFormat = SAMPLEFORMAT_COMPLEXINT},
        DamagedPage{.name = "DeflateTilesThroughTheRgbaReader",
                    .compression = COMPRESSION_ADOBE_DEFLATE,
                    .tiled = true,
                    .sampleFormat = SAMPLEFORMAT_COMPLEXINT}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A page libtiff's RGBA reader shows (8-bit CMYK) with one strip or tile out
// of reach. The file is laid out by hand, tags before data, so that it can
// be cut inside its last strip or tile and still be read; the data are
// coded by libtiff.
struct OutOfReach {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool tiled; // tiles of 16 x 16, else strips of 16 rows
    std::uint16_t compression;
    enum Damage { ZeroCount, OffsetPastEnd, CountPastEnd, Cut } damage;
    std::uint32_t unit; // the strip or tile damaged
};

void PrintTo(const OutOfReach& c, std::ostream* os) {
    *os << c.name;
}

std::uint8_t Ink(std::uint32_t x, std::uint32_t y, std::uint32_t k) {
    return static_cast<std::uint8_t>((x * 9 + y * 5 + k * 61) % 251);
}

// Each strip or tile of the page as libtiff codes it.
std::vector<std::vector<std::uint8_t>> CmykUnits(const fs::path& scratch, const OutOfReach& c) {
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, c.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, c.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
    const std::uint32_t unitWidth = c.tiled ? 16 : c.width;
    if (c.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    }
    std::uint32_t index = 0;
    for (std::uint32_t top = 0; top < c.height; top += 16) {
        for (std::uint32_t left = 0; left < c.width; left += unitWidth, ++index) {
            std::vector<std::uint8_t> unit(std::size_t{unitWidth} * 16 * 4, 0);
            const std::uint32_t rows = c.tiled ? 16 : std::min(16u, c.height - top);
            for (std::uint32_t r = 0; r < rows; ++r) {
                for (std::uint32_t x = 0; x < unitWidth; ++x) {
                    for (std::uint32_t k = 0; k < 4; ++k) {
                        unit[(std::size_t{r} * unitWidth + x) * 4 + k] = Ink(left + x, top + r, k);
                    }
                }
            }
            const auto bytes = static_cast<tmsize_t>(std::size_t{unitWidth} * rows * 4);
            EXPECT_EQ(c.tiled ? TIFFWriteEncodedTile(tif, index, unit.data(), bytes)
                              : TIFFWriteEncodedStrip(tif, index, unit.data(), bytes),
                      bytes);
        }
    }
    TIFFClose(tif);
    std::vector<std::vector<std::uint8_t>> units;
    tif = TIFFOpen(scratch.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    for (std::uint32_t i = 0; tif != nullptr && i < index; ++i) {
        std::vector<std::uint8_t> raw(TIFFGetStrileByteCount(tif, i));
        const auto n = static_cast<tmsize_t>(raw.size());
        EXPECT_EQ(c.tiled ? TIFFReadRawTile(tif, i, raw.data(), n)
                          : TIFFReadRawStrip(tif, i, raw.data(), n),
                  n);
        units.push_back(std::move(raw));
    }
    if (tif != nullptr) {
        TIFFClose(tif);
    }
    return units;
}

// The damaged file in the byte order asked for: header, one directory, its
// values, then the strips or tiles.
std::vector<std::uint8_t> DamagedCmyk(const fs::path& scratch, const OutOfReach& c, bool bigEndian,
                                      bool trimmed = false) {
    const std::vector<std::vector<std::uint8_t>> units = CmykUnits(scratch, c);
    std::vector<std::uint8_t> file;
    const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        if (file.size() < at + static_cast<std::size_t>(bytes)) {
            file.resize(at + static_cast<std::size_t>(bytes));
        }
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> shift);
        }
    };
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type; // 3 SHORT, 4 LONG
        std::vector<std::uint32_t> values;
    };
    std::vector<std::uint32_t> offsets(units.size()), counts(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        counts[i] = static_cast<std::uint32_t>(units[i].size());
    }
    std::vector<Entry> entries = {
        {256, 4, {c.width}},
        {257, 4, {c.height}},
        {258, 3, {8, 8, 8, 8}},
        {259, 3, {c.compression}},
        {262, 3, {PHOTOMETRIC_SEPARATED}},
        {277, 3, {4}},
        {284, 3, {PLANARCONFIG_CONTIG}},
    };
    if (c.tiled) {
        entries.push_back({322, 3, {16}});
        entries.push_back({323, 3, {16}});
        entries.push_back({324, 4, offsets});
        entries.push_back({325, 4, counts});
    } else {
        entries.push_back({273, 4, offsets});
        entries.push_back({278, 3, {16}});
        entries.push_back({279, 4, counts});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    // Where each entry's values go, and the data after them.
    std::size_t values = 8 + 2 + 12 * entries.size() + 4;
    std::vector<std::size_t> at(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t size = entries[i].values.size() * (entries[i].type == 3 ? 2 : 4);
        at[i] = size <= 4 ? 0 : values;
        values += size <= 4 ? 0 : size;
    }
    std::size_t data = values;
    for (std::size_t i = 0; i < units.size(); ++i) {
        offsets[i] = static_cast<std::uint32_t>(data);
        data += units[i].size();
    }
    const std::uint32_t end = static_cast<std::uint32_t>(data);
    switch (c.damage) {
    case OutOfReach::ZeroCount:
        counts[c.unit] = 0;
        break;
    case OutOfReach::OffsetPastEnd:
        offsets[c.unit] = end + 100;
        break;
    case OutOfReach::CountPastEnd:
        counts[c.unit] += 1000;
        break;
    case OutOfReach::Cut:
        break;
    }
    const std::size_t length =
        c.damage == OutOfReach::Cut ? offsets[c.unit] + units[c.unit].size() / 2 : end;
    if (trimmed) {
        // What a reader that keeps a cut file's units can fetch.
        for (std::size_t i = 0; i < units.size(); ++i) {
            counts[i] = offsets[i] < length
                            ? std::min<std::uint32_t>(
                                  counts[i], static_cast<std::uint32_t>(length - offsets[i]))
                            : 0;
        }
    }
    for (Entry& e : entries) {
        if (e.tag == 273 || e.tag == 324) {
            e.values = offsets;
        } else if (e.tag == 279 || e.tag == 325) {
            e.values = counts;
        }
    }
    file.push_back(bigEndian ? 'M' : 'I');
    file.push_back(bigEndian ? 'M' : 'I');
    put(2, 42, 2);
    put(4, 8, 4);
    put(8, static_cast<std::uint32_t>(entries.size()), 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const std::size_t entry = 10 + 12 * i;
        const int size = e.type == 3 ? 2 : 4;
        put(entry, e.tag, 2);
        put(entry + 2, e.type, 2);
        put(entry + 4, static_cast<std::uint32_t>(e.values.size()), 4);
        // Values of four bytes or fewer stand in the entry itself.
        const std::size_t into = at[i] != 0 ? at[i] : entry + 8;
        put(entry + 8, static_cast<std::uint32_t>(at[i]), 4);
        for (std::size_t k = 0; k < e.values.size(); ++k) {
            put(into + k * static_cast<std::size_t>(size), e.values[k], size);
        }
    }
    put(10 + 12 * entries.size(), 0, 4);
    file.resize(values);
    for (const std::vector<std::uint8_t>& unit : units) {
        file.insert(file.end(), unit.begin(), unit.end());
    }
    file.resize(length);
    return file;
}

// The page as libtiff's RGBA reader gives it a strip or tile at a time, each
// into a buffer of zeros, one it cannot fetch left zero: rows from the top,
// 0xFFRRGGBB; refused counts those.
std::vector<std::uint32_t> CmykByLibtiff(const fs::path& path, const OutOfReach& c, int& refused) {
    std::vector<std::uint32_t> page(std::size_t{c.width} * c.height, 0);
    refused = 0;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (tif == nullptr) {
        return page;
    }
    const std::uint32_t unitWidth = c.tiled ? 16 : c.width;
    std::vector<std::uint32_t> raster(std::size_t{unitWidth} * 16);
    for (std::uint32_t top = 0; top < c.height; top += 16) {
        for (std::uint32_t left = 0; left < c.width; left += unitWidth) {
            std::fill(raster.begin(), raster.end(), 0u);
            const int read = c.tiled ? TIFFReadRGBATile(tif, left, top, raster.data())
                                     : TIFFReadRGBAStrip(tif, top, raster.data());
            refused += read != 1;
            // Rows come bottom up: a tile's row r is raster row 15 - r, a
            // strip's of rows rows is raster row rows - 1 - r.
            const std::uint32_t rows = c.tiled ? 16 : std::min(16u, c.height - top);
            for (std::uint32_t r = 0; r < rows && top + r < c.height; ++r) {
                for (std::uint32_t x = 0; x < unitWidth && left + x < c.width; ++x) {
                    const std::uint32_t px = raster[std::size_t{rows - 1 - r} * unitWidth + x];
                    page[std::size_t{top + r} * c.width + left + x] =
                        0xFFu << 24 | TIFFGetR(px) << 16 | TIFFGetG(px) << 8 | TIFFGetB(px);
                }
            }
        }
    }
    TIFFClose(tif);
    return page;
}

class UnitOutOfReach : public ::testing::TestWithParam<OutOfReach> {};

// In either byte order the page opens, whole and small, the same every time:
// the strip or tile out of reach is black, every other as libtiff shows it.
TEST_P(UnitOutOfReach, OpensWithThatUnitEmptyAndTheOthersAsStored) {
    const OutOfReach& c = GetParam();
    TempDir dir;
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const fs::path path = dir / "damaged.tif";
        const std::vector<std::uint8_t> bytes = DamagedCmyk(dir / "intact.tif", c, bigEndian);
        ASSERT_FALSE(bytes.empty());
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        // libtiff reads the same file with its byte counts cut to the file's
        // end, as the reader takes a cut file.
        const fs::path trimmed = dir / "trimmed.tif";
        {
            const std::vector<std::uint8_t> cut =
                DamagedCmyk(dir / "intact.tif", c, bigEndian, true);
            std::ofstream out(trimmed, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(cut.data()),
                      static_cast<std::streamsize>(cut.size()));
        }
        int refused = 0;
        const std::vector<std::uint32_t> peer = CmykByLibtiff(trimmed, c, refused);
        EXPECT_EQ(refused == 0, c.damage == OutOfReach::CountPastEnd);
        std::vector<std::uint32_t> whole[2];
        std::vector<std::uint32_t> small[2];
        const int fills[2] = {0xAA, -1};
        for (int i = 0; i < 2; ++i) {
            Leftovers leftovers(fills[i]);
            CxImage full;
            ASSERT_TRUE(full.Load(path.string(), kFormatTif)) << full.GetLastError();
            ASSERT_EQ(full.GetWidth(), c.width);
            ASSERT_EQ(full.GetHeight(), c.height);
            whole[i] = Shown(full);
            CxImage thumb;
            ASSERT_TRUE(thumb.LoadForThumb(path.string(), kFormatTif, c.width / 4, c.height / 4))
                << thumb.GetLastError();
            const CxImage expected = BlockMeans(full, 4);
            ASSERT_EQ(thumb.GetWidth(), expected.GetWidth());
            ASSERT_EQ(thumb.GetHeight(), expected.GetHeight());
            EXPECT_LE(MaxDiff(thumb, expected), 1);
            small[i] = Shown(thumb);
        }
        EXPECT_EQ(Differences(whole[0], peer, c.width), "");
        EXPECT_EQ(Differences(whole[1], whole[0], c.width), "");
        EXPECT_EQ(Differences(small[1], small[0], c.width / 4), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiff, UnitOutOfReach,
    ::testing::Values(
        OutOfReach{"TileWithNoBytes", 32, 16, true, COMPRESSION_NONE, OutOfReach::ZeroCount, 1},
        OutOfReach{"FirstTileWithNoBytes", 32, 32, true, COMPRESSION_LZW, OutOfReach::ZeroCount, 0},
        OutOfReach{"TilePastTheEnd", 48, 32, true, COMPRESSION_LZW, OutOfReach::OffsetPastEnd, 4},
        OutOfReach{"LastTileCountPastTheEnd", 48, 16, true, COMPRESSION_LZW,
                   OutOfReach::CountPastEnd, 2},
        OutOfReach{"FileCutInItsLastRowOfTiles", 48, 32, true, COMPRESSION_LZW, OutOfReach::Cut, 4},
        OutOfReach{"StripWithNoBytes", 32, 48, false, COMPRESSION_LZW, OutOfReach::ZeroCount, 1},
        OutOfReach{"FileCutInAStrip", 32, 48, false, COMPRESSION_LZW, OutOfReach::Cut, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
