#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowShrink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <tiffio.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// A strip or tile buffer: libtiff writes it before it is read. A whole strip
// of tens of megabytes faults in as the picture does, in huge pages.
using WorkBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

std::atomic<int> g_workFill{-1};

// Work buffers come unzeroed; tests may have them hold a byte of their
// choosing instead of what the heap held, to see that none is shown.
void FillAsTold(WorkBytes& bytes) {
    const int fill = g_workFill.load(std::memory_order_relaxed);
    if (fill >= 0) {
        std::fill(bytes.begin(), bytes.end(), static_cast<std::uint8_t>(fill));
    }
}

// The buffer each strip, row or tile is decoded into. Some of libtiff's
// decoders report damaged data as read yet leave part of the buffer
// unwritten (fax, ThunderScan, Deflate); those bytes must read as zero, not
// as what the buffer held before. Uncompressed data is copied whole or
// refused. Codings that write their output in order leave only its end
// unwritten, so its last byte tells: a whole strip or tile of theirs is
// decoded over a marked last byte, and cleared and decoded again only when
// the mark is still there, so that large strips are not cleared for nothing.
// That holds only where libtiff hands the bytes over as decoded: a predictor
// rewrites the whole buffer and byte-swapped samples move the mark, so such
// pages, and every other coding, are decoded over zeros.
class DecodeBuffer {
public:
    explicit DecodeBuffer(TIFF* tif) {
        std::uint16_t compression = COMPRESSION_NONE;
        std::uint16_t bits = 1;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        const bool swapped = TIFFIsByteSwapped(tif) != 0 && bits > 8;
        if (compression == COMPRESSION_NONE) {
            m_clear = Clear::Never;
        } else if (InOrder(compression) && !Predicted(tif, compression) && !swapped) {
            m_clear = Clear::WhenShort;
        }
    }

    bool Allocate(std::uint64_t bytes) {
        try {
            m_bytes.resize(static_cast<std::size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return false;
        }
        FillAsTold(m_bytes);
        return true;
    }

    // The buffer for a row, its first n bytes ready for a decode.
    std::uint8_t* ForRow(std::uint64_t n) {
        if (m_clear != Clear::Never) {
            Zero(n);
        }
        return m_bytes.data();
    }

    // Decodes a whole strip or tile of n bytes with decode(buffer), true when
    // it reports the unit read; what it left unwritten is zero.
    template <class Decode> bool DecodeWhole(std::uint64_t n, Decode&& decode) {
        const std::size_t end = std::min<std::size_t>(n, m_bytes.size());
        if (m_clear != Clear::WhenShort || end == 0) {
            return decode(ForRow(n));
        }
        std::uint8_t& last = m_bytes[end - 1];
        last = m_mark;
        if (!decode(m_bytes.data())) {
            return false;
        }
        if (last != m_mark) {
            return true;
        }
        // Unwritten, or written with the mark's value: decoded again over
        // zeros, and the next unit marked with another value.
        Zero(n);
        const bool read = decode(m_bytes.data());
        m_mark = static_cast<std::uint8_t>(~last);
        return read;
    }

    const std::uint8_t* Data() const { return m_bytes.data(); }

private:
    enum class Clear { Never, WhenShort, Always };

    static bool InOrder(std::uint16_t compression) {
        switch (compression) {
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_PACKBITS:
        case COMPRESSION_JPEG:
        case COMPRESSION_LZMA:
        case COMPRESSION_ZSTD:
        case COMPRESSION_WEBP:
            return true;
        default:
            return false;
        }
    }

    // Only the codings that take a predictor know its tag.
    static bool Predicted(TIFF* tif, std::uint16_t compression) {
        if (compression == COMPRESSION_JPEG || compression == COMPRESSION_PACKBITS ||
            compression == COMPRESSION_WEBP) {
            return false;
        }
        std::uint16_t predictor = PREDICTOR_NONE;
        TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
        return predictor != PREDICTOR_NONE;
    }

    void Zero(std::uint64_t n) {
        std::memset(m_bytes.data(), 0, std::min<std::size_t>(n, m_bytes.size()));
    }

    WorkBytes m_bytes;
    Clear m_clear = Clear::Always;
    std::uint8_t m_mark = 0x95;
};

std::string Why(const MemStream& s, const char* fallback) {
    return std::string("TIFF: ") + (s.error.empty() ? fallback : s.error.c_str());
}

// Whether the JPEG stream of a strip or tile is arithmetic-coded, by the
// frame header before its first scan.
bool ArithmeticJpeg(const std::uint8_t* p, std::size_t size) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) {
        return false;
    }
    for (std::size_t at = 2; at + 4 <= size;) {
        if (p[at] != 0xFF) {
            return false;
        }
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xDA) {
            return false; // a scan without a frame header here
        }
        if (marker == 0xC9 || marker == 0xCA || marker == 0xCB || marker == 0xCD ||
            marker == 0xCE || marker == 0xCF) {
            return true;
        }
        if (marker >= 0xC0 && marker <= 0xC7 && marker != 0xC4) {
            return false;
        }
        at += 2 + (std::size_t{p[at + 2]} << 8 | p[at + 3]);
    }
    return false;
}

// The fewest bytes the best encoder can give a page of `needed` bytes of
// samples and `rows` rows: a page of one colour is what packs best, and
// a header may declare any size. 1 where the coding has no useful floor.
std::uint64_t LeastData(std::uint16_t compression, std::uint64_t needed, std::uint64_t rows,
                        bool arithmetic) {
    const auto part = [&](std::uint64_t expansion) { return (needed + expansion - 1) / expansion; };
    switch (compression) {
    case COMPRESSION_NONE:
        // A truncated file still shows the rows it holds.
        return part(4);
    case COMPRESSION_PACKBITS:
        // Two bytes repeat one 128 times.
        return part(64);
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        // Two bits give a match of 258 bytes.
        return part(1032);
    case COMPRESSION_LZW:
        // A code of at least 9 bits stands for less than 4096 bytes.
        return part(4096);
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG:
        // Huffman coding spends a bit or more on each 8 x 8 block of
        // samples of up to 16 bits; arithmetic coding has no such floor.
        return arithmetic ? 1 : part(1024);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
        // Each row a code or more, from a byte boundary.
        return rows;
    case COMPRESSION_CCITTFAX3:
        // Each row opens with a 12-bit end-of-line code.
        return (rows * 12 + 7) / 8;
    case COMPRESSION_CCITTFAX4:
        // A row like the one above costs one bit.
        return (rows + 7) / 8;
    default:
        return 1;
    }
}

// Whether the strips or tiles the file holds could fill the page: a header
// may declare any size, and the picture is allocated before it is read.
bool DataCanFill(CxImage& image, TIFF* tif, const std::uint8_t* data, std::size_t fileSize,
                 std::uint32_t width, std::uint32_t height) {
    std::uint64_t held = 0;
    bool arithmetic = false;
    bool first = true;
    const std::uint32_t striles =
        TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < striles; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (offset < fileSize) {
            const std::uint64_t bytes = std::min<std::uint64_t>(count, fileSize - offset);
            held += bytes;
            if (first && bytes > 0) {
                arithmetic = ArithmeticJpeg(data + offset, static_cast<std::size_t>(bytes));
                first = false;
            }
        }
    }
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    std::uint64_t needed = TIFFVStripSize64(tif, height);
    std::uint64_t rows = height;
    if (planar == PLANARCONFIG_SEPARATE) {
        needed *= samples;
        rows *= samples;
    }
    if (held == 0 || held < LeastData(compression, needed, rows, arithmetic)) {
        return image.Fail("TIFF: " + std::to_string(held) + " bytes of pixel data cannot hold a " +
                          std::to_string(width) + " x " + std::to_string(height) + " picture");
    }
    return true;
}

