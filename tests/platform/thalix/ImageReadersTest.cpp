// Pictures of the layouts that readers get wrong most, written byte by byte
// here and read both by our readers and by Python's imaging library (PIL);
// GIF frames drawn over each other by ImageMagick's converter too.

#include "TestImages.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/FffBuilder.h"
#include "platform/thalix/codecs/ByteSource.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/flir/FlirFile.h"
#include "support/HeapPeak.h"
#include "support/ImagePeer.h"
#include "support/PeakMemory.h"
#include "support/RunProgram.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <sstream>
#include <zlib.h>

using namespace testimg;

namespace {

using Bytes = std::vector<std::uint8_t>;

using imagepeer::Ours;
using imagepeer::Picture;
using imagepeer::ReadWithPil;
using imagepeer::Rgba;
using imagepeer::SamePixels;

// Little-endian appends, the byte order of the BMP, TGA and GIF fields written below.
void Put16(Bytes& b, std::uint16_t v) {
    AppendLE<std::uint16_t>(b, v);
}
void Put32(Bytes& b, std::uint32_t v) {
    AppendLE<std::uint32_t>(b, v);
}

// Odd sizes: a 24-bit row of 111 bytes pads to 112 in BMP and raster files, packed rows end in
// partial bytes, and run packets can end in the middle of a row.
constexpr int kW = 37, kH = 21;

// What the generators write at each place, counted from the top-left corner.
// Two rows of one colour give run-length packets that cross a row's end.
bool Band(int y) {
    // Rows 10 and 11 are the band.
    return y == 10 || y == 11;
}
// Alpha depends on x and y: at (1, 0) it is 37, and at (7, 0) it is 259 % 256 = 3.
Rgba Colour(int x, int y) {
    if (Band(y))
        return {90, 160, 30, 128};
    const RGBQUAD c = PatternColor(x, y);
    return {c.rgbRed, c.rgbGreen, c.rgbBlue, (x * 37 + y * 11) % 256};
}
// Runs of three beside the band.
std::array<std::uint8_t, 2> GreyAlpha(int x, int y) {
    // x / 3 gives three equal neighbours: on row 0, x = 0 to 2 have grey 0 and x = 3 to 5 have
    // grey 29.
    if (Band(y))
        return {77, 200};
    return {static_cast<std::uint8_t>((x / 3 * 29 + y * 13) % 256),
            static_cast<std::uint8_t>(255 - (x / 3 * 5 + y * 9) % 256)};
}

// ---- TGA --------------------------------------------------------------------

enum class TgaKind { Colour24, Colour32, GreyAlpha };
// None writes raw pixels, InRows ends every packet at its row's end, and AcrossRows lets packets
// continue into the next row.
enum class Runs { None, InRows, AcrossRows };

// Packets of up to 128 equal pixels or up to 128 others; PIL reads only
// packets that end with their row, the format allows them to run on.
Bytes RunLength(const Bytes& pixels, std::size_t size, bool acrossRows) {
    // Pixels are read as groups of size bytes; n is the pixel count, and any trailing partial
    // pixel is ignored.
    Bytes out;
    const std::size_t n = pixels.size() / size;
    const auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(&pixels[a * size], &pixels[b * size], size) == 0;
    };
    for (std::size_t i = 0; i < n;) {
        // The packet's stop: either the picture's end or the end of the current row, (i / kW + 1)
        // * kW, which is 74 at i = 40.
        const std::size_t end = acrossRows ? n : (i / kW + 1) * kW;
        std::size_t run = 1;
        // Extends a run while the next pixel is equal, up to 128 pixels and never past end.
        while (i + run < end && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            // A run packet is the top bit plus count - 1, then one pixel: a run of 5 gives 0x84.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + 1) * size);
            i += run;
            continue;
        }
        std::size_t lit = 1;
        // A literal packet stops before a pair of equal pixels so they can open the next run, or
        // at 128 pixels, or at end.
        while (i + lit < end && lit < 128 && !(i + lit + 1 < end && same(i + lit, i + lit + 1)))
            ++lit;
        // A literal header is count - 1 with the top bit clear: three pixels give 0x02, followed
        // by all three.
        out.push_back(static_cast<std::uint8_t>(lit - 1));
        out.insert(out.end(), pixels.begin() + i * size, pixels.begin() + (i + lit) * size);
        i += lit;
    }
    return out;
}

// An uncompressed or run-length TGA of kW x kH stored from the chosen corner. fromTop stores the
// top row first and fromRight the rightmost column first, and the descriptor bits 0x20 and 0x10
// say so.
Bytes Tga(TgaKind kind, Runs runs, bool fromTop, bool fromRight) {
    const bool rle = runs != Runs::None;
    const bool grey = kind == TgaKind::GreyAlpha;
    const int depth = grey ? 16 : kind == TgaKind::Colour32 ? 32 : 24;
    const std::uint8_t alphaBits = kind == TgaKind::Colour24 ? 0 : 8;
    // ID length 4 for the id written after the header, no colour map, type 2 for colour or 3 for
    // grey, plus 8 for run-length.
    Bytes b{4, 0, static_cast<std::uint8_t>((grey ? 3 : 2) + (rle ? 8 : 0))};
    // Colour map fields and the x and y origin, all zero.
    Put16(b, 0);
    Put16(b, 0);
    b.push_back(0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, kW);
    Put16(b, kH);
    b.push_back(static_cast<std::uint8_t>(depth));
    // The descriptor: the count of alpha bits in the low bits, then the two origin bits.
    b.push_back(
        static_cast<std::uint8_t>(alphaBits | (fromRight ? 0x10 : 0) | (fromTop ? 0x20 : 0)));
    b.insert(b.end(), {'t', 'e', 's', 't'}); // the image id
    Bytes pixels;
    for (int row = 0; row < kH; ++row) {
        for (int col = 0; col < kW; ++col) {
            // Maps each stored position back to the picture as seen upright, so a file stored from
            // the bottom right starts with Colour(36, 20).
            const int x = fromRight ? kW - 1 - col : col;
            const int y = fromTop ? row : kH - 1 - row;
            const Rgba c = Colour(x, y);
            // Grey with alpha is two bytes per pixel; colour is B, G, R, with A appended at 32
            // bits.
            if (grey)
                pixels.insert(pixels.end(), {GreyAlpha(x, y)[0], GreyAlpha(x, y)[1]});
            else
                pixels.insert(pixels.end(),
                              {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.r)});
            if (kind == TgaKind::Colour32)
                pixels.push_back(static_cast<std::uint8_t>(c.a));
        }
    }
    // depth / 8 is the pixel size RunLength compares: 2, 3 or 4 bytes.
    const Bytes data =
        rle ? RunLength(pixels, static_cast<std::size_t>(depth / 8), runs == Runs::AcrossRows)
            : pixels;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// What a reader must produce, top-left first: the grey value repeated in R, G and B with its own
// alpha, or the colour with alpha 255 when the file stores none.
Picture KnownTga(TgaKind kind) {
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            const auto ga = GreyAlpha(x, y);
            if (kind == TgaKind::GreyAlpha)
                p.px.push_back({ga[0], ga[0], ga[0], ga[1]});
            else
                p.px.push_back({c.r, c.g, c.b, kind == TgaKind::Colour32 ? c.a : 255});
        }
    }
    return p;
}

// ---- BMP --------------------------------------------------------------------

struct BmpLayout {
    // The info header size. Masks are written inside the header only from 56 bytes on, and the
    // colour space from 108 on.
    std::uint32_t header = 40;
    std::uint16_t bpp = 24;
    // 3 selects bitfields, where masks gives each channel's bits; any other value uses
    // DefaultMasks for packing.
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    std::uint32_t colours = 0;            // 8 bits: the table's entries
    std::uint8_t filler = 0;              // the unused fourth byte of 32-bit pixels
    long offBits = -1;                    // the pixel offset written, -1: where they are
};

// Masks used to pack 16- and 32-bit pixels without bitfields: 5-5-5 at 16 bits, and 8-8-8 at 32
// with the top byte free.
std::array<std::uint32_t, 4> DefaultMasks(std::uint16_t bpp) {
    if (bpp == 16)
        return {0x7C00, 0x03E0, 0x001F, 0};
    return {0xFF0000, 0xFF00, 0xFF, 0};
}

// An 8-bit value in a mask's bits, and back to 8 bits.
std::uint32_t Quantised(std::uint32_t mask, int value) {
    // Scales an 8-bit value to the mask's bit count with rounding: a 5-bit mask has max 31, so 200
    // becomes (6200 + 127) / 255 = 24.
    const std::uint32_t max = (1u << std::popcount(mask)) - 1;
    return (static_cast<std::uint32_t>(value) * max + 127) / 255;
}
// Shifts the scaled value up to the mask's lowest set bit, so 24 in 0x03E0 becomes 24 << 5 = 768;
// a zero mask contributes nothing.
std::uint32_t Pack(std::uint32_t mask, int value) {
    return mask == 0 ? 0 : Quantised(mask, value) << std::countr_zero(mask);
}
// Expands the scaled value back with rounding: 24 of 31 gives (6120 + 15) / 31 = 197, so the
// expected picture already carries the loss from packing.
int Unpack(std::uint32_t mask, int value) {
    const std::uint32_t max = (1u << std::popcount(mask)) - 1;
    return static_cast<int>((Quantised(mask, value) * 255 + max / 2) / max);
}

// Colour of table entry i, shared by the BMP tables and the PNG palettes.
RGBQUAD TableColour(std::uint32_t i) {
    return Rgb((i * 16) & 0xFF, 255 - static_cast<int>(i) * 15, (i * 73) & 0xFF);
}

// A BMP of kW x kH, bottom row first, with any header size, depth, masks and table, and a pixel
// offset field that may be wrong.
Bytes Bmp(const BmpLayout& l) {
    const bool bitfields = l.compression == 3;
    const std::array<std::uint32_t, 4> masks = bitfields ? l.masks : DefaultMasks(l.bpp);
    // Rows pad to four bytes: 37 pixels take 111 bytes at 24 bits, stored as 112, and 74 bytes at
    // 16 bits, stored as 76.
    const std::size_t stride = ((kW * l.bpp + 31) / 32) * 4;
    // A 40-byte header has no mask fields, so bitfield masks follow it as twelve separate bytes;
    // larger headers hold the masks inside.
    const std::size_t afterHeader = (bitfields && l.header == 40) ? 12 : 0;
    // Where the pixels really start: the file header, the info header, any separate masks, then
    // four bytes per table entry. Indexed gives 14 + 40 + 64 = 118.
    const std::size_t pixelsAt = 14 + l.header + afterHeader + 4 * l.colours;
    Bytes b{'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(pixelsAt + stride * kH));
    Put32(b, 0);
    // The pixel offset field; offBits can make it lie while the pixels stay at pixelsAt.
    Put32(b, static_cast<std::uint32_t>(l.offBits >= 0 ? l.offBits : static_cast<long>(pixelsAt)));
    Put32(b, l.header);
    Put32(b, kW);
    Put32(b, kH);
    Put16(b, 1);
    Put16(b, l.bpp);
    Put32(b, l.compression);
    Put32(b, static_cast<std::uint32_t>(stride * kH));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, l.colours);
    Put32(b, 0);
    // Headers of 56 bytes and more always carry four masks, taken from DefaultMasks when
    // compression is 0.
    if (l.header >= 56) {
        for (std::uint32_t m : masks)
            Put32(b, m);
    }
    // The colour space field of a 108- or 124-byte header.
    if (l.header >= 108)
        Put32(b, 0x73524742); // sRGB
    // Pads to the declared header size, so the rest of a 108- or 124-byte header is zero.
    b.resize(14 + l.header);
    if (afterHeader != 0) {
        for (int i = 0; i < 3; ++i)
            Put32(b, masks[static_cast<std::size_t>(i)]);
    }
    for (std::uint32_t i = 0; i < l.colours; ++i) {
        const RGBQUAD c = TableColour(i);
        b.insert(b.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    for (int row = 0; row < kH; ++row) {
        const int y = kH - 1 - row;
        Bytes line;
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            // At 8 bits each pixel is the index (x + 3y) modulo the table size.
            if (l.bpp == 8) {
                line.push_back(
                    static_cast<std::uint8_t>((x + 3 * y) % static_cast<int>(l.colours)));
            } else if (l.bpp == 24) {
                line.insert(line.end(),
                            {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.r)});
            } else {
                const std::uint32_t v = Pack(masks[0], c.r) | Pack(masks[1], c.g) |
                                        Pack(masks[2], c.b) | Pack(masks[3], c.a);
                if (l.bpp == 16) {
                    Put16(line, static_cast<std::uint16_t>(v));
                } else {
                    // The top byte is free only when no mask, alpha or colour, reaches bit 24;
                    // then filler is stored there, as Bmp32NoMaskUnusedSet does with 0x5A.
                    const bool unused =
                        masks[3] == 0 && (masks[0] | masks[1] | masks[2]) < 1u << 24;
                    Put32(line, unused ? v | std::uint32_t{l.filler} << 24 : v);
                }
            }
        }
        // Pads the row with zeros to the stride.
        line.resize(stride);
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// What a bitfield BMP holds, from the values the generator packed.
Picture KnownBitfields(const BmpLayout& l) {
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            // Alpha is 255 when the layout has no alpha mask.
            p.px.push_back({Unpack(l.masks[0], c.r), Unpack(l.masks[1], c.g),
                            Unpack(l.masks[2], c.b), l.masks[3] ? Unpack(l.masks[3], c.a) : 255});
        }
    }
    return p;
}

// An OS/2 core header (12 bytes, three-byte table entries, no colour count)
// with `entries` colours in its table, the pixels right after it.
Bytes CoreBmp(std::uint16_t bpp, std::uint32_t entries) {
    // Four-byte row padding: 37 pixels at 1 bit need 5 bytes and store 8.
    const std::size_t stride = ((kW * bpp + 31) / 32) * 4;
    // A short table, with fewer entries than 1 << bpp, puts the pixels right after its last
    // three-byte entry.
    const std::size_t pixelsAt = 14 + 12 + 3 * entries;
    Bytes b{'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(pixelsAt + stride * kH));
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(pixelsAt));
    Put32(b, 12);
    Put16(b, kW);
    Put16(b, kH);
    Put16(b, 1);
    Put16(b, bpp);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const RGBQUAD c = TableColour(i);
        b.insert(b.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed});
    }
    for (int row = 0; row < kH; ++row) {
        const int y = kH - 1 - row;
        Bytes line(stride);
        for (int x = 0; x < kW; ++x) {
            // Indexes cycle over the entries actually written, so no pixel points past a short
            // table.
            const auto index = static_cast<std::uint32_t>((x + 3 * y) % static_cast<int>(entries));
            const std::size_t bit = static_cast<std::size_t>(x) * bpp;
            // Packs from the top bit down: at 4 bits, x = 1 lands in the low nibble of byte 0,
            // with shift 8 - 4 - 4 = 0.
            line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bpp - bit % 8));
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// ---- GIF --------------------------------------------------------------------

// A single frame of w x h at (left, top) on a screen of screenW x screenH,
// with 8-bit codes: nine bits each, a clear code before every 254 of them
// keeps them from widening.
Bytes Gif(int screenW, int screenH, int background, int left, int top, int w, int h,
          int transparent = -1) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, static_cast<std::uint16_t>(screenW));
    Put16(b, static_cast<std::uint16_t>(screenH));
    // 0xF7 declares a global table of 256 entries at eight bits of colour; it is followed by the
    // background index and an aspect of 0.
    b.insert(b.end(), {0xF7, static_cast<std::uint8_t>(background), 0});
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13),
                           static_cast<std::uint8_t>(255 - i)});
    // A graphic control block with the transparent flag set and the given index.
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(transparent), 0});
    b.push_back(0x2C);
    Put16(b, static_cast<std::uint16_t>(left));
    Put16(b, static_cast<std::uint16_t>(top));
    Put16(b, static_cast<std::uint16_t>(w));
    Put16(b, static_cast<std::uint16_t>(h));
    // Descriptor flags 0 (no local table, not interlaced), then a minimum code size of 8.
    b.insert(b.end(), {0, 8});
    std::vector<int> codes;
    for (int i = 0; i < w * h; ++i) {
        // After a clear, the next table entry is 258, and the 253 codes that follow the first fill
        // entries up to 510. That stays short of 512, where codes would need ten bits.
        if (i % 254 == 0)
            codes.push_back(256);
        const int x = i % w, y = i / w;
        // Values 10 to 73, each sent as its own literal code.
        codes.push_back((x + 3 * y) % 64 + 10);
    }
    codes.push_back(257);
    Bytes data;
    std::uint32_t bits = 0;
    int n = 0;
    for (int c : codes) {
        // Packs codes low bit first, nine bits each, and emits each byte as it fills.
        bits |= static_cast<std::uint32_t>(c) << n;
        for (n += 9; n >= 8; n -= 8, bits >>= 8)
            data.push_back(static_cast<std::uint8_t>(bits));
    }
    // Any partial last byte.
    if (n > 0)
        data.push_back(static_cast<std::uint8_t>(bits));
    // Sub-blocks of at most 255 bytes, each led by its length.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t len = std::min<std::size_t>(255, data.size() - i);
        b.push_back(static_cast<std::uint8_t>(len));
        b.insert(b.end(), data.begin() + static_cast<long>(i),
                 data.begin() + static_cast<long>(i + len));
    }
    // The block terminator, then the trailer.
    b.insert(b.end(), {0, 0x3B});
    return b;
}

