#include "TestImages.h"
#include "TiffWorkLimit.h"

#include "platform/thalix/codecs/Codecs.h"

#include <cstring>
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
    // Deflate: 8-bit samples, with or without the horizontal predictor.
    std::uint16_t predictor = PREDICTOR_NONE;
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
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, Thunder(p) ? 4 : Deflate(p) ? 8 : 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    if (p.samples == 4) {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     Thunder(p) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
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

// Deflated strips or tiles of 8-bit samples. Every other one, the first
// among them, ends in a run of one value and its stream goes on with more
// of the run than the strip or tile holds: libtiff takes such a unit as
// read, and its decoder, stopping at the first copy of the run that does
// not fit, leaves the rest of the run unwritten.
std::vector<std::vector<std::uint8_t>> DeflateData(const DamagedPage& p) {
    const std::uint32_t unitWidth = p.tiled ? 16 : kWidth;
    const std::uint32_t unitRows = p.tiled ? 16 : p.rowsPerStrip;
    const std::uint32_t across = p.tiled ? (kWidth + 15) / 16 : 1;
    std::vector<std::vector<std::uint8_t>> data;
    for (std::uint32_t top = 0; top < p.height; top += unitRows) {
        for (std::uint32_t u = 0; u < across; ++u) {
            const bool overlong = data.size() % 2 == 0;
            const std::uint32_t rows = p.tiled ? 16 : std::min(unitRows, p.height - top);
            std::vector<std::uint8_t> bytes(std::size_t{unitWidth} * rows);
            for (std::uint32_t r = 0; r < rows; ++r) {
                std::uint8_t* row = &bytes[std::size_t{r} * unitWidth];
                for (std::uint32_t c = 0; c < unitWidth; ++c) {
                    const std::uint32_t x = u * 16 + c, y = top + r;
                    // Behind a predictor the run is of zeros, so that it
                    // stays one after the differences are taken.
                    row[c] =
                        overlong && r >= rows / 2
                            ? static_cast<std::uint8_t>(p.predictor == PREDICTOR_NONE ? 200 : 0)
                            : static_cast<std::uint8_t>(x * 5 + y * 3 + (x / 7 % 3) * 40);
                }
                if (p.predictor == PREDICTOR_HORIZONTAL) {
                    for (std::uint32_t c = unitWidth - 1; c > 0; --c) {
                        row[c] = static_cast<std::uint8_t>(row[c] - row[c - 1]);
                    }
                }
            }
            if (overlong) {
                bytes.resize(bytes.size() + 600, bytes.back());
            }
            uLongf size = compressBound(static_cast<uLong>(bytes.size()));
            std::vector<std::uint8_t> packed(size);
            EXPECT_EQ(
                compress(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())),
                Z_OK);
            packed.resize(size);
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
    TIFF* tif = TIFFOpen(path.c_str(), "w");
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
    if (p.peer) {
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