// A file cut short keeps its strips and tiles as far as it goes: libtiff
// refuses a strip whose bytes run past the end of the file, even where its
// first rows are there.
void CutToFile(TIFF* tif, std::size_t fileSize) {
    std::uint64_t* counts = nullptr;
    const bool tiled = TIFFIsTiled(tif) != 0;
    if (TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) == 0 ||
        counts == nullptr) {
        return;
    }
    const std::uint32_t striles = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < striles; ++i) {
        int error = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &error);
        if (error != 0) {
            break; // past the entries the file has
        }
        const std::uint64_t room = offset < fileSize ? fileSize - offset : 0;
        counts[i] = std::min(counts[i], room);
    }
}

std::string Megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

std::string TooMuch(const std::string& what, std::uint64_t bytes) {
    return "TIFF: " + what + " needs " + Megabytes(bytes) + ", more than the " +
           Megabytes(TiffWorkBytes()) + " a picture may take besides its pixels";
}

// How a page's stored samples become the picture: their layout, which one is
// alpha, and the colour of each grey level or palette index.
struct PageFormat {
    std::uint32_t width = 0; // as stored
    std::uint32_t height = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    std::uint16_t colours = 1; // 1 grey or palette, 3 RGB, 4 CMYK
    int alpha = -1;            // the alpha sample
    bool associated = false;   // colours premultiplied by alpha
    // Signed samples have their sign bit flipped: -max..max becomes 0..2max,
    // in order.
    std::uint32_t signFlip = 0;
    bool indexed = false; // the picture keeps 1, 4 or 8-bit indexes
    // Colour of each grey level or index; 16-bit grey goes by its high byte.
    std::array<RGBQUAD, 256> levels{};
    // Colour of each 16-bit index, where the palette has that many.
    std::vector<RGBQUAD> wideMap;

    bool Transposed() const { return orientation >= ORIENTATION_LEFTTOP; }
    std::uint32_t ShownWidth() const { return Transposed() ? height : width; }
    std::uint32_t ShownHeight() const { return Transposed() ? width : height; }
    std::uint32_t Bpp() const { return indexed ? bits : alpha >= 0 ? 32u : 24u; }
    bool Separate() const { return planar == PLANARCONFIG_SEPARATE && samples > 1; }
};

// Takes decoded pixels by their stored place: n pixels of stored row y from
// column x0, each count bytes that go to the picture pixel's bytes first,
// first + 1, ... (blue, green, red, alpha; an index alone).
class PixelSink {
public:
    virtual ~PixelSink() = default;
    virtual void Put(std::uint32_t y, std::uint32_t x0, std::uint32_t n, const std::uint8_t* src,
                     unsigned first, unsigned count) = 0;
    // Where n whole pixels of count bytes from stored (x0, y) may be written
    // in place of a Put, where the picture holds them side by side as they
    // come; null elsewhere.
    virtual std::uint8_t* Place(std::uint32_t, std::uint32_t, std::uint32_t, unsigned) {
        return nullptr;
    }
    // A whole stored row of red, green, blue of bits 8 or 16 taken as it
    // is; false where the sink needs it converted.
    virtual bool PutRgb(std::uint32_t, const std::uint8_t*, unsigned) { return false; }
    // Once every pixel has come.
    virtual bool Finish() = 0;
};

// Premultiplied colour back to straight, as the program keeps it.
inline void Unpremultiply(std::uint8_t* px) {
    const unsigned a = px[3];
    if (a == 0 || a == 255) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        px[k] = static_cast<std::uint8_t>(std::min(255u, (px[k] * 255u + a / 2) / a));
    }
}

// Puts each stored pixel where the page's orientation shows it.
class OrientedImage final : public PixelSink {
public:
    OrientedImage(CxImage& image, const PageFormat& f)
        : m_image(image), m_width(f.width), m_height(f.height), m_orientation(f.orientation),
          m_bpp(image.GetBpp()), m_pixel(static_cast<std::ptrdiff_t>(image.GetBpp() / 8)),
          m_eff(static_cast<std::ptrdiff_t>(image.GetEffWidth())), m_bits(image.GetBits()),
          m_unpremultiply(f.Separate() && f.associated) {}

    void Put(std::uint32_t y, std::uint32_t x0, std::uint32_t n, const std::uint8_t* src,
             unsigned first, unsigned count) override {
        // The shown place of stored (x0, y), top-based, and its move for the
        // next stored column.
        const std::int64_t w = m_width;
        const std::int64_t h = m_height;
        std::int64_t sx = 0;
        std::int64_t sy = 0;
        std::int64_t dx = 0;
        std::int64_t dy = 0;
        switch (m_orientation) {
        case ORIENTATION_TOPRIGHT:
            sx = w - 1 - x0, sy = y, dx = -1;
            break;
        case ORIENTATION_BOTRIGHT:
            sx = w - 1 - x0, sy = h - 1 - y, dx = -1;
            break;
        case ORIENTATION_BOTLEFT:
            sx = x0, sy = h - 1 - y, dx = 1;
            break;
        case ORIENTATION_LEFTTOP:
            sx = y, sy = x0, dy = 1;
            break;
        case ORIENTATION_RIGHTTOP:
            sx = h - 1 - y, sy = x0, dy = 1;
            break;
        case ORIENTATION_RIGHTBOT:
            sx = h - 1 - y, sy = w - 1 - x0, dy = -1;
            break;
        case ORIENTATION_LEFTBOT:
            sx = y, sy = w - 1 - x0, dy = -1;
            break;
        default:
            sx = x0, sy = y, dx = 1;
            break;
        }
        // Picture rows count from the bottom.
        std::int64_t row = static_cast<std::int64_t>(m_image.GetHeight()) - 1 - sy;
        if (m_bpp < 8) {
            for (std::uint32_t i = 0; i < n; ++i, sx += dx, row -= dy) {
                SetIndex(sx, row, src[i]);
            }
            return;
        }
        std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * m_eff +
                            static_cast<std::ptrdiff_t>(sx) * m_pixel + first;
        const std::ptrdiff_t step =
            static_cast<std::ptrdiff_t>(dx) * m_pixel - static_cast<std::ptrdiff_t>(dy) * m_eff;
        if (step == m_pixel && count == static_cast<unsigned>(m_pixel)) {
            std::memcpy(m_bits + at, src, std::size_t{n} * count);
            return;
        }
        switch (count) {
        case 1:
            for (std::uint32_t i = 0; i < n; ++i, at += step) {
                m_bits[at] = src[i];
            }
            break;
        case 3:
            for (std::uint32_t i = 0; i < n; ++i, at += step, src += 3) {
                std::memcpy(m_bits + at, src, 3);
            }
            break;
        default:
            for (std::uint32_t i = 0; i < n; ++i, at += step, src += count) {
                std::memcpy(m_bits + at, src, count);
            }
            break;
        }
    }

    std::uint8_t* Place(std::uint32_t y, std::uint32_t x0, std::uint32_t, unsigned count) override {
        if ((m_orientation != ORIENTATION_TOPLEFT && m_orientation != ORIENTATION_BOTLEFT) ||
            m_bpp < 24 || count != static_cast<unsigned>(m_pixel)) {
            return nullptr;
        }
        const std::uint32_t top = m_orientation == ORIENTATION_TOPLEFT ? y : m_height - 1 - y;
        // Picture rows count from the bottom.
        return m_bits + static_cast<std::ptrdiff_t>(m_image.GetHeight() - 1 - top) * m_eff +
               static_cast<std::ptrdiff_t>(x0) * m_pixel;
    }

