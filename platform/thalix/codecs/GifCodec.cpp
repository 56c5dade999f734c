// The GIF reader. A file's single picture filling its screen comes as it is
// stored: 8-bit indexes, its palette and its transparent index. Otherwise
// (several pictures, or one on a larger screen) the asked frame is shown as
// the screen looks after it is drawn: earlier frames drawn and disposed of as
// each says, around them the screen's background colour, clear where the
// first frame has a transparent colour. The same walk through the blocks
// mends the transparent entries of the GIFs ImageMagick writes for us.

#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowOut.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace codecs {
namespace {

struct Frame {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const std::uint8_t* palette = nullptr; // red, green, blue
    unsigned colours = 0;
    int transparent = -1;
    unsigned disposal = 0;
    // Where the file holds them, for a writer to mend: the descriptor's
    // 0x2C, the flags byte of its control block (0: none) and whether its
    // colour table is its own.
    std::size_t descriptor = 0, control = 0;
    bool local = false;
    std::size_t data = 0; // the code size byte
    // The bytes of its data sub-blocks the file holds, and the least its
    // pixels take.
    std::uint64_t held = 0, least = 0;
};

struct GifFile {
    std::uint32_t screenWidth = 0, screenHeight = 0;
    unsigned background = 0;
    const std::uint8_t* palette = nullptr;
    unsigned colours = 0;
    // The frames up to the one asked; of the others only their number.
    std::vector<Frame> frames;
    std::size_t count = 0;
};

// Skips a chain of sub-blocks from pos, adding to held the bytes of theirs
// the file holds; false where the file ends inside it.
bool SkipBlocks(const std::uint8_t* data, std::size_t size, std::size_t& pos,
                std::uint64_t* held = nullptr) {
    while (pos < size) {
        const std::uint8_t n = data[pos++];
        if (n == 0) {
            return true;
        }
        if (held != nullptr) {
            *held += std::min<std::size_t>(n, size - pos);
        }
        pos += n;
    }
    return false;
}

// Walks the file's blocks without decoding any. A file that ends early
// keeps the frames before; a frame cut short is kept to fail when decoded.
// A byte between blocks that begins none is passed over, as other readers
// do, so the frames after it are kept. Passing over bytes may land on a
// 0x2C inside damage: a descriptor there that cannot be read ends the
// pictures once one was found, as a file that ends early does.
bool Walk(CxImage& image, const std::uint8_t* data, std::size_t size, std::size_t keep,
          GifFile& gif) {
    if (size < 13 || (std::string_view(reinterpret_cast<const char*>(data), 6) != "GIF87a" &&
                      std::string_view(reinterpret_cast<const char*>(data), 6) != "GIF89a")) {
        return image.Fail("GIF: not a GIF file");
    }
    gif.screenWidth = LoadLE<std::uint16_t>(data + 6);
    gif.screenHeight = LoadLE<std::uint16_t>(data + 8);
    gif.background = data[11];
    std::size_t pos = 13;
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
    std::size_t control = 0;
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
            if (label == 0xF9 && InRange(size, pos, 5) && data[pos] >= 4) {
                disposal = (data[pos + 1] >> 2) & 7u;
                transparent = (data[pos + 1] & 1) != 0 ? data[pos + 4] : -1;
                control = pos + 1;
            }
            if (!SkipBlocks(data, size, pos)) {
                break;
            }
            continue;
        }
        if (block != 0x2C) {
            continue; // a stray byte that begins no block
        }
        if (!InRange(size, pos, 9)) {
            break;
        }
        Frame f;
        f.descriptor = pos - 1;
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
                if (gif.count > 0) {
                    break;
                }
                return image.Fail("GIF: a colour table is cut short");
            }
            f.palette = data + pos;
            f.local = true;
            pos += 3 * f.colours;
        }
        f.transparent = transparent;
        f.disposal = disposal;
        f.control = control;
        transparent = -1;
        disposal = 0;
        control = 0;
        f.data = pos;
        if (gif.count > 0 && !image.SizeAllowed(f.width, f.height)) {
            break;
        }
        if (!image.CheckSize(f.width, f.height, "GIF")) {
            return false;
        }
        // A code of three bits or more gives at most 4096 pixels.
        f.least = ((std::uint64_t{f.width} * f.height + 4095) / 4096 * 3 + 7) / 8;
        ++pos;
        const bool whole = SkipBlocks(data, size, pos, &f.held);
        if (gif.count++ <= keep) {
            gif.frames.push_back(f);
        }
        if (!whole) {
            break;
        }
    }
    if (gif.frames.empty()) {
        return image.Fail("GIF: the file holds no picture");
    }
    return true;
}

