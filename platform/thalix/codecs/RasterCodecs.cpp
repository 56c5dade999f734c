// Readers of the simple raster formats: PCX, Sun raster, PNM and WBMP. Each
// checks that the file's bytes can fill the picture before it is made, and
// takes no more memory than the picture itself and one row.

#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/ByteSource.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowOut.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace codecs {
namespace {

// Rounds n / d up, giving the number of d-sized pieces that n needs. For example, Ceil(10, 8) is
// (10 + 7) / 8 = 2. The sum n + d - 1 has to fit in 64 bits.
std::uint64_t Ceil(std::uint64_t n, std::uint64_t d) {
    return (n + d - 1) / d;
}

// Each of these readers holds one picture, so any frame after the first fails with a message that
// counts frames from 1. Frame 0 passes.
bool OneImage(CxImage& image, const char* format) {
    if (image.GetFrame() > 0) {
        return image.Fail(std::string(format) + ": the file has 1 images, image " +
                          std::to_string(image.GetFrame() + 1) + " asked");
    }
    return true;
}

// Always returns false through Fail and counts rows from 1: row index 4 of 10 reads "row 5 of 10
// missing".
bool Truncated(CxImage& image, const char* format, std::uint64_t row, std::uint64_t height) {
    return image.Fail(std::string(format) + ": pixel data truncated (row " +
                      std::to_string(row + 1) + " of " + std::to_string(height) + " missing)");
}

bool Progress(CxImage& image, std::uint32_t y, std::uint32_t height) {
    // Calls Step only on every 64th row (y = 0, 64, 128, ...). Every other row returns true
    // without a call. A false from Step ends the calling reader's loop.
    return (y & 63) != 0 || image.Step(y, height);
}

// Bit `bits`-wide sample x of a packed row, the first in the high bits.
unsigned Packed(const std::uint8_t* row, std::uint64_t x, unsigned bits) {
    const std::uint64_t bit = x * bits;
    // Used with 1, 2, 4 and 8 bits, which all divide 8, so a sample never spans two bytes. For
    // bits 4 and x 3: bit is 12, byte 1 is read, shifted by 8 - 4 - 4 = 0 and masked with 15,
    // which gives its low nibble.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// ---- PCX ----------------------------------------------------------------------

// PCX's run-length code: a byte with its two top bits set repeats the next
// byte (its low six bits) times. Runs may cross rows and planes.
class PcxRuns {
public:
    // end counts bytes from data, and reading never goes past data + end.
    PcxRuns(const std::uint8_t* data, std::size_t end) : m_p(data), m_end(data + end) {}
    // Fills exactly count bytes, starting with whatever is left of the previous call's run, so a
    // run can spill from one row or plane into the next. Returns false if the bytes end first; out
    // is then only partly filled.
    bool Fill(std::uint8_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count;) {
            if (m_left > 0) {
                const std::size_t n = std::min<std::size_t>(m_left, count - i);
                std::fill_n(out + i, n, m_value);
                m_left -= static_cast<unsigned>(n);
                i += n;
                continue;
            }
            if (m_p >= m_end) {
                return false;
            }
            const std::uint8_t b = *m_p++;
            // Any byte whose top two bits are not both set is a literal pixel byte.
            if ((b & 0xC0) != 0xC0) {
                out[i++] = b;
                continue;
            }
            // A count byte that is the last byte of the data has no value to repeat, so it counts
            // as truncation.
            if (m_p >= m_end) {
                return false;
            }
            // A count of zero (0xC0) still consumes its value byte and produces nothing.
            m_left = b & 0x3Fu;
            m_value = *m_p++;
        }
        return true;
    }

private:
    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    // Bytes of m_value still owed from the current run; they carry over into the next Fill.
    unsigned m_left = 0;
    std::uint8_t m_value = 0;
};

} // namespace

