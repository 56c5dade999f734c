#pragma once

#include "platform/thalix/CxImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testimg {

namespace fs = std::filesystem;

using TempDir = ::TempDir;

inline RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                   static_cast<std::uint8_t>(r), 0};
}

// A colour pattern of 64 colours (so GIF holds it whole) with a distinct top
// row, so a flipped read shows.
inline RGBQUAD PatternColor(long x, long topY) {
    return Rgb(((x * 3 + topY) % 8) * 32, ((x + topY * 5) % 4) * 80, topY == 0 ? 255 : 40);
}

// A smooth picture for lossy codecs.
inline RGBQUAD SmoothColor(long x, long topY) {
    return Rgb(static_cast<int>(x * 6), static_cast<int>(topY * 10), static_cast<int>(100 + x * 2));
}

inline CxImage MakeColor(std::uint32_t w, std::uint32_t h, std::uint32_t bpp = 24,
                         bool smooth = false) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            RGBQUAD c = smooth ? SmoothColor(x, y) : PatternColor(x, y);
            c.rgbReserved = 255;
            img.SetPixelColor(x, img.GetYFlip(y), c);
        }
    }
    return img;
}

// An 8-bit image with a 16-colour palette that is not grey.
inline CxImage MakeIndexed(std::uint32_t w, std::uint32_t h, std::uint32_t bpp = 8) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    const std::uint32_t n = std::min(16u, img.GetNumColors());
    for (std::uint32_t i = 0; i < n; ++i) {
        img.SetPaletteColor(static_cast<std::uint8_t>(i),
                            Rgb((i * 16) & 0xFF, 255 - i * 15, (i * 73) & 0xFF));
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            img.SetPixelIndex(x, img.GetYFlip(y), static_cast<std::uint8_t>((x + 3 * y) % n));
        }
    }
    return img;
}

// Largest channel difference between two images of the same size.
inline int MaxDiff(const CxImage& a, const CxImage& b) {
    int worst = 0;
    for (std::uint32_t y = 0; y < a.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < a.GetWidth(); ++x) {
            const RGBQUAD p = a.GetPixelColor(x, y);
            const RGBQUAD q = b.GetPixelColor(x, y);
            worst = std::max({worst, std::abs(p.rgbRed - q.rgbRed),
                              std::abs(p.rgbGreen - q.rgbGreen), std::abs(p.rgbBlue - q.rgbBlue)});
        }
    }
    return worst;
}

// The mean of each f x f block of the picture (of its odd rows alone when
// asked), as the reduced reader should give it. With alpha, as a shrink of
// it shows them: colours weighted by alpha, the plain mean where a block is
// all transparent, and the mean alpha.
inline CxImage BlockMeans(CxImage& full, std::uint32_t f, bool oddRows = false) {
    const std::uint32_t w = full.GetWidth(), h = oddRows ? full.GetHeight() / 2 : full.GetHeight();
    const std::uint32_t fy = oddRows ? f / 2 : f;
    const bool alpha = full.GetBpp() == 32;
    CxImage out;
    EXPECT_TRUE(out.Create((w + f - 1) / f, (h + fy - 1) / fy, alpha ? 32 : 24));
    for (std::uint32_t by = 0; by < out.GetHeight(); ++by)
        for (std::uint32_t bx = 0; bx < out.GetWidth(); ++bx) {
            std::uint64_t plain[4] = {}, weighted[3] = {}, n = 0;
            for (std::uint32_t y = by * fy; y < std::min(h, (by + 1) * fy); ++y)
                for (std::uint32_t x = bx * f; x < std::min(w, (bx + 1) * f); ++x) {
                    const std::uint32_t top = oddRows ? 2 * y + 1 : y;
                    const RGBQUAD c = full.GetPixelColor(long(x), long(full.GetYFlip(top)));
                    const std::uint8_t a = alpha ? c.rgbReserved : 0;
                    const std::uint8_t k[3] = {c.rgbBlue, c.rgbGreen, c.rgbRed};
                    for (int i = 0; i < 3; ++i) {
                        plain[i] += k[i];
                        weighted[i] += std::uint64_t{k[i]} * a;
                    }
                    plain[3] += a;
                    ++n;
                }
            std::uint8_t mean[4];
            for (int i = 0; i < 4; ++i)
                mean[i] = i < 3 && plain[3] > 0
                              ? std::uint8_t((weighted[i] + plain[3] / 2) / plain[3])
                              : std::uint8_t((plain[i] + n / 2) / n);
            out.SetPixelColor(long(bx), long(out.GetYFlip(by)),
                              RGBQUAD{mean[0], mean[1], mean[2], mean[3]});
        }
    return out;
}

// The largest difference of alpha between two pictures of the same size.
inline int MaxAlphaDiff(const CxImage& a, const CxImage& b) {
    int worst = 0;
    for (std::uint32_t y = 0; y < a.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < a.GetWidth(); ++x)
            worst = std::max(worst, std::abs(a.GetPixelColor(x, y).rgbReserved -
                                             b.GetPixelColor(x, y).rgbReserved));
    return worst;
}

inline std::vector<std::uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace testimg
