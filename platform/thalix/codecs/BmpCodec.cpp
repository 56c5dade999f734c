/*
 * Reads Windows bitmap files, and the same data without its file header (DIB), into a CxImage, and
 * writes both forms. DecodeBmp checks the 14-byte file header and passes the info header to
 * DecodeInfo, with the pixel offset made relative to the info header; DecodeDib passes offset 0.
 * DecodeInfo checks the header size, dimensions, depth and compression, then reads the colour
 * masks and the colour table. It then walks run-length data twice (first to check it, then to
 * write it), or copies or converts the uncompressed rows. EncodeBmp and EncodeDib both go through
 * EncodeInfo, which always writes an uncompressed 40-byte header, the palette and the image's bits
 * as stored.
 */
#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace codecs {
namespace {

// The file header: "BM", file size, a reserved word and the pixel offset, 2 + 4 + 4 + 4 bytes, as
// EncodeBmp writes it.
constexpr std::size_t kFileHeader = 14;
// Compression codes as stored in the info header. RLE8 is accepted only at 8 bits, RLE4 only at 4,
// and bitfields only at 16 or 32 bits.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// Walks run-length pixels (8 or 4 bits) over a width x height picture,
// bottom row first, handing put(x, y, value) each pixel inside it; every run
// and jump is clipped to the picture. False where the data ends before the
// picture does.
template <class Put>
bool WalkRle(const std::uint8_t* src, std::size_t size, bool four, long width, long height,
             Put put) {
    // x and y are the current column and row in the order rows are stored. i is the read position
    // in src.
    long x = 0;
    long y = 0;
    std::size_t i = 0;
    while (y < height) {
        // Every record starts with two bytes. A record cut short means the data ended before the
        // picture did.
        if (i + 2 > size) {
            return false;
        }
        const std::uint8_t count = src[i];
        const std::uint8_t value = src[i + 1];
        i += 2;
        // An encoded run: count pixels of one value. At 4 bits the high and low nibbles alternate,
        // so count 5 with value 0x12 gives 1,2,1,2,1. x moves by the full count even past the
        // width, so the rest of that row is clipped as well.
        if (count > 0) {
            for (int k = 0; k < count && x + k < width; ++k) {
                put(x + k, y, four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
            }
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (i + 2 > size) {
                return false;
            }
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {
            // An absolute run of value literal pixels, packed two to a byte at 4 bits and padded
            // to an even byte count. For example, 5 four-bit pixels take 3 bytes, padded to 4.
            const std::size_t bytes = four ? ((value + 1) / 2) : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (i + padded > size) {
                return false;
            }
            for (int k = 0; k < value && x + k < width; ++k) {
                const std::uint8_t b = src[i + (four ? k / 2 : k)];
                put(x + k, y, four ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            x += value;
            i += padded;
        }
    }
    // Running out of rows without the end-of-picture escape still counts as success.
    return true;
}

// Converts pixels per metre to per inch (0.0254 m to the inch): 2835 gives 72.009, rounded to 72.
// Zero or negative values give 0.
long DpiFromPpm(std::int32_t ppm) {
    return ppm > 0 ? std::lround(ppm * 0.0254) : 0;
}

// Lowest set bit and width of a colour mask, for 16- and 32-bit fields.
struct Mask {
    std::uint32_t mask = 0;
    // The index of the mask's lowest set bit. For 0x03E0 it is 5.
    int shift = 0;
    // The number of consecutive set bits starting at shift. For 0x03E0 it is 5.
    int bits = 0;
    explicit Mask(std::uint32_t m) : mask(m) {
        // A zero mask leaves bits at 0, so Get returns 0 for every pixel.
        if (m == 0) {
            return;
        }
        while (((m >> shift) & 1) == 0) {
            ++shift;
        }
        // The shift + bits < 32 guard keeps the shift amount below 32 for a mask whose top bit is
        // set.
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1) != 0) {
            ++bits;
        }
    }
    std::uint8_t Get(std::uint32_t v) const {
        if (bits == 0) {
            return 0;
        }
        // Scales the field to 0..255 with rounding, as (x * 255 + max / 2) / max. For a 5-bit
        // field, 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
        const std::uint32_t x = (v & mask) >> shift;
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        // The 64-bit product keeps a full 32-bit field times 255 from overflowing.
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(x) * 255 + max / 2) / max);
    }
};

// Decodes the info header, colour table and pixels. `dib` starts at the info
// header; pixels start at `pixelOffset` from `dib`, or right after the table
// when that is further on.
bool DecodeInfo(CxImage& image, const std::uint8_t* dib, std::size_t size,
                std::size_t pixelOffset) {
    // The header size is needed before the header's layout is known.
    if (!InRange(size, 0, 4)) {
        return image.Fail("BMP: truncated header");
    }
    const std::uint32_t headerSize = LoadLE<std::uint32_t>(dib);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::int32_t xPpm = 0;
    std::int32_t yPpm = 0;
    bool core = false;
    // The 12-byte core header holds unsigned 16-bit width and height, so a core picture is never
    // top-down. Its bpp is at offset 10.
    if (headerSize == 12) {
        if (!InRange(size, 0, 12)) {
            return image.Fail("BMP: truncated header");
        }
        core = true;
        width = LoadLE<std::uint16_t>(dib + 4);
        height = LoadLE<std::uint16_t>(dib + 6);
        bpp = LoadLE<std::uint16_t>(dib + 10);
    } else if (headerSize >= 40 && headerSize <= 1024) {
        if (!InRange(size, 0, headerSize)) {
            return image.Fail("BMP: truncated header");
        }
        // Width and height are signed 32-bit values held in 64 bits, so negating the most negative
        // height cannot overflow.
        width = static_cast<std::int32_t>(LoadLE<std::uint32_t>(dib + 4));
        height = static_cast<std::int32_t>(LoadLE<std::uint32_t>(dib + 8));
        bpp = LoadLE<std::uint16_t>(dib + 14);
        compression = LoadLE<std::uint32_t>(dib + 16);
        xPpm = static_cast<std::int32_t>(LoadLE<std::uint32_t>(dib + 24));
        yPpm = static_cast<std::int32_t>(LoadLE<std::uint32_t>(dib + 28));
        colorsUsed = LoadLE<std::uint32_t>(dib + 32);
    } else {
        return image.Fail("BMP: unknown header size " + std::to_string(headerSize));
    }
    // A negative height marks rows stored top row first.
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0) {
        return image.Fail("BMP: invalid size " + std::to_string(width) + "x" +
                          std::to_string(height));
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return image.Fail("BMP: unsupported bits per pixel " + std::to_string(bpp));
    }
    // A mismatched pair, such as RLE8 at 4 bits, is treated as unsupported compression.
    const bool rle = (compression == kBiRle8 && bpp == 8) || (compression == kBiRle4 && bpp == 4);
    if (compression != kBiRgb && !rle &&
        !(compression == kBiBitfields && (bpp == 16 || bpp == 32))) {
        return image.Fail("BMP: unsupported compression " + std::to_string(compression));
    }
    // The picture's size is checked before any allocation.
    if (!image.CheckSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                         "BMP")) {
        return false;
    }

    // The position, counted from dib, of the next block: the masks that follow the header, then
    // the colour table.
    std::size_t offset = headerSize;
    // Default masks when the file gives none: 5-5-5 at 16 bits, 8-8-8 in blue-green-red byte order
    // at 32 bits.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    // Without an alpha mask the fourth byte of a 32-bit pixel is unused and
    // the picture is opaque.
    std::uint32_t alphaMask = 0;
    if (compression == kBiBitfields) {
        // Version 2 to 5 headers hold the masks, from version 3 on with alpha;
        // the plain header is followed by the three colour masks.
        const std::size_t at = headerSize >= 52 ? 40 : headerSize;
        if (!InRange(size, at, 12)) {
            return image.Fail("BMP: truncated colour masks");
        }
        for (int i = 0; i < 3; ++i) {
            masks[i] = LoadLE<std::uint32_t>(dib + at + 4 * i);
        }
        if (headerSize >= 56) {
            alphaMask = LoadLE<std::uint32_t>(dib + 52);
        }
        if (headerSize < 52) {
            offset += 12;
        }
    }
    // Core table entries are 3 bytes (blue, green, red). All others are 4, the fourth byte unused.
    const std::size_t entry = core ? 3 : 4;
    std::uint32_t numColors = 0;
    // Only depths up to 8 bits read a table. At 16, 24 or 32 bits, colorsUsed is ignored and
    // numColors stays 0.
    if (bpp <= 8) {
        const std::uint32_t max = 1u << bpp;
        numColors = colorsUsed == 0 ? max : colorsUsed;
        if (numColors > max) {
            return image.Fail("BMP: colour table of " + std::to_string(colorsUsed) +
                              " entries for " + std::to_string(bpp) + " bits");
        }
        // A core header has no count: its table holds what fits before the
        // pixels, which writers often leave short of the full 2^bpp.
        if (core && pixelOffset > offset) {
            // For example, an 8-bit core file with its pixels at 60 bytes from a 12-byte header
            // has (60 - 12) / 3 = 16 entries.
            numColors = static_cast<std::uint32_t>(
                std::min<std::size_t>(numColors, (pixelOffset - offset) / entry));
        }
    }
    // The table must lie wholly within the data before it is read.
    if (!InRange(size, offset, static_cast<std::size_t>(numColors) * entry)) {
        return image.Fail("BMP: truncated colour table");
    }
    const std::uint8_t* table = dib + offset;
    offset += static_cast<std::size_t>(numColors) * entry;
    // Pixels never start inside the headers or the colour table: an offset
    // that points there is wrong, and the pixels follow the table.
    if (pixelOffset < offset) {
        pixelOffset = offset;
    }

    // Rows are padded to a multiple of 4 bytes. For example, 3 pixels at 24 bits are 72 bits,
    // which gives (72 + 31) / 32 = 3 words, or 12 bytes.
    const std::uint64_t srcStride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    if (rle) {
        // The walk writes rows in stored order, which for run-length data must be bottom row
        // first.
        if (topDown) {
            return image.Fail("BMP: run-length pictures cannot be top-down");
        }
        // The least run-length data is one escape: the end of the picture.
        if (pixelOffset > size ||
            !DataCanHold(image, "BMP", size - pixelOffset, 2, static_cast<std::uint64_t>(width),
                         static_cast<std::uint64_t>(height))) {
            // DataCanHold has already set its own error text, so only the out-of-file case sets
            // one here.
            return pixelOffset > size ? image.Fail("BMP: pixel data outside the file") : false;
        }
        const std::uint8_t* runs = dib + pixelOffset;
        const bool four = bpp == 4;
        // Data cut short is found by a walk that writes nothing, before the
        // picture is made: a cut file costs no more than its bytes.
        if (!WalkRle(runs, size - pixelOffset, four, width, height,
                     [](long, long, std::uint8_t) {})) {
            return image.Fail("BMP: run-length data truncated");
        }
        // The image keeps the file's 4- or 8-bit depth, so the run values go in as palette
        // indexes.
        if (!image.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                          bpp, kFormatBmp)) {
            return false;
        }
        for (std::uint32_t i = 0; i < numColors; ++i) {
            const std::uint8_t* e = table + i * entry;
            image.SetPaletteColor(static_cast<std::uint8_t>(i), RGBQUAD{e[0], e[1], e[2], 0});
        }
        image.SetXDPI(DpiFromPpm(xPpm));
        image.SetYDPI(DpiFromPpm(yPpm));
        // The result is not checked: the first walk already succeeded on the same bytes. Pixels
        // passed over by deltas, or in rows the data never reaches, get no value from this walk.
        WalkRle(runs, size - pixelOffset, four, width, height,
                [&image](long x, long y, std::uint8_t v) { image.SetPixelIndex(x, y, v); });
        return true;
    }
    // The whole uncompressed pixel block, srcStride times height bytes, must lie within the data.
    if (!InRange(size, pixelOffset, static_cast<std::size_t>(srcStride * height))) {
        return image.Fail("BMP: pixel data truncated (needs " + std::to_string(srcStride * height) +
                          " bytes)");
    }
    // 16-bit pixels are widened to 24 bits, or to 32 when there is an alpha mask. Every other
    // depth is kept.
    const std::uint32_t outBpp = bpp == 16 ? (alphaMask != 0 ? 32 : 24) : bpp;
    if (!image.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), outBpp,
                      kFormatBmp)) {
        return false;
    }
    for (std::uint32_t i = 0; i < numColors; ++i) {
        const std::uint8_t* e = table + i * entry;
        image.SetPaletteColor(static_cast<std::uint8_t>(i), RGBQUAD{e[0], e[1], e[2], 0});
    }
    // Palette entries past the file's table are set to zero.
    for (std::uint32_t i = numColors; i < image.GetNumColors(); ++i) {
        image.SetPaletteColor(static_cast<std::uint8_t>(i), RGBQUAD{});
    }
    const Mask mr(masks[0]), mg(masks[1]), mb(masks[2]), ma(alphaMask);
    // The standard blue-green-red byte order, with no alpha or alpha in the top byte, lets 32-bit
    // rows be copied as they are.
    const bool plain32 = bpp == 32 && masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 &&
                         masks[2] == 0x000000FF && (alphaMask == 0 || alphaMask == 0xFF000000);
    const std::uint8_t* pixels = dib + pixelOffset;
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(height); ++y) {
        // In a top-down file the first stored row goes to the row given by GetYFlip.
        const std::uint32_t row = topDown ? image.GetYFlip(y) : y;
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* dst = image.GetBits(row);
        // Rows at 1, 4, 8 or 24 bits, and plain 32-bit rows, are copied with memcpy, GetEffWidth
        // bytes each.
        if (bpp != 16 && (bpp != 32 || plain32)) {
            std::memcpy(dst, src, image.GetEffWidth());
            // With no alpha mask, the fourth byte is set to 255, so the picture is opaque.
            if (bpp == 32 && alphaMask == 0) {
                for (std::int64_t x = 0; x < width; ++x) {
                    dst[4 * x + 3] = 255;
                }
            }
        } else {
            // All other pixels go through the masks into blue-green-red(-alpha) order. For
            // example, a 5-5-5 value of 0x7FFF gives 255, 255, 255.
            for (std::int64_t x = 0; x < width; ++x) {
                const std::uint32_t v = bpp == 16 ? LoadLE<std::uint16_t>(src + 2 * x)
                                                  : LoadLE<std::uint32_t>(src + 4 * x);
                std::uint8_t* p = dst + x * (outBpp / 8);
                p[0] = mb.Get(v);
                p[1] = mg.Get(v);
                p[2] = mr.Get(v);
                if (outBpp == 32) {
                    p[3] = alphaMask != 0 ? ma.Get(v) : 255;
                }
            }
        }
        // Progress is reported at rows 0, 64, 128 and so on. A false Step stops decoding and
        // leaves the image partly filled.
        if ((y & 63) == 0 && !image.Step(y, static_cast<std::uint64_t>(height))) {
            return false;
        }
    }
    image.SetXDPI(DpiFromPpm(xPpm));
    image.SetYDPI(DpiFromPpm(yPpm));
    return true;
}