    // Premultiplied colour that came a plane at a time is made straight
    // once its alpha is there.
    bool Finish() override {
        for (std::uint32_t y = 0; m_unpremultiply && y < m_image.GetHeight(); ++y) {
            std::uint8_t* row = m_image.GetBits(y);
            for (std::uint32_t x = 0; x < m_image.GetWidth(); ++x) {
                Unpremultiply(row + std::size_t{x} * 4);
            }
        }
        return true;
    }

private:
    void SetIndex(std::int64_t x, std::int64_t row, std::uint8_t v) {
        std::uint8_t* p = m_bits + row * m_eff + x * m_bpp / 8;
        const unsigned shift = static_cast<unsigned>(8 - m_bpp - (x * m_bpp) % 8);
        const unsigned mask = ((1u << m_bpp) - 1) << shift;
        *p = static_cast<std::uint8_t>((*p & ~mask) | ((unsigned{v} << shift) & mask));
    }

    CxImage& m_image;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint16_t m_orientation;
    std::uint32_t m_bpp;
    std::ptrdiff_t m_pixel;
    std::ptrdiff_t m_eff;
    std::uint8_t* m_bits;
    bool m_unpremultiply;
};

// How stored rows and columns lie in the shown picture.
RowShrink::Turn TurnOf(std::uint16_t orientation) {
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        return {false, false, true};
    case ORIENTATION_BOTRIGHT:
        return {false, true, true};
    case ORIENTATION_BOTLEFT:
        return {false, true, false};
    case ORIENTATION_LEFTTOP:
        return {true, false, false};
    case ORIENTATION_RIGHTTOP:
        return {true, true, false};
    case ORIENTATION_RIGHTBOT:
        return {true, true, true};
    case ORIENTATION_LEFTBOT:
        return {true, false, true};
    default:
        return {};
    }
}

// Shrinks the page while its pixels come, blocks counted from the shown
// picture's top left. Rows that come whole, or a plane at a time, are
// summed as they come; rows that come in parts (a row of tiles) or whose
// colour needs its alpha from a later plane (to be weighted by it, or made
// straight when premultiplied) are gathered rowsAtOnce at a time first.
class ShrinkingImage final : public PixelSink {
public:
    ShrinkingImage(CxImage& image, const PageFormat& f, std::uint32_t rowsAtOnce)
        : m_image(image), m_f(f), m_rowsAtOnce(rowsAtOnce) {}

    // What it holds besides the small picture.
    static std::uint64_t Work(const PageFormat& f, std::uint32_t rowsAtOnce) {
        return std::uint64_t{f.width} * rowsAtOnce * 4;
    }

    bool Begin(std::uint32_t factor, bool alpha) {
        m_channels = alpha ? 4 : 3;
        try {
            m_rows.resize(std::size_t{m_f.width} * m_rowsAtOnce * m_channels);
        } catch (const std::bad_alloc&) {
            return m_image.Fail("TIFF: not enough memory");
        }
        FillAsTold(m_rows);
        return m_shrink.Begin(m_image, m_f.width, m_f.height, factor, factor, alpha,
                              TurnOf(m_f.orientation), kFormatTif);
    }

    void Put(std::uint32_t y, std::uint32_t x0, std::uint32_t n, const std::uint8_t* src,
             unsigned first, unsigned count) override {
        if (m_rowsAtOnce == 1 && !m_f.indexed && !(m_f.Separate() && m_f.alpha >= 0)) {
            m_shrink.AddChannels(y, src, first, count);
            return;
        }
        std::uint8_t* dst = Gathered(y, x0);
        if (m_f.indexed) {
            for (std::uint32_t i = 0; i < n; ++i, dst += m_channels) {
                const RGBQUAD c = m_f.levels[src[i]];
                dst[0] = c.rgbBlue;
                dst[1] = c.rgbGreen;
                dst[2] = c.rgbRed;
            }
        } else if (first == 0 && count == m_channels) {
            std::memcpy(dst, src, std::size_t{n} * count);
        } else {
            for (std::uint32_t i = 0; i < n; ++i, dst += m_channels, src += count) {
                std::memcpy(dst + first, src, count);
            }
        }
    }

    // Rows only summed are summed as stored, not turned to blue first.
    bool PutRgb(std::uint32_t y, const std::uint8_t* src, unsigned bits) override {
        if (m_rowsAtOnce != 1 || m_f.indexed || m_channels != 3) {
            return false;
        }
        if (bits == 16) {
            return m_shrink.AddRgb16Row(y, src);
        }
        m_shrink.AddRgbRow(y, src);
        return true;
    }

    // Whole pixels of gathered rows are converted straight into them.
    std::uint8_t* Place(std::uint32_t y, std::uint32_t x0, std::uint32_t, unsigned count) override {
        if (m_rowsAtOnce == 1 || m_f.indexed || count != m_channels) {
            return nullptr;
        }
        return Gathered(y, x0);
    }

    bool Finish() override {
        Flush();
        m_shrink.Finish();
        return true;
    }

private:
    // Where stored (x0, y) is gathered; the rows gathered before are summed
    // once a row of the next group comes.
    std::uint8_t* Gathered(std::uint32_t y, std::uint32_t x0) {
        const std::uint32_t top = y - y % m_rowsAtOnce;
        if (top != m_top) {
            Flush();
            m_top = top;
        }
        m_held = std::max(m_held, y - top + 1);
        return &m_rows[(std::size_t{y - top} * m_f.width + x0) * m_channels];
    }

    void Flush() {
        const std::size_t rowBytes = std::size_t{m_f.width} * m_channels;
        if (m_f.Separate() && m_f.associated) {
            // Premultiplied planes are made straight once alpha is there.
            for (std::size_t i = 0; i < rowBytes * m_held; i += 4) {
                Unpremultiply(&m_rows[i]);
            }
        }
        m_shrink.AddRows(m_top, m_held, m_rows.data(), rowBytes);
        m_held = 0;
    }

    CxImage& m_image;
    const PageFormat& m_f;
    std::uint32_t m_rowsAtOnce;
    std::uint32_t m_channels = 3;
    // Every row gathered is written whole (an unreadable part as empty)
    // before it is summed.
    WorkBytes m_rows;
    std::uint32_t m_top = 0;  // first stored row held
    std::uint32_t m_held = 0; // rows held from it
    RowShrink m_shrink;
};

// Makes the picture the page's pixels go to: whole at its shown size, or
// with factor > 1 a small copy shrunk while they come, rowsAtOnce stored
// rows gathered at a time. Null when it cannot be made.
std::unique_ptr<PixelSink> MakePicture(CxImage& image, const PageFormat& f, std::uint32_t bpp,
                                       std::uint32_t factor, std::uint32_t rowsAtOnce) {
    if (factor > 1) {
        auto shrink = std::make_unique<ShrinkingImage>(image, f, rowsAtOnce);
        if (!shrink->Begin(factor, bpp == 32)) {
            return nullptr;
        }
        return shrink;
    }
    // Every pixel is written (an unreadable part as empty), so only pictures
    // of packed indexes, written a few bits at a time, are cleared first.
    if (!image.Create(f.ShownWidth(), f.ShownHeight(), bpp, kFormatTif, bpp < 8)) {
        return nullptr;
    }
    if (f.indexed) {
        for (std::uint32_t i = 0; i < (1u << f.bits); ++i) {
            image.SetPaletteColor(static_cast<std::uint8_t>(i), f.levels[i]);
        }
    }
    return std::make_unique<OrientedImage>(image, f);
}

// 16-bit colour and alpha to 8 bits, rounded: (v + 128) / 257 in a form
// that vectorises.
inline std::uint8_t Round16(std::uint32_t v) {
    return static_cast<std::uint8_t>((v * 255u + 32895u) >> 16);
}

inline std::uint16_t Load16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

