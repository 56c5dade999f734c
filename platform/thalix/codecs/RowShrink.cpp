#include "platform/thalix/codecs/RowShrink.h"

#include "platform/thalix/CxImage.h"

#include <algorithm>

namespace codecs {

std::uint32_t RowShrink::Factor(std::uint32_t width, std::uint32_t height, long minWidth,
                                long minHeight) {
    if (minWidth <= 0 || minHeight <= 0)
        return 1;
    const std::uint64_t fx = width / static_cast<std::uint64_t>(minWidth);
    const std::uint64_t fy = height / static_cast<std::uint64_t>(minHeight);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min(fx, fy)));
}

bool RowShrink::Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
                      std::uint32_t fy, bool alpha, bool topFirst, int imageType) {
    m_image = &image;
    m_width = width;
    m_height = height;
    m_fx = std::max(1u, fx);
    m_fy = std::max(1u, fy);
    m_outWidth = (width + m_fx - 1) / m_fx;
    m_outHeight = (height + m_fy - 1) / m_fy;
    m_channels = alpha ? 4 : 3;
    m_topFirst = topFirst;
    m_band = 0;
    m_rows = 0;
    m_sums.assign(std::size_t{m_outWidth} * m_channels, 0);
    if (!image.Create(m_outWidth, m_outHeight, alpha ? 32 : 24, imageType))
        return false;
    // Blocks no row reached stay white, as an unread part of a thumbnail.
    std::fill(image.GetBits(0), image.GetBits(0) + std::size_t{image.GetEffWidth()} * m_outHeight,
              std::uint8_t{255});
    return true;
}

void RowShrink::AddRow(std::uint32_t y, const std::uint8_t* row, bool mirror) {
    // Blocks count from the picture's top whichever end its rows start at.
    const std::uint32_t fromTop = m_topFirst ? y : m_height - 1 - y;
    const std::uint32_t band = fromTop / m_fy;
    if (band >= m_outHeight)
        return;
    if (band != m_band) {
        Flush();
        m_band = band;
    }
    const std::uint32_t c = m_channels;
    for (std::uint32_t x = 0; x < m_width; ++x) {
        const std::uint8_t* px = row + std::size_t{mirror ? m_width - 1 - x : x} * c;
        std::uint64_t* sum = &m_sums[std::size_t{x / m_fx} * c];
        for (std::uint32_t k = 0; k < c; ++k)
            sum[k] += px[k];
    }
    ++m_rows;
}

void RowShrink::Flush() {
    if (m_rows == 0)
        return;
    // Image rows count from the bottom.
    std::uint8_t* dst = m_image->GetBits(m_outHeight - 1 - m_band);
    const std::uint32_t c = m_channels;
    for (std::uint32_t x = 0; x < m_outWidth; ++x) {
        // The last block across may be narrower.
        const std::uint64_t columns = std::min(m_fx, m_width - x * m_fx);
        const std::uint64_t count = columns * m_rows;
        for (std::uint32_t k = 0; k < c; ++k) {
            std::uint64_t& sum = m_sums[std::size_t{x} * c + k];
            dst[std::size_t{x} * c + k] = static_cast<std::uint8_t>((sum + count / 2) / count);
            sum = 0;
        }
    }
    m_rows = 0;
}

void RowShrink::Finish() {
    Flush();
}

} // namespace codecs
