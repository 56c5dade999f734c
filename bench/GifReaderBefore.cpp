// The GIF reader as it drew a screen of several frames before it drew it a
// row at a time: every frame one after the other on the whole screen, each
// decoded on fixed tables. Kept unchanged but for its name as the reference
// of the GIF benchmark.

#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowOut.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace codecs::before {
namespace {

// Describes one image in the file as Walk finds it: its rectangle on the screen, its colour table
// (the global one unless it has its own), and the transparency and disposal taken from the control
// extension just before it. data is the offset of the code size byte, so decoding can start there
// later without walking the file again.
struct Frame {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const std::uint8_t* palette = nullptr; // red, green, blue
    unsigned colours = 0;
    int transparent = -1;
    unsigned disposal = 0;
    std::size_t data = 0; // the code size byte
};

struct GifFile {
    std::uint32_t screenWidth = 0, screenHeight = 0;
    unsigned background = 0;
    const std::uint8_t* palette = nullptr;
    unsigned colours = 0;
    // The frames up to the one asked; of the others only their number and
    // the least bytes their pixels take.
    std::vector<Frame> frames;
    // count counts every image descriptor met, kept or not, so the frame range can be checked and
    // the number of frames reported even though frames stops at the one asked.
    std::size_t count = 0;
    // The fewest bytes the file must hold for all of its frames' pixels. Each frame needs at least
    // one code per 4096 pixels, at three bits each. For example, a 64 x 64 frame is 4096 pixels,
    // which is one code, or 3 bits, counted as 1 byte.
    std::uint64_t least = 0;
};

// Skips a chain of sub-blocks from pos; false where the file ends inside it.
bool SkipBlocks(const std::uint8_t* data, std::size_t size, std::size_t& pos) {
    // Each sub-block starts with its length byte, and a zero length ends the chain. pos can step
    // past size on a long length; the loop then ends and the chain counts as cut.
    while (pos < size) {
        const std::uint8_t n = data[pos++];
        if (n == 0) {
            return true;
        }
        pos += n;
    }
    return false;
}

// Walks the file's blocks without decoding any. A file that ends early
// keeps the frames before; a frame cut short is kept to fail when decoded.
bool Walk(CxImage& image, const std::uint8_t* data, std::size_t size, std::size_t keep,
          GifFile& gif) {
    // 13 bytes are the six-byte signature and the seven-byte screen descriptor that are read
    // below.
    if (size < 13 || (std::string_view(reinterpret_cast<const char*>(data), 6) != "GIF87a" &&
                      std::string_view(reinterpret_cast<const char*>(data), 6) != "GIF89a")) {
        return image.Fail("GIF: not a GIF file");
    }
    gif.screenWidth = LoadLE<std::uint16_t>(data + 6);
    gif.screenHeight = LoadLE<std::uint16_t>(data + 8);
    gif.background = data[11];
    std::size_t pos = 13;
    // Bit 7 of the packed byte marks a global table. Its low three bits give 2 << n colours: 7
    // gives 256 colours, which is 768 bytes.
    if ((data[10] & 0x80) != 0) {
        gif.colours = 2u << (data[10] & 7);
        if (!InRange(size, pos, 3 * gif.colours)) {
            return image.Fail("GIF: the colour table is cut short");
        }
        gif.palette = data + pos;
        pos += 3 * gif.colours;
    }
    int transparent = -1;
    unsigned disposal = 0;
    while (pos < size) {
        const std::uint8_t block = data[pos++];
        if (block == 0x3B) {
            break;
        }
        if (block == 0x21) {
            if (pos >= size) {
                break;
            }
            const std::uint8_t label = data[pos++];
            // pos is at the extension's size byte. The packed byte after it holds the disposal in
            // bits 2 to 4 and the transparent flag in bit 0. The transparent index comes after the
            // two delay bytes. SkipBlocks then steps over this block and the terminator.
            if (label == 0xF9 && InRange(size, pos, 5) && data[pos] >= 4) {
                disposal = (data[pos + 1] >> 2) & 7u;
                transparent = (data[pos + 1] & 1) != 0 ? data[pos + 4] : -1;
            }
            if (!SkipBlocks(data, size, pos)) {
                break;
            }
            continue;
        }
        // An image descriptor needs 9 bytes: left, top, width and height as 16-bit little-endian
        // values, then the packed flags.
        if (block != 0x2C || !InRange(size, pos, 9)) {
            break; // anything else ends the pictures
        }
        Frame f;
        f.left = LoadLE<std::uint16_t>(data + pos);
        f.top = LoadLE<std::uint16_t>(data + pos + 2);
        f.width = LoadLE<std::uint16_t>(data + pos + 4);
        f.height = LoadLE<std::uint16_t>(data + pos + 6);
        const std::uint8_t flags = data[pos + 8];
        f.interlaced = (flags & 0x40) != 0;
        pos += 9;
        f.palette = gif.palette;
        f.colours = gif.colours;
        if ((flags & 0x80) != 0) {
            f.colours = 2u << (flags & 7);
            if (!InRange(size, pos, 3 * f.colours)) {
                return image.Fail("GIF: a colour table is cut short");
            }
            f.palette = data + pos;
            pos += 3 * f.colours;
        }
        // A control extension applies only to the next image, so both values go back to their
        // defaults once they are used.
        f.transparent = transparent;
        f.disposal = disposal;
        transparent = -1;
        disposal = 0;
        f.data = pos;
        if (!image.CheckSize(f.width, f.height, "GIF")) {
            return false;
        }
        // A code of three bits or more gives at most 4096 pixels.
        gif.least += ((std::uint64_t{f.width} * f.height + 4095) / 4096 * 3 + 7) / 8;
        // Keeps frames 0 through keep, the frame asked, and only counts the ones after it.
        if (gif.count++ <= keep) {
            gif.frames.push_back(f);
        }
        // Steps over the code size byte, which f.data still points to, before skipping the pixel
        // sub-blocks.
        ++pos;
        if (!SkipBlocks(data, size, pos)) {
            break;
        }
    }
    if (gif.frames.empty()) {
        return image.Fail("GIF: the file holds no picture");
    }
    return true;
}

// Decodes a frame's codes into its indexes, rows handed to `row` as they are
// finished (in the order an interlaced frame stores them). Pixels after an
// early end code stay 0; a file that ends first fails.
template <class RowFn>
bool DecodeFrame(CxImage& image, const std::uint8_t* data, std::size_t size, const Frame& f,
                 std::vector<std::uint8_t>& line, RowFn row) {
    std::size_t pos = f.data;
    if (pos >= size) {
        return image.Fail("GIF: pixel data truncated");
    }
    // Code sizes outside 1 to 11 would put the first table entry or the first code width out of
    // the 4096-entry, 12-bit range. For example, 8 gives clear 256, end 257, first new entry 258,
    // and codes of 9 bits.
    const unsigned minSize = data[pos++];
    if (minSize < 1 || minSize > 11) {
        return image.Fail("GIF: code size " + std::to_string(minSize) + " is not valid");
    }
    const unsigned clear = 1u << minSize, endCode = clear + 1;
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    // One slot more than the table, for the extra first byte pushed in the code == next case on
    // top of a full-length string.
    std::array<std::uint8_t, 4097> stack{};
    for (unsigned i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
    }
    unsigned codeSize = minSize + 1, next = clear + 2;
    int old = -1;
    std::uint8_t first = 0;
    std::size_t blockLeft = 0;
    bool blocksEnded = false;
    std::uint32_t bits = 0;
    unsigned held = 0;
    // The next code; false at the end of the blocks, with cut set where the
    // file ended before them.
    bool cut = false;
    // Codes are read low bit first across sub-blocks. A zero length byte ends the codes normally,
    // but running out of file sets cut.
    const auto readCode = [&](unsigned& code) {
        while (held < codeSize) {
            if (blockLeft == 0) {
                if (blocksEnded) {
                    return false;
                }
                if (pos >= size) {
                    cut = true;
                    return false;
                }
                blockLeft = data[pos++];
                if (blockLeft == 0) {
                    blocksEnded = true;
                    return false;
                }
            }
            if (pos >= size) {
                cut = true;
                return false;
            }
            bits |= std::uint32_t{data[pos++]} << held;
            held += 8;
            --blockLeft;
        }
        code = bits & ((1u << codeSize) - 1);
        bits >>= codeSize;
        held -= codeSize;
        return true;
    };
    const std::uint64_t total = std::uint64_t{f.width} * f.height;
    std::uint64_t done = 0;
    std::uint32_t x = 0, y = 0;
    std::fill(line.begin(), line.end(), 0);
    // Rows are handed on in the order they are decoded. y counts decoded rows, not stored rows, so
    // the caller maps them through RowOrder.
    const auto emit = [&](std::uint8_t index) {
        line[x] = index;
        ++done;
        if (++x == f.width) {
            x = 0;
            row(y++, line.data());
        }
    };
    while (done < total) {
        unsigned code = 0;
        if (!readCode(code)) {
            break;
        }
        if (code == clear) {
            codeSize = minSize + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (code == endCode) {
            break;
        }
        // After a clear, the first code must be a literal. It only starts the chain, and no entry
        // is added for it.
        if (old < 0) {
            if (code >= clear) {
                break; // damaged: a string before any was made
            }
            first = static_cast<std::uint8_t>(code);
            emit(first);
            old = static_cast<int>(code);
            continue;
        }
        // A code equal to next is the string not yet in the table: old's string followed by its
        // own first byte.
        if (code > next) {
            break; // damaged
        }
        const unsigned in = code;
        std::size_t depth = 0;
        if (code == next) {
            stack[depth++] = first;
            code = static_cast<unsigned>(old);
        }
        // The prefix chain is walked back to a literal, pushing suffixes last first, so the stack
        // pops them in pixel order.
        while (code > endCode) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[depth++] = first;
        if (next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(old);
            suffix[next] = first;
            ++next;
            // The width grows when next reaches the next power of two. For example, a 9-bit code
            // size moves to 10 when next reaches 512. Width stays at 12 bits once the table is
            // full.
            if (next == (1u << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        }
        old = static_cast<int>(in);
        // Bytes past the frame's pixel count are dropped.
        while (depth > 0 && done < total) {
            emit(stack[--depth]);
        }
    }
    // Only a file that ends inside the data fails. An end code or a zero block that comes early
    // leaves the remaining pixels at 0.
    if (done < total && cut) {
        return image.Fail("GIF: pixel data truncated (" + std::to_string(done) + " of " +
                          std::to_string(total) + " pixels)");
    }
    // Pixels the codes left out are 0.
    std::fill(line.begin() + x, line.end(), 0);
    // Sends the partly decoded row, then zero rows until the frame's height, so every row reaches
    // the caller.
    if (x > 0) {
        row(y++, line.data());
        std::fill(line.begin(), line.end(), 0);
    }
    while (y < f.height) {
        row(y++, line.data());
    }
    return true;
}

// The stored row a frame's n-th decoded row is.
struct RowOrder {
    bool interlaced;
    std::uint32_t height;
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, then every 2nd from 1. For height 10, the passes hold 2, 1, 2 and 5 rows, so n = 3 falls
    // in pass 2 as row 2.
    std::uint32_t operator()(std::uint32_t n) const {
        if (!interlaced) {
            return n;
        }
        static constexpr std::uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            const std::uint32_t rows =
                height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
            if (n < rows) {
                return kStart[pass] + n * kStep[pass];
            }
            n -= rows;
        }
        // Any n past all the passes maps to the last row.
        return height - 1;
    }
};

// With no table, an index is shown as the grey of that value. An index beyond the table shows as
// black. The table's red, green, blue order is reversed into RGBQUAD's blue-first fields.
RGBQUAD PaletteColour(const Frame& f, unsigned index) {
    if (f.palette == nullptr) {
        const auto grey = static_cast<std::uint8_t>(index);
        return RGBQUAD{grey, grey, grey, 0};
    }
    if (index >= f.colours) {
        return RGBQUAD{0, 0, 0, 0};
    }
    const std::uint8_t* c = f.palette + 3 * index;
    return RGBQUAD{c[2], c[1], c[0], 0};
}

// Writes a single frame as 8-bit indexes through RowOut, which may shrink it. All 256 palette
// entries are set, so any index found in the codes has a colour.
bool DecodeStored(CxImage& image, const std::uint8_t* data, std::size_t size, const Frame& f,
                  RowOut& out) {
    for (unsigned i = 0; i < 256; ++i) {
        out.SetPaletteColor(static_cast<std::uint8_t>(i), PaletteColour(f, i));
    }
    // Transparency is set only when the index names a colour the frame has.
    if (f.transparent >= 0 &&
        (f.palette == nullptr || static_cast<unsigned>(f.transparent) < f.colours)) {
        out.SetTransIndex(f.transparent);
    }
    if (!out.Begin(f.width, f.height, 8, kFormatGif, {})) {
        return false;
    }
    const RowOrder order{f.interlaced, f.height};
    std::vector<std::uint8_t> line(f.width);
    // A shrink takes rows in order: an interlaced frame's indexes are
    // gathered first.
    std::vector<std::uint8_t> gathered;
    // A shrinking RowOut needs rows top to bottom. An interlaced frame is therefore held whole
    // first, and rows are written straight through otherwise.
    const bool gather = f.interlaced && out.Reduced();
    if (gather) {
        gathered.resize(std::size_t{f.width} * f.height);
    }
    const bool ok =
        DecodeFrame(image, data, size, f, line, [&](std::uint32_t n, const std::uint8_t* src) {
            const std::uint32_t y = order(n);
            if (gather) {
                std::copy_n(src, f.width, gathered.data() + std::size_t{y} * f.width);
            } else {
                std::copy_n(src, f.width, out.Row(y));
                out.Commit(y);
            }
            // Progress is reported every 64 decoded rows, and its result is not used here.
            if ((n & 63) == 0) {
                (void)image.Step(n, f.height);
            }
        });
    // Gathered rows are written only after a successful decode. Finish runs either way.
    for (std::uint32_t y = 0; ok && gather && y < f.height; ++y) {
        std::copy_n(gathered.data() + std::size_t{y} * f.width, f.width, out.Row(y));
        out.Commit(y);
    }
    out.Finish();
    return ok;
}

// Draws frames 0 .. chosen on the screen, as blue, green, red, alpha.
bool DecodeComposed(CxImage& image, const std::uint8_t* data, std::size_t size, const GifFile& gif,
                    std::size_t chosen) {
    // A zero screen size falls back to the first frame's size.
    std::uint32_t w = gif.screenWidth, h = gif.screenHeight;
    if (w == 0 || h == 0) {
        w = gif.frames[0].width;
        h = gif.frames[0].height;
    }
    if (!image.CheckSize(w, h, "GIF")) {
        return false;
    }
    RGBQUAD background{0, 0, 0, 0};
    if (gif.palette != nullptr && gif.background < gif.colours) {
        const std::uint8_t* c = gif.palette + 3 * gif.background;
        background = RGBQUAD{c[2], c[1], c[0], 0};
    }
    // The background is opaque unless the first frame has a transparent colour.
    background.rgbReserved = gif.frames[0].transparent >= 0 ? 0 : 255;
    // The screen is clear where the first frame has a transparent colour
    // or an earlier frame is cleared away; otherwise every pixel is opaque.
    bool alpha = background.rgbReserved == 0;
    // A frame drawn before the chosen one that clears to the background leaves clear pixels, so
    // the screen then needs alpha. The chosen frame's own disposal never applies.
    for (std::size_t k = 0; k < chosen; ++k) {
        alpha |= gif.frames[k].disposal == 2;
    }
    const std::size_t px = alpha ? 4 : 3;
    if (!image.Create(w, h, alpha ? 32 : 24, kFormatGif, false)) {
        return false;
    }
    // Copies px bytes of the RGBQUAD starting at blue, so a 24-bit screen takes blue, green and
    // red and drops alpha.
    const auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                          RGBQUAD c) {
        if (x0 >= x1) {
            return;
        }
        // One row of the colour, copied into each.
        std::vector<std::uint8_t> span(px * (x1 - x0));
        for (std::size_t x = 0; x < x1 - x0; ++x) {
            std::copy_n(&c.rgbBlue, px, span.data() + px * x);
        }
        for (std::uint32_t y = y0; y < y1; ++y) {
            std::copy(span.begin(), span.end(), image.GetBits(image.GetYFlip(y)) + px * x0);
        }
    };
    fill(0, 0, w, h, background);
    std::vector<std::uint8_t> saved;
    for (std::size_t k = 0; k <= chosen; ++k) {
        const Frame& f = gif.frames[k];
        // The frame's rectangle is clipped to the screen. A frame that lies wholly off it gets an
        // empty span and draws nothing.
        const std::uint32_t x0 = std::min(f.left, w), y0 = std::min(f.top, h);
        const std::uint32_t x1 = std::min(f.left + f.width, w), y1 = std::min(f.top + f.height, h);
        // What a frame that puts back the screen before it covers.
        const bool restore = f.disposal == 3 && k < chosen;
        if (restore) {
            saved.resize(std::size_t{x1 - x0} * (y1 - y0) * px);
            for (std::uint32_t y = y0; y < y1; ++y) {
                std::copy_n(image.GetBits(image.GetYFlip(y)) + px * x0, px * (x1 - x0),
                            saved.data() + std::size_t{y - y0} * (x1 - x0) * px);
            }
        }
        std::array<RGBQUAD, 256> colours{};
        for (unsigned i = 0; i < 256; ++i) {
            colours[i] = PaletteColour(f, i);
            colours[i].rgbReserved = 255;
        }
        const RowOrder order{f.interlaced, f.height};
        std::vector<std::uint8_t> line(f.width);
        const bool ok =
            DecodeFrame(image, data, size, f, line, [&](std::uint32_t n, const std::uint8_t* src) {
                // Decoded rows are offset by the frame's top, and rows below the screen are
                // dropped.
                const std::uint32_t y = f.top + order(n);
                if (y >= h) {
                    return;
                }
                std::uint8_t* row = image.GetBits(image.GetYFlip(y));
                for (std::uint32_t x = x0; x < x1; ++x) {
                    const std::uint8_t index = src[x - f.left];
                    // A transparent index leaves the pixel below unchanged. When there is no
                    // transparency, -1 never equals a byte index.
                    if (index != f.transparent) {
                        std::copy_n(&colours[index].rgbBlue, px, row + px * x);
                    }
                }
            });
        if (!ok) {
            return false;
        }
        // After drawing, disposal 2 clears the frame's rectangle to the background with alpha 0,
        // and disposal 3 copies back the saved area.
        if (k < chosen && f.disposal == 2) {
            RGBQUAD clear = background;
            clear.rgbReserved = 0;
            fill(x0, y0, x1, y1, clear);
        } else if (restore) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                std::copy_n(saved.data() + std::size_t{y - y0} * (x1 - x0) * px, px * (x1 - x0),
                            image.GetBits(image.GetYFlip(y)) + px * x0);
            }
        }
        // A false result from Step stops the drawing and the read fails.
        if (!image.Step(k + 1, chosen + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The frame asked comes from the image. A negative value makes Walk keep only frame 0, and the
// range check below then rejects it.
bool ReadGif(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    const long frame = image.GetFrame();
    GifFile gif;
    if (!Walk(image, data, size, frame > 0 ? static_cast<std::size_t>(frame) : 0, gif)) {
        return false;
    }
    const std::size_t frames = gif.count;
    const Frame& front = gif.frames[0];
    // Rejects data too short for the least bytes all frames need, before any pixels are decoded.
    if (!DataCanHold(image, "GIF", size, gif.least, front.width, front.height)) {
        return false;
    }
    // A lone frame that sits inside a larger screen is drawn on that screen rather than stored at
    // its own size.
    const bool onCanvas = gif.screenWidth >= front.left + front.width &&
                          gif.screenHeight >= front.top + front.height &&
                          (gif.screenWidth > front.width || gif.screenHeight > front.height);
    // The message numbers images from 1, so frame 0 reads as image 1.
    if (frame < 0 || frame >= static_cast<long>(frames)) {
        return image.Fail("GIF: the file has " + std::to_string(frames) + " images, image " +
                          std::to_string(frame + 1) + " asked");
    }
    // Only a single frame that fills the screen goes through RowOut. Every other file is composed
    // on the full screen.
    const bool ok = frames > 1 || onCanvas
                        ? DecodeComposed(image, data, size, gif, static_cast<std::size_t>(frame))
                        : DecodeStored(image, data, size, front, out);
    if (!ok) {
        return false;
    }
    // The frame count and the frame shown are recorded only after a successful decode.
    image.SetNumFrames(static_cast<long>(frames));
    image.SetFrame(frame);
    return true;
}

} // namespace codecs::before