// ---- PNG --------------------------------------------------------------------

void Chunk(Bytes& png, const char* type, const Bytes& body) {
    // Length, type, body, then a CRC over the type and body, which start at at + 4.
    const std::size_t at = png.size();
    png.resize(at + 4);
    StoreBE<std::uint32_t>(png.data() + at, static_cast<std::uint32_t>(body.size()));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, png.data() + at + 4, static_cast<uInt>(body.size() + 4)));
    png.resize(png.size() + 4);
    StoreBE<std::uint32_t>(png.data() + png.size() - 4, crc);
}

// The signature and an IHDR chunk; its last three bytes stay zero, meaning deflate, the standard
// filter method and no interlace.
Bytes PngHeader(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr(13);
    StoreBE<std::uint32_t>(ihdr.data(), w);
    StoreBE<std::uint32_t>(ihdr.data() + 4, h);
    ihdr[8] = depth;
    ihdr[9] = colour;
    Chunk(png, "IHDR", ihdr);
    return png;
}

// A zlib stream of raw, the form IDAT and zTXt both carry.
Bytes Deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// An RGB picture with text chunks before and after its data.
Bytes PngWithText() {
    // Eight-bit RGB.
    Bytes png = PngHeader(kW, kH, 8, 2);
    const std::string text = std::string("Comment") + '\0' + "written before the pixels";
    Chunk(png, "tEXt", Bytes(text.begin(), text.end()));
    Bytes raw;
    for (int y = 0; y < kH; ++y) {
        // Filter type 0 before each row.
        raw.push_back(0);
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            raw.insert(raw.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                   static_cast<std::uint8_t>(c.b)});
        }
    }
    Chunk(png, "IDAT", Deflated(raw));
    const std::string note(3000, 'n');
    // The keyword, its terminator and compression method 0, followed by the deflated text.
    Bytes ztxt{'N', 'o', 't', 'e', 0, 0};
    const Bytes packed = Deflated(Bytes(note.begin(), note.end()));
    ztxt.insert(ztxt.end(), packed.begin(), packed.end());
    Chunk(png, "zTXt", ztxt);
    Chunk(png, "IEND", {});
    return png;
}

enum class PaletteAlpha { None, OneClear, OnePartial, Several };

// A palette picture at 1, 2, 4 or 8 bits; its transparency chunk gives no
// entry, one entry clear or partial, or several partial ones besides a clear
// and an opaque one.
Bytes PalettePng(std::uint8_t depth, PaletteAlpha kind) {
    // One, two and four bits fill their whole palette; eight bits use 40 entries.
    const int colours = depth == 8 ? 40 : 1 << depth;
    Bytes png = PngHeader(kW, kH, depth, 3);
    Bytes plte;
    for (int i = 0; i < colours; ++i) {
        const RGBQUAD c = TableColour(static_cast<std::uint32_t>(i));
        plte.insert(plte.end(), {c.rgbRed, c.rgbGreen, c.rgbBlue});
    }
    Chunk(png, "PLTE", plte);
    Bytes alpha;
    if (kind == PaletteAlpha::OneClear)
        alpha = {255, 0};
    else if (kind == PaletteAlpha::OnePartial)
        alpha = {255, 128};
    else if (kind == PaletteAlpha::Several && colours == 2)
        alpha = {60, 200};
    else if (kind == PaletteAlpha::Several)
        alpha = {0, 255, 30, 128, 200, 99, 255, 7};
    // tRNS may be no longer than the palette, so at 2 bits the eight values of Several are cut to
    // four.
    alpha.resize(std::min<std::size_t>(alpha.size(), static_cast<std::size_t>(colours)));
    if (!alpha.empty())
        Chunk(png, "tRNS", alpha);
    Bytes raw;
    // Row bytes rounded up: 37 pixels at 2 bits take 10 bytes.
    const std::size_t stride = (kW * depth + 7) / 8;
    for (int y = 0; y < kH; ++y) {
        Bytes line(stride);
        for (int x = 0; x < kW; ++x) {
            const auto index = static_cast<std::uint32_t>((x + 3 * y) % colours);
            const std::size_t bit = static_cast<std::size_t>(x) * depth;
            line[bit / 8] |= static_cast<std::uint8_t>(index << (8 - depth - bit % 8));
        }
        raw.push_back(0);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    Chunk(png, "IDAT", Deflated(raw));
    Chunk(png, "IEND", {});
    return png;
}

// A picture's header, then a chunk that declares a gigabyte and holds 16 bytes.
Bytes PngWithOversizedChunk(const char* type, std::uint32_t w, std::uint32_t h,
                            std::uint8_t depth) {
    // Grey, so no palette chunk is needed. The next chunk claims 1 << 30 bytes but holds only 16
    // and no CRC, 57 bytes in all.
    Bytes png = PngHeader(w, h, depth, 0);
    png.resize(png.size() + 4);
    StoreBE<std::uint32_t>(png.data() + png.size() - 4, 1u << 30);
    png.insert(png.end(), type, type + 4);
    png.resize(png.size() + 16, 'k');
    return png;
}

// ---- the table ----------------------------------------------------------------

struct ReaderCase {
    const char* name;
    // The format code passed to Decode, Load and the codec lookups.
    int type;
    std::function<Bytes()> file;
    // What the file holds: PIL's reading of twin() when set (a twin without
    // the fault that PIL cannot read past), of the file itself when known is
    // not set, else known().
    std::function<Bytes()> twin = nullptr;
    std::function<Picture()> known = nullptr;
    // The largest difference per channel that SamePixels allows.
    int tolerance = 0;
};

// gtest prints parameters through PrintTo, so a failing case is named in the output.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderAgainstPeer : public ::testing::TestWithParam<ReaderCase> {};

// Each case is read three ways: decoded from memory, loaded from its path and, where the format
// has a source reader, read in pieces of five bytes. All three must match the expected picture.
TEST_P(ReaderAgainstPeer, EveryPixelMatches) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "picture";
    const Bytes bytes = c.file();
    WriteFile(file, bytes);
    CxImage img;
    ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), c.type)) << img.GetLastError();
    Picture want;
    // known wins, then twin, and only then PIL's reading of the file itself.
    if (c.known) {
        want = c.known();
    } else if (c.twin) {
        const fs::path twin = dir / "twin";
        WriteFile(twin, c.twin());
        want = ReadWithPil(twin);
    } else {
        want = ReadWithPil(file);
    }
    // An empty expected picture would let any reading pass, so it fails the case first.
    ASSERT_FALSE(want.px.empty());
    EXPECT_TRUE(SamePixels(want, Ours(img), c.tolerance));
    // Opened from its path, an uncompressed picture is read from the file as
    // it goes; here also a few bytes at a time, so that rows, runs and the
    // colour map cross the pieces.
    CxImage loaded;
    ASSERT_TRUE(loaded.Load(file.string(), c.type)) << loaded.GetLastError();
    EXPECT_TRUE(SamePixels(want, Ours(loaded), c.tolerance));
    // Only formats with a source reader can be read in pieces; the others skip this step.
    if (codecs::SourceReaderOf(c.type) != nullptr) {
        const auto source = codecs::FileSource::Open(file.string(), CxImage::kMaxFileBytes, 5);
        ASSERT_NE(source, nullptr);
        CxImage pieces;
        ASSERT_TRUE(codecs::DecodeFrom(pieces, *source, c.type)) << pieces.GetLastError();
        EXPECT_TRUE(SamePixels(want, Ours(pieces), c.tolerance));
    }
}

// A bitfield layout, compression 3, with the given header size, depth and masks.
BmpLayout Fields(std::uint32_t header, std::uint16_t bpp, std::array<std::uint32_t, 4> masks) {
    BmpLayout l;
    l.header = header;
    l.bpp = bpp;
    l.compression = 3;
    l.masks = masks;
    return l;
}

// Default masks, no compression, and an optional value for the free top byte of 32-bit pixels.
BmpLayout Plain(std::uint16_t bpp, std::uint32_t header = 40, std::uint8_t filler = 0) {
    BmpLayout l;
    l.header = header;
    l.bpp = bpp;
    l.filler = filler;
    return l;
}

// Eight bits with 16 table entries, so the pixels sit at 14 + 40 + 64 = 118 while offBits points
// where the case says.
BmpLayout Indexed(long offBits) {
    BmpLayout l;
    l.bpp = 8;
    l.colours = 16;
    l.offBits = offBits;
    return l;
}

// Compared with PIL's reading of the file itself.
ReaderCase BmpCase(const char* name, BmpLayout l, int tolerance = 0) {
    return {name, kFormatBmp, [l] { return Bmp(l); }, nullptr, nullptr, tolerance};
}

// Masks PIL does not read as packed: held to the values the generator packed.
ReaderCase BmpPackedCase(const char* name, BmpLayout l, int tolerance) {
    // Still the same file; only the expected picture comes from KnownBitfields.
    ReaderCase c = BmpCase(name, l, tolerance);
    c.known = [l] { return KnownBitfields(l); };
    return c;
}

// The same picture, the pixel offset wrong in the file and right in its twin.
ReaderCase BmpBadOffset(const char* name, BmpLayout l) {
    // The twin stores the real offset, so PIL reads the twin, and the reader must find the same
    // pixels in the file with the wrong field.
    BmpLayout right = l;
    right.offBits = -1;
    return {name, kFormatBmp, [l] { return Bmp(l); }, [right] { return Bmp(right); }};
}

ReaderCase TgaCase(const char* name, TgaKind kind, Runs runs, bool top, bool right) {
    // PIL cannot read packets that cross rows, so those cases are held to KnownTga instead.
    if (runs == Runs::AcrossRows)
        return {name, kFormatTga, [=] { return Tga(kind, runs, top, right); }, nullptr,
                [=] { return KnownTga(kind); }};
    return {name, kFormatTga, [=] { return Tga(kind, runs, top, right); }};
}

ReaderCase PaletteCase(const char* name, std::uint8_t depth, PaletteAlpha kind) {
    return {name, kFormatPng, [=] { return PalettePng(depth, kind); }};
}

ReaderCase CoreCase(const char* name, std::uint16_t bpp, std::uint32_t entries) {
    return {name, kFormatBmp, [=] { return CoreBmp(bpp, entries); }};
}

// The end chunk cut off; PIL reads its twin, whole.
Bytes PngWithoutEnd() {
    // IEND is 12 bytes: a zero length, the type and a CRC.
    Bytes png = PngWithText();
    png.resize(png.size() - 12);
    return png;
}

// The 32-bit ARGB masks, alpha in the top byte.
constexpr std::array<std::uint32_t, 4> kArgb = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// The Bmp8 offset cases point to 54, the start of the table, to 30 inside the header, to 74 inside
// the table and to 0, while the pixels are at 118. Sixteen-bit cases allow 1 for the five-bit
// channels.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReaderAgainstPeer,
    ::testing::Values(
        TgaCase("TgaBottomLeft", TgaKind::Colour24, Runs::None, false, false),
        TgaCase("TgaTopLeft", TgaKind::Colour24, Runs::None, true, false),
        TgaCase("TgaTopRight", TgaKind::Colour24, Runs::None, true, true),
        TgaCase("TgaBottomRight", TgaKind::Colour24, Runs::None, false, true),
        TgaCase("TgaBottomLeftRunLength", TgaKind::Colour24, Runs::InRows, false, false),
        TgaCase("TgaBottomRightRunsAcrossRows", TgaKind::Colour24, Runs::AcrossRows, false, true),
        TgaCase("TgaAlphaBottomRight", TgaKind::Colour32, Runs::None, false, true),
        TgaCase("TgaGreyAlphaBottomLeft", TgaKind::GreyAlpha, Runs::None, false, false),
        TgaCase("TgaGreyAlphaTopRight", TgaKind::GreyAlpha, Runs::None, true, true),
        TgaCase("TgaGreyAlphaRunLengthBottomLeft", TgaKind::GreyAlpha, Runs::InRows, false, false),
        TgaCase("TgaGreyAlphaRunLengthTopRight", TgaKind::GreyAlpha, Runs::InRows, true, true),
        TgaCase("TgaGreyAlphaRunsAcrossRows", TgaKind::GreyAlpha, Runs::AcrossRows, false, false),
        BmpCase("Bmp16", Plain(16), 1), BmpCase("Bmp24", Plain(24)),
        BmpCase("Bmp32NoMaskUnusedZero", Plain(32)),
        BmpCase("Bmp32NoMaskUnusedSet", Plain(32, 40, 0x5A)),
        BmpCase("Bmp32Version5NoMask", Plain(32, 124)),
        BmpCase("Bmp16Fields565", Fields(40, 16, {0xF800, 0x07E0, 0x001F, 0}), 1),
        BmpCase("Bmp16Fields555", Fields(40, 16, {0x7C00, 0x03E0, 0x001F, 0}), 1),
        BmpCase("Bmp32FieldsNoAlpha", Fields(40, 32, {0xFF0000, 0xFF00, 0xFF, 0})),
        BmpCase("Bmp32Version4Alpha", Fields(108, 32, kArgb)),
        BmpCase("Bmp32Version5AlphaRgbaOrder",
                Fields(124, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000})),
        BmpCase("Bmp32Version5AlphaMaskUnset", Fields(124, 32, {0xFF0000, 0xFF00, 0xFF, 0})),
        BmpPackedCase("Bmp16Version5OneBitAlpha", Fields(124, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}),
                      1),
        BmpPackedCase("Bmp32Version4TenBitFields",
                      Fields(108, 32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}), 1),
        BmpCase("Bmp8OffsetAtTheTable", Indexed(14 + 40)),
        BmpBadOffset("Bmp8OffsetInsideTheHeader", Indexed(30)),
        BmpBadOffset("Bmp8OffsetInsideTheTable", Indexed(14 + 40 + 20)),
        BmpBadOffset("Bmp8OffsetZero", Indexed(0)),
        BmpBadOffset("Bmp24OffsetInsideTheHeader",
                     [] {
                         // A 24-bit picture whose offset of 20 points inside its info header.
                         BmpLayout l = Plain(24);
                         l.offBits = 20;
                         return l;
                     }()),
        ReaderCase{"GifFirstFrameSmallerThanTheScreen", kFormatGif,
                   [] { return Gif(75, 50, 0, 10, 0, 50, 50); }},
        ReaderCase{"GifFrameInsideTheScreenTransparentAround", kFormatGif,
                   [] { return Gif(75, 60, 3, 20, 5, 40, 50, 7); }},
        ReaderCase{"GifWholeScreenFrame", kFormatGif, [] { return Gif(50, 40, 0, 0, 0, 50, 40); }},
        ReaderCase{"PngTextBeforeAndAfterThePixels", kFormatPng, PngWithText},
        ReaderCase{"PngWithoutItsEndChunk", kFormatPng, PngWithoutEnd, PngWithText},
        PaletteCase("PngPalette1", 1, PaletteAlpha::None),
        PaletteCase("PngPalette1OneClear", 1, PaletteAlpha::OneClear),
        PaletteCase("PngPalette1OnePartial", 1, PaletteAlpha::OnePartial),
        PaletteCase("PngPalette1SeveralPartial", 1, PaletteAlpha::Several),
        PaletteCase("PngPalette2", 2, PaletteAlpha::None),
        PaletteCase("PngPalette2OnePartial", 2, PaletteAlpha::OnePartial),
        PaletteCase("PngPalette2SeveralPartial", 2, PaletteAlpha::Several),
        PaletteCase("PngPalette4", 4, PaletteAlpha::None),
        PaletteCase("PngPalette4OneClear", 4, PaletteAlpha::OneClear),
        PaletteCase("PngPalette4OnePartial", 4, PaletteAlpha::OnePartial),
        PaletteCase("PngPalette4SeveralPartial", 4, PaletteAlpha::Several),
        PaletteCase("PngPalette8", 8, PaletteAlpha::None),
        PaletteCase("PngPalette8OneClear", 8, PaletteAlpha::OneClear),
        PaletteCase("PngPalette8OnePartial", 8, PaletteAlpha::OnePartial),
        PaletteCase("PngPalette8SeveralPartial", 8, PaletteAlpha::Several),
        CoreCase("BmpCore1FullTable", 1, 2), CoreCase("BmpCore1ShortTable", 1, 1),
        CoreCase("BmpCore4FullTable", 4, 16), CoreCase("BmpCore4ShortTable", 4, 12),
        CoreCase("BmpCore8FullTable", 8, 256), CoreCase("BmpCore8ShortTable", 8, 252)));