bool ReadPcx(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    // Byte 0 is the PCX marker and byte 2 the run-length flag. The whole 128-byte header must be
    // present, because fields up to offset 67 and the 16-colour palette at offset 16 are read from
    // it.
    if (size < 128 || data[0] != 0x0A || data[2] != 1) {
        return image.Fail("PCX: not a PCX file");
    }
    if (!OneImage(image, "PCX")) {
        return false;
    }
    const unsigned bits = data[3];
    const unsigned planes = data[65];
    // Bytes in one plane's row. This can be more than width * bits / 8 because of padding, and it
    // is the step between planes in line.
    const std::uint64_t lineBytes = LoadLE<std::uint16_t>(data + 66);
    const std::uint16_t xmin = LoadLE<std::uint16_t>(data + 4),
                        ymin = LoadLE<std::uint16_t>(data + 6);
    const std::uint16_t xmax = LoadLE<std::uint16_t>(data + 8),
                        ymax = LoadLE<std::uint16_t>(data + 10);
    if (xmax < xmin || ymax < ymin) {
        return image.Fail("PCX: the picture's corners are the wrong way round");
    }
    // The corners are inclusive: xmin 0 and xmax 639 give width 640. The subtraction is done in
    // int, so 0 to 65535 gives 65536, not 0.
    const std::uint32_t width = xmax - xmin + 1u, height = ymax - ymin + 1u;
    if (!image.CheckSize(width, height, "PCX")) {
        return false;
    }
    // Three layouts are accepted: 1 to 4 one-bit planes (2 to 16 colours), a single plane of
    // packed 2-, 4- or 8-bit indexes, or 8-bit red, green and blue planes with an optional fourth.
    // Anything else fails.
    const bool planar = bits == 1 && planes >= 1 && planes <= 4;
    const bool packed = planes == 1 && (bits == 2 || bits == 4 || bits == 8);
    const bool colour = bits == 8 && (planes == 3 || planes == 4);
    if (!planar && !packed && !colour) {
        return image.Fail("PCX: " + std::to_string(planes) + " planes of " + std::to_string(bits) +
                          " bits are not read");
    }
    // Each plane's row must hold width samples. For example, 640 pixels at 1 bit need 80 bytes.
    if (lineBytes * 8 < std::uint64_t{width} * bits) {
        return image.Fail("PCX: rows of " + std::to_string(lineBytes) + " bytes cannot hold " +
                          std::to_string(width) + " pixels");
    }
    // An 8-bit picture's palette follows its pixels, behind a marker byte.
    std::size_t end = size;
    // The palette is used only when the byte 769 from the end is 12: one marker byte, then 256 RGB
    // triples. The runs then stop at that marker, so the palette bytes are never decoded as
    // pixels.
    const bool vgaPalette = packed && bits == 8 && size >= 128 + 769 && data[size - 769] == 12;
    if (vgaPalette) {
        end = size - 769;
    }
    // One row of every plane, which is the unit each Fill produces.
    const std::uint64_t stride = lineBytes * planes;
    // A run gives at most 63 bytes for its two.
    if (!DataCanHold(image, "PCX", end - 128, Ceil(stride * height, 63) * 2, width, height)) {
        return false;
    }
    if (vgaPalette) {
        // The triples are stored red, green, blue, but RGBQUAD takes blue first, hence the
        // reversed offsets.
        const std::uint8_t* p = data + size - 768;
        for (unsigned i = 0; i < 256; ++i) {
            out.SetPaletteColor(static_cast<std::uint8_t>(i),
                                RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
        }
    } else if (bits == 1 && planes == 1) {
        // A single 1-bit plane gets fixed black and white instead of the header's palette.
        out.SetPaletteColor(0, RGBQUAD{0, 0, 0, 0});
        out.SetPaletteColor(1, RGBQUAD{255, 255, 255, 0});
    } else if (!colour && bits * planes <= 4) {
        const std::uint8_t* p = data + 16;
        for (unsigned i = 0; i < 16; ++i) {
            out.SetPaletteColor(static_cast<std::uint8_t>(i),
                                RGBQUAD{p[3 * i + 2], p[3 * i + 1], p[3 * i], 0});
        }
    }
    // The palette must already be set, because Begin is where RowOut passes it on. Colour files
    // become 24 or 32 bits a pixel; every other layout becomes 8-bit indexes.
    if (!out.Begin(width, height, colour ? planes * 8 : 8, kFormatPcx, {})) {
        return false;
    }
    const std::uint64_t dpiX = LoadLE<std::uint16_t>(data + 12),
                        dpiY = LoadLE<std::uint16_t>(data + 14);
    // The resolution is kept only when both values are non-zero.
    if (dpiX > 0 && dpiY > 0) {
        image.SetXDPI(static_cast<long>(dpiX));
        image.SetYDPI(static_cast<long>(dpiY));
    }
    PcxRuns runs(data + 128, end - 128);
    // The only row buffer: all planes of one row, one after another, each lineBytes long.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(stride));
    for (std::uint32_t y = 0; y < height; ++y) {
        if (!Progress(image, y, height)) {
            return false;
        }
        if (!runs.Fill(line.data(), line.size())) {
            return Truncated(image, "PCX", y, height);
        }
        std::uint8_t* row = out.Row(y);
        if (colour) {
            for (std::uint32_t x = 0; x < width; ++x) {
                for (unsigned c = 0; c < planes; ++c) {
                    // Planes come red, green, blue (alpha); pixels blue first.
                    const unsigned to = c < 3 ? 2 - c : c;
                    row[std::size_t{x} * planes + to] = line[c * lineBytes + x];
                }
            }
        } else if (packed) {
            for (std::uint32_t x = 0; x < width; ++x) {
                row[x] = static_cast<std::uint8_t>(Packed(line.data(), x, bits));
            }
        } else {
            for (std::uint32_t x = 0; x < width; ++x) {
                unsigned index = 0;
                for (unsigned c = 0; c < planes; ++c) {
                    // Plane c gives bit c of the index. With 4 planes reading 1, 0, 1, 1 from
                    // planes 0 to 3, the index is 1 + 4 + 8 = 13.
                    index |= Packed(line.data() + c * lineBytes, x, 1) << c;
                }
                row[x] = static_cast<std::uint8_t>(index);
            }
        }
        out.Commit(y);
    }
    // Only after the last row; it writes the remaining blocks when the picture is being reduced.
    out.Finish();
    image.SetNumFrames(1);
    return true;
}

// ---- Sun raster -------------------------------------------------------------

bool ReadRas(CxImage& image, ByteSource& bytes, RowOut& out) {
    const std::size_t size = bytes.Size();
    // Zeroed, so a file shorter than 32 bytes leaves the header as zeros and fails the magic test
    // below.
    std::array<std::uint8_t, 32> head{};
    if (const std::uint8_t* header = bytes.At(0, head.size())) {
        std::copy_n(header, head.size(), head.begin());
    }
    // All header fields are big-endian, and the first word must be the Sun raster magic number.
    if (size < 32 || LoadBE<std::uint32_t>(head.data()) != 0x59A66A95u) {
        return image.Fail("Sun raster: not a Sun raster file");
    }
    if (!OneImage(image, "Sun raster")) {
        return false;
    }
    const std::uint32_t width = LoadBE<std::uint32_t>(&head[4]);
    const std::uint32_t height = LoadBE<std::uint32_t>(&head[8]);
    const std::uint32_t depth = LoadBE<std::uint32_t>(&head[12]);
    const std::uint32_t type = LoadBE<std::uint32_t>(&head[20]);
    const std::uint32_t mapType = LoadBE<std::uint32_t>(&head[24]);
    // Widened to 64 bits so that 32 + mapLength cannot overflow in the check below.
    const std::uint64_t mapLength = LoadBE<std::uint32_t>(&head[28]);
    if (!image.CheckSize(width, height, "Sun raster")) {
        return false;
    }
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) {
        return image.Fail("Sun raster: " + std::to_string(depth) + " bits a pixel are not read");
    }
    if (type > 3 || mapType > 2) {
        return image.Fail("Sun raster: type " + std::to_string(type) + " with colour map " +
                          std::to_string(mapType) + " is not read");
    }
    if (32 + mapLength > size) {
        return image.Fail("Sun raster: the colour map is cut short");
    }
    // The pixel data starts after the header and the whole colour map, whatever the map's type.
    const std::size_t start = static_cast<std::size_t>(32 + mapLength);
    // Rows are padded to 16 bits; a run takes three bytes for up to 256.
    const std::uint64_t rowBytes = Ceil(std::uint64_t{width} * depth, 16) * 2;
    const bool runs = type == 2;
    if (!DataCanHold(image, "Sun raster", size - start,
                     runs ? Ceil(rowBytes * height, 256) * 3 : rowBytes * height, width, height)) {
        return false;
    }
    // Only map type 1 becomes a palette, capped at 256 entries: mapLength 768 gives 256 and
    // mapLength 30 gives 10.
    const std::size_t mapColours = mapType == 1 ? std::min<std::size_t>(mapLength / 3, 256) : 0;
    if (depth <= 8 && mapColours > 0) {
        // A file cut or failing since it was opened holds less than its size.
        const std::uint8_t* map = bytes.At(32, 3 * mapColours);
        if (map == nullptr) {
            return image.Fail("Sun raster: the colour map is cut short");
        }
        for (std::size_t i = 0; i < 256; ++i) {
            const bool held = i < mapColours;
            // The map holds mapColours reds, then as many greens, then as many blues. Entries
            // beyond the map are black.
            out.SetPaletteColor(
                static_cast<std::uint8_t>(i),
                held ? RGBQUAD{map[2 * mapColours + i], map[mapColours + i], map[i], 0}
                     : RGBQUAD{0, 0, 0, 0});
        }
    } else if (depth == 1) {
        // A set bit is black.
        out.SetPaletteColor(0, RGBQUAD{255, 255, 255, 0});
        out.SetPaletteColor(1, RGBQUAD{0, 0, 0, 0});
    }
    // An 8-bit file with no usable map keeps RowOut's grey palette. Both 1-bit and 8-bit rows are
    // stored as 8-bit indexes.
    if (!out.Begin(width, height, depth <= 8 ? 8 : depth, kFormatRas, {})) {
        return false;
    }
    // p, left and value outlive each call of fill, so a run can carry over from one row into the
    // next.
    std::size_t p = start;
    unsigned left = 0;
    std::uint8_t value = 0;
    // The next n bytes of pixel data, plain or run-length coded.
    const auto fill = [&](std::uint8_t* dest, std::size_t n) {
        if (!runs) {
            // A null from At means the data ran out or the source failed. Both show up as
            // truncation at the current row.
            const std::uint8_t* src = bytes.At(p, n);
            if (src == nullptr) {
                return false;
            }
            std::copy_n(src, n, dest);
            p += n;
            return true;
        }
        for (std::size_t i = 0; i < n;) {
            if (left > 0) {
                const std::size_t k = std::min<std::size_t>(left, n - i);
                std::fill_n(dest + i, k, value);
                left -= static_cast<unsigned>(k);
                i += k;
                continue;
            }
            const std::uint8_t* b = bytes.At(p, 1);
            if (b == nullptr) {
                return false;
            }
            // 0x80 is an escape: 0x80 0x00 is a literal 0x80, and 0x80 n v repeats v n + 1 times.
            // Any other byte stands for itself.
            if (*b != 0x80) {
                dest[i++] = *b;
                ++p;
                continue;
            }
            // At is asked again for a longer span, because the escape's length is known only after
            // its second byte.
            if ((b = bytes.At(p, 2)) == nullptr) {
                return false;
            }
            if (b[1] == 0) {
                dest[i++] = 0x80;
                p += 2;
                continue;
            }
            if ((b = bytes.At(p, 3)) == nullptr) {
                return false;
            }
            // Example: 0x80 0x04 0x7F gives five bytes of 0x7F.
            left = b[1] + 1u;
            value = b[2];
            p += 3;
        }
        return true;
    };
    // Holds the 16-bit row padding as well, but only width pixels are taken from it.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(rowBytes));
    // Type 3 keeps its colours red first, the others blue first.
    const bool rgb = type == 3;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (!Progress(image, y, height)) {
            return false;
        }
        if (!fill(line.data(), line.size())) {
            return Truncated(image, "Sun raster", y, height);
        }
        std::uint8_t* row = out.Row(y);
        if (depth == 1) {
            for (std::uint32_t x = 0; x < width; ++x) {
                row[x] = static_cast<std::uint8_t>(Packed(line.data(), x, 1));
            }
        } else if (depth == 8) {
            std::copy_n(line.data(), width, row);
        } else {
            // 32 bits put their alpha before the colours.
            const unsigned step = depth / 8;
            const unsigned colour = depth == 32 ? 1 : 0;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* s = line.data() + std::size_t{x} * step;
                std::uint8_t* d = row + std::size_t{x} * step;
                // For blue-first 24-bit data, d gets s[0], s[1], s[2] unchanged, while type 3
                // swaps bytes 0 and 2. At 32 bits, s[0] is alpha, the colours start at s[1], and
                // alpha moves to d[3].
                d[0] = s[colour + (rgb ? 2 : 0)];
                d[1] = s[colour + 1];
                d[2] = s[colour + (rgb ? 0 : 2)];
                if (depth == 32) {
                    d[3] = s[0];
                }
            }
        }
        out.Commit(y);
    }
    out.Finish();
    image.SetNumFrames(1);
    return true;
}