#if defined(__x86_64__)
// RGB to BGR, five pixels a step (15 of the 16 bytes stored are kept, the
// last one overwritten by the next step): 8-bit samples, or 16-bit ones
// rounded as Round16 does it, (x - x / 256) / 256 of x = v + 128 saturated.
// The pixels done; the rest are left to the caller.
__attribute__((target("ssse3"))) std::uint32_t RgbToBgr(const std::uint8_t* src, std::uint8_t* out,
                                                        std::uint32_t n, unsigned bits,
                                                        std::uint32_t flip) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    std::uint32_t i = 0;
    if (bits == 8) {
        const __m128i f = _mm_set1_epi8(static_cast<char>(flip));
        for (; i + 6 <= n; i += 5) {
            const __m128i a =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i)), f);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(a, order));
        }
        return i;
    }
    const __m128i f = _mm_set1_epi16(static_cast<short>(flip));
    const __m128i half = _mm_set1_epi16(128);
    const auto round = [&](const std::uint8_t* p) {
        const __m128i x = _mm_adds_epu16(
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), f), half);
        return _mm_srli_epi16(_mm_sub_epi16(x, _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 6 <= n; i += 5) {
        const __m128i bytes = _mm_packus_epi16(round(src + 6 * i), round(src + 6 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(bytes, order));
    }
    return i;
}

// 16-bit grey to grey pixels by the high byte, sixteen pixels a step. The
// pixels done; the rest are left to the caller.
__attribute__((target("ssse3"))) std::uint32_t GreyToBgr(const std::uint8_t* src, std::uint8_t* out,
                                                         std::uint32_t n, std::uint32_t flip) {
    const __m128i f = _mm_set1_epi16(static_cast<short>(flip));
    const __m128i spread[3] = {
        _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
        _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    const auto high = [&](const std::uint8_t* p) {
        return _mm_srli_epi16(
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), f), 8);
    };
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i grey = _mm_packus_epi16(high(src + 2 * i), high(src + 2 * i + 16));
        for (int k = 0; k < 3; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 16 * k),
                             _mm_shuffle_epi8(grey, spread[k]));
        }
    }
    return i;
}

bool HasSsse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

// Turns stored rows (or a tile's row) into the picture's bytes.
class RowConverter {
public:
    RowConverter(const PageFormat& f, std::uint32_t maxPixels)
        : m_f(f), m_levels(std::size_t{maxPixels} * (f.Separate() ? 1 : f.samples)),
          m_pixels(std::size_t{maxPixels} * 4) {}

    // n stored pixels of one plane (or all samples) at src, stored row y
    // from column x0.
    void Convert(const std::uint8_t* src, std::uint32_t n, int plane, std::uint32_t y,
                 std::uint32_t x0, PixelSink& sink) {
        const PageFormat& f = m_f;
        const unsigned spp = f.Separate() ? 1 : f.samples;
        if (f.indexed || (f.Separate() && (plane != 0 || f.colours == 3))) {
            // Indexes, or one colour or the alpha of each pixel.
            const std::uint8_t* lv = Levels(src, std::size_t{n} * spp);
            if (!f.indexed && f.bits < 8) {
                // Levels gave them in its own buffer.
                for (std::uint32_t i = 0; i < n; ++i) {
                    m_levels[i] = Scale(m_levels[i]);
                }
            }
            sink.Put(y, x0, n, lv, Channel(plane), 1);
            return;
        }
        const bool alpha = f.alpha >= 0 && !f.Separate();
        if (f.colours == 3 && spp == 3 && !alpha && (f.bits == 8 || f.bits == 16) &&
            f.signFlip == 0 && x0 == 0 && n == f.width && sink.PutRgb(y, src, f.bits)) {
            return;
        }
        const unsigned step = alpha ? 4 : 3;
        // Separate planes: grey (or the palette's colours) into all three.
        const unsigned put = f.Separate() ? 3 : step;
        // Each sample is read once, straight into its pixel's place: in the
        // picture itself where its pixels lie side by side there.
        std::uint8_t* const placed = sink.Place(y, x0, n, put);
        std::uint8_t* const out = placed != nullptr ? placed : m_pixels.data();
        std::uint32_t done = 0;
#if defined(__x86_64__)
        if (f.colours == 3 && spp == 3 && !alpha && (f.bits == 8 || f.bits == 16) && HasSsse3()) {
            done = RgbToBgr(src, out, n, f.bits, f.signFlip);
        } else if (f.bits == 16 && f.photometric == PHOTOMETRIC_MINISBLACK && spp == 1 &&
                   HasSsse3()) {
            // Black is zero: the level table leaves the high byte as it is.
            done = GreyToBgr(src, out, n, f.signFlip);
        }
#endif
        if (done == n) {
            // Nothing left.
        } else if (!f.wideMap.empty()) {
            for (std::uint32_t i = done; i < n; ++i) {
                const std::uint8_t* sample = src + std::size_t{i} * spp * 2;
                const RGBQUAD c = f.wideMap[Load16(sample)];
                std::uint8_t* px = out + std::size_t{i} * step;
                px[0] = c.rgbBlue;
                px[1] = c.rgbGreen;
                px[2] = c.rgbRed;
                if (alpha) {
                    px[3] = Round16(Load16(sample + 2 * static_cast<unsigned>(f.alpha)));
                }
            }
        } else if (f.colours == 4) {
            // Inks in 8 bits, then as libtiff's reader shows 8-bit inks.
            const auto flip = static_cast<std::uint16_t>(f.signFlip);
            const auto ink = [&](const std::uint8_t* sample, unsigned k) {
                return Round16(Load16(sample + 2 * k) ^ flip);
            };
            for (std::uint32_t i = done; i < n; ++i) {
                const std::uint8_t* sample = src + std::size_t{i} * spp * 2;
                const unsigned white = 255u - ink(sample, 3);
                std::uint8_t* px = out + std::size_t{i} * step;
                px[0] = static_cast<std::uint8_t>(white * (255u - ink(sample, 2)) / 255u);
                px[1] = static_cast<std::uint8_t>(white * (255u - ink(sample, 1)) / 255u);
                px[2] = static_cast<std::uint8_t>(white * (255u - ink(sample, 0)) / 255u);
                if (alpha) {
                    px[3] = ink(sample, static_cast<unsigned>(f.alpha));
                }
            }
        } else if (f.bits == 16) {
            const auto flip = static_cast<std::uint16_t>(f.signFlip);
            if (f.colours == 1) {
                Pixels(out, done, n, spp, alpha, [&](std::size_t i) {
                    return static_cast<std::uint8_t>((Load16(src + 2 * i) ^ flip) >> 8);
                });
            } else {
                Pixels(out, done, n, spp, alpha,
                       [&](std::size_t i) { return Round16(Load16(src + 2 * i) ^ flip); });
            }
        } else if (f.bits == 8) {
            const auto flip = static_cast<std::uint8_t>(f.signFlip);
            Pixels(out, done, n, spp, alpha,
                   [&](std::size_t i) { return static_cast<std::uint8_t>(src[i] ^ flip); });
        } else {
            // Grey levels and indexes go through the level table, colour and
            // alpha are spread over 8 bits.
            const std::uint8_t* lv = Levels(src, std::size_t{n} * spp);
            const bool grey = f.colours == 1;
            Pixels(out, done, n, spp, alpha,
                   [&](std::size_t i) { return grey && i % spp == 0 ? lv[i] : Scale(lv[i]); });
        }
        if (alpha && f.associated) {
            for (std::uint32_t i = 0; i < n; ++i) {
                Unpremultiply(out + std::size_t{i} * 4);
            }
        }
        if (placed == nullptr) {
            sink.Put(y, x0, n, out, 0, put);
        }
    }

    // The same pixels left empty (black, index 0), where they cannot be
    // read.
    void Empty(std::uint32_t n, int plane, std::uint32_t y, std::uint32_t x0, PixelSink& sink) {
        const PageFormat& f = m_f;
        if (f.indexed || (f.Separate() && (plane != 0 || f.colours == 3))) {
            std::fill_n(m_levels.begin(), n, std::uint8_t{0});
            sink.Put(y, x0, n, m_levels.data(), Channel(plane), 1);
            return;
        }
        const unsigned step = f.Separate() ? 3 : f.alpha >= 0 ? 4 : 3;
        std::fill_n(m_pixels.begin(), std::size_t{n} * step, std::uint8_t{0});
        sink.Put(y, x0, n, m_pixels.data(), 0, step);
    }

private:
    // A colour or alpha sample of fewer than 8 bits over 0..255.
    std::uint8_t Scale(std::uint8_t v) const {
        return static_cast<std::uint8_t>(v * 255u / ((1u << m_f.bits) - 1));
    }