// Decoding a palette PNG and saving it again as PNG must keep each entry's alpha, as PIL reads the
// two files.
TEST(PngPaletteAlpha, SavedAsPngKeepsEveryEntrysAlpha) {
    for (const std::uint8_t depth : {1, 2, 4, 8}) {
        for (const PaletteAlpha kind :
             {PaletteAlpha::OneClear, PaletteAlpha::OnePartial, PaletteAlpha::Several}) {
            SCOPED_TRACE(std::to_string(depth) + " bits, case " +
                         std::to_string(static_cast<int>(kind)));
            TempDir dir;
            const fs::path original = dir / "original.png";
            const fs::path saved = dir / "saved.png";
            const Bytes bytes = PalettePng(depth, kind);
            WriteFile(original, bytes);
            CxImage img;
            ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatPng)) << img.GetLastError();
            ASSERT_TRUE(img.Save(saved.string(), kFormatPng)) << img.GetLastError();
            EXPECT_TRUE(SamePixels(ReadWithPil(original), ReadWithPil(saved), 0));
        }
    }
}

// The reduced read at 4, 4 must give a 32-bit picture smaller than kW that keeps some partial
// alpha.
TEST(PngPaletteAlpha, TheSmallReadKeepsPartialAlpha) {
    const Bytes bytes = PalettePng(4, PaletteAlpha::Several);
    CxImage thumb;
    ASSERT_TRUE(codecs::DecodePngReduced(thumb, bytes.data(), bytes.size(), 4, 4, nullptr))
        << thumb.GetLastError();
    ASSERT_LT(thumb.GetWidth(), static_cast<std::uint32_t>(kW));
    ASSERT_EQ(thumb.GetBpp(), 32u);
    // rgbReserved % 255 is non-zero only for alpha strictly between 0 and 255, so clear and opaque
    // pixels do not count.
    bool partial = false;
    for (long y = 0; y < static_cast<long>(thumb.GetHeight()); ++y)
        for (long x = 0; x < static_cast<long>(thumb.GetWidth()); ++x)
            partial |= thumb.GetPixelColor(x, y).rgbReserved % 255 != 0;
    EXPECT_TRUE(partial);
}

// A PNG without IEND decodes with a warning that mentions the end chunk. Cut inside the trailing
// text or the pixels, it must fail with a message containing "holds".
TEST(PngWithoutEnd, ShownWithAWarningUnlessThePictureIsCut) {
    const Bytes bytes = PngWithoutEnd();
    CxImage img;
    ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), kFormatPng)) << img.GetLastError();
    EXPECT_NE(std::string(img.GetLastError()).find("end chunk"), std::string::npos)
        << img.GetLastError();
    // Cut inside the trailing text or the pixels: refused as before.
    const Bytes whole = PngWithText();
    // The first cut is five bytes before the end of zTXt, inside its CRC; the second is half way
    // into the file.
    for (const std::size_t cut : {bytes.size() - 5, whole.size() / 2}) {
        CxImage refused;
        EXPECT_FALSE(refused.Decode(whole.data(), cut, kFormatPng)) << cut;
        EXPECT_NE(std::string(refused.GetLastError()).find("holds"), std::string::npos)
            << refused.GetLastError();
    }
}

// A copy cut short inside its end chunk is one without it: the full read
// shows PIL's picture with the warning, and the small read, whole or shrunk,
// gives what it gives for the uncut file.
TEST(PngWithoutEnd, CutInsideTheEndChunkReadsAsWithoutIt) {
    // Losing part of IEND must read exactly like losing all of it, in the full read, the thumbnail
    // load and the reduced read.
    const Bytes whole = PngWithText();
    CxImage uncut;
    ASSERT_TRUE(codecs::DecodePngReduced(uncut, whole.data(), whole.size(), 4, 4, nullptr))
        << uncut.GetLastError();
    ASSERT_LT(uncut.GetWidth(), static_cast<std::uint32_t>(kW));
    TempDir dir;
    // One to eleven of IEND's twelve bytes lost; losing all twelve is PngWithoutEnd.
    for (std::size_t lost = 1; lost < 12; ++lost) {
        SCOPED_TRACE(std::to_string(lost) + " bytes lost");
        const Bytes cut(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(lost));
        const fs::path file = dir / "cut.png";
        WriteFile(file, cut);
        CxImage img;
        ASSERT_TRUE(img.Decode(cut.data(), cut.size(), kFormatPng)) << img.GetLastError();
        EXPECT_NE(std::string(img.GetLastError()).find("end chunk"), std::string::npos)
            << img.GetLastError();
        EXPECT_TRUE(SamePixels(ReadWithPil(file), Ours(img), 0));
        CxImage thumb;
        ASSERT_TRUE(thumb.LoadForThumb(file.string(), kFormatPng, kW, kH)) << thumb.GetLastError();
        // A thumbnail target of kW x kH asks for no shrinking, so the thumbnail load must equal
        // the full read.
        EXPECT_TRUE(SamePixels(Ours(img), Ours(thumb), 0));
        CxImage small;
        ASSERT_TRUE(codecs::DecodePngReduced(small, cut.data(), cut.size(), 4, 4, nullptr))
            << small.GetLastError();
        EXPECT_TRUE(SamePixels(Ours(uncut), Ours(small), 0));
    }
}

TEST(GifCanvas, AroundTheFrameIsTheScreensBackgroundColour) {
    // The screen's background colour, which the file names; PIL paints the
    // palette's first entry there, whatever the file says.
    const Bytes gif = Gif(75, 50, 5, 10, 0, 50, 50);
    CxImage img;
    ASSERT_TRUE(img.Decode(gif.data(), gif.size(), kFormatGif)) << img.GetLastError();
    ASSERT_EQ(img.GetWidth(), 75u);
    ASSERT_EQ(img.GetHeight(), 50u);
    const Picture p = Ours(img);
    // The frame covers x 10 to 59, so these points lie to its left and right. Each must hold
    // Gif()'s entry 5: 35, 65, 250, opaque.
    for (const auto& [x, y] : {std::pair{0, 0}, {9, 49}, {60, 0}, {74, 49}}) {
        const Rgba c = p.At(x, y);
        EXPECT_EQ(c.r, 5 * 7) << x << "," << y;
        EXPECT_EQ(c.g, 5 * 13) << x << "," << y;
        EXPECT_EQ(c.b, 250) << x << "," << y;
        EXPECT_EQ(c.a, 255) << x << "," << y;
    }
    // A screen larger than the pixel limit is refused before anything is made.
    const Bytes huge = Gif(65535, 65535, 0, 0, 0, 50, 50);
    CxImage refused;
    // 1 << 24 is about 16.8 M pixels, far below the 65535 x 65535 screen's 4.29 G.
    refused.SetMaxPixels(1u << 24);
    EXPECT_FALSE(refused.Decode(huge.data(), huge.size(), kFormatGif));
    EXPECT_NE(std::string(refused.GetLastError()).find("exceeds the limit"), std::string::npos)
        << refused.GetLastError();
}

TEST(TgaOrigin, OurOwnFilesReadBackTheRightWayUp) {
    // Written top row first and marked so: other readers agree.
    TempDir dir;
    const fs::path file = dir / "saved.tga";
    CxImage src = MakeColor(kW, kH, 24);
    ASSERT_TRUE(src.Save(file.string(), kFormatTga)) << src.GetLastError();
    const Bytes bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 18u);
    // Byte 17 is the descriptor; 0x20 alone means the top row is stored first.
    EXPECT_EQ(bytes[17] & 0x30, 0x20);
    EXPECT_TRUE(SamePixels(ReadWithPil(file), Ours(src), 0));
    CxImage back;
    ASSERT_TRUE(back.Load(file.string(), kFormatTga)) << back.GetLastError();
    EXPECT_TRUE(SamePixels(Ours(src), Ours(back), 0));
}

// A picture's transparent colour is its own: written as PNG and as GIF it
// comes back, read by PIL and by us, as the same colour over the same pixels,
// whether or not any pixel holds it.
TEST(TransparentColour, SavedAsPngOrGifKeepsItsColourAndPixels) {
    // An entry whose colour an opaque entry shares; 256 entries in use.
    const auto shared = [] {
        // Entry 9 copies entry 5's colour and the pixels cycle through all 256 indexes, so only
        // the index, not the colour, tells which pixels are clear.
        CxImage img = MakeIndexed(kW, kH, 8);
        img.SetPaletteColor(9, img.GetPaletteColor(5));
        for (long y = 0; y < long(kH); ++y)
            for (long x = 0; x < long(kW); ++x)
                img.SetPixelIndex(x, y, std::uint8_t((x * 7 + y * 3) % 256));
        img.SetTransIndex(9);
        return img;
    };
    // MakeIndexed's pixels with trans as the clear index; -1 sets none.
    const auto indexed = [](std::uint32_t bpp, long trans) {
        return [=] {
            CxImage img = MakeIndexed(kW, kH, bpp);
            img.SetTransIndex(trans);
            return img;
        };
    };
    // The transparent entry held by no pixel, `inUse` other entries by the
    // pixels; with `colours` entries of their own colour, the rest as
    // MakeIndexed gives them.
    const auto unheld = [](std::uint32_t bpp, long trans, int inUse, int colours) {
        return [=] {
            CxImage img = MakeIndexed(kW, kH, bpp);
            for (int i = 0; i < colours; ++i)
                img.SetPaletteColor(std::uint8_t(i), Rgb(i, 255 - i, (i * 37) % 256));
            for (long y = 0; y < long(kH); ++y)
                for (long x = 0; x < long(kW); ++x) {
                    // k runs from 0 to inUse - 1 and skips trans: with trans 2 and inUse 4, pixels
                    // hold 0, 1, 3 and 4.
                    const long k = (x + y * long(kW)) % inUse;
                    img.SetPixelIndex(x, y, std::uint8_t(k < trans ? k : k + 1));
                }
            img.SetTransIndex(trans);
            return img;
        };
    };
    // The same, its colour that of an entry the pixels hold.
    const auto unheldShared = [] {
        // Pixels at index 9 move to 5, which has the same colour, so nothing shows through while
        // entry 9 stays the clear one.
        CxImage img = MakeIndexed(kW, kH, 8);
        img.SetPaletteColor(9, img.GetPaletteColor(5));
        for (long y = 0; y < long(kH); ++y)
            for (long x = 0; x < long(kW); ++x)
                if (img.GetPixelIndex(x, y) == 9)
                    img.SetPixelIndex(x, y, 5);
        img.SetTransIndex(9);
        return img;
    };
    // A true-colour picture keeps no transparent colour in either format.
    const auto colour = [] {
        // Twenty-four-bit, so the index set here must not survive either save.
        CxImage img = MakeColor(kW, kH, 24);
        img.SetTransIndex(0);
        return img;
    };
    // None: no clear colour after saving. Shown: some pixel has alpha 0. Unheld: a clear colour
    // exists that no pixel holds.
    enum class Clear { None, Shown, Unheld };
    const struct {
        const char* name;
        std::function<CxImage()> make;
        Clear clear;
    } cases[] = {
        {"8 bits, entry 1", indexed(8, 1), Clear::Shown},
        {"8 bits, colour shared by an opaque entry", shared, Clear::Shown},
        {"4 bits, entry 3", indexed(4, 3), Clear::Shown},
        {"1 bit, entry 0", indexed(1, 0), Clear::Shown},
        {"8 bits, entry 1 held by no pixel", unheld(8, 1, 5, 0), Clear::Unheld},
        {"8 bits, four others held", unheld(8, 2, 4, 0), Clear::Unheld},
        {"8 bits, the other 255 entries held", unheld(8, 200, 255, 256), Clear::Unheld},
        {"8 bits, held by no pixel, colour shared by an opaque entry", unheldShared, Clear::Unheld},
        {"4 bits, entry 15 held by no pixel", unheld(4, 15, 15, 16), Clear::Unheld},
        {"1 bit, entry 0 held by no pixel", unheld(1, 0, 1, 0), Clear::Unheld},
        {"8 bits, none", indexed(8, -1), Clear::None},
        {"24 bits", colour, Clear::None}};
    TempDir dir;
    for (const auto& c : cases) {
        const CxImage src = c.make();
        const Picture want = Ours(src);
        std::string colourText = "none";
        // The fixture must match its label: seeThrough counts alpha-0 pixels, which only Shown may
        // have.
        if (c.clear != Clear::None) {
            colourText = imagepeer::EntryColourText(src, src.GetTransIndex());
            int seeThrough = 0;
            for (const Rgba& px : want.px)
                seeThrough += px.a == 0;
            ASSERT_EQ(seeThrough > 0, c.clear == Clear::Shown)
                << c.name << ": the fixture shows its transparent colour or not";
        }
        for (const int type : {kFormatPng, kFormatGif}) {
            SCOPED_TRACE(std::string(c.name) + (type == kFormatGif ? ", GIF" : ", PNG"));
            const fs::path file = dir / (type == kFormatGif ? "out.gif" : "out.png");
            CxImage copy(src, true, false, false);
            ASSERT_TRUE(copy.Save(file.string(), type)) << copy.GetLastError();
            // PIL must report the clear colour as EntryColourText writes it, or "none".
            EXPECT_EQ(imagepeer::TransparentColoursWithPil(file), colourText);
            EXPECT_TRUE(SamePixels(want, ReadWithPil(file), 0));
            CxImage back;
            ASSERT_TRUE(back.Load(file.string(), type)) << back.GetLastError();
            EXPECT_TRUE(SamePixels(want, Ours(back), 0));
            EXPECT_EQ(back.GetTransIndex() >= 0, c.clear != Clear::None);
            // The clear entry read back must have the source's colour, even if its index has
            // moved.
            if (c.clear != Clear::None && back.GetTransIndex() >= 0) {
                const RGBQUAD a = back.GetPaletteColor(std::uint8_t(back.GetTransIndex()));
                const RGBQUAD b = src.GetPaletteColor(std::uint8_t(src.GetTransIndex()));
                EXPECT_EQ(std::tie(a.rgbRed, a.rgbGreen, a.rgbBlue),
                          std::tie(b.rgbRed, b.rgbGreen, b.rgbBlue));
            }
        }
    }
}

// A frame without a control block gets one to name its transparent entry,
// put in an entry no pixel holds; what the pixels show is unchanged.
TEST(TransparentColour, AFrameWithoutAControlBlockGetsOne) {
    // Gif() writes no control block when given no transparent index.
    const Bytes plain = Gif(kW, kH, 0, 0, 0, kW, kH);
    Bytes kept = plain;
    std::string error;
    // Asks for a clear entry of colour 1, 2, 3, which PIL must then report for the one frame.
    ASSERT_TRUE(codecs::KeepGifClearEntries(kept, {{true, 1, 2, 3}}, error)) << error;
    TempDir dir;
    const fs::path before = dir / "before.gif", after = dir / "after.gif";
    WriteFile(before, plain);
    WriteFile(after, kept);
    EXPECT_EQ(imagepeer::TransparentColoursWithPil(before), "none");
    EXPECT_EQ(imagepeer::TransparentColoursWithPil(after), "1,2,3");
    const Picture want = ReadWithPil(before);
    EXPECT_TRUE(SamePixels(want, ReadWithPil(after), 0));
    CxImage back;
    ASSERT_TRUE(back.Decode(kept.data(), kept.size(), kFormatGif)) << back.GetLastError();
    EXPECT_TRUE(SamePixels(want, Ours(back), 0));
    ASSERT_GE(back.GetTransIndex(), 0);
    EXPECT_EQ(imagepeer::EntryColourText(back, back.GetTransIndex()), "1,2,3");
}

TEST(TgaGreyAlpha, CutShortOrAskedForASecondImageFailsWithAReason) {
    for (Runs runs : {Runs::None, Runs::AcrossRows}) {
        const Bytes whole = Tga(TgaKind::GreyAlpha, runs, false, false);
        // 20 bytes stop inside the 18-byte header and 4-byte id; half and all but one byte stop
        // inside the pixels.
        for (std::size_t keep : {std::size_t{20}, whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(runs)) + " keep " + std::to_string(keep));
            CxImage img;
            EXPECT_FALSE(img.Decode(whole.data(), keep, kFormatTga));
            EXPECT_NE(std::string(img.GetLastError()).find("truncated"), std::string::npos)
                << img.GetLastError();
        }
        CxImage second;
        second.SetFrame(1);
        EXPECT_FALSE(second.Decode(whole.data(), whole.size(), kFormatTga));
        EXPECT_STRNE(second.GetLastError(), "");
    }
}

// ---- PCX, Sun raster, PNM, more TGA and GIF layouts -------------------------

void AppendBE32(Bytes& b, std::uint32_t v) {
    // Big-endian append, as the raster header uses.
    b.resize(b.size() + 4);
    StoreBE<std::uint32_t>(b.data() + b.size() - 4, v);
}

// An index of `colours` at each place, with runs of three and the band.
int IndexAt(int x, int y, int colours) {
    // Band rows use the last index; elsewhere x / 3 gives runs of three, so on row 0, x = 0 to 2
    // map to 0 and 3 to 5 map to 1.
    if (Band(y))
        return colours - 1;
    return (x / 3 + y * 5) % colours;
}