// ---- PNM --------------------------------------------------------------------

namespace {

// The byte at pos, or -1 past the end.
int ByteAt(ByteSource& bytes, std::size_t pos) {
    const std::uint8_t* b = bytes.At(pos, 1);
    // Every header byte is read through At one at a time, so the header can end wherever the
    // source ends.
    return b != nullptr ? *b : -1;
}

void SkipBlanks(ByteSource& bytes, std::size_t& pos) {
    // Skips whitespace and comments. A '#' runs to the end of its line, and the line break itself
    // is skipped as a blank on the next pass. Stops at the end of the data (-1).
    for (int c = ByteAt(bytes, pos); c >= 0 && (std::isspace(c) != 0 || c == '#');
         c = ByteAt(bytes, pos)) {
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') {
                c = ByteAt(bytes, ++pos);
            }
        } else {
            ++pos;
        }
    }
}

// A decimal number after blanks and comments; false where none is.
bool PnmNumber(ByteSource& bytes, std::size_t& pos, std::uint64_t& value) {
    SkipBlanks(bytes, pos);
    int c = ByteAt(bytes, pos);
    if (c < 0 || std::isdigit(c) == 0) {
        return false;
    }
    value = 0;
    for (; c >= 0 && std::isdigit(c) != 0; c = ByteAt(bytes, ++pos)) {
        // Clamped at 2^40 so that value * 10 + 9 stays within 64 bits. A number that large then
        // fails the maximum or size checks.
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), 1ull << 40);
    }
    return true;
}

} // namespace

