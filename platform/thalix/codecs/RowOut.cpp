/*
 * Routes a format reader's rows either straight into the CxImage's own bits or, when a reduction
 * factor of 2 or more applies, through one buffered row into RowShrink, turning 8-bit indexes into
 * colours on the way. Callers set the palette and transparent index first, call Begin, then Row
 * and Commit for each stored row in turn, and finally Finish. With columns reversed, each row is
 * written to m_line and copied back reversed at Commit.
 */
#include "platform/thalix/codecs/RowOut.h"

#include "platform/thalix/CxImage.h"

#include <algorithm>

namespace codecs {

RowOut::RowOut(CxImage& image, long minWidth, long minHeight)
    : m_image(image), m_minWidth(minWidth), m_minHeight(minHeight) {
    // Each entry starts as grey i, so 8-bit rows with no palette set come out as greyscale.
    for (unsigned i = 0; i < 256; ++i) {
        const auto g = static_cast<std::uint8_t>(i);
        m_palette[i] = RGBQUAD{g, g, g, 0};
    }
}

bool RowOut::Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, int imageType,
                   RowShrink::Turn turn) {
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_turn = turn;
    // Transposing is always switched off here, so stored rows always run across the picture.
    m_turn.transposed = false;
    // Example: 4000 x 3000 with a minimum of 200 x 200 gives min(20, 15) = 15. A factor of 1 means
    // the whole picture is made.
    m_factor = m_minWidth > 0 || m_minHeight > 0
                   ? RowShrink::Factor(width, height, m_minWidth, m_minHeight)
                   : 1;
    if (m_factor < 2) {
        m_factor = 1;
        if (!m_image.Create(width, height, bpp, imageType, false)) {
            return false;
        }
        // The palette and transparent index reach the picture only here, which is why they must be
        // set before Begin.
        if (bpp == 8) {
            for (unsigned i = 0; i < 256; ++i) {
                m_image.SetPaletteColor(static_cast<std::uint8_t>(i), m_palette[i]);
            }
            m_image.SetTransIndex(m_transIndex);
        }
        if (m_turn.reverseColumns) {
            m_line.resize(std::size_t{width} * (bpp / 8));
        }
        return true;
    }
    // Indexes take their colours, with alpha where one is transparent.
    const bool alpha = bpp == 32 || (bpp == 8 && m_transIndex >= 0);
    m_line.resize(std::size_t{width} * (bpp / 8));
    // Bytes per pixel of the rows handed to the shrink: 4 with alpha, otherwise 3.
    m_step = alpha ? 4 : 3;
    if (bpp == 8) {
        m_colour.resize(std::size_t{width} * m_step);
    }
    return m_shrink.Begin(m_image, width, height, m_factor, m_factor, alpha, m_turn, imageType);
}

std::uint8_t* RowOut::Row(std::uint32_t y) {
    // Reduced rows and reversed-column rows go through m_line. Otherwise the reader writes
    // straight into the image row, which goes through GetYFlip unless rows are reversed.
    if (Reduced() || m_turn.reverseColumns) {
        return m_line.data();
    }
    return m_image.GetBits(m_turn.reverseRows ? y : m_image.GetYFlip(y));
}

void RowOut::Commit(std::uint32_t y) {
    if (!Reduced()) {
        if (!m_turn.reverseColumns) {
            return;
        }
        const std::size_t px = m_bpp / 8;
        std::uint8_t* row = m_image.GetBits(m_turn.reverseRows ? y : m_image.GetYFlip(y));
        // Pixel x goes to position width - 1 - x, so with width 640, pixel 0 lands at 639.
        for (std::uint32_t x = 0; x < m_width; ++x) {
            std::copy_n(m_line.data() + std::size_t{x} * px, px,
                        row + std::size_t{m_width - 1 - x} * px);
        }
        return;
    }
    if (m_bpp != 8) {
        m_shrink.AddRow(y, m_line.data());
        return;
    }
    // Each index becomes blue, green and red from the palette. With alpha, the transparent index
    // gets 0 and every other index 255.
    for (std::uint32_t x = 0; x < m_width; ++x) {
        const std::uint8_t index = m_line[x];
        const RGBQUAD c = m_palette[index];
        std::uint8_t* p = m_colour.data() + m_step * std::size_t{x};
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
        if (m_step == 4) {
            p[3] = index == m_transIndex ? 0 : 255;
        }
    }
    m_shrink.AddRow(y, m_colour.data());
}

void RowOut::Finish() {
    if (Reduced()) {
        m_shrink.Finish();
    }
}

} // namespace codecs
