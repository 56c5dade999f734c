/*
 * Reads, writes and blends single pixels of a PictureView, with colours packed red in the low
 * byte. BlendPixel reads the old colour with GetPixel, mixes each channel and writes the result
 * back through SetPixel, which on 8-bit pictures picks the nearest palette entry.
 */
#include "platform/thalix/roi/PictureView.h"

#include <algorithm>
#include <cmath>

namespace {
std::uint8_t R(std::uint32_t c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
std::uint8_t G(std::uint32_t c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
std::uint8_t B(std::uint32_t c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

// Uses the squared RGB distance; the strict comparison keeps the first entry on ties.
int Nearest(const RGBQUAD* pal, int n, std::uint32_t c) {
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < n; ++i) {
        const long dr = pal[i].rgbRed - R(c), dg = pal[i].rgbGreen - G(c),
                   db = pal[i].rgbBlue - B(c);
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}
} // namespace

void PictureView::SetPixel(long x, long y, std::uint32_t colour) {
    if (!IsValid() || !Inside(x, y))
        return;
    std::uint8_t* row = bits + y * stride;
    if (bpp == 8) {
        row[x] = static_cast<std::uint8_t>(Nearest(palette, paletteSize, colour));
        return;
    }
    // For 24- and 32-bit pictures the bytes per pixel come from bpp; only the first three bytes
    // are written, so a fourth byte keeps its value.
    std::uint8_t* p = row + x * (bpp / 8);
    p[0] = B(colour);
    p[1] = G(colour);
    p[2] = R(colour);
}

std::uint32_t PictureView::GetPixel(long x, long y) const {
    if (!IsValid() || !Inside(x, y))
        return 0;
    const std::uint8_t* row = bits + y * stride;
    if (bpp == 8) {
        // A stored index past the palette reads the last entry.
        const int i = std::min<int>(row[x], paletteSize - 1);
        return RGBColor(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    }
    const std::uint8_t* p = row + x * (bpp / 8);
    return RGBColor(p[2], p[1], p[0]);
}

void PictureView::BlendPixel(long x, long y, std::uint32_t colour, double alpha) {
    if (!Inside(x, y) || alpha <= 0.0)
        return;
    if (alpha >= 1.0) {
        SetPixel(x, y, colour);
        return;
    }
    const std::uint32_t old = GetPixel(x, y);
    // Linear mix rounded to the nearest value: old 100, new 200 and alpha 0.25 give 125.
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * alpha)); };
    SetPixel(x, y,
             RGBColor(mix(R(old), R(colour)), mix(G(old), G(colour)), mix(B(old), B(colour))));
}