bool ReadPnm(CxImage& image, ByteSource& bytes, RowOut& out) {
    const std::size_t size = bytes.Size();
    const std::uint8_t* magic = bytes.At(0, 3);
    // Only P1 to P6 are accepted. At least three bytes must exist.
    if (magic == nullptr || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') {
        return image.Fail("PNM: not a PNM file");
    }
    const char kind = static_cast<char>(magic[1]);
    if (!OneImage(image, "PNM")) {
        return false;
    }
    // P1 and P4 are bitmaps with no maximum in the header, so maxValue stays 1. P1 to P3 are plain
    // text; P4 to P6 are binary.
    const bool bits = kind == '1' || kind == '4';
    const bool plain = kind <= '3';
    const unsigned channels = kind == '3' || kind == '6' ? 3 : 1;
    std::size_t pos = 2;
    std::uint64_t width = 0, height = 0, maxValue = 1;
    if (!PnmNumber(bytes, pos, width) || !PnmNumber(bytes, pos, height) ||
        (!bits && !PnmNumber(bytes, pos, maxValue))) {
        return image.Fail("PNM: damaged header");
    }
    // A maximum above 255 makes each binary sample two bytes.
    if (maxValue == 0 || maxValue > 65535) {
        return image.Fail("PNM: the largest value " + std::to_string(maxValue) + " is not read");
    }
    if (!image.CheckSize(width, height, "PNM")) {
        return false;
    }
    // One blank ends the header of a binary file.
    if (!plain) {
        // pos is on the byte after the last header digit, and exactly that byte is skipped. Pixel
        // bytes that happen to look like whitespace are therefore still read as data.
        ++pos;
    }
    // Capped so that size - start cannot wrap when the header runs to the end of the file.
    const std::size_t start = std::min(pos, size);
    const std::uint64_t pixels = width * height;
    const std::uint64_t samples = pixels * channels;
    const std::uint64_t sampleBytes = maxValue > 255 ? 2 : 1;
    // The fewest bytes the pixels could take. P4 packs 8 pixels a byte, and P1 uses one character
    // a pixel. Plain numbers need one digit each with a blank between, so 3 x 2 colour (18
    // samples) needs 35 bytes. Binary samples take 1 or 2 bytes each.
    const std::uint64_t least = kind == '4'   ? Ceil(width, 8) * height
                                : kind == '1' ? pixels
                                : plain       ? 2 * samples - 1
                                              : samples * sampleBytes;
    if (!DataCanHold(image, "PNM", size - start, least, width, height)) {
        return false;
    }
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    if (!out.Begin(w, h, channels == 3 ? 24 : 8, kFormatPnm, {})) {
        return false;
    }
    const auto scale = [&](std::uint64_t v) {
        // Maps 0..maxValue onto 0..255, rounded to nearest; larger values are clamped. With
        // maxValue 15, 15 gives 255 and 7 gives (1785 + 7) / 15 = 119.
        return static_cast<std::uint8_t>((std::min(v, maxValue) * 255 + maxValue / 2) / maxValue);
    };
    pos = start;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width * channels));
    for (std::uint32_t y = 0; y < h; ++y) {
        if (!Progress(image, y, h)) {
            return false;
        }
        if (kind == '4') {
            const std::size_t rowBytes = static_cast<std::size_t>(Ceil(width, 8));
            const std::uint8_t* src = bytes.At(pos, rowBytes);
            if (src == nullptr) {
                return Truncated(image, "PNM", y, h);
            }
            for (std::uint32_t x = 0; x < w; ++x) {
                // In a PNM bitmap a set bit is black, so 1 becomes 0 and 0 becomes 255.
                line[x] = Packed(src, x, 1) != 0 ? 0 : 255;
            }
            pos += rowBytes;
        } else if (kind == '1') {
            // Bits may run together without blanks.
            for (std::uint32_t x = 0; x < w; ++x) {
                SkipBlanks(bytes, pos);
                // An end of data (-1) or any other character fails this test and is reported as
                // truncation.
                const int c = ByteAt(bytes, pos++);
                if (c != '0' && c != '1') {
                    return Truncated(image, "PNM", y, h);
                }
                line[x] = c == '1' ? 0 : 255;
            }
        } else if (plain) {
            for (std::uint8_t& s : line) {
                std::uint64_t v = 0;
                if (!PnmNumber(bytes, pos, v)) {
                    return Truncated(image, "PNM", y, h);
                }
                s = scale(v);
            }
        } else {
            const std::size_t rowBytes = line.size() * sampleBytes;
            const std::uint8_t* src = bytes.At(pos, rowBytes);
            if (src == nullptr) {
                return Truncated(image, "PNM", y, h);
            }
            for (std::uint8_t& s : line) {
                // Two-byte samples are big-endian.
                s = scale(sampleBytes == 2 ? LoadBE<std::uint16_t>(src) : *src);
                src += sampleBytes;
            }
            pos += rowBytes;
        }
        std::uint8_t* row = out.Row(y);
        if (channels == 1) {
            std::copy(line.begin(), line.end(), row);
        } else {
            for (std::uint32_t x = 0; x < w; ++x) {
                // PNM colour comes red first, but the stored row wants blue first.
                row[3 * x] = line[3 * x + 2];
                row[3 * x + 1] = line[3 * x + 1];
                row[3 * x + 2] = line[3 * x];
            }
        }
        out.Commit(y);
    }
    out.Finish();
    image.SetNumFrames(1);
    return true;
}