// A frame's codes decoded a row at a time, so that the frames of a screen
// can be drawn side by side down it. The dictionary grows with the codes
// read: a frame's state takes memory in proportion to its data. A copy goes
// on from where the original stood. Pixels after an early end code (or a
// damaged code) are 0; a file that ends first fails.
class FrameCodes {
public:
    FrameCodes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Stands at the start of f's codes and reads the code size. Whatever an
    // earlier frame left is dropped; the memory it took is kept for this one.
    bool Start(CxImage& image, const Frame& f) {
        m_pos = f.data;
        m_width = f.width;
        m_total = std::uint64_t{f.width} * f.height;
        m_done = 0;
        m_pending.clear();
        m_pendingAt = 0;
        m_blockLeft = 0;
        m_blocksEnded = m_cut = m_stopped = false;
        m_bits = 0;
        m_held = 0;
        if (m_pos >= m_size) {
            return image.Fail("GIF: pixel data truncated");
        }
        const unsigned minSize = m_data[m_pos++];
        if (minSize < 1 || minSize > 11) {
            return image.Fail("GIF: code size " + std::to_string(minSize) + " is not valid");
        }
        m_minSize = minSize;
        m_clear = 1u << minSize;
        Reset();
        return true;
    }

    // The next decoded row's indexes.
    bool NextRow(CxImage& image, std::uint8_t* line) {
        std::uint32_t x = 0;
        if (m_pendingAt < m_pending.size()) {
            x = static_cast<std::uint32_t>(
                std::min<std::size_t>(m_pending.size() - m_pendingAt, m_width));
            std::copy_n(m_pending.data() + m_pendingAt, x, line);
            m_pendingAt += x;
        }
        while (x < m_width && !m_stopped) {
            const std::size_t room = m_width - x;
            std::size_t length = 0;
            if (!Expand(line + x, room, length)) {
                if (m_cut) {
                    return image.Fail("GIF: pixel data truncated (" + std::to_string(m_done + x) +
                                      " of " + std::to_string(m_total) + " pixels)");
                }
                m_stopped = true;
                break;
            }
            if (length > room) {
                // The string goes on into the next row.
                std::copy_n(m_pending.data(), room, line + x);
                m_pendingAt = room;
                length = room;
            }
            x += static_cast<std::uint32_t>(length);
        }
        m_done += x;
        std::fill(line + x, line + m_width, std::uint8_t{0});
        return true;
    }

private:
    void Reset() {
        m_codeSize = m_minSize + 1;
        m_strings.clear();
        m_old = -1;
    }
    std::uint32_t Next() const {
        return m_clear + 2 + static_cast<std::uint32_t>(m_strings.size());
    }
    std::size_t Length(unsigned code) const {
        return code < m_clear ? 1 : m_strings[code - m_clear - 2].length;
    }

    // The next code; false at the end of the blocks, with m_cut set where the
    // file ended before them.
    bool ReadCode(unsigned& code) {
        while (m_held < m_codeSize) {
            if (m_blockLeft == 0) {
                if (m_blocksEnded) {
                    return false;
                }
                if (m_pos >= m_size) {
                    m_cut = true;
                    return false;
                }
                m_blockLeft = m_data[m_pos++];
                if (m_blockLeft == 0) {
                    m_blocksEnded = true;
                    return false;
                }
            }
            if (m_pos >= m_size) {
                m_cut = true;
                return false;
            }
            m_bits |= std::uint32_t{m_data[m_pos++]} << m_held;
            m_held += 8;
            --m_blockLeft;
        }
        code = m_bits & ((1u << m_codeSize) - 1);
        m_bits >>= m_codeSize;
        m_held -= m_codeSize;
        return true;
    }

