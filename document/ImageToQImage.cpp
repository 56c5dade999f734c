#include "document/ImageToQImage.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/ParallelRows.h"

#include <array>
#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some intrinsics from registers they leave
// undefined on purpose, and then warn about them where they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif

namespace {

using Colours = std::array<QRgb, 256>;

void IndexedRow(const std::uint8_t* src, QRgb* dst, int n, const Colours& colours) {
    for (int x = 0; x < n; ++x)
        dst[x] = colours[src[x]];
}

#if defined(__x86_64__)
// The palette as three 256-byte tables, blue, green and red.
struct Planes {
    alignas(64) std::uint8_t b[256], g[256], r[256];
};

// 64 pixels at a time: each channel is a byte permutation over its table,
// then the bytes are interleaved into Qt's 0xAARRGGBB pixels.
#define ORX_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 look-ups in a 256-byte table: two 128-byte permutations, picked by the top bit.
ORX_VBMI inline __m512i Table(const std::uint8_t* p, __m512i idx) {
    const __m512i lo =
        _mm512_permutex2var_epi8(_mm512_load_si512(p), idx, _mm512_load_si512(p + 64));
    const __m512i hi =
        _mm512_permutex2var_epi8(_mm512_load_si512(p + 128), idx, _mm512_load_si512(p + 192));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(idx), lo, hi);
}

ORX_VBMI int IndexedRowVbmi(const std::uint8_t* src, QRgb* dst, int n, const Planes& t) {
    const __m512i alpha = _mm512_set1_epi8(static_cast<char>(0xFF));
    int x = 0;
    for (; x + 64 <= n; x += 64) {
        const __m512i idx = _mm512_loadu_si512(src + x);
        const __m512i b = Table(t.b, idx), g = Table(t.g, idx), r = Table(t.r, idx);
        const __m512i bgLo = _mm512_unpacklo_epi8(b, g), bgHi = _mm512_unpackhi_epi8(b, g);
        const __m512i raLo = _mm512_unpacklo_epi8(r, alpha), raHi = _mm512_unpackhi_epi8(r, alpha);
        // Within each 128-bit lane L: p0 holds pixels 16L..16L+3, p1 the next
        // four, and so on; the lanes are transposed back into pixel order.
        const __m512i p0 = _mm512_unpacklo_epi16(bgLo, raLo),
                      p1 = _mm512_unpackhi_epi16(bgLo, raLo);
        const __m512i p2 = _mm512_unpacklo_epi16(bgHi, raHi),
                      p3 = _mm512_unpackhi_epi16(bgHi, raHi);
        const __m512i t0 = _mm512_shuffle_i64x2(p0, p1, 0x44),
                      t1 = _mm512_shuffle_i64x2(p2, p3, 0x44);
        const __m512i t2 = _mm512_shuffle_i64x2(p0, p1, 0xEE),
                      t3 = _mm512_shuffle_i64x2(p2, p3, 0xEE);
        auto* out = reinterpret_cast<__m512i*>(dst + x);
        _mm512_storeu_si512(out, _mm512_shuffle_i64x2(t0, t1, 0x88));
        _mm512_storeu_si512(out + 1, _mm512_shuffle_i64x2(t0, t1, 0xDD));
        _mm512_storeu_si512(out + 2, _mm512_shuffle_i64x2(t2, t3, 0x88));
        _mm512_storeu_si512(out + 3, _mm512_shuffle_i64x2(t2, t3, 0xDD));
    }
    return x;
}

#undef ORX_VBMI

bool HasVbmi() {
    static const bool yes = __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return yes;
}
#endif

// A row as a blend draws it over the photograph: see-through where the
// temperature leaves [lo, hi], the entry-0 colour raised to `up` elsewhere.
// Every pixel is written whether or not it changes, and the rows are told
// apart: a plain select over them runs on vectors.
void BlendRow(const float* __restrict t, const std::uint8_t* __restrict index,
              QRgb* __restrict line, int n, float lo, float hi, QRgb up) {
    for (int x = 0; x < n; ++x) {
        const std::uint32_t shown = CxImage::MixCovers(t[x], lo, hi) ? ~0u : 0u;
        const std::uint32_t entry = index[x];
        line[x] = (entry == 0 ? up : line[x]) & shown;
    }
}

} // namespace

QImage ImageToQImage(const CxImage& image) {
    QImage out;
    ImageToQImage(image, out);
    return out;
}

void ImageToQImage(const CxImage& image, QImage& out) {
    if (!image.IsValid()) {
        out = QImage();
        return;
    }
    const int w = static_cast<int>(image.GetWidth());
    const int h = static_cast<int>(image.GetHeight());
    if (out.size() != QSize(w, h) || out.format() != QImage::Format_RGB32)
        out = QImage(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return;
    const std::uint32_t bpp = image.GetBpp();
    // Indexed pictures go through a table of their colours, ready as Qt's
    // pixels: this runs on every re-rendering while a range slider is dragged.
    Colours colours{};
#if defined(__x86_64__)
    Planes planes;
    const bool vbmi = bpp == 8 && HasVbmi();
#endif
    if (bpp <= 8) {
        for (std::uint32_t i = 0; i < colours.size(); ++i) {
            const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(i));
            colours[i] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
#if defined(__x86_64__)
            planes.b[i] = c.rgbBlue;
            planes.g[i] = c.rgbGreen;
            planes.r[i] = c.rgbRed;
#endif
        }
    }
    // Taken once: scanLine() checks for sharing at every call, from every band.
    std::uint8_t* bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const auto rows = [&](std::uint32_t first, std::uint32_t last) {
        for (int y = static_cast<int>(first); y < static_cast<int>(last); ++y) {
            // The library stores rows from the bottom.
            const std::uint8_t* row = image.GetBits(image.GetYFlip(static_cast<std::uint32_t>(y)));
            auto* line = reinterpret_cast<QRgb*>(bits + std::ptrdiff_t(y) * stride);
            if (bpp == 8) {
                int done = 0;
#if defined(__x86_64__)
                if (vbmi)
                    done = IndexedRowVbmi(row, line, w, planes);
#endif
                IndexedRow(row + done, line + done, w - done, colours);
            } else if (bpp == 24 || bpp == 32) {
                const std::uint32_t step = bpp / 8;
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = row + x * step;
                    line[x] = qRgb(p[2], p[1], p[0]);
                }
            } else {
                for (int x = 0; x < w; ++x)
                    line[x] = colours[image.GetPixelIndex(x, h - 1 - y)];
            }
        }
    };
    // Cheap per pixel: only large pictures are shared out.
    ParallelRows(static_cast<std::uint32_t>(h), std::uint64_t(w) * std::uint64_t(h) / 4, rows);
}