// ---- WBMP -------------------------------------------------------------------

bool ReadWbmp(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    std::size_t pos = 0;
    // Numbers of seven bits a byte, the top bit set on all but the last.
    const auto number = [&](std::uint64_t& value) {
        value = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos >= size) {
                return false;
            }
            const std::uint8_t b = data[pos++];
            value = value << 7 | (b & 0x7Fu);
            if ((b & 0x80) == 0) {
                return true;
            }
        }
        return false;
    };
    std::uint64_t type = 0, width = 0, height = 0;
    // Only type 0 is read, and at least one byte must follow it for the fixed header.
    if (!number(type) || type != 0 || pos >= size) {
        return image.Fail("WBMP: not a level 0 WBMP file");
    }
    // The fixed header byte; extension headers are not part of level 0.
    if ((data[pos++] & 0x60) != 0) {
        return image.Fail("WBMP: extension headers are not read");
    }
    if (!number(width) || !number(height)) {
        return image.Fail("WBMP: damaged header");
    }
    if (!OneImage(image, "WBMP") || !image.CheckSize(width, height, "WBMP")) {
        return false;
    }
    const std::uint64_t rowBytes = Ceil(width, 8);
    // Rows pack 8 pixels a byte and are padded to whole bytes, so width 10 needs 2 bytes a row.
    if (!DataCanHold(image, "WBMP", size - pos, rowBytes * height, width, height)) {
        return false;
    }
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    if (!out.Begin(w, h, 8, kFormatWbmp, {})) {
        return false;
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        if (!Progress(image, y, h)) {
            return false;
        }
        // Read in place from data, whose length the check above has already covered.
        const std::uint8_t* src = data + pos + y * rowBytes;
        std::uint8_t* row = out.Row(y);
        // A set bit is white.
        for (std::uint32_t x = 0; x < w; ++x) {
            row[x] = Packed(src, x, 1) != 0 ? 255 : 0;
        }
        out.Commit(y);
    }
    out.Finish();
    image.SetNumFrames(1);
    return true;
}

