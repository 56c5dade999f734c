#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowShrink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <tiffio.h>

namespace codecs {
namespace {

// A TIFF in memory: read from the caller's bytes or written into a vector.
struct MemStream {
    const std::uint8_t* data = nullptr;
    Bytes* out = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::string error;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<MemStream*>(h);
    const std::uint8_t* base = s->out != nullptr ? s->out->data() : s->data;
    if (n < 0 || s->pos >= s->size) {
        return 0;
    }
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(n), s->size - s->pos);
    std::memcpy(buf, base + s->pos, count);
    s->pos += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<MemStream*>(h);
    if (s->out == nullptr || n < 0) {
        return -1;
    }
    const std::size_t end = s->pos + static_cast<std::size_t>(n);
    if (end > s->out->size()) {
        s->out->resize(end);
    }
    std::memcpy(s->out->data() + s->pos, buf, static_cast<std::size_t>(n));
    s->pos = end;
    s->size = std::max(s->size, end);
    return n;
}

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<MemStream*>(h);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = s->pos;
    } else if (whence == SEEK_END) {
        base = s->size;
    }
    const std::uint64_t target = base + off;
    // Reading never goes past the end; writing may leave a gap to fill.
    if (target > (s->out != nullptr ? (1ull << 32) : s->size)) {
        return static_cast<toff_t>(-1);
    }
    s->pos = static_cast<std::size_t>(target);
    return target;
}

int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<MemStream*>(h)->size;
}
// Reading maps the caller's bytes, so libtiff takes strips and tiles from them
// in place instead of copying each one into a buffer of its own.
int MapProc(thandle_t h, void** base, toff_t* size) {
    const auto* s = static_cast<MemStream*>(h);
    if (s->out != nullptr || s->data == nullptr) {
        return 0;
    }
    *base = const_cast<std::uint8_t*>(s->data);
    *size = s->size;
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorProc(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* s = static_cast<MemStream*>(user);
    if (s->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        s->error = text;
    }
    return 1;
}

int WarningProc(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

std::atomic<std::uint64_t> g_workBytes{kTiffWorkBytes};

// maxAlloc bounds every single allocation libtiff makes for this file.
TIFF* OpenStream(MemStream& s, const char* mode, std::uint64_t maxAlloc = 512 << 20) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorProc, &s);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningProc, &s);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxAlloc));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &s, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() {
        if (tif != nullptr) {
            TIFFClose(tif);
        }
    }
};

std::string Why(const MemStream& s, const char* fallback) {
    return std::string("TIFF: ") + (s.error.empty() ? fallback : s.error.c_str());
}

// How many bytes of pixels one byte of compressed data gives at most; 0 when
// the method has no useful bound.
std::uint64_t MaxExpansion(std::uint16_t compression, std::uint32_t width) {
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1032;
    case COMPRESSION_LZW:
        return 4096;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        // One bit or more per 8 x 8 block of samples.
        return 1024;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // One bit or more per row of a bilevel picture.
        return std::max<std::uint64_t>(width, 64);
    default:
        return 0;
    }
}