// The colour of index i in the palettes the generators write.
Rgba PaletteEntry(int i) {
    // Entry 2, for example, is 14, 66, 253, opaque.
    return {(i * 7) % 256, (i * 13 + 40) % 256, 255 - i, 255};
}

enum class PcxKind { Bits1, Planes2, Planes4, Bits2, Bits4, Palette8, Grey8, Rgb, Rgba };

struct PcxShape {
    int bits, planes, colours;
};

// Bits per plane, number of planes and palette size; 0 colours means direct RGB or RGBA planes.
PcxShape ShapeOf(PcxKind k) {
    switch (k) {
    case PcxKind::Bits1:
        return {1, 1, 2};
    case PcxKind::Planes2:
        return {1, 2, 4};
    case PcxKind::Planes4:
        return {1, 4, 16};
    case PcxKind::Bits2:
        return {2, 1, 4};
    case PcxKind::Bits4:
        return {4, 1, 16};
    case PcxKind::Palette8:
    case PcxKind::Grey8:
        return {8, 1, 256};
    case PcxKind::Rgb:
        return {8, 3, 0};
    case PcxKind::Rgba:
        return {8, 4, 0};
    }
    return {};
}

// PCX's runs: up to 63 equal bytes, a byte with its two top bits set always
// as a run; row by row, or over the whole picture when acrossRows.
void PcxRuns(Bytes& out, const Bytes& raw, std::size_t rowBytes, bool acrossRows) {
    for (std::size_t i = 0; i < raw.size();) {
        // rowBytes is one whole scan line of every plane.
        const std::size_t end = acrossRows ? raw.size() : (i / rowBytes + 1) * rowBytes;
        std::size_t run = 1;
        while (i + run < end && run < 63 && raw[i + run] == raw[i])
            ++run;
        // A count byte is 0xC0 | run, so a lone byte of 0xC0 or above needs a count of 1 to tell
        // it apart: 0xC5 alone is written C1 C5.
        if (run > 1 || raw[i] >= 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(raw[i]);
        i += run;
    }
}

// Rows of an even length, padded by two more bytes when asked, at an
// offset corner.
Bytes Pcx(PcxKind kind, bool acrossRows = false, bool padded = false) {
    const PcxShape s = ShapeOf(kind);
    // Bytes per plane line rounded up to even: 37 pixels at 1 bit need 5 and store 6, at 8 bits 37
    // store 38; padded adds 2 more.
    const std::size_t lineBytes = ((kW * s.bits + 7) / 8 + 1) / 2 * 2 + (padded ? 2 : 0);
    Bytes b(128, 0);
    // Manufacturer 0x0A, version 5, encoding 1 (runs), then bits per pixel.
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = static_cast<std::uint8_t>(s.bits);
    // A window from (3, 2) to (39, 22): the size is kW x kH but the corner is not at zero.
    StoreLE<std::uint16_t>(&b[4], 3);
    StoreLE<std::uint16_t>(&b[6], 2);
    StoreLE<std::uint16_t>(&b[8], 3 + kW - 1);
    StoreLE<std::uint16_t>(&b[10], 2 + kH - 1);
    // The two resolution fields.
    StoreLE<std::uint16_t>(&b[12], 150);
    StoreLE<std::uint16_t>(&b[14], 150);
    // The sixteen-colour header palette, which the 2- and 4-bit and bit-plane kinds use.
    for (int i = 0; i < 16; ++i) {
        const Rgba c = PaletteEntry(i);
        b[16 + 3 * i] = static_cast<std::uint8_t>(c.r);
        b[17 + 3 * i] = static_cast<std::uint8_t>(c.g);
        b[18 + 3 * i] = static_cast<std::uint8_t>(c.b);
    }
    // Planes at 65 and bytes per line at 66; 68 holds palette type 1.
    b[65] = static_cast<std::uint8_t>(s.planes);
    StoreLE<std::uint16_t>(&b[66], static_cast<std::uint16_t>(lineBytes));
    b[68] = 1;
    Bytes raw;
    for (int y = 0; y < kH; ++y) {
        for (int p = 0; p < s.planes; ++p) {
            Bytes line(lineBytes, 0);
            for (int x = 0; x < kW; ++x) {
                int v = 0;
                // Direct colour: plane p holds R, G, B or A.
                if (s.colours == 0) {
                    const Rgba c = Colour(x, y);
                    v = p == 0 ? c.r : p == 1 ? c.g : p == 2 ? c.b : c.a;
                } else {
                    v = IndexAt(x, y, s.colours);
                    // Bit-plane kinds put bit p of the index into plane p, so index 5 sets planes
                    // 0 and 2.
                    if (s.planes > 1)
                        v = (v >> p) & 1;
                }
                // Bit planes hold one bit per pixel whatever the index range.
                const int bits = s.colours != 0 && s.planes > 1 ? 1 : s.bits;
                const int bit = x * bits;
                line[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
            }
            raw.insert(raw.end(), line.begin(), line.end());
        }
    }
    // Runs are coded over all planes of a scan line together, or across the whole picture when
    // acrossRows is set.
    PcxRuns(b, raw, lineBytes * static_cast<std::size_t>(s.planes), acrossRows);
    if (kind == PcxKind::Palette8) {
        // The 256-colour palette follows a marker byte of 12 at the end of the file.
        b.push_back(12);
        for (int i = 0; i < 256; ++i) {
            const Rgba c = PaletteEntry(i);
            b.insert(b.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
        }
    }
    return b;
}

Picture KnownPcx(PcxKind kind) {
    const PcxShape s = ShapeOf(kind);
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The index for the palette size; direct kinds pass 256 and never use it.
            const int i = IndexAt(x, y, s.colours == 0 ? 256 : s.colours);
            if (s.colours == 0) {
                const Rgba c = Colour(x, y);
                p.px.push_back({c.r, c.g, c.b, kind == PcxKind::Rgba ? c.a : 255});
            } else if (kind == PcxKind::Bits1) {
                // One bit means black or white, not the header palette.
                p.px.push_back({255 * i, 255 * i, 255 * i, 255});
            } else if (kind == PcxKind::Grey8) {
                // Grey8 shows its index as the grey value.
                p.px.push_back({i, i, i, 255});
            } else {
                p.px.push_back(PaletteEntry(i));
            }
        }
    }
    return p;
}

ReaderCase PcxCase(const char* name, PcxKind kind, bool acrossRows = false, bool padded = false) {
    // PIL reads neither single planes of 2 and 4 bits, nor four planes of
    // 8 bits, nor runs that leave their row, nor rows longer than they need;
    // it takes bit planes for as long as their pixels, not their padded
    // length, and looks for an 8-bit palette 769 bytes before the end of
    // any file.
    const bool pil = !acrossRows && !padded && kind != PcxKind::Bits2 && kind != PcxKind::Bits4 &&
                     kind != PcxKind::Rgba && kind != PcxKind::Grey8 && kind != PcxKind::Planes2 &&
                     kind != PcxKind::Planes4;
    // When PIL cannot read the layout, KnownPcx gives the expected picture.
    ReaderCase c{name, kFormatPcx, [=] { return Pcx(kind, acrossRows, padded); }};
    if (!pil)
        c.known = [=] { return KnownPcx(kind); };
    return c;
}

enum class RasKind { Bits1, Grey8, Map8, Map8RunLength, Bgr24, Rgb24, Bgr24RunLength, Abgr32 };

// Sun raster: rows padded to 16 bits; runs escape 0x80 with a 0 count.
Bytes Ras(RasKind kind) {
    const int depth =
        kind == RasKind::Bits1                                                                ? 1
        : kind == RasKind::Abgr32                                                             ? 32
        : kind == RasKind::Bgr24 || kind == RasKind::Rgb24 || kind == RasKind::Bgr24RunLength ? 24
                                                                                              : 8;
    const bool runs = kind == RasKind::Map8RunLength || kind == RasKind::Bgr24RunLength;
    const bool mapped = kind == RasKind::Map8 || kind == RasKind::Map8RunLength;
    // Rows pad to 16 bits: 37 pixels at 24 bits take 111 bytes and store 112, and at 8 bits 37
    // store 38.
    const std::size_t rowBytes = static_cast<std::size_t>((kW * depth + 15) / 16 * 2);
    Bytes raw;
    for (int y = 0; y < kH; ++y) {
        Bytes line(rowBytes, 0);
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            const int i = IndexAt(x, y, 256);
            // In the mapped kinds every fifth pixel is 0x80, the run escape, so the encoder below
            // must escape it even when it stands alone.
            if (depth == 1)
                line[static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>((i & 1) << (7 - x % 8));
            else if (depth == 8)
                line[static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>(mapped && x % 5 == 0 ? 0x80 : i);
            else {
                std::uint8_t* p = &line[static_cast<std::size_t>(x * depth / 8)];
                const bool rgb = kind == RasKind::Rgb24;
                // Thirty-two-bit pixels are A, B, G, R; twenty-four-bit ones are B, G, R unless
                // the kind is Rgb24.
                if (depth == 32)
                    *p++ = static_cast<std::uint8_t>(c.a);
                p[0] = static_cast<std::uint8_t>(rgb ? c.r : c.b);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(rgb ? c.b : c.r);
            }
        }
        raw.insert(raw.end(), line.begin(), line.end());
    }
    Bytes b;
    // Type 2 for run-length, 3 for red first, 1 otherwise.
    const std::uint32_t type = runs ? 2 : kind == RasKind::Rgb24 ? 3 : 1;
    // Magic, width, height, depth, uncompressed data length, type, map type and map length, all
    // big-endian.
    for (std::uint32_t v :
         {0x59A66A95u, std::uint32_t{kW}, std::uint32_t{kH}, static_cast<std::uint32_t>(depth),
          static_cast<std::uint32_t>(raw.size()), type, mapped ? 1u : 0u, mapped ? 768u : 0u})
        AppendBE32(b, v);
    if (mapped) {
        // The map is stored plane by plane: 256 reds, then 256 greens, then 256 blues.
        for (int channel = 0; channel < 3; ++channel)
            for (int i = 0; i < 256; ++i) {
                const Rgba c = PaletteEntry(i);
                b.push_back(static_cast<std::uint8_t>(channel == 0   ? c.r
                                                      : channel == 1 ? c.g
                                                                     : c.b));
            }
    }
    if (!runs) {
        b.insert(b.end(), raw.begin(), raw.end());
        return b;
    }
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t run = 1;
        while (i + run < raw.size() && run < 256 && raw[i + run] == raw[i])
            ++run;
        // Runs of three or more, and every 0x80, are escaped. 0x80 0 is one literal 0x80, and 0x80
        // n v repeats v n + 1 times; shorter runs are written plainly.
        if (run >= 3 || raw[i] == 0x80) {
            if (run == 1)
                b.insert(b.end(), {0x80, 0});
            else
                b.insert(b.end(), {0x80, static_cast<std::uint8_t>(run - 1), raw[i]});
        } else {
            b.insert(b.end(), raw.begin() + static_cast<long>(i),
                     raw.begin() + static_cast<long>(i + run));
        }
        i += run;
    }
    return b;
}

// PIL takes the fourth byte of a 32-bit pixel for the last, not the first,
// and reads run-length rows without their padding.
Picture KnownRas(RasKind kind) {
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Rgba c = Colour(x, y);
            // Mapped run-length pixels take their colour from the map, with 0x80 at every fifth
            // place.
            if (kind == RasKind::Map8RunLength)
                c = PaletteEntry(x % 5 == 0 ? 0x80 : IndexAt(x, y, 256));
            else if (kind != RasKind::Abgr32)
                c.a = 255;
            p.px.push_back(c);
        }
    }
    return p;
}

ReaderCase RasCase(const char* name, RasKind kind) {
    ReaderCase c{name, kFormatRas, [=] { return Ras(kind); }};
    // These three kinds are held to KnownRas; the rest are compared with PIL's reading.
    if (kind == RasKind::Abgr32 || kind == RasKind::Map8RunLength ||
        kind == RasKind::Bgr24RunLength)
        c.known = [=] { return KnownRas(kind); };
    return c;
}

// Netpbm of every kind; samples of two bytes where maxValue > 255.
Bytes Pnm(char kind, int maxValue) {
    // P1 and P4 hold bits, and P3 and P6 colour; the rest are grey, using the green channel.
    const bool bits = kind == '1' || kind == '4';
    const bool colour = kind == '3' || kind == '6';
    // P1 to P3 are plain text; P4 to P6 are raw bytes.
    const bool plain = kind <= '3';
    std::string head = std::string("P") + kind + "\n# a comment\n" + std::to_string(kW) + " " +
                       std::to_string(kH) + "\n";
    if (!bits)
        head += std::to_string(maxValue) + "\n";
    Bytes b(head.begin(), head.end());
    std::string text;
    for (int y = 0; y < kH; ++y) {
        Bytes packed(static_cast<std::size_t>((kW + 7) / 8), 0);
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            if (bits) {
                const int bit = IndexAt(x, y, 2);
                if (plain)
                    text += bit != 0 ? '1' : '0'; // no blanks between bits
                else
                    packed[static_cast<std::size_t>(x / 8)] |=
                        static_cast<std::uint8_t>(bit << (7 - x % 8));
                continue;
            }
            // Colour writes three samples per pixel, grey writes one.
            for (const int v8 : colour ? std::vector<int>{c.r, c.g, c.b} : std::vector<int>{c.g}) {
                // Scales 8-bit values to maxValue with rounding: 200 at max 1000 is (200000 + 127)
                // / 255 = 784.
                const int v = (v8 * maxValue + 127) / 255;
                if (plain)
                    text += std::to_string(v) + ((x + y) % 4 == 0 ? "\n" : " ");
                else if (maxValue > 255)
                    b.insert(b.end(),
                             {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
                else
                    b.push_back(static_cast<std::uint8_t>(v));
            }
        }
        if (bits && !plain)
            b.insert(b.end(), packed.begin(), packed.end());
    }
    // Plain text goes after the header; the plain kinds write no raw bytes, so the two never mix.
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// PIL keeps grey samples of more than 8 bits as numbers it does not scale.
Picture KnownGrey16() {
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int g = Colour(x, y).g;
            p.px.push_back({g, g, g, 255});
        }
    return p;
}

enum class TgaMore { Mapped24, Mapped24RunLength, Mapped32Alpha, Grey8, Grey8RunLength, Colour16 };

// Colour-mapped pictures start their map at entry 5.
Bytes TgaOther(TgaMore kind) {
    const bool rle = kind == TgaMore::Mapped24RunLength || kind == TgaMore::Grey8RunLength;
    const bool mapped = kind == TgaMore::Mapped24 || kind == TgaMore::Mapped24RunLength ||
                        kind == TgaMore::Mapped32Alpha;
    const bool grey = kind == TgaMore::Grey8 || kind == TgaMore::Grey8RunLength;
    const int depth = kind == TgaMore::Colour16 ? 16 : 8;
    const int mapBits = kind == TgaMore::Mapped32Alpha ? 32 : 24;
    // Type 1 mapped, 3 grey, 2 colour, plus 8 for run-length.
    const std::uint8_t type = static_cast<std::uint8_t>((mapped ? 1
                                                         : grey ? 3
                                                                : 2) +
                                                        (rle ? 8 : 0));
    // ID length 0, the colour-map flag, then the type.
    Bytes b{0, mapped ? std::uint8_t{1} : std::uint8_t{0}, type};
    // The map starts at entry 5 with 251 entries, so entries 5 to 255 exist and 0 to 4 do not.
    Put16(b, mapped ? 5 : 0);
    Put16(b, mapped ? 251 : 0);
    b.push_back(static_cast<std::uint8_t>(mapped ? mapBits : 0));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, kW);
    Put16(b, kH);
    b.push_back(static_cast<std::uint8_t>(depth));
    // Top row first; 8 alpha bits only with the 32-bit map.
    b.push_back(static_cast<std::uint8_t>(0x20 | (kind == TgaMore::Mapped32Alpha ? 8 : 0)));
    if (mapped) {
        for (int i = 5; i < 256; ++i) {
            const Rgba c = PaletteEntry(i);
            b.insert(b.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.r)});
            if (mapBits == 32)
                b.push_back(static_cast<std::uint8_t>(i * 5 % 256));
        }
    }
    Bytes pixels;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c = Colour(x, y);
            if (depth == 16) {
                // Five bits per channel, red highest: 200 >> 3 = 25.
                const int v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
                Put16(pixels, static_cast<std::uint16_t>(v));
            } else {
                // Mapped indexes run from 5 to 255, always inside the map.
                pixels.push_back(static_cast<std::uint8_t>(grey ? c.g : 5 + IndexAt(x, y, 251)));
            }
        }
    }
    // Run-length packets are kept within rows here.
    const Bytes data = rle ? RunLength(pixels, static_cast<std::size_t>(depth / 8), false) : pixels;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// PIL reads no colour map of 32 bits.
