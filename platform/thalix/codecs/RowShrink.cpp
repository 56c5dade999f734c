#include "platform/thalix/codecs/RowShrink.h"

#include "platform/thalix/CxImage.h"

#include <algorithm>

namespace codecs {

namespace {

// Adds each run's pixels (K bytes apart, K channels) into its block's sums.
template <unsigned K>
void AddRuns(const std::uint8_t* src, const std::vector<std::uint32_t>& blocks,
             const std::vector<std::uint32_t>& pixels, std::uint64_t* sums,
             std::uint32_t channels) {
    for (std::size_t r = 0; r < blocks.size(); ++r) {
        std::uint32_t acc[K] = {};
        for (std::uint32_t i = 0; i < pixels[r]; ++i, src += K) {
            for (unsigned k = 0; k < K; ++k) {
                acc[k] += src[k];
            }
        }
        std::uint64_t* sum = sums + std::size_t{blocks[r]} * channels;
        for (unsigned k = 0; k < K; ++k) {
            sum[k] += acc[k];
        }
    }
}

} // namespace

std::uint32_t RowShrink::Factor(std::uint32_t width, std::uint32_t height, long minWidth,
                                long minHeight) {
    if (minWidth <= 0 || minHeight <= 0)
        return 1;
    const std::uint64_t fx = width / static_cast<std::uint64_t>(minWidth);
    const std::uint64_t fy = height / static_cast<std::uint64_t>(minHeight);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min(fx, fy)));
}

bool RowShrink::Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
                      std::uint32_t fy, bool alpha, Turn turn, int imageType) {
    m_image = &image;
    m_turn = turn;
    m_width = width;
    m_height = height;
    fx = std::max(1u, fx);
    fy = std::max(1u, fy);
    // A stored row runs along a shown row, or down a shown column.
    m_rowFactor = turn.transposed ? fx : fy;
    const std::uint32_t columnFactor = turn.transposed ? fy : fx;
    const std::uint32_t shownWidth = turn.transposed ? height : width;
    const std::uint32_t shownHeight = turn.transposed ? width : height;
    const std::uint32_t outWidth = (shownWidth + fx - 1) / fx;
    m_outHeight = (shownHeight + fy - 1) / fy;
    m_channels = alpha ? 4 : 3;
    const std::uint32_t blocks = (width + columnFactor - 1) / columnFactor;
    m_blockPixels.resize(blocks);
    for (std::uint32_t b = 0; b < blocks; ++b)
        m_blockPixels[b] = std::min(columnFactor, width - b * columnFactor);
    m_runBlock.resize(blocks);
    m_runPixels.resize(blocks);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        m_runBlock[i] = turn.reverseColumns ? blocks - 1 - i : i;
        m_runPixels[i] = m_blockPixels[m_runBlock[i]];
    }
    m_band.fill(kNone);
    m_rows.fill(0);
    m_sums.assign(std::size_t{blocks} * m_channels, 0);
    if (!image.Create(outWidth, m_outHeight, alpha ? 32 : 24, imageType))
        return false;
    // Blocks no row reached stay white, as an unread part of a thumbnail.
    std::fill(image.GetBits(0), image.GetBits(0) + std::size_t{image.GetEffWidth()} * m_outHeight,
              std::uint8_t{255});
    return true;
}

void RowShrink::AddChannels(std::uint32_t y, const std::uint8_t* src, unsigned first,
                            unsigned count) {
    if (y >= m_height || first + count > m_channels)
        return;
    const std::uint32_t band = (m_turn.reverseRows ? m_height - 1 - y : y) / m_rowFactor;
    for (unsigned c = first; c < first + count; ++c) {
        if (band != m_band[c]) {
            Flush(c);
            m_band[c] = band;
        }
        ++m_rows[c];
    }
    std::uint64_t* sums = m_sums.data() + first;
    switch (count) {
    case 1:
        AddRuns<1>(src, m_runBlock, m_runPixels, sums, m_channels);
        break;
    case 2:
        AddRuns<2>(src, m_runBlock, m_runPixels, sums, m_channels);
        break;
    case 3:
        AddRuns<3>(src, m_runBlock, m_runPixels, sums, m_channels);
        break;
    default:
        AddRuns<4>(src, m_runBlock, m_runPixels, sums, m_channels);
        break;
    }
}

void RowShrink::Flush(unsigned channel) {
    const std::uint32_t rows = m_rows[channel];
    const std::uint32_t band = m_band[channel];
    m_rows[channel] = 0;
    if (rows == 0 || band == kNone)
        return;
    const std::uint32_t c = m_channels;
    const std::size_t eff = m_image->GetEffWidth();
    // Image rows count from the bottom.
    std::uint8_t* bottom = m_image->GetBits(0);
    for (std::size_t b = 0; b < m_blockPixels.size(); ++b) {
        std::uint64_t& sum = m_sums[b * c + channel];
        const std::uint64_t count = std::uint64_t{m_blockPixels[b]} * rows;
        const auto mean = static_cast<std::uint8_t>((sum + count / 2) / count);
        sum = 0;
        // A stored row's blocks lie along a shown row, or down a shown
        // column when the picture is turned.
        const std::size_t x = m_turn.transposed ? band : b;
        const std::size_t top = m_turn.transposed ? b : band;
        bottom[(m_outHeight - 1 - top) * eff + x * c + channel] = mean;
    }
}

void RowShrink::Finish() {
    for (unsigned c = 0; c < m_channels; ++c)
        Flush(c);
}

} // namespace codecs