// Whether the strips or tiles the file holds could fill the page: a header
// may declare any size, and the picture is allocated before it is read.
bool DataCanFill(CxImage& image, TIFF* tif, std::size_t fileSize, std::uint32_t width,
                 std::uint32_t height) {
    std::uint64_t held = 0;
    const std::uint32_t striles =
        TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < striles; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (offset < fileSize) {
            held += std::min<std::uint64_t>(count, fileSize - offset);
        }
    }
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    std::uint64_t needed = TIFFVStripSize64(tif, height);
    if (planar == PLANARCONFIG_SEPARATE) {
        needed *= samples;
    }
    const std::uint64_t expansion = MaxExpansion(compression, width);
    if (held == 0 || (expansion != 0 && held * expansion < needed)) {
        return image.Fail("TIFF: " + std::to_string(held) + " bytes of pixel data cannot hold a " +
                          std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    return true;
}

// 1, 4 or 8-bit grey or palette strips keep their indexes; the rest goes
// through libtiff's RGBA reader.
bool ReadIndexed(CxImage& image, TIFF* tif, MemStream& s, std::uint32_t width, std::uint32_t height,
                 std::uint16_t bits, std::uint16_t photometric) {
    if (!image.Create(width, height, bits, kFormatTif)) {
        return false;
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t* r = nullptr;
        std::uint16_t* g = nullptr;
        std::uint16_t* b = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) == 0) {
            return image.Fail("TIFF: palette image without a colour map");
        }
        for (std::uint32_t i = 0; i < (1u << bits); ++i) {
            image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                  RGBQUAD{static_cast<std::uint8_t>(b[i] >> 8),
                                          static_cast<std::uint8_t>(g[i] >> 8),
                                          static_cast<std::uint8_t>(r[i] >> 8), 0});
        }
    } else if (photometric == PHOTOMETRIC_MINISWHITE) {
        const std::uint32_t n = 1u << bits;
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint8_t>(255 - i * 255 / (n - 1));
            image.SetPaletteColor(static_cast<std::uint8_t>(i), RGBQUAD{v, v, v, 0});
        }
    }
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0 || static_cast<std::uint64_t>(lineSize) > image.GetEffWidth()) {
        return image.Fail("TIFF: unexpected line size");
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, image.GetBits(image.GetYFlip(y)), y, 0) < 0) {
            return image.Fail(Why(s, "cannot read the pixels"));
        }
        if ((y & 63) == 0 && !image.Step(y, height)) {
            return false;
        }
    }
    return true;
}

std::string Megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// Where libtiff puts a page's first stored row, and whether it stores rows
// right to left; the transposed orientations are read as libtiff reads them.
bool TopFirst(std::uint16_t orientation) {
    return orientation == ORIENTATION_TOPLEFT || orientation == ORIENTATION_TOPRIGHT ||
           orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTTOP;
}
bool RightFirst(std::uint16_t orientation) {
    return orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_BOTRIGHT ||
           orientation == ORIENTATION_RIGHTTOP || orientation == ORIENTATION_RIGHTBOT;
}

// The image row that stored row y goes to: ours run from the bottom.
std::uint32_t ImageRow(std::uint32_t y, std::uint32_t height, std::uint16_t orientation) {
    return TopFirst(orientation) ? height - 1 - y : y;
}

// Plain 8-bit RGB strips, with or without an alpha sample libtiff keeps as
// stored, are decoded row by row into the image: a page stored as one huge
// strip needs no more than a row besides the image.
bool ReadRows(CxImage& image, TIFF* tif, MemStream& s, std::uint32_t width, std::uint32_t height,
              std::uint16_t samples, bool alpha, std::uint16_t orientation) {
    const std::uint64_t lineSize = TIFFScanlineSize64(tif);
    if (lineSize != std::uint64_t{width} * samples) {
        return image.Fail("TIFF: unexpected line size");
    }
    if (lineSize > TiffWorkBytes()) {
        return image.Fail("TIFF: a row of " + std::to_string(width) + " pixels needs " +
                          Megabytes(lineSize) + ", more than the " + Megabytes(TiffWorkBytes()) +
                          " a picture may take besides its pixels");
    }
    if (!image.Create(width, height, alpha ? 32 : 24, kFormatTif)) {
        return false;
    }
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const std::uint32_t step = alpha ? 4 : 3;
    const bool mirror = RightFirst(orientation);
    bool anyRow = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            // As libtiff's RGBA reader does, a damaged strip leaves the rest
            // of its rows empty and the next strip is read; each strip is
            // decoded once, however far its damage lies.
            y = std::min(height, (y / rowsPerStrip + 1) * rowsPerStrip) - 1;
            continue;
        }
        anyRow = true;
        std::uint8_t* dst = image.GetBits(ImageRow(y, height, orientation));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* src =
                line.data() + std::size_t{mirror ? width - 1 - x : x} * samples;
            std::uint8_t* px = dst + std::size_t{x} * step;
            px[0] = src[2];
            px[1] = src[1];
            px[2] = src[0];
            if (alpha) {
                px[3] = src[3];
            }
        }
        if ((y & 63) == 0 && !image.Step(y, height)) {
            return false;
        }
    }
    return anyRow || image.Fail(Why(s, "cannot read the pixels"));
}