Picture KnownMappedAlpha() {
    Picture p{kW, kH, {}};
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const int i = 5 + IndexAt(x, y, 251);
            Rgba c = PaletteEntry(i);
            // The alpha TgaOther writes for entry i, i * 5 % 256.
            c.a = i * 5 % 256;
            p.px.push_back(c);
        }
    }
    return p;
}

ReaderCase TgaOtherCase(const char* name, TgaMore kind, int tolerance = 0) {
    ReaderCase c{name, kFormatTga, [=] { return TgaOther(kind); }, nullptr, nullptr, tolerance};
    if (kind == TgaMore::Mapped32Alpha)
        c.known = KnownMappedAlpha;
    return c;
}

// Frames of a GIF: each with its place, disposal and transparent index
// (-1: none), coded with 8-bit codes as Gif() does.
struct GifFrame {
    int left, top, w, h;
    // The disposal method goes into bits 2 to 4 of the control block's flags.
    int disposal = 0;
    int transparent = -1;
    bool interlaced = false;
    bool localTable = false;
    int shift = 0; // added to every index
    Bytes stray{}; // bytes that begin no block, put before the frame's
};

Bytes GifFrames(int screenW, int screenH, const std::vector<GifFrame>& frames) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, static_cast<std::uint16_t>(screenW));
    Put16(b, static_cast<std::uint16_t>(screenH));
    // A global table of 256 entries and background index 2.
    b.insert(b.end(), {0xF7, 2, 0});
    // Writes 256 PaletteEntry colours, reversed for a local table so the same index shows a
    // different colour.
    const auto table = [&](int reverse) {
        for (int i = 0; i < 256; ++i) {
            const Rgba c = PaletteEntry(reverse != 0 ? 255 - i : i);
            b.insert(b.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                               static_cast<std::uint8_t>(c.b)});
        }
    };
    table(0);
    for (const GifFrame& f : frames) {
        b.insert(b.end(), f.stray.begin(), f.stray.end());
        // Every frame gets a control block: its disposal, delay 10, and the transparent flag and
        // index when one is given.
        b.insert(b.end(),
                 {0x21, 0xF9, 4,
                  static_cast<std::uint8_t>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)), 10, 0,
                  static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0), 0});
        b.push_back(0x2C);
        for (int v : {f.left, f.top, f.w, f.h})
            Put16(b, static_cast<std::uint16_t>(v));
        // 0x87 declares a local table of 256 entries, and 0x40 marks the frame interlaced.
        b.push_back(
            static_cast<std::uint8_t>((f.localTable ? 0x87 : 0) | (f.interlaced ? 0x40 : 0)));
        if (f.localTable)
            table(1);
        b.push_back(8);
        // Rows in the order they are stored: an interlaced frame's passes.
        std::vector<int> rows;
        if (f.interlaced) {
            // An interlaced frame stores rows 0, 8, 16 …, then 4, 12 …, then 2, 6, 10 …, then the
            // odd rows.
            for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = start; y < f.h; y += step)
                    rows.push_back(y);
        } else {
            for (int y = 0; y < f.h; ++y)
                rows.push_back(y);
        }
        std::vector<int> codes;
        int n = 0;
        for (int y : rows) {
            for (int x = 0; x < f.w; ++x, ++n) {
                // n counts codes over the whole frame, so a clear lands every 254 codes wherever
                // the rows break.
                if (n % 254 == 0)
                    codes.push_back(256);
                // Indexes 0 to 63 plus shift, wrapped below 256.
                codes.push_back((IndexAt(x, y, 64) + f.shift) % 256);
            }
        }
        codes.push_back(257);
        Bytes data;
        std::uint32_t bits = 0;
        int held = 0;
        for (int c : codes) {
            bits |= static_cast<std::uint32_t>(c) << held;
            for (held += 9; held >= 8; held -= 8, bits >>= 8)
                data.push_back(static_cast<std::uint8_t>(bits));
        }
        if (held > 0)
            data.push_back(static_cast<std::uint8_t>(bits));
        // Sub-blocks of at most 255 bytes each, followed by the zero terminator.
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t len = std::min<std::size_t>(255, data.size() - i);
            b.push_back(static_cast<std::uint8_t>(len));
            b.insert(b.end(), data.begin() + static_cast<long>(i),
                     data.begin() + static_cast<long>(i + len));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    MoreLayouts, ReaderAgainstPeer,
    ::testing::Values(
        PcxCase("Pcx1", PcxKind::Bits1), PcxCase("Pcx1TwoPlanes", PcxKind::Planes2),
        PcxCase("Pcx1FourPlanes", PcxKind::Planes4), PcxCase("Pcx2", PcxKind::Bits2),
        PcxCase("Pcx4", PcxKind::Bits4), PcxCase("Pcx8Palette", PcxKind::Palette8),
        PcxCase("Pcx8Grey", PcxKind::Grey8), PcxCase("Pcx24", PcxKind::Rgb),
        PcxCase("Pcx32", PcxKind::Rgba), PcxCase("Pcx24RunsAcrossRows", PcxKind::Rgb, true),
        PcxCase("Pcx8RunsAcrossRows", PcxKind::Palette8, true),
        PcxCase("Pcx8PaddedRows", PcxKind::Palette8, false, true),
        PcxCase("Pcx1FourPlanesPaddedRows", PcxKind::Planes4, false, true),
        RasCase("SunRaster1", RasKind::Bits1), RasCase("SunRaster8Grey", RasKind::Grey8),
        RasCase("SunRaster8Map", RasKind::Map8),
        RasCase("SunRaster8MapRunLength", RasKind::Map8RunLength),
        RasCase("SunRaster24", RasKind::Bgr24), RasCase("SunRaster24RedFirst", RasKind::Rgb24),
        RasCase("SunRaster24RunLength", RasKind::Bgr24RunLength),
        RasCase("SunRaster32", RasKind::Abgr32),
        ReaderCase{"PnmPlainBits", kFormatPnm, [] { return Pnm('1', 1); }},
        ReaderCase{"PnmPlainGrey", kFormatPnm, [] { return Pnm('2', 255); }},
        ReaderCase{"PnmPlainColour", kFormatPnm, [] { return Pnm('3', 255); }},
        ReaderCase{"PnmPlainColourMax1000", kFormatPnm, [] { return Pnm('3', 1000); }, nullptr,
                   nullptr, 1},
        ReaderCase{"PnmBits", kFormatPnm, [] { return Pnm('4', 1); }},
        ReaderCase{"PnmGrey", kFormatPnm, [] { return Pnm('5', 255); }},
        ReaderCase{"PnmGrey16", kFormatPnm, [] { return Pnm('5', 65535); }, nullptr, KnownGrey16},
        ReaderCase{"PnmColour", kFormatPnm, [] { return Pnm('6', 255); }},
        ReaderCase{"PnmColour16", kFormatPnm, [] { return Pnm('6', 65535); }},
        ReaderCase{"PnmColourMax100", kFormatPnm, [] { return Pnm('6', 100); }, nullptr, nullptr,
                   1},
        TgaOtherCase("TgaMapped", TgaMore::Mapped24),
        TgaOtherCase("TgaMappedRunLength", TgaMore::Mapped24RunLength),
        TgaOtherCase("TgaMappedAlpha", TgaMore::Mapped32Alpha),
        TgaOtherCase("TgaGrey", TgaMore::Grey8),
        TgaOtherCase("TgaGreyRunLength", TgaMore::Grey8RunLength),
        TgaOtherCase("TgaColour16", TgaMore::Colour16, 1),
        ReaderCase{"GifInterlaced", kFormatGif,
                   [] {
                       return GifFrames(kW, kH, {{0, 0, kW, kH, 0, -1, true}});
                   }},
        ReaderCase{"GifLocalTableTransparent", kFormatGif, [] {
                       // Index 9 clear, with the reversed local table deciding the visible
                       // colours.
                       return GifFrames(kW, kH, {{0, 0, kW, kH, 0, 9, false, true}});
                   }}));

// Frames drawn over each other: kept, cleared to the background, put back
// as before, and a first frame smaller than the screen with a transparent
// colour. Each frame as ImageMagick's converter draws the screen and, but
// for the cleared one, as PIL does: PIL fills a cleared frame with the
// colour of its transparent index.
TEST(GifFrames, EachFrameAsTheScreenShowsIt) {
    // Three frames per case. ImageMagick's coalesced output is the reference for every frame, and
    // PIL's reading is a second reference where pil is set.
    struct Case {
        const char* name;
        Bytes file;
        bool pil;
    };
    const Case cases[] = {
        {"kept",
         GifFrames(
             50, 40,
             {{0, 0, 50, 40}, {10, 5, 20, 15, 1, 3}, {25, 20, 20, 15, 0, -1, true, false, 7}}),
         true},
        {"cleared",
         GifFrames(50, 40, {{0, 0, 50, 40}, {10, 5, 20, 15, 2, 3}, {25, 20, 20, 15, 0, 4}}), false},
        {"put back",
         GifFrames(50, 40,
                   {{0, 0, 50, 40}, {10, 5, 20, 15, 3}, {5, 20, 30, 15, 0, 5, false, true}}),
         true},
        {"clear around",
         GifFrames(60, 45, {{10, 5, 30, 20, 1, 6}, {20, 15, 30, 25, 0, 6, true}, {0, 0, 5, 5}}),
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir / "frames.gif";
        WriteFile(file, c.file);
        // -coalesce writes each frame as the whole screen after disposal, as frame-0.png to
        // frame-2.png.
        const ProgramRun run = RunProgram(
            {ORX_IM_CONVERT, file.string(), "-coalesce", (dir / "frame-%d.png").string()});
        ASSERT_TRUE(run.Ok()) << "convert: " << run.Failure();
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(std::string(c.name) + " frame " + std::to_string(frame));
            CxImage img;
            // SetFrame before Decode chooses which frame is drawn; GetNumFrames must still count
            // all three.
            img.SetFrame(frame);
            ASSERT_TRUE(img.Decode(c.file.data(), c.file.size(), kFormatGif)) << img.GetLastError();
            EXPECT_EQ(img.GetNumFrames(), 3);
            const Picture ours = Ours(img);
            EXPECT_TRUE(SamePixels(ReadWithPil(dir / ("frame-" + std::to_string(frame) + ".png")),
                                   ours, 0));
            if (c.pil)
                EXPECT_TRUE(SamePixels(ReadWithPil(file, frame), ours, 0));
        }
    }
}

// Bytes between blocks that begin none, as some writers leave them: passed
// over as PIL does, every frame after them read.
TEST(GifFrames, StrayBytesBetweenBlocksArePassedOver) {
    // One stray zero comes before frame 1 and three stray bytes before frame 2.
    const Bytes file = GifFrames(50, 40,
                                 {{0, 0, 50, 40},
                                  {10, 5, 20, 15, 1, 3, false, false, 5, {0x00}},
                                  {25, 20, 20, 15, 0, -1, true, false, 9, {0x00, 0x42, 0xFF}}});
    TempDir dir;
    const fs::path path = dir / "stray.gif";
    WriteFile(path, file);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        CxImage img;
        img.SetFrame(frame);
        ASSERT_TRUE(img.Decode(file.data(), file.size(), kFormatGif)) << img.GetLastError();
        EXPECT_EQ(img.GetNumFrames(), 3);
        EXPECT_TRUE(SamePixels(ReadWithPil(path, frame), Ours(img), 0));
    }
}

// Where each data sub-block's length byte of an undamaged GifFrames file
// lies, by frame.
std::vector<std::vector<std::size_t>> SubBlockLengths(const Bytes& b) {
    std::vector<std::vector<std::size_t>> frames;
    // Past the 13-byte header and the 768-byte global table that GifFrames always writes.
    std::size_t pos = 13 + 3 * 256;
    while (pos < b.size() && b[pos] != 0x3B) {
        if (b[pos] == 0x21) {
            // GifFrames' control extension is always 8 bytes.
            pos += 8; // the control extension
            continue;
        }
        // A 10-byte descriptor, then a local table when bit 7 of its flags is set, then the code
        // size byte.
        pos += 10 + ((b[pos + 9] & 0x80) != 0 ? 3 * 256 : 0) + 1;
        frames.emplace_back();
        // Records each sub-block's length byte and jumps over its data until the zero terminator.
        for (; b[pos] != 0; pos += b[pos] + 1u)
            frames.back().push_back(pos);
        ++pos;
    }
    return frames;
}

// Damage after a good frame, where passing over bytes that begin no block
// lands on a 0x2C that begins no picture: the frames before are kept, shown
// whole and as a thumbnail as PIL shows them.
TEST(GifFrames, DamageAfterAGoodFrameKeepsTheFramesBefore) {
    constexpr int kBigW = 400, kBigH = 300; // large enough for a thumbnail to be shrunk
    // One frame of 400 x 300; the tails below replace its trailer.
    const Bytes one = GifFrames(kBigW, kBigH, {{0, 0, kBigW, kBigH}});
    // Its frames' data each one sub-block.
    const Bytes two = GifFrames(14, 14, {{0, 0, 14, 14}, {2, 2, 8, 8, 0, -1, false, false, 9}});
    const auto withoutTrailer = [](Bytes b) {
        b.pop_back();
        return b;
    };
    // The good frame followed by tail in place of the trailer.
    const auto then = [&](std::initializer_list<std::uint8_t> tail) {
        Bytes b = withoutTrailer(one);
        b.insert(b.end(), tail);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    {
        Bytes b = withoutTrailer(one);
        // The comma is 0x2C, the byte that begins an image descriptor.
        const std::string text = "made by a scanner, version 7.5";
        b.insert(b.end(), text.begin(), text.end());
        cases.push_back({"no trailer, a text with a comma after", b});
    }
    // A stray zero, then a descriptor of 65535 x 65535 with no table, and the trailer where its
    // code size would be.
    cases.push_back({"a picture of 65535 x 65535",
                     then({0, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x3B})});
    cases.push_back({"a picture of 0 x 0", then({0, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3B})});
    // A 4 x 4 descriptor whose flags ask for a 256-entry local table, followed by only three
    // bytes.
    cases.push_back({"a colour table the file does not hold",
                     then({0, 0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0x87, 1, 2, 3})});
    {
        Bytes b = two;
        // Frame 0's data is one sub-block; lowering its length by one leaves its last data byte
        // where the next block should begin.
        const std::size_t first = SubBlockLengths(two)[0][0];
        ASSERT_EQ(SubBlockLengths(two)[0].size(), 1u);
        b[first] = static_cast<std::uint8_t>(b[first] - 1);
        cases.push_back({"a sub-block one byte longer than it says", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path path = dir / "damaged.gif";
        WriteFile(path, c.file);
        CxImage img;
        ASSERT_TRUE(img.Decode(c.file.data(), c.file.size(), kFormatGif)) << img.GetLastError();
        EXPECT_TRUE(SamePixels(ReadWithPil(path), Ours(img), 0));
        CxImage thumb;
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(thumb.LoadForThumb(path.string(), kFormatGif, 160, 120, &w, &h))
            << thumb.GetLastError();
        // Shrunk where the picture is large enough.
        const CxImage expected = BlockMeans(img, img.GetWidth() >= 320 ? 2 : 1);
        ASSERT_EQ(thumb.GetWidth(), expected.GetWidth());
        EXPECT_LE(MaxDiff(thumb, expected), 1);
    }

    // Every length byte of the later frames one more or one less, and bytes
    // that begin no block before them: the first frame is read as ever.
    const Bytes three =
        GifFrames(kBigW, kBigH,
                  {{0, 0, kBigW, kBigH}, {20, 10, 30, 20, 1, 3, false, true, 5}, {50, 40, 30, 20}});
    // The clean reading of the undamaged three-frame file; every damaged copy must give the same
    // first frame.
    CxImage clean;
    ASSERT_TRUE(clean.Decode(three.data(), three.size(), kFormatGif)) << clean.GetLastError();
    std::vector<std::pair<std::string, Bytes>> damaged;
    const auto lengths = SubBlockLengths(three);
    ASSERT_EQ(lengths.size(), 3u);
    for (std::size_t k = 1; k < lengths.size(); ++k) {
        for (std::size_t at : lengths[k]) {
            for (int delta : {-1, 1}) {
                Bytes b = three;
                b[at] = static_cast<std::uint8_t>(b[at] + delta);
                damaged.emplace_back(
                    "length at " + std::to_string(at) + " " + std::to_string(delta), b);
            }
        }
        // Just before the frame's control extension.
        const std::size_t before = lengths[k - 1].back() + three[lengths[k - 1].back()] + 2;
        for (const Bytes& stray :
             {Bytes{0x2C}, Bytes{0x00}, Bytes{0x21}, Bytes{0x00, 0x2C}, Bytes{0x2C, 0x2C}}) {
            Bytes b = three;
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(before), stray.begin(), stray.end());
            damaged.emplace_back("stray bytes before frame " + std::to_string(k) + ", first " +
                                     std::to_string(stray[0]),
                                 b);
        }
    }
    for (const auto& [name, file] : damaged) {
        SCOPED_TRACE(name);
        CxImage img;
        ASSERT_TRUE(img.Decode(file.data(), file.size(), kFormatGif)) << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), clean.GetWidth());
        ASSERT_EQ(img.GetHeight(), clean.GetHeight());
        // Damage lies only after frame 0, so the picture must match the clean read exactly.
        EXPECT_EQ(MaxDiff(img, clean), 0);
    }
}