bool DecodePcx(CxImage& image, const std::uint8_t* data, std::size_t size) {
    // A RowOut with no minimum size always makes the full-size picture.
    RowOut out(image);
    return ReadPcx(image, data, size, out);
}

bool ReadRas(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    // The buffer is wrapped as a source, so the same reader serves both memory and streamed input.
    MemorySource bytes(data, size);
    return ReadRas(image, bytes, out);
}

bool ReadPnm(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    MemorySource bytes(data, size);
    return ReadPnm(image, bytes, out);
}

bool DecodeRas(CxImage& image, const std::uint8_t* data, std::size_t size) {
    RowOut out(image);
    return ReadRas(image, data, size, out);
}

bool DecodePnm(CxImage& image, const std::uint8_t* data, std::size_t size) {
    RowOut out(image);
    return ReadPnm(image, data, size, out);
}

bool DecodeWbmp(CxImage& image, const std::uint8_t* data, std::size_t size) {
    RowOut out(image);
    return ReadWbmp(image, data, size, out);
}

// Readers that take a whole buffer. Returning ReadRas or ReadPnm picks the overload whose
// signature matches RowReader. Any other format gives null.
RowReader RowReaderOf(int type) {
    switch (type) {
    case kFormatPcx:
        return ReadPcx;
    case kFormatRas:
        return ReadRas;
    case kFormatPnm:
        return ReadPnm;
    case kFormatWbmp:
        return ReadWbmp;
    case kFormatTga:
        return ReadTga;
    case kFormatGif:
        return ReadGif;
    default:
        return nullptr;
    }
}