struct RgbaImage {
    TIFFRGBAImage img{};
    bool begun = false;
    ~RgbaImage() {
        if (begun) {
            TIFFRGBAImageEnd(&img);
        }
    }
};

// Every other layout goes through libtiff's RGBA reader a band of rows at a
// time. Its strip or tile buffer and the band are sized before the image is
// made: a page that cannot be read within the work limit is refused at once.
bool ReadBands(CxImage& image, TIFF* tif, MemStream& s, std::uint32_t width, std::uint32_t height,
               bool alpha, std::uint16_t orientation) {
    char message[1024] = "";
    if (TIFFRGBAImageOK(tif, message) == 0) {
        return image.Fail(std::string("TIFF: ") + message);
    }
    RgbaImage rgba;
    if (TIFFRGBAImageBegin(&rgba.img, tif, 0, message) == 0) {
        return image.Fail(std::string("TIFF: ") + message);
    }
    rgba.begun = true;
    // The rows come in stored order, turned left to right where needed.
    rgba.img.req_orientation = TopFirst(orientation) ? ORIENTATION_TOPLEFT : ORIENTATION_BOTLEFT;

    // Sizes as libtiff sees them once the reader is set up (JPEG pages may
    // now decode to full-size colour).
    const bool tiled = TIFFIsTiled(tif) != 0;
    std::uint32_t unit = 0;
    std::uint64_t buffer = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
        buffer = TIFFTileSize64(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
        buffer = TIFFStripSize64(tif);
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (planar == PLANARCONFIG_SEPARATE) {
        buffer *= 4; // one buffer for each of up to four planes
    }
    unit = std::clamp<std::uint32_t>(unit, 1, height);
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    const std::uint64_t limit = TiffWorkBytes();
    const std::string layout =
        std::string(tiled ? "tiles " : "strips ") + "of " + std::to_string(unit) + " rows";
    // A band narrower than a strip or tile decodes it again for each band;
    // bands stay a multiple of 4 rows for subsampled colour.
    constexpr std::uint32_t kMaxPasses = 16;
    std::uint32_t band = unit;
    if (buffer + rowBytes * unit > limit) {
        const std::uint64_t room = buffer < limit ? (limit - buffer) / rowBytes : 0;
        band = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, unit)) & ~3u;
        if (band == 0 || (unit + band - 1) / band > kMaxPasses) {
            const std::uint32_t least =
                std::min(unit, ((unit + kMaxPasses - 1) / kMaxPasses + 3) & ~3u);
            return image.Fail(
                "TIFF: reading a " + std::to_string(width) + " x " + std::to_string(height) +
                " picture stored in " + layout + " needs " + Megabytes(buffer + rowBytes * least) +
                " besides its pixels, more than the " + Megabytes(limit) + " allowed");
        }
    }
    if (!image.Create(width, height, alpha ? 32 : 24, kFormatTif)) {
        return false;
    }
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(static_cast<std::size_t>(width) * band);
    } catch (const std::bad_alloc&) {
        return image.Fail("TIFF: not enough memory");
    }
    const std::uint32_t step = alpha ? 4 : 3;
    for (std::uint32_t top = 0; top < height;) {
        // A band never crosses into the next strip or tile row.
        const std::uint32_t left = unit - top % unit;
        const std::uint32_t rows = std::min({band, left, height - top});
        rgba.img.row_offset = static_cast<int>(top);
        rgba.img.col_offset = 0;
        if (TIFFRGBAImageGet(&rgba.img, raster.data(), width, rows) == 0) {
            return image.Fail(Why(s, "cannot read the pixels"));
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::uint8_t* dst = image.GetBits(ImageRow(top + r, height, orientation));
            const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                dst[x * step] = static_cast<std::uint8_t>(TIFFGetB(src[x]));
                dst[x * step + 1] = static_cast<std::uint8_t>(TIFFGetG(src[x]));
                dst[x * step + 2] = static_cast<std::uint8_t>(TIFFGetR(src[x]));
                if (alpha) {
                    dst[x * step + 3] = static_cast<std::uint8_t>(TIFFGetA(src[x]));
                }
            }
        }
        top += rows;
        if (!image.Step(top, height)) {
            return false;
        }
    }
    return true;
}