void EncodeInfo(const CxImage& image, Bytes& out) {
    // The inverse of DpiFromPpm: 72 dpi gives 72 / 0.0254 = 2834.6, rounded to 2835.
    const auto ppm = [](long dpi) {
        return static_cast<std::uint32_t>(std::lround(static_cast<double>(dpi) / 0.0254));
    };
    // Always a 40-byte header with a positive height, so rows are stored bottom row first. The
    // planes field is 1 and compression is none.
    AppendLE<std::uint32_t>(out, 40);
    AppendLE<std::uint32_t>(out, image.GetWidth());
    AppendLE<std::uint32_t>(out, image.GetHeight());
    AppendLE<std::uint16_t>(out, 1);
    AppendLE<std::uint16_t>(out, image.GetBpp());
    AppendLE<std::uint32_t>(out, kBiRgb);
    // The image-size field is GetEffWidth times the height.
    AppendLE<std::uint32_t>(out, image.GetEffWidth() * image.GetHeight());
    AppendLE<std::uint32_t>(out, ppm(image.GetXDPI()));
    AppendLE<std::uint32_t>(out, ppm(image.GetYDPI()));
    // Colours used is the palette size. Colours important is 0.
    AppendLE<std::uint32_t>(out, image.GetNumColors());
    AppendLE<std::uint32_t>(out, 0);
    // Each palette entry is written as blue, green, red and a zero byte.
    for (std::uint32_t i = 0; i < image.GetNumColors(); ++i) {
        const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(i));
        out.push_back(c.rgbBlue);
        out.push_back(c.rgbGreen);
        out.push_back(c.rgbRed);
        out.push_back(0);
    }
    const std::uint8_t* bits = image.GetBits();
    // The pixel bytes are appended as the image holds them, GetSize bytes.
    out.insert(out.end(), bits, bits + image.GetSize());
}

} // namespace