    // Reads codes until one gives pixels: its string, of `length`, written
    // at `to` where it fits in room, else left whole in m_pending. False
    // where the codes end (m_cut set where the file does).
    bool Expand(std::uint8_t* to, std::size_t room, std::size_t& length) {
        const unsigned endCode = m_clear + 1;
        for (;;) {
            unsigned code = 0;
            if (!ReadCode(code)) {
                return false;
            }
            if (code == m_clear) {
                Reset();
                continue;
            }
            if (code == endCode) {
                return false;
            }
            if (m_old < 0) {
                if (code >= m_clear) {
                    return false; // damaged: a string before any was made
                }
                length = 1;
                *Place(to, room, 1) = static_cast<std::uint8_t>(code);
                m_old = static_cast<int>(code);
                return true;
            }
            const unsigned next = Next();
            if (code > next) {
                return false; // damaged
            }
            // A code not yet made is the last string and its own first index.
            const bool last = code == next;
            const unsigned from = last ? static_cast<unsigned>(m_old) : code;
            const std::size_t fromLength = Length(from);
            length = fromLength + (last ? 1 : 0);
            std::uint8_t* out = Place(to, room, length);
            unsigned c = from;
            for (std::size_t i = fromLength; i-- > 1;) {
                const String& s = m_strings[c - m_clear - 2];
                out[i] = s.last;
                c = s.before;
            }
            out[0] = static_cast<std::uint8_t>(c);
            if (last) {
                out[fromLength] = out[0];
            }
            if (next < 4096) {
                m_strings.push_back(String{static_cast<std::uint16_t>(m_old),
                                           static_cast<std::uint16_t>(Length(m_old) + 1), out[0]});
                if (next + 1 == (1u << m_codeSize) && m_codeSize < 12) {
                    ++m_codeSize;
                }
            }
            m_old = static_cast<int>(code);
            return true;
        }
    }