bool WriteDirectory(CxImage& image, TIFF* tif, MemStream& s, std::uint16_t page,
                    std::uint16_t pages) {
    const std::uint32_t width = image.GetWidth();
    const std::uint32_t height = image.GetHeight();
    const std::uint32_t bpp = image.GetBpp();
    const bool gray = bpp == 8 && image.IsGrayScale();
    std::uint32_t compression = image.GetCodecOption(kFormatTif);
    if (compression == 3) {
        compression = COMPRESSION_CCITTFAX4;
    }
    if (compression == 0) {
        compression = COMPRESSION_LZW;
    }
    const bool bilevel = bpp == 1;
    if ((compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
         compression == COMPRESSION_CCITTFAX4) &&
        !bilevel) {
        return image.Fail("TIFF: fax compression needs a 1-bit image");
    }
    if (compression == COMPRESSION_JPEG && !(bpp == 24 || gray)) {
        return image.Fail("TIFF: JPEG compression needs a 24-bit or grey image");
    }
    if (compression != COMPRESSION_NONE && compression != COMPRESSION_CCITTRLE &&
        compression != COMPRESSION_CCITTFAX3 && compression != COMPRESSION_CCITTFAX4 &&
        compression != COMPRESSION_LZW && compression != COMPRESSION_JPEG &&
        compression != COMPRESSION_PACKBITS) {
        return image.Fail("TIFF: unknown compression " + std::to_string(compression));
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.GetXDPI()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.GetYDPI()));
    }
    if (pages > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
    }
    std::vector<std::uint16_t> r, g, b;
    if (bpp <= 8) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bpp);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        if (gray || (bilevel && image.IsGrayScale())) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            const std::uint32_t n = 1u << bpp;
            r.resize(n);
            g.resize(n);
            b.resize(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(i));
                r[i] = static_cast<std::uint16_t>(c.rgbRed * 257);
                g[i] = static_cast<std::uint16_t>(c.rgbGreen * 257);
                b[i] = static_cast<std::uint16_t>(c.rgbBlue * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, bpp / 8);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (bpp == 32) {
            const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::min<int>(image.GetJpegQuality(), 100));
        }
    }
    if (compression == COMPRESSION_LZW) {
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<std::uint8_t> line(image.GetEffWidth());
    for (std::uint32_t y = 0; y < height; ++y) {
        std::memcpy(line.data(), image.GetBits(image.GetYFlip(y)), line.size());
        if (bpp >= 24) {
            const std::uint32_t step = bpp / 8;
            for (std::uint32_t x = 0; x < width; ++x) {
                std::swap(line[x * step], line[x * step + 2]);
            }
        }
        if (TIFFWriteScanline(tif, line.data(), y, 0) < 0) {
            return image.Fail(Why(s, "cannot write the pixels"));
        }
    }
    if (TIFFWriteDirectory(tif) == 0) {
        return image.Fail(Why(s, "cannot write the directory"));
    }
    return true;
}

} // namespace

std::uint64_t TiffWorkBytes() {
    return g_workBytes.load(std::memory_order_relaxed);
}

void SetTiffWorkBytes(std::uint64_t bytes) {
    g_workBytes.store(bytes, std::memory_order_relaxed);
}