    // The picture byte a single plane goes to: blue, green, red or alpha.
    unsigned Channel(int plane) const {
        if (m_f.indexed) {
            return 0;
        }
        return plane == m_f.alpha ? 3 : 2 - static_cast<unsigned>(plane);
    }

    // Stored pixels [from, n) of spp samples into out, level(i) giving
    // sample i as 8 bits: grey levels and indexes through the level table, colour
    // reordered to blue, green, red.
    template <class Level>
    void Pixels(std::uint8_t* out, std::uint32_t from, std::uint32_t n, unsigned spp, bool alpha,
                const Level& level) const {
        const PageFormat& f = m_f;
        const unsigned step = alpha ? 4 : 3;
        out += std::size_t{from} * step;
        if (f.colours == 1) {
            for (std::uint32_t i = from; i < n; ++i, out += step) {
                const std::size_t at = std::size_t{i} * spp;
                const RGBQUAD c = f.levels[level(at)];
                out[0] = c.rgbBlue;
                out[1] = c.rgbGreen;
                out[2] = c.rgbRed;
                if (alpha) {
                    out[3] = level(at + static_cast<unsigned>(f.alpha));
                }
            }
        } else if (!alpha && spp == 3) {
            for (std::uint32_t i = from; i < n; ++i, out += 3) {
                const std::size_t at = std::size_t{i} * 3;
                out[0] = level(at + 2);
                out[1] = level(at + 1);
                out[2] = level(at);
            }
        } else {
            for (std::uint32_t i = from; i < n; ++i, out += step) {
                const std::size_t at = std::size_t{i} * spp;
                out[0] = level(at + 2);
                out[1] = level(at + 1);
                out[2] = level(at);
                if (alpha) {
                    out[3] = level(at + static_cast<unsigned>(f.alpha));
                }
            }
        }
    }

    // The first count samples at src as 8-bit levels: up to 8 bits as they
    // are (grey levels and indexes go through the level table), 16-bit
    // colour and alpha rounded, 16-bit grey by its high byte as libtiff's
    // own reader takes it.
    const std::uint8_t* Levels(const std::uint8_t* src, std::size_t count) {
        const PageFormat& f = m_f;
        std::uint8_t* out = m_levels.data();
        if (f.bits == 8) {
            if (f.signFlip == 0) {
                return src;
            }
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<std::uint8_t>(src[i] ^ 0x80);
            }
        } else if (f.bits == 16) {
            const auto flip = static_cast<std::uint16_t>(f.signFlip);
            if (f.colours == 1) {
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = static_cast<std::uint8_t>((Load16(src + 2 * i) ^ flip) >> 8);
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = Round16(Load16(src + 2 * i) ^ flip);
                }
            }
        } else {
            const unsigned bits = f.bits;
            const unsigned mask = (1u << bits) - 1;
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t bit = i * bits;
                const unsigned v = (src[bit / 8] >> (8 - bits - bit % 8)) & mask;
                out[i] = static_cast<std::uint8_t>(v ^ f.signFlip);
            }
        }
        return out;
    }

    const PageFormat& m_f;
    std::vector<std::uint8_t> m_levels;
    std::vector<std::uint8_t> m_pixels;
};

// The planes a picture needs: its colours and alpha.
std::vector<int> PlanesRead(const PageFormat& f) {
    std::vector<int> planes;
    if (!f.Separate()) {
        planes.push_back(0);
        return planes;
    }
    for (int p = 0; p < f.colours; ++p) {
        planes.push_back(p);
    }
    if (f.alpha >= 0) {
        planes.push_back(f.alpha);
    }
    return planes;
}

std::uint32_t RowsPerStrip(TIFF* tif, std::uint32_t height) {
    std::uint32_t rows = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    return std::clamp<std::uint32_t>(rows, 1, height);
}

// The current page opened once more, for reading a damaged strip again a
// row at a time: libtiff restarts a strip's decoding only when it moves to
// another strip.
struct PageAgain {
    MemStream s;
    TiffCloser closer{nullptr};
};