bool DecodeBmp(CxImage& image, const std::uint8_t* data, std::size_t size) {
    if (!InRange(size, 0, kFileHeader) || data[0] != 'B' || data[1] != 'M') {
        return image.Fail("BMP: not a bitmap file");
    }
    // The pixel offset is stored at byte 10, counted from the start of the file.
    const std::uint32_t offBits = LoadLE<std::uint32_t>(data + 10);
    if (offBits > size) {
        return image.Fail("BMP: pixel offset " + std::to_string(offBits) + " outside the file");
    }
    // An offset inside the headers is taken as the end of the colour table.
    return DecodeInfo(image, data + kFileHeader, size - kFileHeader,
                      offBits > kFileHeader ? offBits - kFileHeader : 0);
}

bool EncodeBmp(CxImage& image, Bytes& out) {
    out.clear();
    // The total must fit the 32-bit file-size field.
    const std::uint64_t total = kFileHeader + 40 + 4ull * image.GetNumColors() + image.GetSize();
    if (total > 0xFFFFFFFFull) {
        return image.Fail("BMP: image too large for a bitmap file");
    }
    out.reserve(static_cast<std::size_t>(total));
    out.push_back('B');
    out.push_back('M');
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(total));
    AppendLE<std::uint32_t>(out, 0);
    // The pixels start right after the 14-byte file header, the 40-byte info header and 4 bytes
    // per palette entry.
    AppendLE<std::uint32_t>(out, kFileHeader + 40 + 4 * image.GetNumColors());
    EncodeInfo(image, out);
    return true;
}

bool DecodeDib(CxImage& image, const std::uint8_t* data, std::size_t size) {
    // Offset 0 makes DecodeInfo place the pixels right after the colour table.
    return DecodeInfo(image, data, size, 0);
}

bool EncodeDib(const CxImage& image, Bytes& out) {
    out.clear();
    EncodeInfo(image, out);
    return true;
}

} // namespace codecs