// The last of 3,000 interlaced frames of 64 x 64, each showing the ones
// before through its transparent colour or put back after it is shown:
// drawn as PIL draws it, whole and small (beside the file's bytes), taking
// the memory of one frame's decoding, not of every frame's.
TEST(GifFrames, LastOfManyTakesTheMemoryOfOneFrame) {
    struct Case {
        const char* name;
        int screenW, screenH;
        bool small; // read for a thumbnail too
    };
    const Case cases[] = {{"on a screen of their size", 64, 64, false},
                          {"spread over a larger screen", 400, 300, true}};
    // 3000 frames of 64 x 64 are about 12.3 M pixels in all.
    constexpr int kFrames = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GifFrame> frames;
        // On the larger screen a first full-screen frame gives the later frames something to show
        // through.
        if (c.screenW > 64)
            frames.push_back({0, 0, c.screenW, c.screenH});
        while (static_cast<int>(frames.size()) < kFrames) {
            const int k = static_cast<int>(frames.size());
            // left ranges over 0 to screenW - 64 and top stays below min(32, screenH - 63); on a
            // 64 x 64 screen both are always 0.
            const int left = (k * 37) % (c.screenW - 63),
                      top = (k * 7) % std::min(32, c.screenH - 63);
            // Disposal 3 when k % 5 == 2, else 1; clear index (k * 11) % 64 + 10; interlaced;
            // shift k % 200.
            frames.push_back(
                {left, top, 64, 64, k % 5 == 2 ? 3 : 1, (k * 11) % 64 + 10, true, false, k % 200});
        }
        const Bytes file = GifFrames(c.screenW, c.screenH, frames);
        TempDir dir;
        const fs::path path = dir / "many.gif";
        WriteFile(path, file);
        CxImage img;
        img.SetFrame(kFrames - 1);
        {
            // The 4 MB bound is far below the roughly 49 MB that 3000 frames would take at four
            // bytes per pixel.
            HeapPeak heap;
            ASSERT_TRUE(img.Decode(file.data(), file.size(), kFormatGif)) << img.GetLastError();
            if (HeapPeak::Measurable())
                EXPECT_LT(heap.Peak(), std::int64_t{4} << 20);
        }
        EXPECT_EQ(img.GetNumFrames(), kFrames);
        EXPECT_TRUE(SamePixels(ReadWithPil(path, kFrames - 1), Ours(img), 0));
        if (!c.small)
            continue;
        CxImage thumb;
        thumb.SetFrame(kFrames - 1);
        {
            HeapPeak heap;
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(thumb.LoadForThumb(path.string(), kFormatGif, 160, 120, &w, &h))
                << thumb.GetLastError();
            // The file's own size is allowed on top of the 4 MB for the thumbnail read from the
            // path.
            if (HeapPeak::Measurable())
                EXPECT_LT(heap.Peak(),
                          static_cast<std::int64_t>(file.size()) + (std::int64_t{4} << 20));
        }
        // Blocks of 2: the largest that still covers 160 x 120.
        const CxImage expected = BlockMeans(img, 2);
        // 400 x 300 in blocks of 2 is 200 x 150, still at least 160 x 120.
        ASSERT_EQ(thumb.GetWidth(), expected.GetWidth());
        ASSERT_EQ(thumb.GetHeight(), expected.GetHeight());
        EXPECT_LE(MaxDiff(thumb, expected), 1);
    }
}

// A screen far larger than its frames, read small: drawn shrunk, in memory
// in proportion to the thumbnail, its blocks the screen's background colour
// but for the frames' few pixels. Read whole, it takes its pixels and little
// more.
TEST(GifCanvas, LargeScreenIsShrunkWhileDrawn) {
    struct Case {
        const char* name;
        Bytes file;
        int frame;
        Rgba background;
        bool readWhole; // small enough to be read whole here too
    };
    // Gif() names entry 5 of its table as background (35, 65, 250), and GifFrames names entry 2.
    const Rgba kGifBackground{5 * 7, 5 * 13, 250}, kFramesBackground = PaletteEntry(2);
    const Case cases[] = {
        {"one pixel on 16000 x 16000", Gif(16000, 16000, 5, 0, 0, 1, 1), 0, kGifBackground, false},
        {"one pixel low on 65535 x 1023", Gif(65535, 1023, 5, 0, 256, 1, 1), 0, kGifBackground,
         true},
        {"interlaced second frame at the far corner",
         GifFrames(16000, 16000, {{0, 0, 1, 1}, {15996, 15996, 4, 4, 0, -1, true}}), 1,
         kFramesBackground, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "screen.gif";
        WriteFile(file, c.file);
        // The screen size from the logical screen descriptor at bytes 6 to 9.
        const std::uint32_t screenW = LoadLE<std::uint16_t>(c.file.data() + 6);
        const std::uint32_t screenH = LoadLE<std::uint16_t>(c.file.data() + 8);
        {
            const ResidentRise rise;
            ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
            CxImage thumb;
            thumb.SetFrame(c.frame);
            std::uint32_t w = 0, h = 0;
            ASSERT_TRUE(thumb.LoadForThumb(file.string(), kFormatGif, 160, 120, &w, &h))
                << thumb.GetLastError();
            // 64 MB is far below the 768 MB that 16000 x 16000 pixels take at three bytes.
            EXPECT_LT(rise.Kb(), 64 * 1024);
            EXPECT_EQ(w, screenW);
            EXPECT_EQ(h, screenH);
            EXPECT_LT(thumb.GetWidth(), screenW / 4);
            EXPECT_LT(thumb.GetHeight(), screenH / 4);
            Picture uniform = Ours(thumb);
            // Every thumbnail pixel must be the background within 1, so the one or four frame
            // pixels must vanish in the shrunk blocks.
            std::fill(uniform.px.begin(), uniform.px.end(), c.background);
            EXPECT_TRUE(SamePixels(uniform, Ours(thumb), 1));
        }
        if (c.readWhole) {
            const ResidentRise rise;
            CxImage img;
            ASSERT_TRUE(img.Decode(c.file.data(), c.file.size(), kFormatGif)) << img.GetLastError();
            ASSERT_EQ(img.GetWidth(), screenW);
            ASSERT_EQ(img.GetHeight(), screenH);
            // Its pixels, their shadow under the address sanitizer and 64 MB.
            const long pixelsKb = static_cast<long>(std::uint64_t{screenW} * screenH * 3 / 1024);
            EXPECT_LT(rise.Kb(), pixelsKb + pixelsKb / 8 + 64 * 1024);
        }
    }
}

// The small read the thumbnails take: each block of 3 x 3 pixels (fewer at
// the right and bottom edges) averaged as PIL reduces the picture, rows and
// columns in every order the files store them.
TEST(SmallRead, BlocksAverageAsPilReducesThePicture) {
    // PIL's reduce(3) averages 3 x 3 blocks, partial ones at the edges, and the script prints
    // width, height and the RGB bytes as hex.
    static const char* kReduce = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB').reduce(3)
sys.stdout.write('%d %d %s' % (im.width, im.height, im.tobytes().hex()))
)";
    const ReaderCase cases[] = {
        TgaCase("TgaTopRight", TgaKind::Colour24, Runs::None, true, true),
        TgaCase("TgaBottomRightRunLength", TgaKind::Colour24, Runs::InRows, false, true),
        TgaCase("TgaBottomLeft", TgaKind::Colour24, Runs::None, false, false),
        TgaOtherCase("TgaMapped", TgaMore::Mapped24),
        PcxCase("Pcx24", PcxKind::Rgb),
        PcxCase("Pcx8Palette", PcxKind::Palette8),
        PcxCase("Pcx1", PcxKind::Bits1),
        RasCase("SunRaster8Map", RasKind::Map8),
        RasCase("SunRaster24", RasKind::Bgr24),
        ReaderCase{"PnmGrey", kFormatPnm, [] { return Pnm('5', 255); }},
        ReaderCase{"PnmPlainColour", kFormatPnm, [] { return Pnm('3', 255); }},
        ReaderCase{"GifInterlaced", kFormatGif,
                   [] {
                       return GifFrames(kW, kH, {{0, 0, kW, kH, 0, -1, true}});
                   }},
        ReaderCase{"Gif", kFormatGif,
                   [] {
                       return GifFrames(kW, kH, {{0, 0, kW, kH}});
                   }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "picture";
        const Bytes bytes = c.file();
        WriteFile(file, bytes);
        CxImage thumb;
        codecs::FullSize full;
        // kW / 3 and kH / 3 are 12 and 7; full must report the original 37 x 21.
        ASSERT_TRUE(codecs::DecodeRowsReduced(thumb, bytes.data(), bytes.size(), c.type, kW / 3,
                                              kH / 3, &full))
            << thumb.GetLastError();
        EXPECT_EQ(full.width, static_cast<std::uint32_t>(kW));
        EXPECT_EQ(full.height, static_cast<std::uint32_t>(kH));
        const ProgramRun run = RunProgram({"/usr/bin/python3", "-c", kReduce, file.string()});
        ASSERT_TRUE(run.Ok()) << "python3: " << run.Failure();
        std::istringstream in(run.out);
        Picture want;
        std::string hex;
        in >> want.width >> want.height >> hex;
        // Six hex digits per pixel: R, G, B.
        for (std::size_t i = 0; 6 * i + 5 < hex.size(); ++i) {
            const auto byte = [&](std::size_t k) {
                return std::stoi(hex.substr(2 * k, 2), nullptr, 16);
            };
            want.px.push_back({byte(3 * i), byte(3 * i + 1), byte(3 * i + 2), 255});
        }
        EXPECT_TRUE(SamePixels(want, Ours(thumb), 1));
        // The thumbnail's read of the file, which takes an uncompressed one
        // as it goes.
        CxImage fromFile;
        std::uint32_t fullWidth = 0, fullHeight = 0;
        ASSERT_TRUE(
            fromFile.LoadForThumb(file.string(), c.type, kW / 3, kH / 3, &fullWidth, &fullHeight))
            << fromFile.GetLastError();
        EXPECT_EQ(fullWidth, static_cast<std::uint32_t>(kW));
        EXPECT_EQ(fullHeight, static_cast<std::uint32_t>(kH));
        // The thumbnail load from the file must match the memory read exactly.
        EXPECT_TRUE(SamePixels(Ours(thumb), Ours(fromFile), 0));
    }
}

// Cut anywhere, an uncompressed picture read from its file as it goes is
// refused, or read, as its bytes are from memory: by the full read, by the
// small one and in pieces of a few bytes.
TEST(CutShort, ReadFromTheFileAsFromMemory) {
    const ReaderCase cases[] = {
        TgaCase("TgaBottomLeft", TgaKind::Colour24, Runs::None, false, false),
        TgaCase("TgaRunsAcrossRows", TgaKind::Colour24, Runs::AcrossRows, false, true),
        TgaOtherCase("TgaMapped", TgaMore::Mapped24),
        RasCase("SunRaster24", RasKind::Bgr24),
        RasCase("SunRaster8MapRunLength", RasKind::Map8RunLength),
        ReaderCase{"PnmColour16", kFormatPnm, [] { return Pnm('6', 65535); }},
        ReaderCase{"PnmPlainColour", kFormatPnm, [] { return Pnm('3', 255); }},
        ReaderCase{"PnmPlainBits", kFormatPnm, [] { return Pnm('1', 1); }},
    };
    for (const ReaderCase& c : cases) {
        const Bytes whole = c.file();
        // Two and twenty bytes stop before any pixel; half and all but one stop inside the pixels.
        for (const std::size_t keep : {std::size_t{2}, std::size_t{20}, std::size_t{40},
                                       whole.size() / 2, whole.size() - 1}) {
            SCOPED_TRACE(std::string(c.name) + " keep " + std::to_string(keep));
            TempDir dir;
            const fs::path file = dir / "cut";
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
            WriteFile(file, cut);
            CxImage fromMemory, fromFile;
            const bool ok = fromMemory.Decode(cut.data(), cut.size(), c.type);
            // The file read must succeed exactly when the memory read does, and with the same
            // message.
            ASSERT_EQ(fromFile.Load(file.string(), c.type), ok);
            EXPECT_STREQ(fromFile.GetLastError(), fromMemory.GetLastError());
            if (ok)
                EXPECT_TRUE(SamePixels(Ours(fromMemory), Ours(fromFile), 0));

            CxImage smallFromFile;
            // The small read from the file must agree too, including its message when it fails.
            ASSERT_EQ(smallFromFile.LoadForThumb(file.string(), c.type, kW / 3, kH / 3), ok);
            EXPECT_STREQ(smallFromFile.GetLastError(), fromMemory.GetLastError());

            // The reader itself, without the choice of format before it.
            CxImage readerFromMemory, pieces;
            // The format's decode runs directly on the bytes, and the piece-by-piece read in
            // three-byte pieces must agree with it.
            const bool read =
                codecs::FindByType(c.type)->decode(readerFromMemory, cut.data(), cut.size());
            const auto source = codecs::FileSource::Open(file.string(), CxImage::kMaxFileBytes, 3);
            ASSERT_NE(source, nullptr);
            ASSERT_EQ(codecs::DecodeFrom(pieces, *source, c.type), read);
            EXPECT_STREQ(pieces.GetLastError(), readerFromMemory.GetLastError());
            if (read)
                EXPECT_TRUE(SamePixels(Ours(readerFromMemory), Ours(pieces), 0));
        }
    }
}

// A file cut after it was opened is read to where it ends, then refused as
// cut short: the rest is never taken from an earlier piece.
TEST(CutShort, WhileReadFromTheFileRefusedAsCut) {
    struct Cut {
        ReaderCase read;
        std::size_t rowBytes;
    };
    const Cut cases[] = {
        {TgaCase("TgaBottomLeft", TgaKind::Colour24, Runs::None, false, false), kW * 3},
        // Rows padded to 16 bits.
        {RasCase("SunRaster24", RasKind::Bgr24), kW * 3 + 1},
        {ReaderCase{"PnmColour", kFormatPnm, [] { return Pnm('6', 255); }}, kW * 3},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.read.name);
        TempDir dir;
        const fs::path file = dir / "picture";
        const Bytes whole = c.read.file();
        WriteFile(file, whole);
        // The source is opened on the whole file, and the file is cut afterwards.
        const auto source = codecs::FileSource::Open(file.string(), CxImage::kMaxFileBytes, 5);
        ASSERT_NE(source, nullptr);
        // Header size is the total less kH rows.
        const std::size_t header = whole.size() - c.rowBytes * kH;
        // For the TGA, 22 + 21 * 111 = 2353 bytes, keep = 1177 and (1177 - 22) / 111 + 1 = 11, so
        // the message must name row 11 of 21.
        const std::size_t keep = whole.size() / 2 + 1;
        fs::resize_file(file, keep);
        CxImage img;
        EXPECT_FALSE(codecs::DecodeFrom(img, *source, c.read.type));
        // The row the cut falls in is the first missing.
        const std::string missing = "pixel data truncated (row " +
                                    std::to_string((keep - header) / c.rowBytes + 1) + " of " +
                                    std::to_string(kH) + " missing)";
        EXPECT_NE(std::string(img.GetLastError()).find(missing), std::string::npos)
            << img.GetLastError();
    }
}

// Read by the full reader and by the small one the thumbnails take.
bool ReadWhole(CxImage& img, codecs::ByteSource& source, int type) {
    return codecs::DecodeFrom(img, source, type);
}
bool ReadSmall(CxImage& img, codecs::ByteSource& source, int type) {
    return codecs::DecodeRowsReduced(img, source, type, kW / 3, kH / 3, nullptr);
}
using SourceRead = bool (*)(CxImage&, codecs::ByteSource&, int);

// The colour map is taken as the rows are: a file cut inside it after it
// was opened is refused as cut, not read past its end.
TEST(CutShort, InsideTheColourMapWhileReadRefusedAsCut) {
    struct Cut {
        ReaderCase read;
        std::size_t mapAt, mapBytes;
        const char* reason;
    };
    // TGA maps start at 18 with 251 three-byte entries; raster maps start at 32 with 768 bytes.
    const Cut cases[] = {
        {TgaOtherCase("TgaMapped", TgaMore::Mapped24), 18, 251 * 3,
         "TGA: the colour map is cut short"},
        {TgaOtherCase("TgaMappedRunLength", TgaMore::Mapped24RunLength), 18, 251 * 3,
         "TGA: the colour map is cut short"},
        {RasCase("SunRaster8Map", RasKind::Map8), 32, 768,
         "Sun raster: the colour map is cut short"},
        {RasCase("SunRaster8MapRunLength", RasKind::Map8RunLength), 32, 768,
         "Sun raster: the colour map is cut short"},
    };
    for (const Cut& c : cases) {
        for (const SourceRead read : {ReadWhole, ReadSmall}) {
            // Cut where the map starts, half way into it and one byte before its end.
            for (const std::size_t keep :
                 {c.mapAt, c.mapAt + c.mapBytes / 2, c.mapAt + c.mapBytes - 1}) {
                SCOPED_TRACE(std::string(c.read.name) + (read == ReadWhole ? " whole" : " small") +
                             " keep " + std::to_string(keep));
                TempDir dir;
                const fs::path file = dir / "picture";
                WriteFile(file, c.read.file());
                const auto source =
                    codecs::FileSource::Open(file.string(), CxImage::kMaxFileBytes, 5);
                ASSERT_NE(source, nullptr);
                fs::resize_file(file, keep);
                CxImage img;
                EXPECT_FALSE(read(img, *source, c.read.type));
                EXPECT_STREQ(img.GetLastError(), c.reason);
            }
        }
    }
}

