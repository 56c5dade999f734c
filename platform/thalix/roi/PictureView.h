#pragma once

#include "app/imaging/ImagingTypes.h"

#include <cstddef>
#include <cstdint>

// A picture to draw into, without the image class: 8, 24 or 32 bits per
// pixel, rows from the bottom (row 0 at bits), blue-green-red order; 8-bit
// pictures map a colour to the nearest palette entry.
struct PictureView {
    long width = 0;
    long height = 0;
    int bpp = 0;
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    const RGBQUAD* palette = nullptr;
    int paletteSize = 0;

    bool IsValid() const {
        return bits && width > 0 && height > 0 && (bpp == 8 || bpp == 24 || bpp == 32) &&
               (bpp != 8 || (palette && paletteSize > 0));
    }
    bool Inside(long x, long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Colour as COLORREF (red in the low byte); outside the picture nothing.
    void SetPixel(long x, long y, std::uint32_t colour);
    // Mixes the colour over the pixel; alpha 0 keeps it, 1 replaces it.
    void BlendPixel(long x, long y, std::uint32_t colour, double alpha);
    std::uint32_t GetPixel(long x, long y) const;
};

inline std::uint32_t RGBColor(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}