namespace {

// A reader run over bytes; a read that failed is said as such, not as the
// damage the reader took it for.
bool ReadFrom(CxImage& image, ByteSource& bytes, SourceReader read, RowOut& out) {
    if (read(image, bytes, out)) {
        return true;
    }
    // A reader fails both on bad data and on a source whose reads failed. Only the second case
    // gets this extra read error; the result is false either way.
    if (bytes.Failed()) {
        image.Fail("cannot read the file");
    }
    return false;
}

void TellFullSize(const CxImage& image, const RowOut& out, FullSize* full) {
    // When reduced, the image holds only the small copy, so the full size comes from the size
    // given to RowOut's Begin. Otherwise the image itself has it. full may be null.
    if (full != nullptr) {
        *full = out.Reduced() ? FullSize{out.Width(), out.Height()}
                              : FullSize{image.GetWidth(), image.GetHeight()};
    }
}

} // namespace

// RowOut shrinks only if the picture is at least twice minWidth by minHeight in both directions.
// The full size is reported only on success.
bool DecodeRowsReduced(CxImage& image, const std::uint8_t* data, std::size_t size, int type,
                       long minWidth, long minHeight, FullSize* full) {
    const RowReader read = RowReaderOf(type);
    if (read == nullptr) {
        return image.Fail("no small read for this format");
    }
    RowOut out(image, minWidth, minHeight);
    if (!read(image, data, size, out)) {
        return false;
    }
    TellFullSize(image, out, full);
    return true;
}

// Only these formats can be read from a ByteSource; any other gives null.
SourceReader SourceReaderOf(int type) {
    switch (type) {
    case kFormatRas:
        return ReadRas;
    case kFormatPnm:
        return ReadPnm;
    case kFormatTga:
        return ReadTga;
    default:
        return nullptr;
    }
}

bool DecodeFrom(CxImage& image, ByteSource& bytes, int type) {
    const SourceReader read = SourceReaderOf(type);
    if (read == nullptr) {
        return image.Fail("no read from a file for this format");
    }
    RowOut out(image);
    return ReadFrom(image, bytes, read, out);
}

bool DecodeRowsReduced(CxImage& image, ByteSource& bytes, int type, long minWidth, long minHeight,
                       FullSize* full) {
    const SourceReader read = SourceReaderOf(type);
    if (read == nullptr) {
        return image.Fail("no small read from a file for this format");
    }
    RowOut out(image, minWidth, minHeight);
    if (!ReadFrom(image, bytes, read, out)) {
        return false;
    }
    TellFullSize(image, out, full);
    return true;
}

} // namespace codecs