// Bytes that can be read up to failAt, where reading fails as a disk's
// error does.
class FailingSource final : public codecs::ByteSource {
public:
    FailingSource(const Bytes& bytes, std::size_t failAt) : ByteSource(bytes.size()) {
        SetWindow(bytes.data(), 0, failAt);
    }
    bool Failed() const override { return m_failed; }

private:
    // Every fetch fails and is remembered, so Failed() reports true after the first one.
    const std::uint8_t* Fetch(std::size_t, std::size_t) override {
        m_failed = true;
        return nullptr;
    }
    bool m_failed = false;
};

// A read that fails anywhere, header, colour map or rows, refuses the
// picture as unreadable.
TEST(FailedRead, RefusedAsUnreadableWhereverItFalls) {
    struct Fail {
        ReaderCase read;
        std::size_t failAt; // SIZE_MAX: half way
    };
    const std::size_t half = SIZE_MAX;
    // The failures fall in the header (10, 20, 5), inside a colour map, or half way through the
    // pixels.
    const Fail cases[] = {
        {TgaOtherCase("TgaMappedInHeader", TgaMore::Mapped24), 10},
        {TgaOtherCase("TgaMappedInMap", TgaMore::Mapped24), 18 + 251 * 3 / 2},
        {TgaOtherCase("TgaMappedRunLengthInMap", TgaMore::Mapped24RunLength), 18 + 251 * 3 - 1},
        {TgaCase("TgaRunsAcrossRowsInRows", TgaKind::Colour24, Runs::AcrossRows, false, true),
         half},
        {RasCase("SunRaster8MapInHeader", RasKind::Map8), 20},
        {RasCase("SunRaster8MapInMap", RasKind::Map8), 32 + 768 / 2},
        {RasCase("SunRaster8MapRunLengthInRows", RasKind::Map8RunLength), half},
        {ReaderCase{"PnmColour16InHeader", kFormatPnm, [] { return Pnm('6', 65535); }}, 5},
        {ReaderCase{"PnmPlainColourInRows", kFormatPnm, [] { return Pnm('3', 255); }}, half},
    };
    for (const Fail& c : cases) {
        const Bytes bytes = c.read.file();
        // SIZE_MAX stands for half of each file's own size.
        const std::size_t failAt = c.failAt == half ? bytes.size() / 2 : c.failAt;
        for (const SourceRead read : {ReadWhole, ReadSmall}) {
            SCOPED_TRACE(std::string(c.read.name) + (read == ReadWhole ? " whole" : " small"));
            FailingSource source(bytes, failAt);
            CxImage img;
            EXPECT_FALSE(read(img, source, c.read.type));
            EXPECT_STREQ(img.GetLastError(), "cannot read the file");
        }
    }
}

// Headers of 65535 x 65535 pixels, beyond the program's pixel limit, with
// some bytes after them.
std::vector<std::pair<int, Bytes>> OverLimitHeaders() {
    std::vector<std::pair<int, Bytes>> files;
    // A PCX window from 0 to 65534 in both directions, 65535 x 65535 pixels, with 4096 zero bytes
    // after.
    Bytes pcx(128 + 4096, 0);
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    StoreLE<std::uint16_t>(&pcx[8], 65534);
    StoreLE<std::uint16_t>(&pcx[10], 65534);
    pcx[65] = 1;
    StoreLE<std::uint16_t>(&pcx[66], 65534);
    files.emplace_back(kFormatPcx, pcx);
    // TGA type 10 (run-length colour) of 65535 x 65535 at 24 bits, top row first, then 4096 bytes
    // of 0x7F.
    Bytes tga{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0x20};
    tga.resize(tga.size() + 4096, 0x7F);
    files.emplace_back(kFormatTga, tga);
    Bytes ras;
    // A raster of 65535 x 65535 at 8 bits, type 2, followed by 4096 zero bytes.
    for (std::uint32_t v : {0x59A66A95u, 65535u, 65535u, 8u, 0u, 2u, 0u, 0u})
        AppendBE32(ras, v);
    ras.resize(ras.size() + 4096, 0);
    files.emplace_back(kFormatRas, ras);
    const std::string pnm = "P5\n65535 65535\n255\n";
    Bytes pnmBytes(pnm.begin(), pnm.end());
    pnmBytes.resize(pnmBytes.size() + 4096, 0);
    files.emplace_back(kFormatPnm, pnmBytes);
    // WBMP type 0 and header 0, then width and height as multi-byte integers: 0x83 0xFF 0x7F is 3
    // << 14 | 127 << 7 | 127 = 65535.
    Bytes wbmp{0, 0, 0x83, 0xFF, 0x7F, 0x83, 0xFF, 0x7F};
    wbmp.resize(wbmp.size() + 4096, 0);
    files.emplace_back(kFormatWbmp, wbmp);
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    for (std::uint16_t v : {65535, 65535})
        Put16(gif, v);
    // Flags 0, so no global table, then a descriptor of the same 65535 x 65535 size.
    gif.insert(gif.end(), {0, 0, 0, 0x2C});
    for (std::uint16_t v : {0, 0, 65535, 65535})
        Put16(gif, v);
    gif.insert(gif.end(), {0, 8});
    for (int i = 0; i < 16; ++i) {
        gif.push_back(255);
        gif.resize(gif.size() + 255, 0x55);
    }
    gif.insert(gif.end(), {0, 0x3B});
    files.emplace_back(kFormatGif, gif);
    return files;
}

TEST(OverLimit, RefusedNamingTheLimitBeforeTakingMemory) {
    // Each format must refuse the header with "exceeds the limit", both decoded and thumbnailed,
    // with under 64 MB of growth.
    for (const auto& [type, bytes] : OverLimitHeaders()) {
        SCOPED_TRACE(type);
        TempDir dir;
        const fs::path file = dir / "picture";
        WriteFile(file, bytes);
        const ResidentRise rise;
        ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
        CxImage img;
        EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), type));
        EXPECT_NE(std::string(img.GetLastError()).find("exceeds the limit"), std::string::npos)
            << img.GetLastError();
        CxImage thumb;
        EXPECT_FALSE(thumb.LoadForThumb(file.string(), type, 160, 120));
        EXPECT_NE(std::string(thumb.GetLastError()).find("exceeds the limit"), std::string::npos)
            << thumb.GetLastError();
        EXPECT_LT(rise.Kb(), 64 * 1024);
    }
}

// 64 MB of growth at most, for a file of 57 bytes.
constexpr long kOversizedChunkKb = 64 * 1024;

// Each chunk type must be named in the refusal, and the 1 GB length must never be allocated.
TEST(PngOversizedChunk, RefusedAtOnceWithLittleMemory) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"}) {
        SCOPED_TRACE(type);
        const Bytes png = PngWithOversizedChunk(type, 1, 1, 8);
        ASSERT_EQ(png.size(), 57u);
        const ResidentRise rise;
        ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
        CxImage img;
        EXPECT_FALSE(img.Decode(png.data(), png.size(), kFormatPng));
        EXPECT_NE(std::string(img.GetLastError()).find(type), std::string::npos)
            << img.GetLastError();
        // The small read a folder's thumbnails take refuses it alike.
        CxImage thumb;
        EXPECT_FALSE(codecs::DecodePngReduced(thumb, png.data(), png.size(), 1, 1, nullptr));
        EXPECT_NE(std::string(thumb.GetLastError()).find(type), std::string::npos)
            << thumb.GetLastError();
        EXPECT_LT(rise.Kb(), kOversizedChunkKb);
    }
}

// The same PNG as a raw payload, 4 x 3 at 16 bits to match the layout, must fail as BadRawData and
// name the chunk.
TEST(PngOversizedChunk, CameraRawDataRefusedAtOnceWithLittleMemory) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT"}) {
        SCOPED_TRACE(type);
        FffLayout s;
        s.rawPayload = PngWithOversizedChunk(type, static_cast<std::uint32_t>(s.width),
                                             static_cast<std::uint32_t>(s.height), 16);
        const Bytes fff = BuildFff(s);
        const ResidentRise rise;
        ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
        FlirImage img;
        const FlirStatus st = FlirFile::ReadFff(fff, img);
        EXPECT_EQ(st.code, FlirError::BadRawData);
        EXPECT_LT(rise.Kb(), kOversizedChunkKb);
        EXPECT_NE(st.message.find(type), std::string::npos) << st.message;
    }
}

// ---- headers without their pixels -------------------------------------------

// The largest square the default pixel limit allows.
constexpr std::uint16_t kSide = 16384;

void PutBE32(Bytes& b, std::uint32_t v) {
    b.resize(b.size() + 4);
    StoreBE<std::uint32_t>(b.data() + b.size() - 4, v);
}

Bytes BmpHeaderOnly(std::uint32_t header, std::uint16_t bpp, std::uint32_t compression) {
    // A full table for depths up to 8: 256 entries at 8 bits.
    const std::uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    // Core headers take three bytes per entry, so core 8-bit pixels would start at 14 + 12 + 768 =
    // 794.
    const std::uint32_t pixelsAt = 14 + header + (header == 12 ? 3 : 4) * colours;
    Bytes b{'B', 'M'};
    Put32(b, pixelsAt);
    Put32(b, 0);
    Put32(b, pixelsAt);
    Put32(b, header);
    if (header == 12) {
        for (std::uint16_t v : {kSide, kSide, std::uint16_t{1}, bpp})
            Put16(b, v);
    } else {
        Put32(b, kSide);
        Put32(b, kSide);
        Put16(b, 1);
        Put16(b, bpp);
        for (std::uint32_t v : {compression, 0u, 2835u, 2835u, 0u, 0u})
            Put32(b, v);
    }
    // Pads to pixelsAt and stops there, so not one pixel byte follows; the file size field says
    // the same.
    b.resize(pixelsAt);
    return b;
}

// A run-length bitmap of the largest size whose data stops after its lower
// half of rows: refused as cut short, as PIL and ImageMagick refuse it.
Bytes BmpRunLengthCut(std::uint16_t bpp) {
    // Compression 1 at 8 bits and 2 at 4 bits.
    Bytes b = BmpHeaderOnly(40, bpp, bpp == 8 ? 1 : 2);
    for (std::uint32_t y = 0; y < kSide / 2; ++y) {
        // Rows of 16384 pixels take 64 runs of 255 and one of 64, then 0 0 ends the row.
        for (std::uint32_t x = 0; x < kSide; x += 255) {
            b.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(255, kSide - x)));
            // The run's value, (y * 7 + x) cut to a byte.
            b.push_back(static_cast<std::uint8_t>(y * 7 + x));
        }
        b.insert(b.end(), {0, 0});
    }
    return b;
}

Bytes TgaHeaderOnly(std::uint8_t type, std::uint8_t depth) {
    // Types 1 and 9 are colour mapped: 256 entries of 24 bits, written as zeros.
    const bool mapped = type == 1 || type == 9;
    Bytes b{0, mapped ? std::uint8_t{1} : std::uint8_t{0}, type};
    Put16(b, 0);
    Put16(b, mapped ? 256 : 0);
    b.push_back(mapped ? 24 : 0);
    for (std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0}, kSide, kSide})
        Put16(b, v);
    b.push_back(depth);
    // Sixteen and thirty-two bits declare 8 alpha bits alongside the top-row-first bit.
    b.push_back(depth == 16 || depth == 32 ? 0x28 : 0x20);
    b.resize(b.size() + (mapped ? 256 * 3 : 0));
    return b;
}

Bytes PcxHeaderOnly(std::uint8_t planes) {
    Bytes b(128);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // Window from 0 to 16383 in both directions.
    StoreLE<std::uint16_t>(&b[8], kSide - 1);
    StoreLE<std::uint16_t>(&b[10], kSide - 1);
    b[65] = planes;
    StoreLE<std::uint16_t>(&b[66], kSide);
    b[68] = 1;
    return b;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes PnmHeaderOnly(char kind) {
    const bool bits = kind == '1' || kind == '4';
    return Text(std::string("P") + kind + "\n# no pixels\n16384 16384\n" + (bits ? "" : "255\n"));
}

Bytes GifHeaderOnly() {
    Bytes b = Text("GIF89a");
    Put16(b, kSide);
    Put16(b, kSide);
    // A global table of 256 zero entries, then a full-size frame with no flags, code size 8, an
    // immediate terminator and the trailer.
    b.insert(b.end(), {0xF7, 0, 0});
    b.resize(b.size() + 768);
    b.push_back(0x2C);
    for (std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0}, kSide, kSide})
        Put16(b, v);
    b.insert(b.end(), {0, 8, 0, 0x3B});
    return b;
}

// A 1 x 1 frame low on a 65535 x 1023 screen, the file ending after its
// descriptor: 23 bytes.
Bytes GifScreenWithoutFrameData() {
    Bytes b = Text("GIF87a");
    for (std::uint16_t v : {65535, 1023})
        Put16(b, v);
    b.insert(b.end(), {0, 0, 0, 0x2C});
    for (std::uint16_t v : {0, 256, 1, 1})
        Put16(b, v);
    // The descriptor's flags byte, and nothing after it.
    b.push_back(0);
    return b;
}

// A 14648 x 16481 frame off a 10 x 10 screen whose codes are a clear and an
// end only, followed by a comment longer than the least its pixels take.
Bytes GifFrameDataInAComment() {
    Bytes b = Text("GIF89a");
    for (std::uint16_t v : {10, 10})
        Put16(b, v);
    b.insert(b.end(), {0, 0, 0, 0x2C});
    for (std::uint16_t v : {0, 0, 14648, 16481})
        Put16(b, v);
    // 256 and 257 in nine bits each.
    b.insert(b.end(), {0, 8, 3, 0x00, 0x03, 0x02, 0, 0x21, 0xFE});
    // A comment extension of 100 sub-blocks of 255 bytes, 25,500 bytes in all.
    for (int i = 0; i < 100; ++i) {
        b.push_back(255);
        b.resize(b.size() + 255, 'c');
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

Bytes TiffHeaderOnly(std::uint16_t compression) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // 8 header bytes, a 2-byte count, nine 12-byte entries and the next-IFD word, so the strip
    // offset 122 is the file's end.
    const std::uint32_t end = 8 + 2 + 9 * 12 + 4;
    // Width, height, bits, compression, photometric, strip offset, samples, rows per strip and
    // strip byte count, one value each; the byte count claims 1 << 28.
    const Entry entries[] = {{256, 4, kSide},       {257, 4, kSide}, {258, 3, 8},
                             {259, 3, compression}, {262, 3, 1},     {273, 4, end},
                             {277, 3, 1},           {278, 4, kSide}, {279, 4, 1u << 28}};
    Bytes b{'I', 'I', 42, 0};
    Put32(b, 8);
    Put16(b, 9);
    for (const Entry& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.type);
        Put32(b, 1);
        Put32(b, e.value);
    }
    Put32(b, 0);
    return b;
}

// With a few bytes of data when asked: libpng refuses a picture without any.
Bytes PngHeaderOnly(std::uint8_t colour, bool fewBytes = false) {
    // Eight-bit samples at 16384 x 16384 in the given colour type.
    Bytes png = PngHeader(kSide, kSide, 8, colour);
    if (colour == 3)
        Chunk(png, "PLTE", Bytes(768, 0x40));
    if (fewBytes)
        Chunk(png, "IDAT", Deflated(Bytes(64, 0)));
    Chunk(png, "IEND", {});
    return png;
}

// A JPEG of ours with its frame header set to the large size, cut after the
// scan header; marked arithmetic-coded when asked.
Bytes JpegHeaderOnly(bool grey, bool arithmetic = false) {
    // At 8 bits the picture has a grey palette and is written as grey.
    CxImage small = MakeColor(16, 16, grey ? 8 : 24);
    codecs::Bytes jpeg;
    EXPECT_TRUE(codecs::EncodeJpeg(small, jpeg));
    // Walks the marker segments after SOI: FF, the marker, then a big-endian length that counts
    // itself.
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        const std::uint8_t marker = jpeg[i + 1];
        const std::size_t length = LoadBE<std::uint16_t>(&jpeg[i + 2]);
        if (marker == 0xC0) {
            // 0xC9 marks the frame as arithmetic-coded; the header layout stays the same.
            jpeg[i + 1] = arithmetic ? 0xC9 : 0xC0;
            // Height at +5 and width at +7 of the frame segment.
            StoreBE<std::uint16_t>(&jpeg[i + 5], kSide);
            StoreBE<std::uint16_t>(&jpeg[i + 7], kSide);
        }
        if (marker == 0xDA) {
            // Keeps the whole scan header and drops all coded data after it.
            jpeg.resize(i + 2 + length);
            break;
        }
        i += 2 + length;
    }
    return Bytes(jpeg.begin(), jpeg.end());
}

