#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstdint>
#include <vector>

class CxImage;

// Picks a palette of at most maxColors colours for an image by median cut
// over its colours, each channel kept to colorBits bits.
class CQuantizer {
public:
    CQuantizer(std::uint32_t maxColors, std::uint32_t colorBits);

    bool ProcessImage(const CxImage& image);
    std::uint32_t GetColorCount() const { return static_cast<std::uint32_t>(m_colors.size()); }
    // Writes GetColorCount() entries.
    void SetColorTable(RGBQUAD* table) const;

private:
    std::uint32_t m_maxColors;
    std::uint32_t m_colorBits;
    std::vector<RGBQUAD> m_colors;
};
