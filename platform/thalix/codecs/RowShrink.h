#pragma once

#include <cstdint>
#include <vector>

class CxImage;

namespace codecs {

// Shrinks a picture by whole factors while its rows are read, so a reader of
// a huge picture holds one of its rows at a time, never the whole: each
// pixel of the result is the mean of the block of source pixels it covers.
class RowShrink {
public:
    // The largest factor that still leaves at least minWidth x minHeight;
    // 1 when none is asked or the picture is no larger.
    static std::uint32_t Factor(std::uint32_t width, std::uint32_t height, long minWidth,
                                long minHeight);

    // Makes image ceil(width / fx) x ceil(height / fy) at 24 bits, or 32 with
    // alpha. topFirst: the first source row is the picture's top.
    bool Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
               std::uint32_t fy, bool alpha, bool topFirst, int imageType);
    // Stored row y as blue, green, red (and alpha), right to left when
    // mirrored. Rows come in stored order; a row left out (damaged) only
    // leaves its block to the rows that came.
    void AddRow(std::uint32_t y, const std::uint8_t* row, bool mirror = false);
    // Writes the last block row.
    void Finish();

private:
    void Flush();

    CxImage* m_image = nullptr;
    std::uint32_t m_width = 0, m_height = 0, m_fx = 1, m_fy = 1, m_outWidth = 0, m_outHeight = 0;
    std::uint32_t m_channels = 3;
    bool m_topFirst = true;
    std::uint32_t m_band = 0, m_rows = 0; // block row being summed, rows added to it
    std::vector<std::uint64_t> m_sums;
};

} // namespace codecs