// A codestream in the JP2 boxes of a grey picture of width x height.
Bytes WrapJp2(const Bytes& cs, std::uint32_t width, std::uint32_t height) {
    // The 12-byte signature box, then ftyp, then jp2h holding ihdr and colr, then the codestream
    // box.
    Bytes b{0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    PutBE32(b, 20);
    b.insert(b.end(), {'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    PutBE32(b, 8 + 22 + 15);
    b.insert(b.end(), {'j', 'p', '2', 'h'});
    PutBE32(b, 22);
    b.insert(b.end(), {'i', 'h', 'd', 'r'});
    PutBE32(b, height);
    PutBE32(b, width);
    // One component, 8 bits (stored as 7), compression type 7, colour space known, no IPR.
    b.insert(b.end(), {0, 1, 7, 7, 0, 0});
    PutBE32(b, 15);
    // Method 1 (enumerated), precedence and approximation 0, colour space 17, which is grey.
    b.insert(b.end(), {'c', 'o', 'l', 'r', 1, 0, 0, 0, 0, 0, 17});
    PutBE32(b, static_cast<std::uint32_t>(8 + cs.size()));
    b.insert(b.end(), {'j', 'p', '2', 'c'});
    b.insert(b.end(), cs.begin(), cs.end());
    return b;
}

// A codestream's main header (one grey component, one tile) and its end,
// with no tile in between; wrapped in the JP2 boxes when asked.
Bytes Jpeg2000HeaderOnly(bool boxed) {
    // SOC, then SIZ of length 41 with capabilities 0.
    Bytes cs{0xFF, 0x4F, 0xFF, 0x51, 0, 41, 0, 0};
    // Image and tile both 16384 square with zero offsets, so there is a single tile.
    for (std::uint32_t v : {std::uint32_t{kSide}, std::uint32_t{kSide}, 0u, 0u,
                            std::uint32_t{kSide}, std::uint32_t{kSide}, 0u, 0u})
        PutBE32(cs, v);
    // One component, 8 bits, no subsampling.
    cs.insert(cs.end(), {0, 1, 7, 1, 1});
    cs.insert(cs.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
    cs.insert(cs.end(), {0xFF, 0x5C, 0, 19, 0x40});
    cs.resize(cs.size() + 16, 0x48);
    cs.insert(cs.end(), {0xFF, 0xD9});
    return boxed ? WrapJp2(cs, kSide, kSide) : cs;
}

Bytes RasHeaderOnly(std::uint32_t type) {
    Bytes b;
    for (std::uint32_t v :
         {0x59A66A95u, std::uint32_t{kSide}, std::uint32_t{kSide}, 8u, 0u, type, 0u, 0u})
        PutBE32(b, v);
    return b;
}

Bytes SatHeaderOnly() {
    Bytes b = Text("ORXSAT\r\n");
    for (std::uint16_t v : {std::uint16_t{1}, kSide, kSide, std::uint16_t{0}})
        Put16(b, v);
    AppendLE<float>(b, 0.95f);
    AppendLE<float>(b, 20.0f);
    return b;
}

// The IR file's header block, declaring its largest picture, and its end.
Bytes IrHeaderOnly() {
    Bytes b{'O', 'R', 'X', 'I', 'R', '\r', '\n', 0x1A};
    Put16(b, 1);
    Put16(b, 0);
    // Each block is its tag, a length, the payload, then a CRC over tag and payload.
    const auto block = [&](const char* tag, const Bytes& payload) {
        b.insert(b.end(), tag, tag + 4);
        Put32(b, static_cast<std::uint32_t>(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
        uLong crc = crc32(0L, Z_NULL, 0);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(tag), 4);
        crc = crc32(crc, payload.data(), static_cast<uInt>(payload.size()));
        Put32(b, static_cast<std::uint32_t>(crc));
    };
    Bytes head;
    Put32(head, kSide);
    // 16384 by 8192.
    Put32(head, kSide / 2);
    Put16(head, 8);
    Put16(head, 0);
    Put32(head, 1);
    head.resize(20);
    block("HEAD", head);
    block("IEND", {});
    return b;
}

// A camera record of the largest size, its raw values plain or a PNG, none held.
Bytes FffHeaderOnly(bool png) {
    FffLayout s;
    // 8192 x 8192 is about 67 M pixels, with at most a PNG header to stand for them.
    s.width = s.height = 8192;
    if (png) {
        // A PNG header and its end with no IDAT between.
        Bytes header = PngHeader(8192, 8192, 16, 0);
        Chunk(header, "IEND", {});
        s.rawPayload = header;
    } else {
        s.rawPayload = {0, 0};
    }
    return BuildFff(s);
}

struct EmptyCase {
    const char* name;
    int type;
    std::function<Bytes()> file;
};

void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

class NoAllocationWithoutData : public ::testing::TestWithParam<EmptyCase> {};

// Both reads must fail with a message while growth stays under 64 MB; a 16384 x 16384 picture
// would take 256 MB even at 8 bits.
TEST_P(NoAllocationWithoutData, RefusedWithoutTakingMemoryInTheFullAndTheSmallRead) {
    const EmptyCase& c = GetParam();
    const Bytes bytes = c.file();
    TempDir dir;
    const fs::path file = dir / "picture";
    WriteFile(file, bytes);
    const ResidentRise rise;
    ASSERT_TRUE(rise.Known()) << "the peak resident size cannot be measured here";
    CxImage img;
    EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), c.type));
    EXPECT_STRNE(img.GetLastError(), "");
    CxImage thumb;
    EXPECT_FALSE(thumb.LoadForThumb(file.string(), c.type, 160, 120));
    EXPECT_STRNE(thumb.GetLastError(), "");
    EXPECT_LT(rise.Kb(), kOversizedChunkKb) << img.GetLastError();
}

// In the Wbmp case 0x81 0x80 0x00 is 1 << 14 = 16384, the same size every other header declares.
INSTANTIATE_TEST_SUITE_P(
    Formats, NoAllocationWithoutData,
    ::testing::Values(
        EmptyCase{"Bmp24", kFormatBmp, [] { return BmpHeaderOnly(40, 24, 0); }},
        EmptyCase{"Bmp8RunLength", kFormatBmp, [] { return BmpHeaderOnly(40, 8, 1); }},
        EmptyCase{"Bmp4RunLength", kFormatBmp, [] { return BmpHeaderOnly(40, 4, 2); }},
        EmptyCase{"Bmp8RunLengthCutAtHalf", kFormatBmp, [] { return BmpRunLengthCut(8); }},
        EmptyCase{"Bmp4RunLengthCutAtHalf", kFormatBmp, [] { return BmpRunLengthCut(4); }},
        EmptyCase{"BmpCore8", kFormatBmp, [] { return BmpHeaderOnly(12, 8, 0); }},
        EmptyCase{"TgaMapped", kFormatTga, [] { return TgaHeaderOnly(1, 8); }},
        EmptyCase{"TgaColour24", kFormatTga, [] { return TgaHeaderOnly(2, 24); }},
        EmptyCase{"TgaColour32", kFormatTga, [] { return TgaHeaderOnly(2, 32); }},
        EmptyCase{"TgaGrey", kFormatTga, [] { return TgaHeaderOnly(3, 8); }},
        EmptyCase{"TgaGreyAlpha", kFormatTga, [] { return TgaHeaderOnly(3, 16); }},
        EmptyCase{"TgaMappedRunLength", kFormatTga, [] { return TgaHeaderOnly(9, 8); }},
        EmptyCase{"TgaColourRunLength", kFormatTga, [] { return TgaHeaderOnly(10, 24); }},
        EmptyCase{"TgaGreyRunLength", kFormatTga, [] { return TgaHeaderOnly(11, 8); }},
        EmptyCase{"TgaGreyAlphaRunLength", kFormatTga, [] { return TgaHeaderOnly(11, 16); }},
        EmptyCase{"Pcx8", kFormatPcx, [] { return PcxHeaderOnly(1); }},
        EmptyCase{"Pcx24", kFormatPcx, [] { return PcxHeaderOnly(3); }},
        EmptyCase{"PnmPlainBits", kFormatPnm, [] { return PnmHeaderOnly('1'); }},
        EmptyCase{"PnmPlainGrey", kFormatPnm, [] { return PnmHeaderOnly('2'); }},
        EmptyCase{"PnmPlainColour", kFormatPnm, [] { return PnmHeaderOnly('3'); }},
        EmptyCase{"PnmBits", kFormatPnm, [] { return PnmHeaderOnly('4'); }},
        EmptyCase{"PnmGrey", kFormatPnm, [] { return PnmHeaderOnly('5'); }},
        EmptyCase{"PnmColour", kFormatPnm, [] { return PnmHeaderOnly('6'); }},
        EmptyCase{"Gif", kFormatGif, GifHeaderOnly},
        EmptyCase{"GifScreenWithoutFrameData", kFormatGif, GifScreenWithoutFrameData},
        EmptyCase{"GifFrameDataInAComment", kFormatGif, GifFrameDataInAComment},
        EmptyCase{"TiffPlain", kFormatTif, [] { return TiffHeaderOnly(1); }},
        EmptyCase{"TiffDeflate", kFormatTif, [] { return TiffHeaderOnly(8); }},
        EmptyCase{"PngColourAlpha", kFormatPng, [] { return PngHeaderOnly(6); }},
        EmptyCase{"PngPalette", kFormatPng, [] { return PngHeaderOnly(3); }},
        EmptyCase{"PngColourAlphaFewBytes", kFormatPng, [] { return PngHeaderOnly(6, true); }},
        EmptyCase{"JpegGrey", kFormatJpg, [] { return JpegHeaderOnly(true); }},
        EmptyCase{"JpegColour", kFormatJpg, [] { return JpegHeaderOnly(false); }},
        EmptyCase{"JpegArithmetic", kFormatJpg, [] { return JpegHeaderOnly(false, true); }},
        EmptyCase{"Jpeg2000Codestream", kFormatJpc, [] { return Jpeg2000HeaderOnly(false); }},
        EmptyCase{"Jpeg2000", kFormatJp2, [] { return Jpeg2000HeaderOnly(true); }},
        EmptyCase{"Pgx", kFormatPgx, [] { return Text("PG ML + 8 16384 16384\n"); }},
        EmptyCase{"SunRaster", kFormatRas, [] { return RasHeaderOnly(1); }},
        EmptyCase{"SunRasterRunLength", kFormatRas, [] { return RasHeaderOnly(2); }},
        EmptyCase{"Wbmp", kFormatWbmp,
                  [] { return Bytes{0, 0, 0x81, 0x80, 0x00, 0x81, 0x80, 0x00}; }},
        EmptyCase{"IrFile", kFormatIr, IrHeaderOnly},
        EmptyCase{"SatFile", kFormatSat, SatHeaderOnly},
        EmptyCase{"FffPlainRawValues", kFormatFff, [] { return FffHeaderOnly(false); }},
        EmptyCase{"FffPngRawValues", kFormatFff, [] { return FffHeaderOnly(true); }},
        EmptyCase{"FlirJpegPngRawValues", kFormatJpg,
                  [] { return WrapJpeg(SplitFlir(FffHeaderOnly(true), 2)); }}));

// ---- JPEG 2000 headers of more tiles than their bytes hold -------------------

// SOC and a SIZ of width x height in tiles of tileWidth x tileHeight, of
// components of 8 bits.
Bytes Jpeg2000Siz(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                  std::uint32_t tileHeight, std::uint16_t components = 1) {
    // Lsiz is 38 plus 3 per component: 41 for one, 49190 for 16384.
    Bytes cs{0xFF, 0x4F, 0xFF, 0x51};
    cs.resize(cs.size() + 2);
    StoreBE<std::uint16_t>(&cs[4], static_cast<std::uint16_t>(38 + 3 * components));
    cs.insert(cs.end(), {0, 0});
    for (std::uint32_t v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        PutBE32(cs, v);
    cs.insert(cs.end(), {static_cast<std::uint8_t>(components >> 8),
                         static_cast<std::uint8_t>(components & 0xFF)});
    for (std::uint16_t c = 0; c < components; ++c)
        cs.insert(cs.end(), {7, 1, 1});
    return cs;
}

// The coding style of five levels, one layer, and plain quantisation; a
// tile-part of tile 0 with `data` bytes after its SOD; the end.
void Jpeg2000Tail(Bytes& cs, std::size_t data) {
    cs.insert(cs.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 1});
    cs.insert(cs.end(), {0xFF, 0x5C, 0, 19, 0x40});
    cs.resize(cs.size() + 16, 0x48);
    // SOT of tile 0 with length 10. Psot = 14 + data covers the SOT segment, SOD and the data,
    // followed by part 0 of 1.
    cs.insert(cs.end(), {0xFF, 0x90, 0, 10, 0, 0});
    PutBE32(cs, static_cast<std::uint32_t>(14 + data));
    cs.insert(cs.end(), {0, 1, 0xFF, 0x93});
    cs.resize(cs.size() + data, 0);
    cs.insert(cs.end(), {0xFF, 0xD9});
}

Bytes FromHex(const std::string& hex) {
    // Pairs of hex digits to bytes; an odd last digit is dropped.
    Bytes b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

struct TileCase {
    const char* name;
    int type;
    std::function<Bytes()> file;
    const char* reason; // a word of the refusal
};

void PrintTo(const TileCase& c, std::ostream* os) {
    *os << c.name;
}

class Jpeg2000Tiles : public ::testing::TestWithParam<TileCase> {};

// OpenJPEG sets up every tile's coding parameters, several kilobytes each,
// as it reads a header: a codestream that cannot hold a tile-part of each
// tile, or declares more components than are read, is refused from its SIZ
// before OpenJPEG sees it, by the full and the small read.
TEST_P(Jpeg2000Tiles, RefusedFromTheSizeMarkerWithoutTakingMemory) {
    const TileCase& c = GetParam();
    const Bytes bytes = c.file();
    TempDir dir;
    const fs::path file = dir / "picture";
    WriteFile(file, bytes);
    CxImage img, thumb;
    std::int64_t peak = 0;
    {
        // Both reads run inside one HeapPeak scope, so the 1 MB bound covers the larger of the
        // two.
        HeapPeak heap;
        EXPECT_FALSE(img.Decode(bytes.data(), bytes.size(), c.type));
        EXPECT_FALSE(thumb.LoadForThumb(file.string(), c.type, 160, 120));
        peak = heap.Peak();
    }
    EXPECT_NE(std::string(img.GetLastError()).find(c.reason), std::string::npos)
        << img.GetLastError();
    EXPECT_NE(std::string(thumb.GetLastError()).find(c.reason), std::string::npos)
        << thumb.GetLastError();
    // The file's bytes and the error texts.
    if (HeapPeak::Measurable())
        EXPECT_LT(peak, std::int64_t{1} << 20);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Jpeg2000Tiles,
    ::testing::Values(
        // 8 x 65535 in tiles of 4 x 4: 32768 tiles in 45 bytes.
        TileCase{"SizAlone", kFormatJpc,
                 [] {
                     return FromHex("ff4fff5100290100000000080000ffff0000000000000000000000040000"
                                    "0004000000000000000000010f0101");
                 },
                 "truncated"},
        TileCase{"SizAloneInAJp2File", kFormatJp2,
                 [] { return WrapJp2(Jpeg2000Siz(8, 65535, 4, 4), 8, 65535); }, "truncated"},
        // 253 x 4096 in tiles of 8 x 6, the header ended.
        TileCase{"SizAndEnd", kFormatJpc,
                 [] {
                     // 253 x 4096 in tiles of 8 x 6 is 32 x 683 = 21856 tiles.
                     Bytes cs = Jpeg2000Siz(253, 4096, 8, 6);
                     cs.insert(cs.end(), {0xFF, 0xD9});
                     return cs;
                 },
                 "truncated"},
        // One tile-part of 100 bytes for 21856 tiles.
        TileCase{"OneTilePartOfMany", kFormatJpc,
                 [] {
                     Bytes cs = Jpeg2000Siz(253, 4096, 8, 6);
                     Jpeg2000Tail(cs, 100);
                     return cs;
                 },
                 "truncated"},
        // 16384 components of four tiles, with bytes enough for them.
        TileCase{"ManyComponents", kFormatJpc,
                 [] {
                     Bytes cs = Jpeg2000Siz(128, 128, 64, 64, 16384);
                     Jpeg2000Tail(cs, 100);
                     return cs;
                 },
                 "components"}));

} // namespace