bool DecodeTiff(CxImage& image, const std::uint8_t* data, std::size_t size) {
    MemStream s;
    s.data = data;
    s.size = size;
    TiffCloser closer{OpenStream(s, "r", TiffWorkBytes())};
    TIFF* tif = closer.tif;
    if (tif == nullptr) {
        return image.Fail(Why(s, "not a TIFF file"));
    }
    // Counting directories walks the chain once; libtiff stops at loops.
    const tdir_t count = TIFFNumberOfDirectories(tif);
    const long frame = image.GetFrame();
    if (frame >= static_cast<long>(count)) {
        return image.Fail("TIFF: the file has " + std::to_string(count) + " pages, page " +
                          std::to_string(frame + 1) + " asked");
    }
    if (TIFFSetDirectory(tif, static_cast<tdir_t>(frame)) == 0) {
        return image.Fail(Why(s, "cannot read the page"));
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!image.CheckSize(width, height, "TIFF") || !DataCanFill(image, tif, size, width, height)) {
        return false;
    }
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    bool ok = false;
    if (samples == 1 && (bits == 1 || bits == 4 || bits == 8) && !TIFFIsTiled(tif) &&
        orientation == ORIENTATION_TOPLEFT &&
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
         photometric == PHOTOMETRIC_PALETTE)) {
        ok = ReadIndexed(image, tif, s, width, height, bits, photometric);
    } else {
        std::uint16_t extraCount = 0;
        std::uint16_t* extra = nullptr;
        TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        // libtiff's RGBA reader takes an unspecified extra sample as
        // premultiplied alpha, and premultiplies a straight one: only the
        // layouts it passes through unchanged are read row by row here.
        const bool plainAlpha =
            extraCount == 1 && samples == 4 &&
            (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNSPECIFIED);
        if (!TIFFIsTiled(tif) && bits == 8 && photometric == PHOTOMETRIC_RGB &&
            planar == PLANARCONFIG_CONTIG && ((samples == 3 && extraCount == 0) || plainAlpha)) {
            ok = ReadRows(image, tif, s, width, height, samples, plainAlpha, orientation);
        } else {
            ok = ReadBands(image, tif, s, width, height, extraCount > 0, orientation);
        }
    }
    if (!ok) {
        return false;
    }
    float xRes = 0;
    float yRes = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) != 0 &&
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes) != 0 && std::isfinite(xRes) &&
        std::isfinite(yRes) && xRes > 0 && yRes > 0 && xRes < 1e6 && yRes < 1e6) {
        const double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        image.SetXDPI(std::lround(xRes * f));
        image.SetYDPI(std::lround(yRes * f));
    }
    image.SetNumFrames(static_cast<long>(count));
    image.SetFrame(frame);
    return true;
}

bool EncodeTiff(CxImage& image, Bytes& out) {
    CxImage* one = &image;
    std::string error;
    if (!EncodeTiffFrames(&one, 1, out, error)) {
        return image.Fail(error);
    }
    return true;
}

bool EncodeTiffFrames(CxImage* const* images, int count, Bytes& out, std::string& error) {
    out.clear();
    MemStream s;
    s.out = &out;
    TiffCloser closer{OpenStream(s, "w")};
    if (closer.tif == nullptr) {
        error = Why(s, "cannot start the encoder");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!WriteDirectory(*images[i], closer.tif, s, static_cast<std::uint16_t>(i),
                            static_cast<std::uint16_t>(count))) {
            error = images[i]->GetLastError();
            return false;
        }
    }
    TIFFClose(closer.tif);
    closer.tif = nullptr;
    out.resize(s.size);
    if (!s.error.empty()) {
        error = "TIFF: " + s.error;
        return false;
    }
    return true;
}

bool AppendTiff(CxImage& image, Bytes& file, std::string& error) {
    MemStream s;
    s.out = &file;
    s.size = file.size();
    TiffCloser closer{OpenStream(s, file.empty() ? "w" : "a")};
    if (closer.tif == nullptr) {
        error = Why(s, "not a TIFF file");
        return false;
    }
    if (!WriteDirectory(image, closer.tif, s, 0, 1)) {
        error = image.GetLastError();
        return false;
    }
    TIFFClose(closer.tif);
    closer.tif = nullptr;
    file.resize(s.size);
    if (!s.error.empty()) {
        error = "TIFF: " + s.error;
        return false;
    }
    return true;
}

namespace {

// The colour of each index of a 1, 4 or 8-bit grey or palette page.
bool IndexColours(TIFF* tif, std::uint16_t bits, std::uint16_t photometric,
                  std::vector<std::uint8_t>& bgr) {
    const std::uint32_t n = 1u << bits;
    bgr.assign(std::size_t{n} * 3, 0);
    std::uint16_t* r = nullptr;
    std::uint16_t* g = nullptr;
    std::uint16_t* b = nullptr;
    if (photometric == PHOTOMETRIC_PALETTE &&
        TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) == 0) {
        return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t* c = &bgr[std::size_t{i} * 3];
        if (photometric == PHOTOMETRIC_PALETTE) {
            c[0] = static_cast<std::uint8_t>(b[i] >> 8);
            c[1] = static_cast<std::uint8_t>(g[i] >> 8);
            c[2] = static_cast<std::uint8_t>(r[i] >> 8);
        } else {
            const std::uint32_t v = i * 255 / (n - 1);
            c[0] = c[1] = c[2] =
                static_cast<std::uint8_t>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v);
        }
    }
    return true;
}