std::unique_ptr<PageAgain> OpenPageAgain(const MemStream& s, TIFF* tif, const PageFormat& f) {
    auto again = std::make_unique<PageAgain>();
    again->s.data = s.data;
    again->s.size = s.size;
    again->closer.tif = OpenStream(again->s, "r", TiffWorkBytes());
    TIFF* t = again->closer.tif;
    if (t == nullptr || TIFFSetDirectory(t, TIFFCurrentDirectory(tif)) == 0) {
        return nullptr;
    }
    CutToFile(t, s.size);
    if (f.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    return again;
}

// Progress over the rows read, the escape checked every 64 of them.
struct RowProgress {
    CxImage& image;
    std::uint64_t total;
    std::uint64_t done = 0;
    std::uint64_t shown = 0;

    // False once the read is to stop.
    bool Add(std::uint64_t rows) {
        done += rows;
        if (done - shown < 64 && done < total) {
            return true;
        }
        shown = done;
        return image.Step(done, total);
    }
};

// Rows [top, end) of one plane of a strip, a row at a time; from the first
// row that cannot be decoded on, the strip's rows are left empty. False
// when the read is to stop.
bool ReadRows(TIFF* tif, const PageFormat& f, std::uint32_t top, std::uint32_t end, int plane,
              PixelSink& sink, DecodeBuffer& line, std::uint64_t rowBytes, RowConverter& conv,
              RowProgress& progress, bool& anyRow) {
    std::uint32_t y = top;
    for (; tif != nullptr && y < end &&
           TIFFReadScanline(tif, line.ForRow(rowBytes), y, static_cast<std::uint16_t>(plane)) >= 0;
         ++y) {
        conv.Convert(line.Data(), f.width, plane, y, 0, sink);
        anyRow = true;
        if (!progress.Add(1)) {
            return false;
        }
    }
    for (std::uint32_t empty = y; empty < end; ++empty) {
        conv.Empty(f.width, plane, empty, 0, sink);
    }
    return progress.Add(end - y);
}

// A strip's rows of every plane come before the next strip's. A strip that
// fits the work limit is decoded whole (libtiff then inflates it in one
// call), a larger one a row at a time. A damaged strip leaves the rest of its
// rows empty, as libtiff's own reader does, and the next strip is read; a
// strip that fails whole is read again a row at a time for the rows before
// the damage, so each strip is decoded at most twice, however far its damage
// lies.
bool ReadStrips(CxImage& image, TIFF* tif, MemStream& s, const PageFormat& f, PixelSink& sink,
                DecodeBuffer& buffer, RowConverter& conv, bool wholeStrips) {
    const std::uint32_t rowsPerStrip = RowsPerStrip(tif, f.height);
    const std::vector<int> planes = PlanesRead(f);
    RowProgress progress{image, std::uint64_t{f.height} * planes.size()};
    const std::uint64_t rowBytes = TIFFScanlineSize64(tif);
    std::unique_ptr<PageAgain> again;
    bool triedAgain = false;
    bool anyRow = false;
    for (std::uint32_t top = 0; top < f.height; top += std::min(rowsPerStrip, f.height - top)) {
        const std::uint32_t rows = std::min(rowsPerStrip, f.height - top);
        for (const int plane : planes) {
            const auto sample = static_cast<std::uint16_t>(plane);
            const auto bytes = static_cast<tmsize_t>(rowBytes * rows);
            const auto strip = TIFFComputeStrip(tif, top, sample);
            if (wholeStrips && buffer.DecodeWhole(rowBytes * rows, [&](std::uint8_t* into) {
                    return TIFFReadEncodedStrip(tif, strip, into, bytes) == bytes;
                })) {
                for (std::uint32_t r = 0; r < rows; ++r) {
                    conv.Convert(buffer.Data() + r * rowBytes, f.width, plane, top + r, 0, sink);
                }
                anyRow = true;
                if (!progress.Add(rows)) {
                    return false;
                }
                continue;
            }
            TIFF* rowReader = tif;
            if (wholeStrips) {
                if (!triedAgain) {
                    again = OpenPageAgain(s, tif, f);
                    triedAgain = true;
                }
                rowReader = again != nullptr ? again->closer.tif : nullptr;
            }
            if (!ReadRows(rowReader, f, top, top + rows, plane, sink, buffer, rowBytes, conv,
                          progress, anyRow)) {
                return false;
            }
        }
    }
    return anyRow || image.Fail(Why(s, "cannot read the pixels"));
}

// The rows of every plane together, each plane read by a reader of its own
// so that each decodes its strips once; a damaged plane leaves the rest of
// its strip empty.
bool ReadPlanesTogether(CxImage& image, TIFF* tif, MemStream& s, const PageFormat& f,
                        PixelSink& sink, DecodeBuffer& line, RowConverter& conv) {
    const std::uint32_t rowsPerStrip = RowsPerStrip(tif, f.height);
    const std::vector<int> planes = PlanesRead(f);
    RowProgress progress{image, f.height};
    const std::uint64_t rowBytes = TIFFScanlineSize64(tif);
    std::vector<std::unique_ptr<PageAgain>> others;
    std::vector<TIFF*> readers{tif};
    for (std::size_t i = 1; i < planes.size(); ++i) {
        others.push_back(OpenPageAgain(s, tif, f));
        readers.push_back(others.back() != nullptr ? others.back()->closer.tif : nullptr);
    }
    bool anyRow = false;
    for (std::uint32_t top = 0; top < f.height; top += std::min(rowsPerStrip, f.height - top)) {
        const std::uint32_t end = top + std::min(rowsPerStrip, f.height - top);
        std::vector<bool> damaged(planes.size(), false);
        for (std::uint32_t y = top; y < end; ++y) {
            for (std::size_t i = 0; i < planes.size(); ++i) {
                const auto sample = static_cast<std::uint16_t>(planes[i]);
                damaged[i] = damaged[i] || readers[i] == nullptr ||
                             TIFFReadScanline(readers[i], line.ForRow(rowBytes), y, sample) < 0;
                if (damaged[i]) {
                    conv.Empty(f.width, planes[i], y, 0, sink);
                } else {
                    conv.Convert(line.Data(), f.width, planes[i], y, 0, sink);
                    anyRow = true;
                }
            }
            if (!progress.Add(1)) {
                return false;
            }
        }
    }
    return anyRow || image.Fail(Why(s, "cannot read the pixels"));
}

// Tiles are decoded one at a time, a row of tiles of every plane before the
// next; a damaged tile stays empty.
bool ReadTiles(CxImage& image, TIFF* tif, MemStream& s, const PageFormat& f, PixelSink& sink,
               DecodeBuffer& tile, RowConverter& conv, std::uint32_t tileWidth,
               std::uint32_t tileLength) {
    const std::uint64_t rowBytes = TIFFTileRowSize64(tif);
    const std::uint64_t tileBytes = TIFFTileSize64(tif);
    const std::vector<int> planes = PlanesRead(f);
    const std::uint64_t across = (std::uint64_t{f.width} + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (std::uint64_t{f.height} + tileLength - 1) / tileLength;
    const std::uint64_t total = across * down * planes.size();
    std::uint64_t done = 0;
    bool anyTile = false;
    for (std::uint32_t ty = 0; ty < f.height; ty += tileLength) {
        for (const int plane : planes) {
            for (std::uint32_t tx = 0; tx < f.width; tx += tileWidth, ++done) {
                if (!image.Step(done, total)) {
                    return false;
                }
                const bool read = tile.DecodeWhole(tileBytes, [&](std::uint8_t* into) {
                    return TIFFReadTile(tif, into, tx, ty, 0, static_cast<std::uint16_t>(plane)) >=
                           0;
                });
                anyTile = anyTile || read;
                const std::uint32_t n = std::min(tileWidth, f.width - tx);
                const std::uint32_t rows = std::min(tileLength, f.height - ty);
                for (std::uint32_t r = 0; r < rows; ++r) {
                    if (read) {
                        conv.Convert(tile.Data() + r * rowBytes, n, plane, ty + r, tx, sink);
                    } else {
                        conv.Empty(n, plane, ty + r, tx, sink);
                    }
                }
            }
        }
    }
    return anyTile || image.Fail(Why(s, "cannot read the pixels"));
}

// Grey, palette, RGB, 16-bit CMYK and JPEG-compressed YCbCr pages of 1 to
// 16-bit integer samples are read here, strip rows or tiles straight into
// the picture; false (with f untouched) for the layouts left to libtiff's
// RGBA reader.
bool DescribePage(TIFF* tif, PageFormat& f) {
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (sampleFormat == SAMPLEFORMAT_IEEEFP || sampleFormat > SAMPLEFORMAT_VOID) {
        return false;
    }
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    PageFormat g = f;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &g.photometric) == 0) {
        // As libtiff's own reader guesses.
        const bool fax =
            compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
            compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
        g.photometric = g.samples - extraCount == 3 ? PHOTOMETRIC_RGB
                        : fax                       ? PHOTOMETRIC_MINISWHITE
                                                    : PHOTOMETRIC_MINISBLACK;
    }
    switch (g.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16) {
            return false;
        }
        g.colours = 1;
        break;
    case PHOTOMETRIC_PALETTE:
        if (g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16) {
            return false;
        }
        g.colours = 1;
        break;
    case PHOTOMETRIC_YCBCR:
        // libjpeg turns it into full-size RGB, row by row.
        if (compression != COMPRESSION_JPEG || g.Separate() || g.bits != 8 || g.samples != 3) {
            return false;
        }
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        g.colours = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        // 8-bit inks and ink planes are left to libtiff's RGBA reader.
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK || g.bits != 16 || g.Separate() || g.samples < 4) {
            return false;
        }
        g.colours = 4;
        break;
    }
    case PHOTOMETRIC_RGB:
        if ((g.bits != 1 && g.bits != 2 && g.bits != 4 && g.bits != 8 && g.bits != 16) ||
            g.samples < 3) {
            return false;
        }
        g.colours = 3;
        break;
    default:
        return false;
    }
    if (g.samples < g.colours) {
        return false;
    }
    // Straight alpha is kept as stored and premultiplied colour is brought
    // back to straight; an alpha of unspecified kind beside RGB is kept as
    // stored.
    if (extraCount >= 1 && g.samples > g.colours) {
        const std::uint16_t kind = extra[0];
        if (kind == EXTRASAMPLE_ASSOCALPHA || kind == EXTRASAMPLE_UNASSALPHA ||
            (kind == EXTRASAMPLE_UNSPECIFIED && g.samples > 3)) {
            g.alpha = g.colours;
            g.associated = kind == EXTRASAMPLE_ASSOCALPHA;
        }
    }
    if (sampleFormat == SAMPLEFORMAT_INT && g.photometric != PHOTOMETRIC_PALETTE) {
        g.signFlip = 1u << (g.bits - 1);
    }
    g.indexed = g.samples == 1 && (g.bits == 1 || g.bits == 4 || g.bits == 8) &&
                g.photometric != PHOTOMETRIC_YCBCR;
    if (g.photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t* r = nullptr;
        std::uint16_t* gr = nullptr;
        std::uint16_t* b = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &gr, &b) == 0) {
            return false; // libtiff's reader gives the reason
        }
        const std::uint32_t n = 1u << g.bits;
        // Some writers store 8-bit entries: a map with none above 255 is
        // taken as one, as libtiff's own reader takes it.
        bool wide = false;
        for (std::uint32_t i = 0; i < n && !wide; ++i) {
            wide = r[i] >= 256 || gr[i] >= 256 || b[i] >= 256;
        }
        const unsigned shift = wide ? 8 : 0;
        std::vector<RGBQUAD> map(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            map[i] = RGBQUAD{static_cast<std::uint8_t>(b[i] >> shift),
                             static_cast<std::uint8_t>(gr[i] >> shift),
                             static_cast<std::uint8_t>(r[i] >> shift), 0};
        }
        if (g.bits == 16) {
            g.wideMap = std::move(map);
        } else {
            std::copy(map.begin(), map.end(), g.levels.begin());
        }
    } else if (g.colours == 1) {
        const std::uint32_t range = g.bits == 16 ? 255 : (1u << g.bits) - 1;
        for (std::uint32_t i = 0; i <= range; ++i) {
            const std::uint32_t v = g.photometric == PHOTOMETRIC_MINISWHITE ? range - i : i;
            const auto level = static_cast<std::uint8_t>(v * 255 / range);
            g.levels[i] = RGBQUAD{level, level, level, 0};
        }
    }
    f = g;
    return true;
}

