/*
 * Reads a TGA picture: an 18-byte header, an id field and an optional colour map, then pixels
 * stored plain or run-length. ReadTga copies the header and ReadPixels checks the type and depth,
 * builds a 256-entry palette for mapped pictures, and turns each stored pixel into an output row
 * of 8, 24 or 32 bits. It begins RowOut with the turn named by the descriptor's corner bits and
 * commits each row as soon as it fills. Only frame 0 can be read.
 */
#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/ByteSource.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowOut.h"

#include <algorithm>
#include <array>
#include <string>

namespace codecs {
namespace {

// Reports a zero-based row as one-based: row index 9 of 100 reads "row 10 of 100 missing". It
// returns whatever Fail returns.
bool Cut(CxImage& image, std::uint64_t row, std::uint64_t height) {
    return image.Fail("TGA: pixel data truncated (row " + std::to_string(row + 1) + " of " +
                      std::to_string(height) + " missing)");
}

constexpr std::size_t kHeader = 18;

// Colour-mapped (8-bit indexes), true colour of 15, 16, 24 or 32 bits, 8-bit
// grey and grey with alpha, plain or run-length. Run-length packets may
// cross rows; rows start from the corner the descriptor names.
bool ReadPixels(CxImage& image, const std::uint8_t* head, ByteSource& bytes, RowOut& out) {
    const std::size_t size = bytes.Size();
    const std::uint8_t idLength = head[0];
    const std::uint8_t mapType = head[1];
    const std::uint8_t type = head[2];
    const std::uint32_t mapFirst = LoadLE<std::uint16_t>(head + 3);
    const std::uint32_t mapLength = LoadLE<std::uint16_t>(head + 5);
    const std::uint8_t mapBits = head[7];
    const std::uint32_t width = LoadLE<std::uint16_t>(head + 12);
    const std::uint32_t height = LoadLE<std::uint16_t>(head + 14);
    const std::uint8_t depth = head[16];
    const bool fromRight = (head[17] & 0x10) != 0;
    const bool fromTop = (head[17] & 0x20) != 0;
    // Types 9 to 11 are the run-length forms of 1 to 3, so subtracting 8 gives the kind: type 10
    // is run-length true colour.
    const bool rle = type >= 9;
    const std::uint8_t kind = rle ? type - 8 : type;
    const bool mapped = kind == 1, colour = kind == 2, grey = kind == 3;
    if (!mapped && !colour && !grey) {
        return image.Fail("TGA: image type " + std::to_string(type) + " is not read");
    }
    if ((mapped && (depth != 8 || mapType != 1 ||
                    (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))) ||
        (colour && depth != 15 && depth != 16 && depth != 24 && depth != 32) ||
        (grey && depth != 8 && depth != 16)) {
        return image.Fail("TGA: " + std::to_string(depth) + "-bit pixels of image type " +
                          std::to_string(type) + " are not read");
    }
    if (image.GetFrame() > 0) {
        return image.Fail("TGA: the file has 1 images, image " +
                          std::to_string(image.GetFrame() + 1) + " asked");
    }
    if (!image.CheckSize(width, height, "TGA")) {
        return false;
    }
    // Map entry size in whole bytes: 15 or 16 bits take 2, 24 take 3, 32 take 4.
    const std::size_t entryBytes = (mapBits + 7u) / 8u;
    const std::size_t mapAt = kHeader + idLength;
    // Pixels start after the header, the id field and any map: no id and 256 entries of 24 bits
    // gives 18 + 768 = 786.
    std::size_t pos = mapAt + (mapType == 1 ? mapLength * entryBytes : 0);
    if (pos > size) {
        return image.Fail("TGA: truncated header");
    }
    // Both sides are at most 65535, so the product fits in 64 bits.
    const std::uint64_t total = std::uint64_t{width} * height;
    const std::size_t px = (depth + 7u) / 8u;
    // A run-length packet gives at most 128 pixels for its header and one pixel.
    if (!DataCanHold(image, "TGA", size - pos, rle ? (total + 127) / 128 * (1 + px) : total * px,
                     width, height)) {
        return false;
    }
    // Colours of 15 and 16 bits: five bits each, red highest; the top bit,
    // an overlay flag in most files, is not taken for alpha.
    const auto five = [](unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); };
    // The 16-bit word is little-endian. RGBQUAD is blue, green, red, so the low five bits are
    // blue: 0x7C00 gives red 255 and the others 0.
    const auto colourOf = [&](const std::uint8_t* s, unsigned bits) {
        if (bits <= 16) {
            const unsigned v = LoadLE<std::uint16_t>(s);
            return RGBQUAD{five(v & 31), five(v >> 5 & 31), five(v >> 10 & 31), 255};
        }
        // 24- and 32-bit pixels already lie as blue, green, red and alpha.
        return RGBQUAD{s[0], s[1], s[2], bits == 32 ? s[3] : std::uint8_t{255}};
    };
    // Alpha is taken where the descriptor says the pixels carry it.
    const bool alphaBits = (head[17] & 0x0F) != 0;
    // Grey of 16 bits is grey and alpha, whatever the descriptor says.
    bool alpha = (colour && depth == 32 && alphaBits) || (grey && depth == 16);
    // Indexes the map does not cover stay opaque black.
    std::vector<RGBQUAD> map;
    if (mapped) {
        map.assign(256, RGBQUAD{0, 0, 0, 255});
        // A file cut or failing since it was opened holds less than its size.
        const std::uint8_t* entries = bytes.At(mapAt, mapLength * entryBytes);
        if (entries == nullptr) {
            return image.Fail("TGA: the colour map is cut short");
        }
        for (std::uint32_t i = 0; i < mapLength; ++i) {
            const std::uint32_t index = mapFirst + i;
            // Entries whose index would pass 255 are skipped, since an 8-bit pixel cannot name
            // them.
            if (index < 256) {
                map[index] = colourOf(entries + i * entryBytes, mapBits);
                // A single non-opaque 32-bit entry switches the whole picture to 32 bits with
                // alpha, with colours expanded from the map.
                alpha |= mapBits == 32 && alphaBits && map[index].rgbReserved != 255;
            }
        }
    }
    // Without alpha, grey and mapped pictures stay 8-bit and true colour becomes 24-bit. 16-bit
    // grey always has alpha and becomes 32-bit.
    const std::uint32_t bpp = alpha ? 32 : (colour ? 24 : 8);
    if (mapped && !alpha) {
        for (unsigned i = 0; i < 256; ++i) {
            RGBQUAD c = map[i];
            c.rgbReserved = 0;
            out.SetPaletteColor(static_cast<std::uint8_t>(i), c);
        }
    }
    // TGA rows run bottom-up unless fromTop is set, and columns run right-to-left when fromRight
    // is set.
    if (!out.Begin(width, height, bpp, kFormatTga, RowShrink::Turn{false, !fromTop, fromRight})) {
        return false;
    }
    const unsigned step = bpp / 8;
    std::uint32_t x = 0, y = 0;
    std::uint8_t* row = nullptr;
    // Pixels in stored order; rows are handed on as they fill.
    const auto put = [&](const std::uint8_t* s) {
        if (x == 0) {
            row = out.Row(y);
        }
        std::uint8_t* p = row + step * std::size_t{x};
        if (step == 1) {
            *p = s[0];
        } else {
            // At this depth a grey pixel is always 16-bit, with grey in s[0] and alpha in s[1].
            const RGBQUAD c = mapped ? map[s[0]]
                              : grey ? RGBQUAD{s[0], s[0], s[0], s[1]}
                                     : colourOf(s, depth);
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            if (step == 4) {
                p[3] = c.rgbReserved;
            }
        }
        // Run-length packets may cross rows, so each row is committed on its last pixel, not at
        // the end of a packet.
        if (++x == width) {
            out.Commit(y);
            x = 0;
            ++y;
        }
    };
    std::uint64_t nextStep = 0;
    for (std::uint64_t i = 0; i < total;) {
        // Progress is reported about every 64 rows; because packets vary in size, the check fires
        // at the first packet that reaches the mark.
        if (i >= nextStep) {
            if (!image.Step(i / width, height)) {
                return false;
            }
            nextStep = i + 64ull * width;
        }
        // Plain data is read one row, or whatever remains, per pass.
        std::uint64_t count = std::min<std::uint64_t>(width, total - i);
        bool repeat = false;
        if (rle) {
            const std::uint8_t* packet = bytes.At(pos, 1);
            if (packet == nullptr) {
                return Cut(image, i / width, height);
            }
            repeat = (*packet & 0x80) != 0;
            // In a packet header the top bit means repeat and the low seven bits are count - 1:
            // 0x85 gives one pixel six times, 0x05 gives six stored pixels. Clamping keeps the
            // last packet from passing the final row.
            count = std::min<std::uint64_t>((*packet & 0x7F) + 1u, total - i);
            ++pos;
        }
        // A repeat packet stores its pixel only once.
        const std::size_t held = repeat ? px : px * static_cast<std::size_t>(count);
        const std::uint8_t* s = bytes.At(pos, held);
        if (s == nullptr) {
            return Cut(image, i / width, height);
        }
        for (std::uint64_t k = 0; k < count; ++k) {
            put(repeat ? s : s + k * px);
        }
        pos += held;
        i += count;
    }
    out.Finish();
    image.SetNumFrames(1);
    return true;
}

} // namespace

bool ReadTga(CxImage& image, ByteSource& bytes, RowOut& out) {
    const std::uint8_t* header = bytes.At(0, kHeader);
    if (header == nullptr) {
        return image.Fail("TGA: truncated header");
    }
    // Kept apart from the source, whose window moves on.
    std::array<std::uint8_t, kHeader> head{};
    // Copies the header before reading on, since the window ByteSource returns may move.
    std::copy_n(header, kHeader, head.begin());
    return ReadPixels(image, head.data(), bytes, out);
}

bool ReadTga(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    MemorySource bytes(data, size);
    return ReadTga(image, bytes, out);
}

bool DecodeTga(CxImage& image, const std::uint8_t* data, std::size_t size) {
    RowOut out(image);
    return ReadTga(image, data, size, out);
}

} // namespace codecs