// Strips of 8-bit colour or of 1, 4 or 8-bit indexes, one scanline at a time:
// a page stored as one huge strip needs a row besides the small result.
bool ShrinkScanlines(CxImage& image, TIFF* tif, MemStream& s, std::uint32_t width,
                     std::uint32_t height, std::uint32_t factor, std::uint16_t bits,
                     std::uint16_t samples, std::uint16_t photometric, bool alpha,
                     std::uint16_t orientation) {
    const std::uint64_t lineSize = TIFFScanlineSize64(tif);
    if (lineSize == 0 || lineSize > TiffWorkBytes() ||
        lineSize < (std::uint64_t{width} * samples * bits + 7) / 8) {
        return image.Fail("TIFF: unexpected line size");
    }
    std::vector<std::uint8_t> colours;
    const bool indexed = samples == 1;
    if (indexed && !IndexColours(tif, bits, photometric, colours)) {
        return image.Fail("TIFF: palette image without a colour map");
    }
    RowShrink shrink;
    if (!shrink.Begin(image, width, height, factor, factor, alpha, TopFirst(orientation),
                      kFormatTif)) {
        return false;
    }
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const std::uint32_t step = alpha ? 4 : 3;
    std::vector<std::uint8_t> row(std::size_t{width} * step);
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    const std::uint32_t perByte = 8 / bits;
    const std::uint32_t mask = (1u << bits) - 1;
    bool anyRow = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y, 0) < 0) {
            // A damaged strip leaves its rows out; the next strip is read.
            y = std::min(height, (y / rowsPerStrip + 1) * rowsPerStrip) - 1;
            continue;
        }
        anyRow = true;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* px = &row[std::size_t{x} * step];
            if (indexed) {
                const std::uint32_t shift = (perByte - 1 - x % perByte) * bits;
                const std::uint32_t index = (line[x / perByte] >> shift) & mask;
                std::memcpy(px, &colours[std::size_t{index} * 3], 3);
            } else {
                const std::uint8_t* src = &line[std::size_t{x} * samples];
                px[0] = src[2];
                px[1] = src[1];
                px[2] = src[0];
                if (alpha) {
                    px[3] = src[3];
                }
            }
        }
        shrink.AddRow(y, row.data(), RightFirst(orientation));
        if ((y & 255) == 0 && !image.Step(y, height)) {
            return false;
        }
    }
    shrink.Finish();
    return anyRow || image.Fail(Why(s, "cannot read the pixels"));
}