// How a page DescribePage took is read: a strip (whole, or a row at a time
// when it does not fit the work limit) or a tile at a time, libtiff's buffer
// for one, and all the read holds besides the picture (with factor > 1, the
// rows gathered for shrinking as well).
struct PixelPlan {
    bool tiled = false;
    bool wholeStrips = false;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileLength = 1; // a strip row is read as a tile of one row
    std::uint64_t buffer = 0;
    // The rows that are complete only together: a row of tiles, or a strip
    // of planes with alpha.
    std::uint32_t rowsAtOnce = 1;
    // Planes with alpha whose strips cannot be gathered: each plane is
    // read by a reader of its own, a row of every plane at a time.
    bool planesTogether = false;
    std::uint64_t work = 0;
};

PixelPlan PlanPixels(TIFF* tif, const PageFormat& f, std::uint32_t factor) {
    PixelPlan p;
    p.tiled = TIFFIsTiled(tif) != 0;
    p.tileWidth = f.width;
    if (p.tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.tileLength);
        p.buffer = TIFFTileSize64(tif);
        p.rowsAtOnce = p.tileLength;
    } else {
        p.buffer = TIFFScanlineSize64(tif);
    }
    const std::uint64_t limit = TiffWorkBytes();
    const std::uint64_t spp = f.Separate() ? 1 : f.samples;
    const std::uint64_t conversion = std::uint64_t{p.tileWidth} * (spp + 4);
    std::uint64_t besides = conversion;
    if (factor > 1) {
        if (!p.tiled && f.Separate() && f.alpha >= 0) {
            const std::uint32_t strip = RowsPerStrip(tif, f.height);
            if (p.buffer + conversion + ShrinkingImage::Work(f, strip) <= limit) {
                p.rowsAtOnce = strip;
            } else {
                p.planesTogether = true;
            }
        }
        besides += ShrinkingImage::Work(f, p.rowsAtOnce);
    }
    if (!p.tiled && !p.planesTogether) {
        const std::uint64_t strip = TIFFStripSize64(tif);
        p.wholeStrips = strip >= p.buffer && strip + besides <= limit;
        if (p.wholeStrips) {
            p.buffer = strip;
        }
    }
    p.work = p.buffer + besides;
    return p;
}

// Reads a page DescribePage took, whole or (factor > 1) as a small copy: its
// work buffers are sized, and a page that cannot be read within the limit
// refused, before the picture is made.
bool ReadPixels(CxImage& image, TIFF* tif, MemStream& s, const PageFormat& f,
                std::uint32_t factor) {
    const PixelPlan plan = PlanPixels(tif, f, factor);
    if (plan.buffer == 0 || plan.tileWidth == 0 || plan.tileLength == 0) {
        return image.Fail(Why(s, "cannot read the page layout"));
    }
    if (plan.work > TiffWorkBytes()) {
        return image.Fail(TooMuch(
            plan.tiled ? "reading a " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                             " picture stored in tiles of " + std::to_string(plan.tileWidth) +
                             " x " + std::to_string(plan.tileLength) + " pixels"
                       : "a row of " + std::to_string(f.width) + " pixels",
            plan.work));
    }
    const std::unique_ptr<PixelSink> sink = MakePicture(image, f, f.Bpp(), factor, plan.rowsAtOnce);
    if (sink == nullptr) {
        return false;
    }
    DecodeBuffer buf(tif);
    if (!buf.Allocate(plan.buffer)) {
        return image.Fail("TIFF: not enough memory");
    }
    RowConverter conv(f, plan.tileWidth);
    const bool ok =
        plan.tiled ? ReadTiles(image, tif, s, f, *sink, buf, conv, plan.tileWidth, plan.tileLength)
        : plan.planesTogether ? ReadPlanesTogether(image, tif, s, f, *sink, buf, conv)
                              : ReadStrips(image, tif, s, f, *sink, buf, conv, plan.wholeStrips);
    return ok && sink->Finish();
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

// How libtiff's RGBA reader is fed within the work limit: rows of the
// strips or tiles (unit), its decoding buffer and a band of rows a pass;
// band 0 where no band fits.
struct BandPlan {
    bool tiled = false;
    std::uint32_t unit = 1;
    // Tiles are asked for a column at a time (see ReadBands).
    std::uint32_t tileWidth = 0;
    std::uint64_t buffer = 0;
    std::uint64_t rowBytes = 0;
    std::uint32_t band = 0;
    // A band narrower than a strip or tile decodes it again for each band.
    static constexpr std::uint32_t kMaxPasses = 16;
};

BandPlan PlanBands(TIFF* tif, std::uint32_t width, std::uint32_t height, std::uint16_t planar) {
    BandPlan p;
    p.tiled = TIFFIsTiled(tif) != 0;
    if (p.tiled) {
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.unit);
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.tileWidth);
        p.buffer = TIFFTileSize64(tif);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &p.unit);
        p.buffer = TIFFStripSize64(tif);
    }
    if (planar == PLANARCONFIG_SEPARATE) {
        p.buffer *= 4; // one buffer for each of up to four planes
    }
    p.unit = std::clamp<std::uint32_t>(p.unit, 1, height);
    p.tileWidth = std::clamp<std::uint32_t>(p.tileWidth, 1, width);
    // A band of the page, and for tiles narrower than it one of a column of
    // them besides (see ReadBands).
    p.rowBytes = (std::uint64_t{width} + (p.tiled && p.tileWidth < width ? p.tileWidth : 0)) * 4;
    const std::uint64_t limit = TiffWorkBytes();
    p.band = p.unit;
    if (p.buffer + p.rowBytes * p.unit > limit) {
        // Bands stay a multiple of 4 rows for subsampled colour.
        const std::uint64_t room = p.buffer < limit ? (limit - p.buffer) / p.rowBytes : 0;
        p.band = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, p.unit)) & ~3u;
        if (p.band != 0 && (p.unit + p.band - 1) / p.band > BandPlan::kMaxPasses) {
            p.band = 0;
        }
    }
    return p;
}

// A page's layout in words, for a refusal: "16-bit CMYK with 4 samples in
// planes".
std::string LayoutName(TIFF* tif, const PageFormat& f) {
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
    std::string name = std::to_string(f.bits) + "-bit ";
    if (sampleFormat == SAMPLEFORMAT_IEEEFP) {
        name += "floating-point ";
    } else if (sampleFormat == SAMPLEFORMAT_INT) {
        name += "signed ";
    }
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        name += "grey";
        break;
    case PHOTOMETRIC_PALETTE:
        name += "palette";
        break;
    case PHOTOMETRIC_RGB:
        name += "RGB";
        break;
    case PHOTOMETRIC_SEPARATED:
        name += inks == INKSET_CMYK ? "CMYK" : "ink";
        break;
    case PHOTOMETRIC_YCBCR:
        name += "YCbCr";
        break;
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        name += "CIE L*a*b*";
        break;
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        name += "LogLuv";
        break;
    default:
        name += "colour kind " + std::to_string(photometric);
        break;
    }
    name += " with " + std::to_string(f.samples) + (f.samples == 1 ? " sample" : " samples");
    return f.Separate() ? name + " in planes" : name;
}