    // Where a string of length goes: at `to` where it fits, else pending.
    std::uint8_t* Place(std::uint8_t* to, std::size_t room, std::size_t length) {
        if (length <= room) {
            return to;
        }
        m_pending.resize(length);
        m_pendingAt = 0;
        return m_pending.data();
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::uint32_t m_width = 0;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    unsigned m_minSize = 0, m_clear = 0, m_codeSize = 0;
    // The strings made so far, code clear + 2 first.
    struct String {
        std::uint16_t before; // the string this one adds an index to
        std::uint16_t length;
        std::uint8_t last;
    };
    std::vector<String> m_strings;
    // A string that did not fit in its row, and how much of it is given.
    std::vector<std::uint8_t> m_pending;
    std::size_t m_pendingAt = 0;
    int m_old = -1;
    std::size_t m_blockLeft = 0;
    bool m_blocksEnded = false, m_cut = false, m_stopped = false;
    std::uint32_t m_bits = 0;
    unsigned m_held = 0;
};

// Decodes a frame's codes into its indexes, rows handed to `row` as they are
// finished (in the order an interlaced frame stores them).
template <class RowFn>
bool DecodeFrame(CxImage& image, FrameCodes& codes, const Frame& f, std::vector<std::uint8_t>& line,
                 RowFn row) {
    if (!codes.Start(image, f)) {
        return false;
    }
    for (std::uint32_t y = 0; y < f.height; ++y) {
        if (!codes.NextRow(image, line.data())) {
            return false;
        }
        row(y, line.data());
    }
    return true;
}

// The rows a frame stores one after the other: all, or those of each of an
// interlaced frame's passes.
struct Pass {
    std::uint32_t start, step;
    std::uint32_t Rows(std::uint32_t height) const {
        return height > start ? (height - start + step - 1) / step : 0;
    }
    bool Holds(std::uint32_t y) const { return y >= start && (y - start) % step == 0; }
};
constexpr Pass kWhole[] = {{0, 1}};
constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

std::span<const Pass> PassesOf(const Frame& f) {
    if (f.interlaced) {
        return kInterlaced;
    }
    return kWhole;
}

// The stored row a frame's n-th decoded row is.
struct RowOrder {
    bool interlaced;
    std::uint32_t height;
    std::uint32_t operator()(std::uint32_t n) const {
        if (!interlaced) {
            return n;
        }
        for (const Pass& pass : kInterlaced) {
            const std::uint32_t rows = pass.Rows(height);
            if (n < rows) {
                return pass.start + n * pass.step;
            }
            n -= rows;
        }
        return height - 1;
    }
};

// A frame being drawn down the screen: a decoder for each of its passes,
// each standing at its pass's next row, so its rows come top first.
class FrameRows {
public:
    // Decodes the rows of each pass but the last once, to find where the
    // next starts.
    bool Start(CxImage& image, const std::uint8_t* data, std::size_t size, const Frame& f,
               std::uint8_t* line) {
        m_passes = PassesOf(f);
        FrameCodes walker(data, size);
        if (!walker.Start(image, f)) {
            return false;
        }
        for (std::size_t p = 0; p < m_passes.size(); ++p) {
            m_left.push_back(m_passes[p].Rows(f.height));
            m_codes.push_back(walker);
            for (std::uint32_t n = 0; p + 1 < m_passes.size() && n < m_left[p]; ++n) {
                if (!walker.NextRow(image, line)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Frame row y's indexes; rows are asked top first.
    bool Row(CxImage& image, std::uint32_t y, std::uint8_t* line) {
        for (std::size_t p = 0; p < m_passes.size(); ++p) {
            if (m_passes[p].Holds(y)) {
                --m_left[p];
                return m_codes[p].NextRow(image, line);
            }
        }
        return false;
    }

    // Decodes the rows not drawn (below the screen): a file cut short there
    // fails as when they are drawn. Those of the other passes were decoded
    // by Start.
    bool Finish(CxImage& image, std::uint8_t* line) {
        for (; !m_codes.empty() && m_left.back() > 0; --m_left.back()) {
            if (!m_codes.back().NextRow(image, line)) {
                return false;
            }
        }
        m_codes = {};
        return true;
    }

private:
    std::span<const Pass> m_passes;
    std::vector<FrameCodes> m_codes;   // by pass
    std::vector<std::uint32_t> m_left; // the rows each pass has still to give
};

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

bool DecodeStored(CxImage& image, const std::uint8_t* data, std::size_t size, const Frame& f,
                  RowOut& out) {
    for (unsigned i = 0; i < 256; ++i) {
        out.SetPaletteColor(static_cast<std::uint8_t>(i), PaletteColour(f, i));
    }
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
    const bool gather = f.interlaced && out.Reduced();
    if (gather) {
        gathered.resize(std::size_t{f.width} * f.height);
    }
    FrameCodes codes(data, size);
    const bool ok =
        DecodeFrame(image, codes, f, line, [&](std::uint32_t n, const std::uint8_t* src) {
            const std::uint32_t y = order(n);
            if (gather) {
                std::copy_n(src, f.width, gathered.data() + std::size_t{y} * f.width);
            } else {
                std::copy_n(src, f.width, out.Row(y));
                out.Commit(y);
            }
            if ((n & 63) == 0) {
                (void)image.Step(n, f.height);
            }
        });
    for (std::uint32_t y = 0; ok && gather && y < f.height; ++y) {
        std::copy_n(gathered.data() + std::size_t{y} * f.width, f.width, out.Row(y));
        out.Commit(y);
    }
    out.Finish();
    return ok;
}

// The screen the frames are drawn on, as blue, green, red and, where some of
// it is clear, alpha.
struct Screen {
    std::uint32_t width = 0, height = 0;
    std::size_t px = 3; // bytes a pixel
    RGBQUAD background{}, clear{};
    // One row of each colour a span is filled with, copied into each.
    std::vector<std::uint8_t> backgroundRow, clearRow;
};

// At most what drawing the screen a row at a time holds at once in decoders:
// one for each pass of every frame on the row, its dictionary growing to a
// string for each code, at most one for each pixel (its entry, room to grow
// into and its pixels not yet given). Frames below the screen are all
// decoded at the end, beside those that reach down past it.
std::uint64_t RowDecoderBytes(const GifFile& gif, std::size_t chosen, std::uint32_t h) {
    std::vector<std::pair<std::uint64_t, std::int64_t>> changes; // row, bytes taken or given back
    for (std::size_t k = 0; k <= chosen; ++k) {
        const Frame& f = gif.frames[k];
        const std::uint64_t strings =
            std::min<std::uint64_t>(4096, std::uint64_t{f.width} * f.height);
        const auto bytes =
            static_cast<std::int64_t>(PassesOf(f).size() * (sizeof(FrameCodes) + 16 * strings));
        const std::uint64_t end = std::uint64_t{f.top} + f.height;
        changes.emplace_back(std::min<std::uint64_t>(f.top, h), bytes);
        if (end < h) {
            changes.emplace_back(end, -bytes);
        }
    }
    // Given back before taken on the same row.
    std::sort(changes.begin(), changes.end());
    std::int64_t held = 0, most = 0;
    for (const auto& change : changes) {
        held += change.second;
        most = std::max(most, held);
    }
    return static_cast<std::uint64_t>(most);
}

using FrameColours = std::array<RGBQUAD, 256>;

// A frame's colour for each index, opaque.
FrameColours ColoursOf(const Frame& f) {
    FrameColours colours{};
    for (unsigned i = 0; i < 256; ++i) {
        colours[i] = PaletteColour(f, i);
        colours[i].rgbReserved = 255;
    }
    return colours;
}

// Puts the colours of n indexes on a row of Px bytes a pixel, leaving out
// the transparent one.
template <std::size_t Px>
void PutColours(const std::uint8_t* indexes, std::uint32_t n, int transparent,
                const FrameColours& colours, std::uint8_t* row) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t index = indexes[i];
        if (index != transparent) {
            std::memcpy(row + Px * i, &colours[index].rgbBlue, Px);
        }
    }
}

// The same on a row of px bytes a pixel, 3 or 4: the width is fixed for
// each, so a pixel's copy is a move of its bytes, not a call.
void PutColours(std::size_t px, const std::uint8_t* indexes, std::uint32_t n, int transparent,
                const FrameColours& colours, std::uint8_t* row) {
    if (px == 4) {
        PutColours<4>(indexes, n, transparent, colours, row);
    } else {
        PutColours<3>(indexes, n, transparent, colours, row);
    }
}

// Draws frames 0 .. chosen one after the other on a screen held whole, its
// row y at rowAt(y): a decoder for one frame at a time. A frame before the
// chosen one that puts back the screen as it was leaves no trace; one
// cleared away leaves its place clear.
template <class RowAt>
bool DrawInTurn(CxImage& image, const std::uint8_t* data, std::size_t size, const GifFile& gif,
                std::size_t chosen, const Screen& screen, RowAt rowAt) {
    const std::uint32_t w = screen.width, h = screen.height;
    const std::size_t px = screen.px;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::copy(screen.backgroundRow.begin(), screen.backgroundRow.end(), rowAt(y));
    }
    FrameCodes codes(data, size);
    std::vector<std::uint8_t> line;
    for (std::size_t k = 0; k <= chosen; ++k) {
        const Frame& f = gif.frames[k];
        const std::uint32_t x0 = std::min(f.left, w), x1 = std::min(f.left + f.width, w);
        const bool leavesPixels = k == chosen || (f.disposal != 2 && f.disposal != 3);
        const FrameColours colours = ColoursOf(f);
        const RowOrder order{f.interlaced, f.height};
        line.resize(f.width);
        // A frame that leaves nothing is decoded all the same: a file cut
        // short in it fails alike.
        const bool ok =
            DecodeFrame(image, codes, f, line, [&](std::uint32_t n, const std::uint8_t* src) {
                const std::uint32_t y = f.top + order(n);
                if (!leavesPixels || y >= h || x0 >= x1) {
                    return;
                }
                PutColours(px, src + (x0 - f.left), x1 - x0, f.transparent, colours,
                           rowAt(y) + px * x0);
            });
        if (!ok) {
            return false;
        }
        if (k < chosen && f.disposal == 2) {
            const std::uint32_t y1 = std::min(f.top + f.height, h);
            for (std::uint32_t y = std::min(f.top, h); y < y1; ++y) {
                std::copy_n(screen.clearRow.data() + px * x0, px * (x1 - x0), rowAt(y) + px * x0);
            }
        }
        if (!image.Step(k + 1, chosen + 1)) {
            return false;
        }
    }
    return true;
}

// Draws frames 0 .. chosen a row at a time: every frame on a row is decoded
// beside the others, and each finished row goes to out, so that a small
// copy is shrunk as it is drawn without the screen ever held whole.
bool DrawByRows(CxImage& image, const std::uint8_t* data, std::size_t size, const GifFile& gif,
                std::size_t chosen, const Screen& screen, RowOut& out) {
    const std::uint32_t w = screen.width, h = screen.height;
    const std::size_t px = screen.px;
    // Frames by their top row, the first drawn first among those level.
    std::vector<std::size_t> byTop(chosen + 1);
    std::uint32_t widest = 0;
    for (std::size_t k = 0; k <= chosen; ++k) {
        byTop[k] = k;
        widest = std::max(widest, gif.frames[k].width);
    }
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return gif.frames[a].top < gif.frames[b].top;
    });
    std::vector<std::uint8_t> line(widest);
    // The frames on the row, in drawing order.
    struct Drawn {
        std::size_t k;
        FrameRows rows;
        FrameColours colours;
    };
    std::vector<Drawn> active;
    const auto start = [&](std::size_t k) {
        Drawn d{k, {}, ColoursOf(gif.frames[k])};
        if (!d.rows.Start(image, data, size, gif.frames[k], line.data())) {
            return false;
        }
        const auto at = std::lower_bound(active.begin(), active.end(), k,
                                         [](const Drawn& a, std::size_t b) { return a.k < b; });
        active.insert(at, std::move(d));
        return true;
    };
    std::size_t next = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (; next < byTop.size() && gif.frames[byTop[next]].top == y; ++next) {
            if (!start(byTop[next])) {
                return false;
            }
        }
        std::uint8_t* row = out.Row(y);
        std::copy(screen.backgroundRow.begin(), screen.backgroundRow.end(), row);
        for (Drawn& d : active) {
            const std::size_t k = d.k;
            const Frame& f = gif.frames[k];
            if (!d.rows.Row(image, y - f.top, line.data())) {
                return false;
            }
            const std::uint32_t x0 = std::min(f.left, w), x1 = std::min(f.left + f.width, w);
            if (k < chosen && f.disposal == 3) {
                continue;
            }
            if (k < chosen && f.disposal == 2) {
                std::copy_n(screen.clearRow.data() + px * x0, px * (x1 - x0), row + px * x0);
                continue;
            }
            if (x0 < x1) {
                PutColours(px, line.data() + (x0 - f.left), x1 - x0, f.transparent, d.colours,
                           row + px * x0);
            }
        }
        out.Commit(y);
        std::erase_if(active, [&](const Drawn& d) {
            return y - gif.frames[d.k].top + 1 == gif.frames[d.k].height;
        });
        if ((y & 63) == 63 && !image.Step(y + 1, h)) {
            return false;
        }
    }
    // What lies below the screen is decoded too: a file cut short there
    // fails alike.
    for (; next < byTop.size(); ++next) {
        if (!start(byTop[next])) {
            return false;
        }
    }
    for (Drawn& d : active) {
        if (!d.rows.Finish(image, line.data())) {
            return false;
        }
    }
    return true;
}