// Any other layout through libtiff's RGBA reader, a band of rows at a time
// within the work limit.
bool ShrinkBands(CxImage& image, TIFF* tif, MemStream& s, std::uint32_t width, std::uint32_t height,
                 std::uint32_t factor, bool alpha, std::uint16_t orientation) {
    char message[1024] = "";
    if (TIFFRGBAImageOK(tif, message) == 0) {
        return image.Fail(std::string("TIFF: ") + message);
    }
    RgbaImage rgba;
    if (TIFFRGBAImageBegin(&rgba.img, tif, 0, message) == 0) {
        return image.Fail(std::string("TIFF: ") + message);
    }
    rgba.begun = true;
    rgba.img.req_orientation = TopFirst(orientation) ? ORIENTATION_TOPLEFT : ORIENTATION_BOTLEFT;
    const bool tiled = TIFFIsTiled(tif) != 0;
    std::uint32_t unit = 0;
    std::uint64_t buffer = 0;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
        buffer = TIFFTileSize64(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
        buffer = TIFFStripSize64(tif);
    }
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (planar == PLANARCONFIG_SEPARATE) {
        buffer *= 4;
    }
    unit = std::clamp<std::uint32_t>(unit, 1, height);
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    const std::uint64_t limit = TiffWorkBytes();
    // A band narrower than a strip or tile decodes it again for each band.
    constexpr std::uint32_t kMaxPasses = 16;
    std::uint32_t band = unit;
    if (buffer + rowBytes * unit > limit) {
        const std::uint64_t room = buffer < limit ? (limit - buffer) / rowBytes : 0;
        band = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, unit)) & ~3u;
        if (band == 0 || (unit + band - 1) / band > kMaxPasses) {
            return image.Fail("TIFF: a small copy of this " + std::to_string(width) + " x " +
                              std::to_string(height) + " picture needs more than " +
                              Megabytes(limit) + " to read");
        }
    }
    RowShrink shrink;
    if (!shrink.Begin(image, width, height, factor, factor, alpha, TopFirst(orientation),
                      kFormatTif)) {
        return false;
    }
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(static_cast<std::size_t>(width) * band);
    } catch (const std::bad_alloc&) {
        return image.Fail("TIFF: not enough memory");
    }
    const std::uint32_t step = alpha ? 4 : 3;
    std::vector<std::uint8_t> row(std::size_t{width} * step);
    for (std::uint32_t top = 0; top < height;) {
        const std::uint32_t rows = std::min({band, unit - top % unit, height - top});
        rgba.img.row_offset = static_cast<int>(top);
        rgba.img.col_offset = 0;
        if (TIFFRGBAImageGet(&rgba.img, raster.data(), width, rows) == 0) {
            return image.Fail(Why(s, "cannot read the pixels"));
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* px = &row[std::size_t{x} * step];
                px[0] = static_cast<std::uint8_t>(TIFFGetB(src[x]));
                px[1] = static_cast<std::uint8_t>(TIFFGetG(src[x]));
                px[2] = static_cast<std::uint8_t>(TIFFGetR(src[x]));
                if (alpha) {
                    px[3] = static_cast<std::uint8_t>(TIFFGetA(src[x]));
                }
            }
            shrink.AddRow(top + r, row.data());
        }
        top += rows;
        if (!image.Step(top, height)) {
            return false;
        }
    }
    shrink.Finish();
    return true;
}

} // namespace

bool DecodeTiffReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                       long minHeight, FullSize* full) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t factor = 1;
    {
        MemStream s;
        s.data = data;
        s.size = size;
        TiffCloser closer{OpenStream(s, "r", TiffWorkBytes())};
        TIFF* tif = closer.tif;
        if (tif == nullptr) {
            return image.Fail(Why(s, "not a TIFF file"));
        }
        const long frame = image.GetFrame();
        if (frame > 0 && TIFFSetDirectory(tif, static_cast<tdir_t>(frame)) == 0) {
            return image.Fail(Why(s, "cannot read the page"));
        }
        std::uint16_t bits = 1;
        std::uint16_t samples = 1;
        std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
        std::uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        if (!image.CheckSize(width, height, "TIFF") ||
            !DataCanFill(image, tif, size, width, height)) {
            return false;
        }
        if (full != nullptr) {
            *full = FullSize{width, height};
        }
        factor = RowShrink::Factor(width, height, minWidth, minHeight);
        if (factor > 1) {
            std::uint16_t orientation = ORIENTATION_TOPLEFT;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
            std::uint16_t extraCount = 0;
            std::uint16_t* extra = nullptr;
            TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
            const bool strips = TIFFIsTiled(tif) == 0 && planar == PLANARCONFIG_CONTIG;
            const bool indexed =
                samples == 1 && (bits == 1 || bits == 4 || bits == 8) &&
                (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
                 photometric == PHOTOMETRIC_PALETTE);
            // As the full reader: only alpha libtiff passes through unchanged
            // is taken from the rows as stored.
            const bool plainAlpha =
                extraCount == 1 && samples == 4 &&
                (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNSPECIFIED);
            const bool rgb = bits == 8 && photometric == PHOTOMETRIC_RGB &&
                             ((samples == 3 && extraCount == 0) || plainAlpha);
            if (strips && (indexed || rgb)) {
                return ShrinkScanlines(image, tif, s, width, height, factor, bits, samples,
                                       photometric, plainAlpha, orientation);
            }
            return ShrinkBands(image, tif, s, width, height, factor, extraCount > 0, orientation);
        }
    }
    // Small enough to read whole.
    return DecodeTiff(image, data, size);
}

} // namespace codecs