void ImageToQImageBlend(const CxImage& image, QImage& picture) {
    // The buffer of the last call is reused: every pixel is written again.
    if (picture.format() == QImage::Format_ARGB32)
        picture.reinterpretAsFormat(QImage::Format_RGB32);
    ImageToQImage(image, picture);
    if (picture.isNull() || image.GetBpp() != 8)
        return;
    // Opaque RGB32 pixels are already ARGB32 ones: only the holes change.
    picture.reinterpretAsFormat(QImage::Format_ARGB32);
    const int w = picture.width(), h = picture.height();
    const float* temps = image.GetThermalData();
    if (temps && image.GetThermalSize() != std::size_t(w) * std::size_t(h))
        temps = nullptr;
    double low = 0, high = 0;
    image.GetMixRange(low, high);
    // Covered pixels of the see-through entry are drawn with the next one,
    // as the blend has always shown the coldest colour inside its range.
    static_assert(CxImage::kMixSeeThroughIndex == 0);
    const RGBQUAD next = image.GetPaletteColor(1);
    const QRgb lifted = qRgb(next.rgbRed, next.rgbGreen, next.rgbBlue);
    std::uint8_t* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    ParallelRows(static_cast<std::uint32_t>(h), std::uint64_t(w) * std::uint64_t(h) / 8,
                 [&](std::uint32_t first, std::uint32_t last) {
                     // Locals, not captures: the pixels written could stand
                     // for a capture, which would then be read every pixel.
                     const int n = w;
                     const auto lo = static_cast<float>(low), hi = static_cast<float>(high);
                     const QRgb up = lifted;
                     for (std::uint32_t y = first; y < last; ++y) {
                         // Temperatures and indices share the library's rows.
                         const std::uint32_t row = image.GetYFlip(y);
                         const std::uint8_t* index = image.GetBits(row);
                         auto* line = reinterpret_cast<QRgb*>(bits + std::ptrdiff_t(y) * stride);
                         // Written whether or not it changes: a plain select
                         // runs on vectors, a store under a branch does not.
                         if (temps) {
                             BlendRow(temps + std::size_t(row) * std::size_t(n), index, line, n, lo,
                                      hi, up);
                         } else {
                             // Without temperatures the entry itself is the hole.
                             for (int x = 0; x < n; ++x)
                                 line[x] = index[x] == 0 ? 0u : line[x];
                         }
                     }
                 });
}

bool BackgroundToQImage(const CxImage& image, QImage& picture) {
    const Fusion::Picture* bg = &image.GetFusionData()->GetBackground();
    if (bg->empty() || bg->width != image.GetWidth() || bg->height != image.GetHeight()) {
        // Due: making it stores it in the image.
        CxImage made;
        if (!image.GetImgBackGround(made))
            return false;
        bg = &image.GetFusionData()->GetBackground();
        if (bg->empty() || bg->width != image.GetWidth() || bg->height != image.GetHeight()) {
            picture = ImageToQImage(made);
            return !picture.isNull();
        }
    }
    const int w = static_cast<int>(bg->width), h = static_cast<int>(bg->height);
    if (picture.size() != QSize(w, h) || picture.format() != QImage::Format_RGB32)
        picture = QImage(w, h, QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    std::uint8_t* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const std::uint8_t* src = bg->bgr.data();
    ParallelRows(static_cast<std::uint32_t>(h), std::uint64_t(w) * std::uint64_t(h) / 4,
                 [&](std::uint32_t first, std::uint32_t last) {
                     for (std::uint32_t y = first; y < last; ++y) {
                         // Picture rows run from the bottom, Qt's from the top.
                         const std::uint8_t* row = src + std::size_t(h - 1 - int(y)) * w * 3;
                         auto* line = reinterpret_cast<QRgb*>(bits + std::ptrdiff_t(y) * stride);
                         // Four bytes at a time carry blue, green, red in
                         // QRgb's order; the fourth, the next pixel's blue,
                         // becomes the opaque alpha. The very last pixel has
                         // no byte after it.
                         const int wide = std::endian::native != std::endian::little ? 0
                                          : y == 0                                   ? w - 1
                                                                                     : w;
                         for (int x = 0; x < wide; ++x, row += 3) {
                             std::uint32_t v;
                             std::memcpy(&v, row, 4);
                             line[x] = v | 0xFF000000u;
                         }
                         for (int x = wide; x < w; ++x, row += 3)
                             line[x] = qRgb(row[2], row[1], row[0]);
                     }
                 });
    return true;
}