// Draws frames 0 .. chosen on the screen. The whole screen is drawn in
// place, a frame at a time. A small copy is shrunk as its rows are drawn,
// unless the decoders that takes would outweigh the screen itself: then the
// screen is drawn whole beside it and shrunk after.
bool DecodeComposed(CxImage& image, const std::uint8_t* data, std::size_t size, const GifFile& gif,
                    std::size_t chosen, RowOut& out) {
    Screen screen;
    std::uint32_t w = gif.screenWidth, h = gif.screenHeight;
    if (w == 0 || h == 0) {
        w = gif.frames[0].width;
        h = gif.frames[0].height;
    }
    if (!image.CheckSize(w, h, "GIF")) {
        return false;
    }
    screen.width = w;
    screen.height = h;
    RGBQUAD background{0, 0, 0, 0};
    if (gif.palette != nullptr && gif.background < gif.colours) {
        const std::uint8_t* c = gif.palette + 3 * gif.background;
        background = RGBQUAD{c[2], c[1], c[0], 0};
    }
    background.rgbReserved = gif.frames[0].transparent >= 0 ? 0 : 255;
    // The screen is clear where the first frame has a transparent colour
    // or an earlier frame is cleared away; otherwise every pixel is opaque.
    bool alpha = background.rgbReserved == 0;
    for (std::size_t k = 0; k < chosen; ++k) {
        alpha |= gif.frames[k].disposal == 2;
    }
    const std::size_t px = alpha ? 4 : 3;
    screen.px = px;
    if (!out.Begin(w, h, alpha ? 32 : 24, kFormatGif, {})) {
        return false;
    }
    screen.background = background;
    screen.clear = background;
    screen.clear.rgbReserved = 0;
    const auto span = [&](RGBQUAD c) {
        std::vector<std::uint8_t> row(px * w);
        for (std::size_t x = 0; x < w; ++x) {
            std::copy_n(&c.rgbBlue, px, row.data() + px * x);
        }
        return row;
    };
    screen.backgroundRow = span(screen.background);
    screen.clearRow = span(screen.clear);

    bool ok = true;
    if (!out.Reduced()) {
        // The whole screen's rows are the picture's own.
        ok = DrawInTurn(image, data, size, gif, chosen, screen,
                        [&](std::uint32_t y) { return out.Row(y); });
    } else if (RowDecoderBytes(gif, chosen, h) < std::uint64_t{w} * h * px) {
        ok = DrawByRows(image, data, size, gif, chosen, screen, out);
    } else {
        std::vector<std::uint8_t> whole;
        try {
            whole.resize(std::size_t{w} * h * px);
        } catch (const std::bad_alloc&) {
            return image.Fail("GIF: not enough memory for a " + std::to_string(w) + "x" +
                              std::to_string(h) + " screen");
        }
        ok = DrawInTurn(image, data, size, gif, chosen, screen,
                        [&](std::uint32_t y) { return whole.data() + std::size_t{y} * w * px; });
        for (std::uint32_t y = 0; ok && y < h; ++y) {
            std::copy_n(whole.data() + std::size_t{y} * w * px, w * px, out.Row(y));
            out.Commit(y);
        }
    }
    if (!ok) {
        return false;
    }
    out.Finish();
    return true;
}

