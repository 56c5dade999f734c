#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CxImage;

namespace codecs {

// Shrinks a picture by whole factors while its rows are read, so a reader of
// a huge picture holds one of its rows at a time, never the whole: each
// pixel of the result is the mean of the block of shown pixels it covers,
// blocks counted from the shown picture's top left. With alpha, colours are
// weighted by it, so what transparent pixels hide stays out; a block that is
// all transparent keeps its plain mean. That takes whole pixels: a picture
// with alpha comes by AddRow or AddRows, or by AddChannels of all four.
class RowShrink {
public:
    // How stored rows and columns lie in the shown picture: transposed, a
    // stored row is a shown column; reversed rows (columns) run from the
    // shown picture's far side.
    struct Turn {
        bool transposed = false;
        bool reverseRows = false;
        bool reverseColumns = false;
    };

    // The largest factor that still leaves at least minWidth x minHeight;
    // 1 when none is asked or the picture is no larger.
    static std::uint32_t Factor(std::uint32_t width, std::uint32_t height, long minWidth,
                                long minHeight);

    // Makes image ceil(shown width / fx) x ceil(shown height / fy) at 24
    // bits, or 32 with alpha, for a picture stored width x height.
    bool Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
               std::uint32_t fy, bool alpha, Turn turn, int imageType);
    // topFirst: the first stored row is the picture's top.
    bool Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
               std::uint32_t fy, bool alpha, bool topFirst, int imageType) {
        return Begin(image, width, height, fx, fy, alpha, Turn{false, !topFirst, false}, imageType);
    }
    // Stored row y as blue, green, red (and alpha). Rows come in stored
    // order; a row left out (damaged) only leaves its block to the rows that
    // came.
    void AddRow(std::uint32_t y, const std::uint8_t* row) { AddChannels(y, row, 0, m_channels); }
    // Channels first .. first + count - 1 of stored row y, count bytes a
    // pixel: a picture whose planes come one after the other. Each
    // channel's rows come in stored order.
    void AddChannels(std::uint32_t y, const std::uint8_t* src, unsigned first, unsigned count);
    // Stored row y as red, green, blue, as a page stores it: summed without
    // reordering first. Only for a picture without alpha.
    void AddRgbRow(std::uint32_t y, const std::uint8_t* row);
    // The same of 16-bit samples (as the machine orders their bytes), each
    // rounded to 8 bits as it is added;
    // false (and nothing added) where the row is too wide to be added down.
    bool AddRgb16Row(std::uint32_t y, const std::uint8_t* row);
    // Stored rows y .. y + rows - 1 of whole pixels, stride bytes apart, as
    // AddRow takes them.
    void AddRows(std::uint32_t y, std::uint32_t rows, const std::uint8_t* src, std::size_t stride);
    // Writes the last blocks.
    void Finish();

private:
    void Flush(unsigned channel);
    // Adds whole pixels of blue, green, red, alpha, weighted and plain.
    void AddWeighted(const std::uint8_t* src);
    // Adds the whole-pixel rows gathered in m_column into the block sums.
    void Fold();
    // Starts stored row y in every channel's band.
    void Enter(std::uint32_t y, unsigned first, unsigned count);
    // rgb: the row's colours come red first.
    void AddDown(const std::uint8_t* src, bool rgb = false);
    // The column sums a row is added down into, those of another colour
    // order folded first; EndDown counts the row and folds every 257.
    std::uint16_t* StartDown(bool rgb);
    void EndDown();
    bool ColumnFits() const;

    CxImage* m_image = nullptr;
    Turn m_turn;
    std::uint32_t m_width = 0, m_height = 0; // as stored
    std::uint32_t m_rowFactor = 1;           // stored rows a block takes
    std::uint32_t m_outHeight = 0;
    std::uint32_t m_channels = 3;
    // The blocks a stored row crosses, in stored order, and how many of its
    // pixels each takes.
    std::vector<std::uint32_t> m_runBlock, m_runPixels;
    std::vector<std::uint32_t> m_blockPixels; // by block
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Each channel's block row (shown row, or column when transposed) being
    // summed and the stored rows added to it.
    std::array<std::uint32_t, 4> m_band{};
    std::array<std::uint32_t, 4> m_rows{};
    std::vector<std::uint64_t> m_sums; // block * channels + channel
    // With alpha: block * 4 + channel of the colours times their alpha, and
    // the alpha they were weighted by. A band's colours are flushed before
    // its alpha, which clears that weight.
    std::vector<std::uint64_t> m_weighted;
    // Rows that come with all their channels at once are first added down,
    // byte by byte, and only summed across into blocks once their band ends:
    // a plain add vectorises where a block's sum does not. Single rows take
    // that way only while these sums stay in the first-level cache beside
    // the row being decoded; rows that come gathered always do. 257 rows of
    // 255 still fit 16 bits.
    static constexpr std::size_t kColumnCacheBytes = 32 << 10;
    static constexpr std::uint32_t kColumnRows = 257;
    std::vector<std::uint16_t> m_column; // stored x * channels + channel
    std::uint32_t m_columnRows = 0;
    bool m_columnRgb = false; // the column sums' colours run red first
};

} // namespace codecs