// The other layouts (CMYK, CIE Lab, uncompressed YCbCr, ...) go through
// libtiff's RGBA reader a band of rows at a time, whole or (factor > 1) as a
// small copy. Its strip or tile buffer and the band are sized before the
// image is made: a page that cannot be read within the work limit is
// refused at once.
bool ReadBands(CxImage& image, TIFF* tif, MemStream& s, const PageFormat& f, std::uint32_t factor) {
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool alpha = extraCount > 0;
    char message[1024] = "";
    RgbaImage rgba;
    if (TIFFRGBAImageOK(tif, message) == 0 || TIFFRGBAImageBegin(&rgba.img, tif, 0, message) == 0) {
        return image.Fail("TIFF: pages of " + LayoutName(tif, f) + " are not read (" + message +
                          ")");
    }
    rgba.begun = true;
    // The rows come in stored order; they are put in place as shown below.
    rgba.img.req_orientation = rgba.img.orientation;
    // It premultiplies straight alpha as well.
    const bool premultiplied =
        rgba.img.alpha == EXTRASAMPLE_ASSOCALPHA || rgba.img.alpha == EXTRASAMPLE_UNASSALPHA;
    const std::uint32_t width = f.width;
    const std::uint32_t height = f.height;

    // Sizes as libtiff sees them once the reader is set up.
    const BandPlan plan = PlanBands(tif, width, height, f.planar);
    const std::uint32_t unit = plan.unit;
    const std::uint32_t band = plan.band;
    if (band == 0) {
        constexpr std::uint32_t kMaxPasses = BandPlan::kMaxPasses;
        const std::uint32_t least =
            std::min(unit, ((unit + kMaxPasses - 1) / kMaxPasses + 3) & ~3u);
        const std::string layout =
            std::string(plan.tiled ? "tiles " : "strips ") + "of " + std::to_string(unit) + " rows";
        return image.Fail(TooMuch("reading a " + std::to_string(width) + " x " +
                                      std::to_string(height) + " picture stored in " + layout,
                                  plan.buffer + plan.rowBytes * least));
    }
    const std::unique_ptr<PixelSink> sink = MakePicture(image, f, alpha ? 32 : 24, factor, 1);
    if (sink == nullptr) {
        return false;
    }
    // libtiff decodes the tiles of one call into one buffer, which a tile
    // that decodes short would show the tile before it through; each call
    // takes a buffer of zeros, so tiles are asked for a column at a time.
    const std::uint32_t column = plan.tiled ? plan.tileWidth : width;
    std::vector<std::uint32_t> raster;
    std::vector<std::uint32_t> tiles;
    std::vector<std::uint8_t> pixels;
    try {
        raster.resize(static_cast<std::size_t>(width) * band);
        if (column < width) {
            tiles.resize(static_cast<std::size_t>(column) * band);
        }
        pixels.resize(static_cast<std::size_t>(width) * 4);
    } catch (const std::bad_alloc&) {
        return image.Fail("TIFF: not enough memory");
    }
    const unsigned step = alpha ? 4 : 3;
    bool anyRead = false;
    for (std::uint32_t top = 0; top < height;) {
        // A band never crosses into the next strip or tile row.
        const std::uint32_t left = unit - top % unit;
        const std::uint32_t rows = std::min({band, left, height - top});
        rgba.img.row_offset = static_cast<int>(top);
        for (std::uint32_t x0 = 0; x0 < width; x0 += column) {
            const std::uint32_t n = std::min(column, width - x0);
            std::uint32_t* into = n < width ? tiles.data() : raster.data();
            rgba.img.col_offset = static_cast<int>(x0);
            // Each call asks for one strip or tile: one that cannot be
            // fetched or decoded stays empty, as in the other readers.
            if (TIFFRGBAImageGet(&rgba.img, into, n, rows) != 0) {
                anyRead = true;
            } else {
                std::fill_n(into, std::size_t{n} * rows, std::uint32_t{0});
            }
            if (into != raster.data()) {
                for (std::uint32_t r = 0; r < rows; ++r) {
                    std::copy_n(into + static_cast<std::size_t>(r) * n, n,
                                raster.data() + static_cast<std::size_t>(r) * width + x0);
                }
            }
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t* src = raster.data() + static_cast<std::size_t>(r) * width;
            std::uint8_t* px = pixels.data();
            for (std::uint32_t x = 0; x < width; ++x, px += step) {
                px[0] = static_cast<std::uint8_t>(TIFFGetB(src[x]));
                px[1] = static_cast<std::uint8_t>(TIFFGetG(src[x]));
                px[2] = static_cast<std::uint8_t>(TIFFGetR(src[x]));
                if (alpha) {
                    px[3] = static_cast<std::uint8_t>(TIFFGetA(src[x]));
                    if (premultiplied) {
                        Unpremultiply(px);
                    }
                }
            }
            sink->Put(top + r, 0, width, pixels.data(), 0, step);
        }
        top += rows;
        if (!image.Step(top, height)) {
            return false;
        }
    }
    return (anyRead || image.Fail(Why(s, "cannot read the pixels"))) && sink->Finish();
}

// The fields every read of the current page starts from: a page its data
// cannot fill is refused, and a file cut short keeps the strips it holds.
bool BeginPage(CxImage& image, TIFF* tif, const std::uint8_t* data, std::size_t size,
               PageFormat& f) {
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &f.orientation);
    if (f.orientation < ORIENTATION_TOPLEFT || f.orientation > ORIENTATION_LEFTBOT) {
        f.orientation = ORIENTATION_TOPLEFT;
    }
    if (!image.CheckSize(f.width, f.height, "TIFF") ||
        !DataCanFill(image, tif, data, size, f.width, f.height)) {
        return false;
    }
    CutToFile(tif, size);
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

void SetTiffWorkFill(int byte) {
    g_workFill.store(byte, std::memory_order_relaxed);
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
    PageFormat f;
    if (!BeginPage(image, tif, data, size, f)) {
        return false;
    }
    const bool ok =
        DescribePage(tif, f) ? ReadPixels(image, tif, s, f, 1) : ReadBands(image, tif, s, f, 1);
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
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        long x = std::lround(xRes * factor);
        long y = std::lround(yRes * factor);
        if (f.Transposed()) {
            std::swap(x, y);
        }
        image.SetXDPI(x);
        image.SetYDPI(y);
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

bool DecodeTiffReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                       long minHeight, FullSize* full) {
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
        PageFormat f;
        if (!BeginPage(image, tif, data, size, f)) {
            return false;
        }
        if (full != nullptr) {
            *full = FullSize{f.ShownWidth(), f.ShownHeight()};
        }
        const std::uint32_t factor =
            RowShrink::Factor(f.ShownWidth(), f.ShownHeight(), minWidth, minHeight);
        if (factor > 1) {
            // The rows are shrunk as the whole read gives them, by the same
            // route; where the rows that come in parts (a row of tiles, a
            // strip of premultiplied planes) cannot be gathered within the
            // work limit, as whole rows from libtiff's RGBA reader.
            PageFormat described = f;
            if (DescribePage(tif, described) &&
                PlanPixels(tif, described, factor).work <= TiffWorkBytes()) {
                return ReadPixels(image, tif, s, described, factor);
            }
            return ReadBands(image, tif, s, f, factor);
        }
    }
    // Small enough to read whole.
    return DecodeTiff(image, data, size);
}

} // namespace codecs