// The indexes a frame's pixels hold.
bool HeldIndexes(CxImage& image, const std::uint8_t* data, std::size_t size, const Frame& f,
                 std::array<bool, 256>& held) {
    held.fill(false);
    FrameCodes codes(data, size);
    std::vector<std::uint8_t> line(f.width);
    return DecodeFrame(image, codes, f, line, [&](std::uint32_t, const std::uint8_t* row) {
        for (std::uint32_t x = 0; x < f.width; ++x) {
            held[row[x]] = true;
        }
    });
}

// A colour table's size field for n entries, a power of two from 2 to 256.
std::uint8_t TableBits(unsigned n) {
    return static_cast<std::uint8_t>(std::countr_zero(n) - 1);
}

} // namespace

bool KeepGifClearEntries(Bytes& gif, const std::vector<GifClear>& wanted, std::string& error) {
    if (std::none_of(wanted.begin(), wanted.end(), [](const GifClear& c) { return c.wanted; })) {
        return true;
    }
    CxImage scratch;
    GifFile file;
    if (!Walk(scratch, gif.data(), gif.size(), std::numeric_limits<std::size_t>::max(), file)) {
        error = scratch.GetLastError();
        return false;
    }
    if (file.frames.size() != wanted.size()) {
        error = "GIF: " + std::to_string(file.frames.size()) + " frames written of " +
                std::to_string(wanted.size());
        return false;
    }
    const auto shown = static_cast<std::size_t>(std::count_if(
        file.frames.begin(), file.frames.end(), [](const Frame& f) { return !f.local; }));
    // Entries and flags are mended in place; what grows goes in after, each
    // at its place in the original bytes.
    Bytes mended = gif;
    struct Insertion {
        std::size_t at;
        Bytes bytes;
    };
    std::vector<Insertion> insertions;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Frame& f = file.frames[i];
        if (!wanted[i].wanted || f.transparent >= 0 || f.palette == nullptr) {
            continue;
        }
        std::array<bool, 256> held{};
        if (!HeldIndexes(scratch, gif.data(), gif.size(), f, held)) {
            error = scratch.GetLastError();
            return false;
        }
        unsigned slot = 0;
        while (slot < f.colours && held[slot]) {
            ++slot;
        }
        if (slot == 256) {
            // Every entry shows a colour, and PIL clears such a frame away
            // to the screen's opaque background: one after the first is put
            // back instead to what was before it, which the frames before
            // it left clear.
            if (i > 0 && f.control != 0 && f.disposal == 2) {
                mended[f.control] =
                    static_cast<std::uint8_t>((mended[f.control] & ~0x1Cu) | 3u << 2);
            }
            continue;
        }
        const std::uint8_t entry[3] = {wanted[i].red, wanted[i].green, wanted[i].blue};
        const std::size_t table = static_cast<std::size_t>(f.palette - gif.data());
        const unsigned colours = slot < f.colours ? f.colours : 2 * f.colours;
        if (f.local || shown == 1) {
            // The frame's table is its own: the entry goes in, the table
            // doubled where every entry is held.
            if (slot < f.colours) {
                std::copy_n(entry, 3, mended.data() + table + 3 * slot);
            } else {
                Bytes more(3 * f.colours, 0);
                std::copy_n(entry, 3, more.data());
                insertions.push_back({table + 3 * f.colours, std::move(more)});
                const std::size_t flags = f.local ? f.descriptor + 9 : 10;
                mended[flags] =
                    static_cast<std::uint8_t>((mended[flags] & ~7u) | TableBits(colours));
            }
        } else {
            // Other frames show the file's table: this one gets a copy of its own.
            Bytes own(3 * colours, 0);
            std::copy_n(gif.data() + table, 3 * f.colours, own.data());
            std::copy_n(entry, 3, own.data() + 3 * slot);
            insertions.push_back({f.descriptor + 10, std::move(own)});
            std::uint8_t& flags = mended[f.descriptor + 9];
            flags = static_cast<std::uint8_t>((flags & 0x40u) | 0x80u | TableBits(colours));
        }
        if (f.control != 0) {
            mended[f.control] |= 1;
            mended[f.control + 3] = static_cast<std::uint8_t>(slot);
        } else {
            insertions.push_back(
                {f.descriptor, Bytes{0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(slot), 0}});
        }
    }
    if (insertions.empty()) {
        gif = std::move(mended);
        return true;
    }
    // Stable: a grown table goes in before a control block at the same place.
    std::stable_sort(insertions.begin(), insertions.end(),
                     [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
    Bytes out;
    std::size_t from = 0;
    for (const Insertion& in : insertions) {
        out.insert(out.end(), mended.begin() + static_cast<std::ptrdiff_t>(from),
                   mended.begin() + static_cast<std::ptrdiff_t>(in.at));
        out.insert(out.end(), in.bytes.begin(), in.bytes.end());
        from = in.at;
    }
    out.insert(out.end(), mended.begin() + static_cast<std::ptrdiff_t>(from), mended.end());
    gif = std::move(out);
    return true;
}

bool ReadGif(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out) {
    const long frame = image.GetFrame();
    GifFile gif;
    if (!Walk(image, data, size, frame > 0 ? static_cast<std::size_t>(frame) : 0, gif)) {
        return false;
    }
    const std::size_t frames = gif.count;
    // Only a frame's own data counts: the screen is made only for frames
    // that can fill themselves.
    for (const Frame& f : gif.frames) {
        if (!DataCanHold(image, "GIF", f.held, f.least, f.width, f.height)) {
            return false;
        }
    }
    const Frame& front = gif.frames[0];
    const bool onCanvas = gif.screenWidth >= front.left + front.width &&
                          gif.screenHeight >= front.top + front.height &&
                          (gif.screenWidth > front.width || gif.screenHeight > front.height);
    if (frame < 0 || frame >= static_cast<long>(frames)) {
        return image.Fail("GIF: the file has " + std::to_string(frames) + " images, image " +
                          std::to_string(frame + 1) + " asked");
    }
    const bool ok = frames > 1 || onCanvas ? DecodeComposed(image, data, size, gif,
                                                            static_cast<std::size_t>(frame), out)
                                           : DecodeStored(image, data, size, front, out);
    if (!ok) {
        return false;
    }
    image.SetNumFrames(static_cast<long>(frames));
    image.SetFrame(frame);
    return true;
}

bool DecodeGif(CxImage& image, const std::uint8_t* data, std::size_t size) {
    RowOut out(image);
    return ReadGif(image, data, size, out);
}

} // namespace codecs
