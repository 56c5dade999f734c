/*
 * Image operations on a CxImage: pixel moves (mirror, flip, quarter turns, crop), colour changes
 * (negative, grey, bit-depth changes with optional dithering), a histogram, resampling, rotation
 * and perspective correction. Most operations build a fresh image with PrepareLike, fill its rows
 * on ParallelRows bands through RowsWithProgress, which reports progress and stops on escape, and
 * then hand it over with Commit, so a failure or a stop leaves the source as it was. Negative
 * works in place and undoes its finished rows instead. Sampling paths pass through
 * SourceForSampling, which widens indexed images, then Remap with a Sampler for colours and
 * SampleTemp for temperatures. Perspective correction fits homographies to the record's corners
 * with Solve8 and writes the mapping back into the record.
 */
#include "platform/thalix/CQuantizer.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <numbers>
#include <unordered_map>

namespace {

// Rows handed to the worker bands between two progress steps.
constexpr std::uint32_t kRowsPerStep = 64;

// Integer weighted sum in thousandths; the weights add up to 1000, so the result never exceeds
// 255. Pure red (255, 0, 0) gives 255 * 299 / 1000 = 76.
std::uint8_t Luminance(const RGBQUAD& c) {
    return static_cast<std::uint8_t>((c.rgbRed * 299 + c.rgbGreen * 587 + c.rgbBlue * 114) / 1000);
}

// Rounds to the nearest integer, then clamps into a byte, so -3.2 gives 0 and 255.6 gives 255;
// callers pass kernel sums that may overshoot.
std::uint8_t Clamp8(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Filter weight at distance t (in source pixels) and the filter's reach.
struct Kernel {
    // Half the filter's support in source pixels; Sample takes 2 * radius taps per axis into
    // six-entry arrays, so 3 is the largest radius that fits.
    int radius = 1;
    // Weight as a function of the signed distance; each kernel takes the absolute value itself.
    std::function<double(double)> weight;
};

// Nearest and bilinear never reach the kernel, because Sampler::Sample handles them first; every
// method not listed gets the radius-1 triangle of the default branch.
Kernel MakeKernel(CxImage::InterpolationMethod im) {
    // Cubic convolution with parameter a: weight 1 at distance 0 and 0 at distances 1 and 2. At t
    // = 0.5 it is 0.625 for a = -1 and 0.5625 for a = -0.5.
    auto cubic = [](double a) {
        return [a](double t) {
            t = std::fabs(t);
            if (t < 1)
                return (a + 2) * t * t * t - (a + 3) * t * t + 1;
            if (t < 2)
                return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
            return 0.0;
        };
    };
    switch (im) {
    case CxImage::IM_BICUBIC:
        // Parameter -1; its weights go further negative in the outer band than those of -0.5.
        return {2, cubic(-1.0)};
    case CxImage::IM_BICUBIC2:
        return {2, cubic(-0.5)};
    case CxImage::IM_BSPLINE:
        // Cubic B-spline: 4/6 at the centre and 1/6 at distance 1, so it smooths rather than
        // passing through the pixel values; the weights at any offset add up to 1.
        return {2, [](double t) {
                    t = std::fabs(t);
                    if (t < 1)
                        return (4 - 6 * t * t + 3 * t * t * t) / 6;
                    if (t < 2)
                        return (2 - t) * (2 - t) * (2 - t) / 6;
                    return 0.0;
                }};
    case CxImage::IM_LANCZOS:
        // Three-lobed windowed sinc; its radius of 3 fills all six taps of the sampler's weight
        // arrays.
        return {3, [](double t) {
                    t = std::fabs(t);
                    // Near zero the formula is 0/0; the limit there is 1.
                    if (t < 1e-9)
                        return 1.0;
                    if (t >= 3)
                        return 0.0;
                    const double pt = std::numbers::pi * t;
                    return 3 * std::sin(pt) * std::sin(pt / 3) / (pt * pt);
                }};
    case CxImage::IM_HERMITE:
        // Smooth step over one pixel: 1 at t = 0, 0.5 at t = 0.5, 0 at t = 1, with zero slope at
        // both ends.
        return {1, [](double t) {
                    t = std::fabs(t);
                    return t < 1 ? (2 * t - 3) * t * t + 1 : 0.0;
                }};
    default:
        // Triangle (linear) weight, also used for every method not named above.
        return {1, [](double t) {
                    t = std::fabs(t);
                    return t < 1 ? 1 - t : 0.0;
                }};
    }
}

// Where coordinate v of an axis of n pixels lands under an overflow method;
// -1 when it falls on the background.
long Overflow(long v, long n, CxImage::OverflowMethod om) {
    // Coordinates inside the axis are returned unchanged whatever the method.
    if (v >= 0 && v < n)
        return v;
    switch (om) {
    case CxImage::OM_WRAP:
        // Modulo taken twice so negative inputs wrap as well: v = -1, n = 5 gives (-1 + 5) % 5 =
        // 4.
        return ((v % n) + n) % n;
    case CxImage::OM_REPEAT:
        // Repeat clamps to the nearest edge pixel.
        return std::clamp(v, 0L, n - 1);
    // Mirror over a period of 2n, with the edge pixel repeated: n = 5, v = -1 gives m = 9 and
    // returns 0; v = 5 gives m = 5 and returns 4.
    case CxImage::OM_MIRROR: {
        const long period = 2 * n;
        long m = ((v % period) + period) % period;
        return m < n ? m : period - 1 - m;
    }
    default:
        // Background and transparent give -1, and Sampler::At then answers with its background
        // pixel.
        return -1;
    }
}

// The sampling of one source image: channels of 8, 24 or 32-bit pixels (an
// 8-bit image here is grey, so its index interpolates like a level).
class Sampler {
public:
    // Keeps a pointer to the source's row 0 and its stride, not a copy, so the source must outlive
    // the sampler. Channels are bpp / 8: 1, 3 or 4.
    Sampler(const CxImage& src, CxImage::InterpolationMethod im, CxImage::OverflowMethod om,
            RGBQUAD background)
        : m_base(src.GetBits(0)), m_eff(src.GetEffWidth()), m_im(im), m_om(om),
          m_kernel(MakeKernel(im)), m_channels(static_cast<int>(src.GetBpp() / 8)),
          m_w(long(src.GetWidth())), m_h(long(src.GetHeight())) {
        // Background in the pixel byte order blue, green, red, alpha; alpha is 0 under
        // OM_TRANSPARENT so that outside pixels of a 32-bit result come out transparent, and 255
        // for every other method.
        const std::uint8_t bg[4] = {background.rgbBlue, background.rgbGreen, background.rgbRed,
                                    om == CxImage::OM_TRANSPARENT ? std::uint8_t(0)
                                                                  : std::uint8_t(255)};
        // A one-channel source reads its byte as a grey level, so the background is stored as its
        // luminance.
        if (m_channels == 1)
            m_bg[0] = Luminance(background);
        else
            std::memcpy(m_bg, bg, 4);
    }

    // Writes the sample at (x, y) (source pixel units, centres at integers).
    void Sample(double x, double y, std::uint8_t* out) const {
        // Rounds half up to the nearest pixel; At handles coordinates outside the image through
        // the overflow method.
        if (m_im == CxImage::IM_NEAREST_NEIGHBOUR) {
            const std::uint8_t* p =
                At(std::lround(std::floor(x + 0.5)), std::lround(std::floor(y + 0.5)));
            std::memcpy(out, p, static_cast<std::size_t>(m_channels));
            return;
        }
        // Top-left pixel of the 2 x 2 neighbourhood, or of the kernel's centre pair.
        const long x0 = static_cast<long>(std::floor(x));
        const long y0 = static_cast<long>(std::floor(y));
        // Bilinear weights straight from the fractions; adding 0.5 and truncating rounds, since
        // the result is never negative. With fx = 0.25, a = 100 and b = 200, top is 125.
        if (m_im == CxImage::IM_BILINEAR) {
            // The common case, without the general kernel's calls.
            const double fx = x - double(x0), fy = y - double(y0);
            const std::uint8_t* a = At(x0, y0);
            const std::uint8_t* b = At(x0 + 1, y0);
            const std::uint8_t* c = At(x0, y0 + 1);
            const std::uint8_t* d = At(x0 + 1, y0 + 1);
            for (int k = 0; k < m_channels; ++k) {
                const double top = a[k] + (b[k] - a[k]) * fx;
                const double bottom = c[k] + (d[k] - c[k]) * fx;
                out[k] = static_cast<std::uint8_t>(top + (bottom - top) * fy + 0.5);
            }
            return;
        }
        // Taps run from x0 - r + 1 to x0 + r, 2r per axis; for r = 2 that is x0 - 1 to x0 + 2.
        const int r = m_kernel.radius;
        double wx[6], wy[6];
        // Axis sums for normalising: kernels such as Lanczos do not add up to exactly 1 at every
        // offset, and dividing by the sums keeps a flat area flat.
        double sx = 0, sy = 0;
        for (int i = 0; i < 2 * r; ++i) {
            wx[i] = m_kernel.weight(x - double(x0 - r + 1 + i));
            wy[i] = m_kernel.weight(y - double(y0 - r + 1 + i));
            sx += wx[i];
            sy += wy[i];
        }
        // One accumulator per channel, up to four.
        double acc[4] = {0, 0, 0, 0};
        for (int j = 0; j < 2 * r; ++j) {
            // Zero weights skip the pixel read entirely.
            if (wy[j] == 0)
                continue;
            for (int i = 0; i < 2 * r; ++i) {
                const double w = wx[i] * wy[j];
                if (w == 0)
                    continue;
                const std::uint8_t* p = At(x0 - r + 1 + i, y0 - r + 1 + j);
                for (int c = 0; c < m_channels; ++c)
                    acc[c] += w * p[c];
            }
        }
        // The 2-D weight is the product of the two axis weights, so its total is sx * sy; a zero
        // sum falls back to no scaling.
        const double norm = (sx != 0 && sy != 0) ? 1.0 / (sx * sy) : 1.0;
        for (int c = 0; c < m_channels; ++c)
            out[c] = Clamp8(acc[c] * norm);
    }

    // 1, 3 or 4, the byte count of one pixel in the source and in each written sample.
    int Channels() const { return m_channels; }
    // The colour of a sample whose neighbours all lie outside the image, when
    // the overflow method gives one colour there; null when it reads pixels.
    const std::uint8_t* OutsideColour() const {
        // Background and transparent put one fixed colour on every outside point; wrap, repeat and
        // mirror read real pixels there, so BilinearRow has to call Sample for them instead.
        const bool oneColour =
            m_om != CxImage::OM_WRAP && m_om != CxImage::OM_REPEAT && m_om != CxImage::OM_MIRROR;
        return oneColour ? m_bg : nullptr;
    }

private:
    // Fast path for inside pixels; rows are addressed from the start of the bits with the padded
    // stride m_eff.
    const std::uint8_t* At(long x, long y) const {
        if (x >= 0 && y >= 0 && x < m_w && y < m_h)
            return m_base + std::size_t(y) * m_eff + std::size_t(x) * std::size_t(m_channels);
        // Each axis overflows on its own; if either comes back -1 the whole sample is the
        // background pixel.
        x = Overflow(x, m_w, m_om);
        y = Overflow(y, m_h, m_om);
        if (x < 0 || y < 0)
            return m_bg;
        return m_base + std::size_t(y) * m_eff + std::size_t(x) * std::size_t(m_channels);
    }

    // Start of the source bits; not owned.
    const std::uint8_t* m_base;
    // Bytes per source row, padding included.
    std::size_t m_eff;
    CxImage::InterpolationMethod m_im;
    CxImage::OverflowMethod m_om;
    // Weights for the general path; unused by nearest and bilinear.
    Kernel m_kernel;
    int m_channels;
    long m_w, m_h;
    // Background pixel; only the first byte is used for grey sources.
    std::uint8_t m_bg[4] = {0, 0, 0, 0};
};

// A temperature at (x, y): bilinear between four valid neighbours, else the
// nearest one, so that no value is invented next to a missing one.
float SampleTemp(const float* t, long w, long h, double x, double y, bool nearest) {
    // Samples on the image's pixel area (edges included) have a value.
    if (!(x >= -0.5 && y >= -0.5 && x <= double(w) - 0.5 && y <= double(h) - 0.5))
        return CxImage::kNoValue;
    // Nearest pixel, clamped so that points on the outer edge stay inside: x = w - 0.5 rounds to
    // w, which the clamp brings back to w - 1.
    const long nx = std::clamp(std::lround(std::floor(x + 0.5)), 0L, w - 1);
    const long ny = std::clamp(std::lround(std::floor(y + 0.5)), 0L, h - 1);
    // Temperatures are row-major, w values per row.
    const float near = t[ny * w + nx];
    // The nearest value is returned as it is, even when it is the no-value marker.
    if (nearest)
        return near;
    // Clamping keeps edge points in range: x = -0.3 floors to -1, clamped to 0, and its fraction
    // is clamped to 0 below.
    const long x0 = std::clamp(static_cast<long>(std::floor(x)), 0L, w - 1);
    const long y0 = std::clamp(static_cast<long>(std::floor(y)), 0L, h - 1);
    // On the last column or row the pair collapses onto one pixel, so the weight makes no
    // difference there.
    const long x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float a = t[y0 * w + x0], b = t[y0 * w + x1], c = t[y1 * w + x0], d = t[y1 * w + x1];
    // One missing value among the four makes the result the nearest value, which may itself be
    // missing.
    if (a <= CxImage::kNoValueLimit || b <= CxImage::kNoValueLimit || c <= CxImage::kNoValueLimit ||
        d <= CxImage::kNoValueLimit)
        return near;
    // Fractions clamped to 0..1 because x0 and y0 were clamped at the edges.
    const double fx = std::clamp(x - double(x0), 0.0, 1.0),
                 fy = std::clamp(y - double(y0), 0.0, 1.0);
    // Ordinary bilinear blend: across each row first, then between the two rows.
    return static_cast<float>((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
}

// Index of the palette entry nearest to a colour, remembered per 15-bit colour.
class NearestColour {
public:
    // Keeps a pointer to the palette, not a copy; only its first n entries are searched.
    NearestColour(const RGBQUAD* pal, std::uint32_t n) : m_pal(pal), m_n(n) {}
    std::uint8_t operator()(int r, int g, int b) {
        // Error diffusion can push a component outside 0..255, so the inputs are clamped before
        // the lookup.
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
        // Key packs the three clamped components into 24 bits.
        const std::uint32_t key =
            (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
        if (auto it = m_cache.find(key); it != m_cache.end())
            return it->second;
        // Linear search by squared Euclidean distance; the strict comparison lets the lowest index
        // win a tie.
        std::uint8_t best = 0;
        long bestD = -1;
        for (std::uint32_t i = 0; i < m_n; ++i) {
            const long dr = m_pal[i].rgbRed - r, dg = m_pal[i].rgbGreen - g,
                       db = m_pal[i].rgbBlue - b;
            const long d = dr * dr + dg * dg + db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = static_cast<std::uint8_t>(i);
            }
        }
        // The cache stops growing at 2^20 entries, after which further new colours are searched
        // every time.
        if (m_cache.size() < 1u << 20)
            m_cache.emplace(key, best);
        return best;
    }

private:
    const RGBQUAD* m_pal;
    std::uint32_t m_n;
    std::unordered_map<std::uint32_t, std::uint8_t> m_cache;
};

// Returns 2^nbit entries; DecreaseBpp calls it with 1, 4 or 8.
std::vector<RGBQUAD> StandardPalette(std::uint32_t nbit, bool grey) {
    const std::uint32_t n = 1u << nbit;
    std::vector<RGBQUAD> pal(n);
    // Evenly spaced grey levels: for 16 entries i * 255 / 15 gives 0, 17, ... 255, and for two
    // entries 0 and 255.
    if (grey || nbit == 1) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
            pal[i] = RGBQUAD{v, v, v, 0};
        }
    } else if (nbit == 4) {
        // Table of sixteen colours, one row per entry.
        static const std::uint8_t vga[16][3] = {
            {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // Columns are taken in reverse order into the blue, green and red fields.
        for (std::uint32_t i = 0; i < 16; ++i)
            pal[i] = RGBQUAD{vga[i][2], vga[i][1], vga[i][0], 0};
    } else {
        // 3 bits red, 3 green, 2 blue.
        for (std::uint32_t i = 0; i < 256; ++i)
            pal[i] = RGBQUAD{static_cast<std::uint8_t>((i & 3) * 255 / 3),
                             static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7),
                             static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7), 0};
    }
    // Reserved bytes are 0 in every branch.
    return pal;
}

} // namespace

// Reshapes this image to w x h at bpp, taking header and thermal state from src. With zeroPixels
// false the pixel bytes are left for the caller to write; Resample, Resample2 and Rotate2 use
// that, because Remap writes every pixel.
bool CxImage::PrepareLike(const CxImage& src, std::uint32_t w, std::uint32_t h, std::uint32_t bpp,
                          bool zeroPixels) {
    // Size limits are checked before any allocation.
    if (!CheckSize(w, h, "image"))
        return false;
    // Rows padded to whole 32-bit words: w = 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, 12
    // bytes.
    const std::uint64_t eff = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
    try {
        // Header and thermal state come from src first; the geometry fields are set only at the
        // end.
        CopyHeader(src);
        CopyThermal(src);
        if (zeroPixels) {
            // Every byte zeroed, padding included.
            m_bits.assign(static_cast<std::size_t>(eff * h), 0);
        } else {
            m_bits.clear();
            m_bits.resize(static_cast<std::size_t>(eff * h));
            // Bytes a row actually uses: w = 3 at 4 bits uses (12 + 7) / 8 = 2 bytes of a 4-byte
            // row, and the last 2 are zeroed below.
            const std::size_t used = (std::size_t(w) * bpp + 7) / 8;
            if (used < eff)
                for (std::uint32_t y = 0; y < h; ++y)
                    std::memset(m_bits.data() + std::size_t(y) * eff + used, 0, eff - used);
        }
        // Indexed depths get a palette of 2^bpp entries, direct colour none; callers fill the
        // entries afterwards.
        if (bpp <= 8)
            m_palette.resize(1u << bpp);
        else
            m_palette.clear();
        // Same geometry keeps the temperatures; new geometry gets them filled in.
        if (src.IsThermalImage() && (w != src.m_width || h != src.m_height))
            m_temps.assign(static_cast<std::size_t>(w) * h, kNoValue);
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for a " + std::to_string(w) + "x" + std::to_string(h) +
                    " image");
    }
    // Reached only when all allocations succeeded, so a failed call leaves the old width, height,
    // depth and stride in place.
    m_width = w;
    m_height = h;
    m_bpp = bpp;
    // Fits in 32 bits because CheckSize has bounded w.
    m_effWidth = static_cast<std::uint32_t>(eff);
    return true;
}

// Hands result to dst when given, else to this image, through Transfer, and clears the error text.
// Always returns true, so callers can end with return Commit(...).
bool CxImage::Commit(CxImage& result, CxImage* dst) {
    CxImage& target = dst != nullptr ? *dst : *this;
    target.Transfer(result, false);
    target.m_lastError.clear();
    return true;
}

namespace {

// Runs fn over the destination rows on the worker bands, each band taking
// kRowsPerStep rows at a time and reporting progress after each; false when a
// stop was asked. One pass over all rows keeps the bands long, which matters
// to functions that cache source rows across the rows of a band.
bool RowsWithProgress(CxImage& owner, std::uint32_t rows, std::uint64_t workPerRow,
                      const std::function<void(std::uint32_t, std::uint32_t)>& fn,
                      std::vector<std::uint8_t>* rowsDone = nullptr) {
    // rowsDone marks the rows finished, for callers that undo in-place work
    // after a stop: bands finish out of order.
    if (rowsDone != nullptr)
        rowsDone->assign(rows, 0);
    // Reports zero progress first; a false from Step ends the call before any row is touched.
    if (!owner.Step(0, rows))
        return false;
    // Rows finished over all bands, for the progress share.
    std::atomic<std::uint32_t> done{0};
    std::atomic<bool> stop{false};
    // The total work estimate, per-row work times rows, goes to ParallelRows with the row count.
    ParallelRows(rows, workPerRow * rows, [&](std::uint32_t a, std::uint32_t b) {
        // Each band takes its rows in chunks of kRowsPerStep, so a stop is seen within one chunk.
        for (std::uint32_t first = a; first < b; first += kRowsPerStep) {
            // A stop asked by any band ends this band before its next chunk; chunks already
            // started finish.
            if (stop.load(std::memory_order_relaxed))
                return;
            const std::uint32_t last = std::min(b, first + kRowsPerStep);
            fn(first, last);
            if (rowsDone != nullptr)
                std::fill(rowsDone->begin() + first, rowsDone->begin() + last, 1);
            // Running total including this chunk: rows = 1000 and d = 640 report 64; the share is
            // capped at 99 until the final Step.
            const std::uint32_t d = done.fetch_add(last - first) + (last - first);
            // An escape marks the stop for every band and skips the progress report.
            if (owner.GetEscape() != 0)
                stop.store(true, std::memory_order_relaxed);
            else
                owner.SetProgress(long(std::min<std::uint64_t>(std::uint64_t(d) * 100 / rows, 99)));
        }
    });
    // Checked only after every band has returned, so fn is no longer running.
    if (stop.load())
        return owner.Fail("operation cancelled");
    // Full progress once every row is done.
    return owner.Step(rows, rows);
}

// Moves whole pixels (any depth) from src to out by a map of destination to
// source coordinates; the thermal layer moves alike.
template <typename Map> bool Permute(CxImage& owner, const CxImage& src, CxImage& out, Map map) {
    // Bytes per pixel for depths of 8 and above; 1 and 4-bit pixels go through the index accessors
    // instead.
    const std::uint32_t bpp = src.GetBpp();
    const std::uint32_t bytes = bpp / 8;
    const float* st = src.GetThermalData();
    float* dt = out.GetThermalData();
    // Source width, the row length of the source temperatures.
    const long sw = long(src.GetWidth());
    const long dw = long(out.GetWidth());
    // Work per row is the output width; fn is called for chunks of output rows.
    return RowsWithProgress(
        owner, out.GetHeight(), out.GetWidth(), [&](std::uint32_t y0, std::uint32_t y1) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (long x = 0; x < dw; ++x) {
                    long sx, sy;
                    // map turns an output pixel into the source pixel it copies; it must land
                    // inside the source.
                    map(x, long(y), sx, sy);
                    // Whole-byte pixels are copied raw, palette indices of 8-bit images included.
                    if (bpp >= 8) {
                        std::memcpy(out.GetBits(y) + x * bytes,
                                    src.GetBits(std::uint32_t(sy)) + sx * bytes, bytes);
                    } else {
                        out.SetPixelIndex(x, long(y), src.GetPixelIndex(sx, sy));
                    }
                    // Temperatures move only when both images have a layer; PrepareLike gives the
                    // output one whenever the source is thermal.
                    if (st && dt)
                        dt[std::size_t(y) * dw + x] = st[sy * sw + sx];
                }
            }
        });
}

} // namespace

// Left-right swap: output column x takes source column w - 1 - x.
bool CxImage::Mirror() {
    if (!IsValid())
        return Fail("no image");
    CxImage out;
    const long w = long(m_width);
    if (!out.PrepareLike(*this, m_width, m_height, m_bpp) ||
        !Permute(*this, *this, out, [w](long x, long y, long& sx, long& sy) {
            sx = w - 1 - x;
            sy = y;
        }))
        return Fail(out.m_lastError.empty() ? m_lastError : out.m_lastError);
    return Commit(out, nullptr);
}

// Top-bottom swap: output row y takes source row h - 1 - y.
bool CxImage::Flip() {
    if (!IsValid())
        return Fail("no image");
    CxImage out;
    const long h = long(m_height);
    if (!out.PrepareLike(*this, m_width, m_height, m_bpp) ||
        !Permute(*this, *this, out, [h](long x, long y, long& sx, long& sy) {
            sx = x;
            sy = h - 1 - y;
        }))
        return Fail(out.m_lastError.empty() ? m_lastError : out.m_lastError);
    return Commit(out, nullptr);
}

bool CxImage::RotateLeft(CxImage* dst) {
    if (!IsValid())
        return Fail("no image");
    CxImage out;
    const long h = long(m_height);
    // Rows count from the bottom, so counter-clockwise is the usual rotation.
    if (!out.PrepareLike(*this, m_height, m_width, m_bpp) ||
        !Permute(*this, *this, out, [h](long x, long y, long& sx, long& sy) {
            sx = y;
            sy = h - 1 - x;
        }))
        return Fail(out.m_lastError.empty() ? m_lastError : out.m_lastError);
    // Columns and rows trade places, and so do the resolutions.
    std::swap(out.m_xDpi, out.m_yDpi);
    return Commit(out, dst);
}

bool CxImage::RotateRight(CxImage* dst) {
    if (!IsValid())
        return Fail("no image");
    CxImage out;
    const long w = long(m_width);
    if (!out.PrepareLike(*this, m_height, m_width, m_bpp) ||
        !Permute(*this, *this, out, [w](long x, long y, long& sx, long& sy) {
            sx = w - 1 - y;
            sy = x;
        }))
        return Fail(out.m_lastError.empty() ? m_lastError : out.m_lastError);
    std::swap(out.m_xDpi, out.m_yDpi);
    return Commit(out, dst);
}

// The rectangle is top-based with right and bottom exclusive; it is clipped to the image first.
bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* dst) {
    if (!IsValid())
        return Fail("no image");
    left = std::max(left, 0L);
    top = std::max(top, 0L);
    right = std::min(right, long(m_width));
    bottom = std::min(bottom, long(m_height));
    // Also rejects an empty or inverted rectangle.
    if (right <= left || bottom <= top)
        return Fail("the crop rectangle is outside the image");
    CxImage out;
    const long h = long(m_height);
    const long outH = bottom - top;
    if (!out.PrepareLike(*this, std::uint32_t(right - left), std::uint32_t(outH), m_bpp) ||
        !Permute(*this, *this, out, [=](long x, long y, long& sx, long& sy) {
            sx = left + x;
            // Output row y, counted from the bottom, is top-based row top + (outH - 1 - y), turned
            // back into a stored row by h - 1 - ... With h = 10, top = 2 and outH = 3, output row
            // 0 reads stored row 5 and row 2 reads stored row 7.
            sy = h - 1 - (top + (outH - 1 - y));
        }))
        return Fail(out.m_lastError.empty() ? m_lastError : out.m_lastError);
    return Commit(out, dst);
}

bool CxImage::Negative() {
    if (!IsValid())
        return Fail("no image");
    // Indexed images invert their palette, not their pixels, and report completion in one step.
    if (m_bpp <= 8) {
        for (RGBQUAD& c : m_palette) {
            c.rgbRed = std::uint8_t(255 - c.rgbRed);
            c.rgbGreen = std::uint8_t(255 - c.rgbGreen);
            c.rgbBlue = std::uint8_t(255 - c.rgbBlue);
        }
        return Step(1, 1);
    }
    // Only the first three bytes of each pixel are inverted, so a 32-bit alpha byte is kept.
    const std::uint32_t bytes = m_bpp / 8;
    std::vector<std::uint8_t> done;
    const bool ok = RowsWithProgress(
        *this, m_height, m_width,
        [&](std::uint32_t y0, std::uint32_t y1) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                std::uint8_t* p = GetBits(y);
                for (std::uint32_t x = 0; x < m_width; ++x, p += bytes)
                    for (int c = 0; c < 3; ++c)
                        p[c] = std::uint8_t(255 - p[c]);
            }
        },
        &done);
    // Inverting again restores a row, so every row marked done is inverted a second time.
    if (!ok) {
        // Undo the bands already inverted: a stop leaves the image as it was.
        for (std::uint32_t y = 0; y < m_height; ++y) {
            if (!done[y])
                continue;
            std::uint8_t* p = GetBits(y);
            for (std::uint32_t x = 0; x < m_width; ++x, p += bytes)
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t(255 - p[c]);
        }
        // RowsWithProgress has already recorded the failure.
        return false;
    }
    return true;
}

bool CxImage::GrayScale() {
    if (!IsValid())
        return Fail("no image");
    CxImage out;
    // The grey result is always 8-bit, whatever the source depth.
    if (!out.PrepareLike(*this, m_width, m_height, 8))
        return Fail(out.m_lastError);
    out.SetGrayPalette();
    const bool ok =
        RowsWithProgress(*this, m_height, m_width, [&](std::uint32_t y0, std::uint32_t y1) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                std::uint8_t* d = out.GetBits(y);
                for (std::uint32_t x = 0; x < m_width; ++x)
                    d[x] = Luminance(GetPixelColor(long(x), long(y)));
            }
        });
    if (!ok)
        return false;
    // Only indexed sources have a transparent index; it becomes the grey level of its colour.
    if (m_transIndex >= 0 && m_bpp <= 8)
        out.m_transIndex = Luminance(GetPaletteColor(std::uint8_t(m_transIndex)));
    return Commit(out, nullptr);
}

bool CxImage::IncreaseBpp(std::uint32_t nbit) {
    if (!IsValid())
        return Fail("no image");
    // Only 4, 8, 24 and 32 are accepted as targets.
    if (nbit != 4 && nbit != 8 && nbit != 24 && nbit != 32)
        return Fail("unsupported bits per pixel: " + std::to_string(nbit));
    if (nbit < m_bpp)
        return Fail("IncreaseBpp: the image has more bits per pixel already");
    // Same depth: nothing to do and no progress reported.
    if (nbit == m_bpp)
        return true;
    CxImage out;
    if (!out.PrepareLike(*this, m_width, m_height, nbit))
        return Fail(out.m_lastError);
    // The new palette has 2^nbit entries, at least as many as the old, so the copy fits.
    if (nbit <= 8)
        std::copy(m_palette.begin(), m_palette.end(), out.m_palette.begin());
    const bool ok =
        RowsWithProgress(*this, m_height, m_width, [&](std::uint32_t y0, std::uint32_t y1) {
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = 0; x < m_width; ++x) {
                    // Indexed to indexed keeps the indices, which the copied palette still
                    // resolves to the same colours.
                    if (nbit <= 8) {
                        out.SetPixelIndex(long(x), long(y), GetPixelIndex(long(x), long(y)));
                    } else {
                        // Direct colour gets an opaque alpha; memcpy writes 3 bytes (blue, green,
                        // red) for 24 bits and all 4 for 32.
                        RGBQUAD c = GetPixelColor(long(x), long(y));
                        c.rgbReserved = 255;
                        std::memcpy(out.GetBits(y) + x * (nbit / 8), &c, nbit / 8);
                    }
                }
        });
    if (!ok)
        return false;
    // Direct colour has no transparent index.
    if (nbit > 8)
        out.m_transIndex = -1;
    // The transparent palette colour is kept as a colour instead.
    if (m_transIndex >= 0 && m_bpp <= 8)
        out.m_transColor = GetPaletteColor(std::uint8_t(m_transIndex));
    return Commit(out, nullptr);
}

bool CxImage::DecreaseBpp(std::uint32_t nbit, bool errorDiffusion, const RGBQUAD* ppal,
                          std::uint32_t clrImportant) {
    if (!IsValid())
        return Fail("no image");
    if (nbit != 1 && nbit != 4 && nbit != 8)
        return Fail("unsupported bits per pixel: " + std::to_string(nbit));
    if (nbit > m_bpp)
        return Fail("DecreaseBpp: the image has fewer bits per pixel already");
    const std::uint32_t size = 1u << nbit;
    // A given palette must hold at least 2^nbit entries; without one, a standard palette is made,
    // grey for grey images.
    std::vector<RGBQUAD> pal = ppal != nullptr ? std::vector<RGBQUAD>(ppal, ppal + size)
                                               : StandardPalette(nbit, IsGrayScale());
    // clrImportant limits the search to the first entries of a given palette; 0 means all.
    const std::uint32_t used =
        (ppal != nullptr && clrImportant > 0) ? std::min(clrImportant, size) : size;
    CxImage out;
    if (!out.PrepareLike(*this, m_width, m_height, nbit))
        return Fail(out.m_lastError);
    std::copy(pal.begin(), pal.end(), out.m_palette.begin());
    // Searches the output's palette, which now holds pal.
    NearestColour nearest(out.m_palette.data(), used);
    // Floyd-Steinberg over rows, two rows of error carried along.
    std::vector<int> err(std::size_t(m_width + 2) * 3 * 2, 0);
    // Serial, because each pixel depends on the error left by the pixels before it.
    for (std::uint32_t y = 0; y < m_height; ++y) {
        // Progress every 64 rows; a false here returns before this image is changed.
        if ((y % kRowsPerStep) == 0 && !Step(y, m_height))
            return false;
        // The two error rows alternate with the parity of y.
        int* cur = err.data() + std::size_t(y & 1) * (m_width + 2) * 3;
        int* next = err.data() + std::size_t((y + 1) & 1) * (m_width + 2) * 3;
        // The next row's errors start from zero.
        std::fill(next, next + std::size_t(m_width + 2) * 3, 0);
        for (std::uint32_t x = 0; x < m_width; ++x) {
            const RGBQUAD c = GetPixelColor(long(x), long(y));
            // Pixel x sits in slot x + 1, slot 0 being the left spare.
            int* e = cur + (x + 1) * 3;
            // Integer division truncates towards zero: 37 / 16 gives 2 and -37 / 16 gives -2.
            const int r = c.rgbRed + (errorDiffusion ? e[0] / 16 : 0);
            const int g = c.rgbGreen + (errorDiffusion ? e[1] / 16 : 0);
            const int b = c.rgbBlue + (errorDiffusion ? e[2] / 16 : 0);
            const std::uint8_t idx = nearest(r, g, b);
            out.SetPixelIndex(long(x), long(y), idx);
            if (!errorDiffusion)
                continue;
            const RGBQUAD& q = out.m_palette[idx];
            // Error between the wanted colour (clamped) and the palette entry chosen.
            const int d[3] = {std::clamp(r, 0, 255) - q.rgbRed, std::clamp(g, 0, 255) - q.rgbGreen,
                              std::clamp(b, 0, 255) - q.rgbBlue};
            for (int k = 0; k < 3; ++k) {
                // Shares 7, 3, 5 and 1 in sixteenths: the right neighbour, then below-left (slot
                // x), below (slot x + 1) and below-right (slot x + 2). An error of 32 adds 224 to
                // the right, 14 once divided.
                e[3 + k] += d[k] * 7;
                next[x * 3 + k] += d[k] * 3;
                next[(x + 1) * 3 + k] += d[k] * 5;
                next[(x + 2) * 3 + k] += d[k] * 1;
            }
        }
    }
    if (!Step(m_height, m_height))
        return false;
    // The old transparent colour is mapped to its nearest new entry.
    if (m_transIndex >= 0 && m_bpp <= 8) {
        const RGBQUAD t = GetPaletteColor(std::uint8_t(m_transIndex));
        out.m_transIndex = nearest(t.rgbRed, t.rgbGreen, t.rgbBlue);
    } else {
        out.m_transIndex = -1;
    }
    return Commit(out, nullptr);
}

// Each non-null array must hold 256 counts and is cleared first; returns the largest count in any
// array, or 0 with no image.
long CxImage::Histogram(long* red, long* green, long* blue, long* gray) {
    for (long* a : {red, green, blue, gray})
        if (a != nullptr)
            std::fill(a, a + 256, 0L);
    if (!IsValid())
        return 0;
    long top = 0;
    // Fast path for 8-bit indexed images, counting indices rather than colours.
    if (m_bpp == 8 && !m_palette.empty()) {
        // Indexed: count the indices once; the channels follow the palette.
        // The grey levels are the indices themselves (a thermal image's
        // palette levels).
        // Eight pixels a step from one load, counted into two tables in
        // turn so that neighbours with the same index do not wait on each
        // other. 32-bit counts keep both tables small; the largest picture
        // (65535 x 65535) still fits one.
        std::array<std::array<std::uint32_t, 256>, 2> part{};
        const std::uint8_t* bits = m_bits.data();
        for (std::uint32_t y = 0; y < m_height; ++y) {
            // Rows advance by the padded stride; only the first m_width bytes of each are counted.
            const std::uint8_t* p = bits + std::size_t{y} * m_effWidth;
            const std::uint8_t* const end = p + m_width;
            for (; end - p >= 8; p += 8) {
                std::uint64_t v;
                // memcpy reads eight bytes from an unaligned address; every byte is counted
                // whatever the byte order, and order does not matter to a count.
                std::memcpy(&v, p, sizeof v);
                // Bytes 0, 2, 4 and 6 go to the first table, 1, 3, 5 and 7 to the second.
                for (int k = 0; k < 8; k += 2) {
                    ++part[0][(v >> (8 * k)) & 0xFF];
                    ++part[1][(v >> (8 * k + 8)) & 0xFF];
                }
            }
            // The last width % 8 pixels of a row are counted one at a time.
            for (; p < end; ++p)
                ++part[0][*p];
        }
        for (std::size_t i = 0; i < 256; ++i) {
            // Both tables together give the index's count; unused indices are skipped.
            const long k = long(part[0][i]) + long(part[1][i]);
            if (k == 0)
                continue;
            // An index beyond the palette counts as black.
            const RGBQUAD c = i < m_palette.size() ? m_palette[i] : RGBQUAD{};
            if (red)
                top = std::max(top, red[c.rgbRed] += k);
            if (green)
                top = std::max(top, green[c.rgbGreen] += k);
            if (blue)
                top = std::max(top, blue[c.rgbBlue] += k);
            if (gray)
                top = std::max(top, gray[i] += k);
        }
        return top;
    }
    // Other depths read each pixel's colour; grey here is the luminance, not an index.
    for (std::uint32_t y = 0; y < m_height; ++y)
        for (std::uint32_t x = 0; x < m_width; ++x) {
            const RGBQUAD c = GetPixelColor(long(x), long(y));
            if (red)
                top = std::max(top, ++red[c.rgbRed]);
            if (green)
                top = std::max(top, ++green[c.rgbGreen]);
            if (blue)
                top = std::max(top, ++blue[c.rgbBlue]);
            if (gray)
                top = std::max(top, ++gray[Luminance(c)]);
        }
    return top;
}

namespace {

// Makes out from src by sampling src at map(x, y); src is 8 (grey), 24 or 32
// bits. Temperatures follow the same map.
// One output row of bilinear samples along a straight line of the source,
// in fixed point; samples near the border go through the sampler.
template <int CH>
void BilinearRow(const Sampler& sampler, const CxImage& src, double sx, double sy, double dx,
                 double dy, std::uint32_t n, std::uint8_t* d) {
    // Positions in 32.32 fixed point: the integer pixel in the high half, the fraction in the low.
    constexpr double kOne = 4294967296.0; // 2^32
    const std::uint8_t* base = src.GetBits(0);
    const std::size_t eff = src.GetEffWidth();
    // Last column and row; the fast path needs x0 + 1 <= w1 and y0 + 1 <= h1.
    const std::int64_t w1 = std::int64_t(src.GetWidth()) - 1,
                       h1 = std::int64_t(src.GetHeight()) - 1;
    // Stepping in 32.32 fixed point drifts by under 2^-20 pixel over a row.
    std::int64_t fx64 = static_cast<std::int64_t>(std::floor(sx * kOne));
    std::int64_t fy64 = static_cast<std::int64_t>(std::floor(sy * kOne));
    // Per-column steps; the rounding error accumulates as the row advances.
    const std::int64_t stepX = std::llround(dx * kOne), stepY = std::llround(dy * kOne);
    // Null for wrap, repeat and mirror, so all their border samples take the general path.
    const std::uint8_t* outside = sampler.OutsideColour();
    for (std::uint32_t x = 0; x < n; ++x, d += CH, fx64 += stepX, fy64 += stepY) {
        // The arithmetic shift floors negative positions as well: -0.5 becomes -1.
        const std::int64_t x0 = fx64 >> 32, y0 = fy64 >> 32;
        if (x0 < 0 || y0 < 0 || x0 >= w1 || y0 >= h1) {
            // Far outside, all four neighbours give the overflow colour.
            if (outside != nullptr && (x0 < -1 || y0 < -1 || x0 > w1 || y0 > h1))
                std::memcpy(d, outside, CH);
            else
                sampler.Sample(sx + dx * x, sy + dy * x, d);
            continue;
        }
        // Top 8 bits of the fraction: a fraction of 0.25 gives 64.
        const unsigned wx = unsigned(fx64 >> 24) & 255u, wy = unsigned(fy64 >> 24) & 255u;
        const std::uint8_t* a = base + std::size_t(y0) * eff + std::size_t(x0) * CH;
        const std::uint8_t* c = a + eff;
        for (int k = 0; k < CH; ++k) {
            // Horizontal blends scaled by 256, at most 255 * 256.
            const unsigned top = a[k] * (256u - wx) + a[k + CH] * wx;
            const unsigned bottom = c[k] * (256u - wx) + c[k + CH] * wx;
            // The vertical blend brings the scale to 65536; adding half before the shift rounds.
            // Four pixels of 100 give 100 * 65536 + 32768, shifted down to 100.
            d[k] = static_cast<std::uint8_t>((top * (256u - wy) + bottom * wy + 32768u) >> 16);
        }
    }
}

// The columns of an axis-aligned bilinear map, worked out once per image:
// source offset and weight of each output column, and the columns whose
// pair of source pixels is not wholly inside (those take the general sample).
struct AxisColumns {
    std::vector<std::uint32_t> offs;
    std::vector<std::uint16_t> weights;
    std::vector<std::uint32_t> border;

    // w1 is the last source column; sx0 and dx give the source x of each output column.
    AxisColumns(std::uint32_t n, int ch, std::int64_t w1, double sx0, double dx)
        : offs(n), weights(n) {
        for (std::uint32_t x = 0; x < n; ++x) {
            const double px = sx0 + dx * x;
            const double fl = std::floor(px);
            // The pair fl and fl + 1 must both be inside; the negated test also sends NaN
            // positions to the border list.
            if (!(fl >= 0 && fl < double(w1))) {
                border.push_back(x);
                continue;
            }
            // Byte offset of the left pixel in a row; border columns keep offset 0 and weight 0.
            offs[x] = std::uint32_t(fl) * std::uint32_t(ch);
            // Weight of the right pixel in 256ths; it reaches 256 when the fraction rounds up to a
            // whole pixel.
            weights[x] =
                static_cast<std::uint16_t>(std::min(256.0, std::floor((px - fl) * 256.0 + 0.5)));
        }
    }
};

// Bilinear rows of an axis-aligned map (resampling): each source row is
// interpolated across once per band into a buffer, then rows are blended.
template <int CH>
void BilinearAxisRows(const Sampler& sampler, const CxImage& src, CxImage& out,
                      const AxisColumns& cols, double sx0, double dx, const double* syOfRow,
                      std::uint32_t y0, std::uint32_t y1) {
    // Output width, the same for every row.
    const std::uint32_t n = out.GetWidth();
    const std::int64_t h1 = std::int64_t(src.GetHeight()) - 1;
    const std::uint32_t* offs = cols.offs.data();
    const std::uint16_t* wxs = cols.weights.data();
    // Two rows of horizontal blends kept at 16 bits: at most 255 * 256 = 65280, which fits.
    std::vector<std::uint16_t> rows[2] = {std::vector<std::uint16_t>(std::size_t(n) * CH),
                                          std::vector<std::uint16_t>(std::size_t(n) * CH)};
    // Source row held by each slot; -1 means none yet.
    std::int64_t rowOf[2] = {-1, -1};
    // Blends one source row across into a slot, unless that slot already holds it.
    auto across = [&](std::int64_t sy, int slot) {
        if (rowOf[slot] == sy)
            return;
        const std::uint8_t* r = src.GetBits(std::uint32_t(sy));
        std::uint16_t* o = rows[slot].data();
        for (std::uint32_t x = 0; x < n; ++x, o += CH) {
            const std::uint8_t* p = r + offs[x];
            const unsigned w = wxs[x], iw = 256u - w;
            for (int k = 0; k < CH; ++k)
                o[k] = static_cast<std::uint16_t>(p[k] * iw + p[k + CH] * w);
        }
        rowOf[slot] = sy;
    };
    for (std::uint32_t y = y0; y < y1; ++y) {
        std::uint8_t* d = out.GetBits(y);
        const double py = syOfRow[y];
        const double fl = std::floor(py);
        // A row pair not wholly inside the source is sampled pixel by pixel.
        if (!(fl >= 0 && fl < double(h1))) {
            for (std::uint32_t x = 0; x < n; ++x)
                sampler.Sample(sx0 + dx * x, py, d + std::size_t(x) * CH);
            continue;
        }
        const std::int64_t top = std::int64_t(fl);
        // Reuse a row the previous output row interpolated.
        const int tSlot = rowOf[1] == top ? 1 : 0;
        across(top, tSlot);
        across(top + 1, 1 - tSlot);
        const std::uint16_t* t = rows[tSlot].data();
        const std::uint16_t* b = rows[1 - tSlot].data();
        // Vertical weight in 256ths, at most 256.
        const unsigned wy = unsigned(std::min(256.0, std::floor((py - fl) * 256.0 + 0.5)));
        const unsigned iwy = 256u - wy;
        const std::size_t count = std::size_t(n) * CH;
        // Both weights together scale by 65536; adding 32768 rounds.
        for (std::size_t i = 0; i < count; ++i)
            d[i] = static_cast<std::uint8_t>((t[i] * iwy + b[i] * wy + 32768u) >> 16);
        // Border columns were blended from placeholder offsets; they are redone by the sampler.
        for (const std::uint32_t x : cols.border)
            sampler.Sample(sx0 + dx * x, py, d + std::size_t(x) * CH);
    }
}

// Makes out from src by sampling src at map(x, y), an affine map of the
// output pixel; src is 8 (grey), 24 or 32 bits. Temperatures follow the same map.
template <typename Map>
bool Remap(CxImage& owner, const CxImage& src, CxImage& out, CxImage::InterpolationMethod im,
           CxImage::OverflowMethod om, RGBQUAD background, Map map) {
    // Built once and shared read-only by every band.
    const Sampler sampler(src, im, om, background);
    const int ch = sampler.Channels();
    const float* st = src.GetThermalData();
    float* dt = out.GetThermalData();
    const long sw = long(src.GetWidth()), sh = long(src.GetHeight());
    const std::uint32_t dw = out.GetWidth();
    // The fixed-point paths need at least two pixels each way.
    const bool bilinear = im == CxImage::IM_BILINEAR && src.GetWidth() > 1 && src.GetHeight() > 1;
    double ox, oy, xx, xy, yx, yy;
    // Three probes of the affine map give its origin and the source step per output column and per
    // output row.
    map(0.0, 0.0, ox, oy);
    map(1.0, 0.0, xx, xy);
    map(0.0, 1.0, yx, yy);
    // Axis-aligned when stepping along x leaves the source y unchanged and stepping along y leaves
    // the source x unchanged; a thermal layer needs SampleTemp per pixel, so it takes the general
    // path.
    const bool axis = bilinear && xy == oy && yx == ox && !(st && dt);
    if (axis) {
        // Column offsets and weights are shared by every row.
        const AxisColumns cols(dw, ch, sw - 1, ox, xx - ox);
        // Source y of each output row, read by every band.
        std::vector<double> syOfRow(out.GetHeight());
        for (std::uint32_t y = 0; y < out.GetHeight(); ++y) {
            double sx, sy;
            map(0.0, double(y), sx, sy);
            syOfRow[y] = sy;
        }
        // Work weight 4 per pixel here against 8 on the general path.
        return RowsWithProgress(owner, out.GetHeight(), std::uint64_t(dw) * 4,
                                [&](std::uint32_t y0, std::uint32_t y1) {
                                    if (ch == 1)
                                        BilinearAxisRows<1>(sampler, src, out, cols, ox, xx - ox,
                                                            syOfRow.data(), y0, y1);
                                    else if (ch == 3)
                                        BilinearAxisRows<3>(sampler, src, out, cols, ox, xx - ox,
                                                            syOfRow.data(), y0, y1);
                                    else
                                        BilinearAxisRows<4>(sampler, src, out, cols, ox, xx - ox,
                                                            syOfRow.data(), y0, y1);
                                });
    }
    return RowsWithProgress(
        owner, out.GetHeight(), std::uint64_t(dw) * 8, [&](std::uint32_t y0, std::uint32_t y1) {
            for (std::uint32_t y = y0; y < y1; ++y) {
                std::uint8_t* d = out.GetBits(y);
                // Bilinear rows follow a straight line from map(0, y), stepping by the map's
                // column step.
                if (bilinear) {
                    double ax, ay, bx, by;
                    map(0.0, double(y), ax, ay);
                    map(1.0, double(y), bx, by);
                    if (ch == 1)
                        BilinearRow<1>(sampler, src, ax, ay, bx - ax, by - ay, dw, d);
                    else if (ch == 3)
                        BilinearRow<3>(sampler, src, ax, ay, bx - ax, by - ay, dw, d);
                    else
                        BilinearRow<4>(sampler, src, ax, ay, bx - ax, by - ay, dw, d);
                }
                for (std::uint32_t x = 0; x < dw; ++x) {
                    // After a bilinear row only the temperatures remain; without them the row is
                    // finished.
                    if (bilinear && !(st && dt))
                        break;
                    double sx, sy;
                    map(double(x), double(y), sx, sy);
                    if (!bilinear)
                        sampler.Sample(sx, sy, d + std::size_t(x) * ch);
                    // Temperatures take the nearest value only under nearest neighbour; every
                    // other method blends them bilinearly.
                    if (st && dt)
                        dt[std::size_t(y) * dw + x] =
                            SampleTemp(st, sw, sh, sx, sy, im == CxImage::IM_NEAREST_NEIGHBOUR);
                }
            }
        });
}

// The source a resampling or rotation reads: indexed colour images are
// raised to 24 bits first, unless the method only picks pixels.
bool SourceForSampling(const CxImage& image, CxImage::InterpolationMethod im, CxImage& scratch,
                       const CxImage*& src) {
    // Images the sampler can read as they are pass straight through: direct colour, 8-bit grey,
    // and 8-bit indexed under nearest neighbour, whose index bytes are copied unchanged.
    src = &image;
    const bool nearest = im == CxImage::IM_NEAREST_NEIGHBOUR;
    if (image.GetBpp() > 8 || (image.GetBpp() == 8 && (nearest || image.IsGrayScale())))
        return true;
    // The sampler reads whole bytes: 1 and 4-bit images are widened.
    scratch.Copy(image);
    // Nearest neighbour widens to 8 bits, keeping indices and palette; the other methods get
    // 24-bit colour to blend.
    if (!scratch.IncreaseBpp(nearest ? 8 : 24))
        return false;
    src = &scratch;
    return true;
}

} // namespace

bool CxImage::Resample(long newx, long newy, int mode, CxImage* dst) {
    switch (mode) {
    // Mode 1 is nearest neighbour and mode 2 bicubic, both without averaging; every other mode
    // takes the corner-aligned bilinear below.
    case 1:
        return Resample2(newx, newy, IM_NEAREST_NEIGHBOUR, OM_REPEAT, dst, true);
    case 2:
        return Resample2(newx, newy, IM_BICUBIC, OM_REPEAT, dst, true);
    default:
        break;
    }
    // Bilinear with the corner pixels on the corner pixels: the first and
    // last source pixels land on the first and last output pixels.
    if (!IsValid())
        return Fail("no image");
    if (newx <= 0 || newy <= 0)
        return Fail("the new size must be positive");
    CxImage scratch;
    const CxImage* src = nullptr;
    if (!SourceForSampling(*this, IM_BILINEAR, scratch, src))
        return Fail(scratch.m_lastError);
    CxImage out;
    // Remap writes every pixel.
    if (!out.PrepareLike(*src, std::uint32_t(newx), std::uint32_t(newy), src->m_bpp, false))
        return Fail(out.m_lastError);
    // Maps the first and last output columns onto the first and last source columns: 5 columns to
    // 9 gives fx = 4 / 8 = 0.5. A single output column reads column 0.
    const double fx = newx > 1 ? double(m_width - 1) / double(newx - 1) : 0.0;
    const double fy = newy > 1 ? double(m_height - 1) / double(newy - 1) : 0.0;
    if (!Remap(*this, *src, out, IM_BILINEAR, OM_REPEAT, RGBQUAD{},
               [=](double x, double y, double& sx, double& sy) {
                   sx = x * fx;
                   sy = y * fy;
               }))
        return false;
    return Commit(out, dst);
}

bool CxImage::Resample2(long newx, long newy, InterpolationMethod im, OverflowMethod om,
                        CxImage* dst, bool disableAveraging) {
    if (!IsValid())
        return Fail("no image");
    if (newx <= 0 || newy <= 0)
        return Fail("the new size must be positive");
    CxImage scratch;
    const CxImage* src = nullptr;
    if (!SourceForSampling(*this, im, scratch, src))
        return Fail(scratch.m_lastError);
    // Source pixels per output pixel along each axis.
    const double fx = double(m_width) / double(newx), fy = double(m_height) / double(newy);
    // Shrinking by more than two samples a box-averaged copy, so that fine
    // detail does not alias.
    CxImage averaged;
    if (!disableAveraging && im != IM_NEAREST_NEIGHBOUR && (fx > 2 || fy > 2)) {
        // Box sizes are the ratios rounded: 1000 columns to 100 gives ax = 10 and 100 averaged
        // columns.
        const std::uint32_t ax = std::uint32_t(std::max(1L, std::lround(fx)));
        const std::uint32_t ay = std::uint32_t(std::max(1L, std::lround(fy)));
        // At least one averaged pixel each way.
        const std::uint32_t aw = std::max(1u, m_width / ax), ah = std::max(1u, m_height / ay);
        if (!averaged.PrepareLike(*src, aw, ah, src->m_bpp))
            return Fail(averaged.m_lastError);
        // Bytes per pixel; the source here is 8, 24 or 32 bits, so every channel is a byte.
        const std::uint32_t ch = src->m_bpp / 8;
        for (std::uint32_t y = 0; y < ah; ++y)
            for (std::uint32_t x = 0; x < aw; ++x)
                for (std::uint32_t c = 0; c < ch; ++c) {
                    // Each box sum adds up to ax * ay bytes; columns and rows past the image are
                    // left out, so n may be smaller than the box.
                    std::uint32_t sum = 0, n = 0;
                    for (std::uint32_t j = y * ay; j < std::min(m_height, (y + 1) * ay); ++j)
                        for (std::uint32_t i = x * ax; i < std::min(m_width, (x + 1) * ax);
                             ++i, ++n)
                            sum += src->GetBits(j)[i * ch + c];
                    // Truncated mean of the box.
                    averaged.GetBits(y)[x * ch + c] = std::uint8_t(n ? sum / n : 0);
                }
        // Temperatures keep being sampled from the full layer below.
        averaged.m_temps.clear();
    }
    // The averaged copy when one was made, else the widened or original source.
    const CxImage* from = averaged.IsValid() ? &averaged : src;
    CxImage out;
    // Remap writes every pixel.
    if (!out.PrepareLike(*src, std::uint32_t(newx), std::uint32_t(newy), src->m_bpp, false))
        return Fail(out.m_lastError);
    // Pixel centres line up: (x + 0.5) * g - 0.5. Halving 4 columns to 2 maps output 0 to source
    // 0.5, midway between columns 0 and 1.
    const double gx = double(from->m_width) / double(newx),
                 gy = double(from->m_height) / double(newy);
    if (!Remap(*this, *from, out, im, om, RGBQUAD{},
               [=](double x, double y, double& sx, double& sy) {
                   sx = (x + 0.5) * gx - 0.5;
                   sy = (y + 0.5) * gy - 0.5;
               }))
        return false;
    // Temperatures are taken from the full layer with the full-size ratios, bilinear where all
    // four neighbours have a value.
    if (from == &averaged && src->IsThermalImage()) {
        // The averaged copy carries no temperatures: sample the full layer.
        const float* st = src->GetThermalData();
        for (std::uint32_t y = 0; y < out.m_height; ++y)
            for (std::uint32_t x = 0; x < out.m_width; ++x)
                out.m_temps[std::size_t(y) * out.m_width + x] =
                    SampleTemp(st, long(m_width), long(m_height), (x + 0.5) * fx - 0.5,
                               (y + 0.5) * fy - 0.5, false);
    }
    return Commit(out, dst);
}

bool CxImage::Rotate2(float angle, CxImage* dst, InterpolationMethod im, OverflowMethod om,
                      const RGBQUAD* replColor, bool optimizeRightAngles, bool keepOriginalSize) {
    if (!IsValid())
        return Fail("no image");
    if (!std::isfinite(angle))
        return Fail("the angle is not a number");
    // Angles are brought into 0..360: -90 becomes 270.
    double a = std::fmod(double(angle), 360.0);
    if (a < 0)
        a += 360.0;
    // Quarter turns take the exact path when the size may change, or when the image is square, so
    // a kept size cannot differ.
    if (optimizeRightAngles && (!keepOriginalSize || m_width == m_height)) {
        // Exact quarter turns move pixels without resampling.
        if (a == 0) {
            // No turn: a copy to dst, or nothing when the result is this image.
            if (dst != nullptr)
                return dst->Copy(*this);
            return true;
        }
        // RotateLeft is counter-clockwise, the same sense as the sampled rotation below.
        if (a == 90)
            return RotateLeft(dst);
        if (a == 270)
            return RotateRight(dst);
        if (a == 180) {
            // Half a turn is a flip and a mirror on a copy, so this image stays unchanged if
            // either fails.
            CxImage copy(*this);
            if (!copy.Flip() || !copy.Mirror())
                return Fail(copy.m_lastError);
            return Commit(copy, dst);
        }
    }
    CxImage scratch;
    const CxImage* src = nullptr;
    if (!SourceForSampling(*this, im, scratch, src))
        return Fail(scratch.m_lastError);
    const double rad = a * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    std::uint32_t w = m_width, h = m_height;
    if (!keepOriginalSize) {
        // Bounding box of the turned image; the 1e-6 keeps a value such as 50.0000001 from
        // rounding up to 51. 100 x 50 at 90 degrees gives 50 x 100.
        w = std::uint32_t(
            std::lround(std::ceil(std::fabs(m_width * c) + std::fabs(m_height * s) - 1e-6)));
        h = std::uint32_t(
            std::lround(std::ceil(std::fabs(m_width * s) + std::fabs(m_height * c) - 1e-6)));
        w = std::max(w, 1u);
        h = std::max(h, 1u);
    }
    // Transparency needs an alpha channel to show.
    CxImage alpha;
    // Only a 32-bit image can show transparent pixels, so 24-bit sources get an alpha byte first.
    if (om == OM_TRANSPARENT && src->m_bpp == 24) {
        alpha.Copy(*src);
        if (!alpha.IncreaseBpp(32))
            return Fail(alpha.m_lastError);
        src = &alpha;
    }
    CxImage out;
    if (!out.PrepareLike(*src, w, h, src->m_bpp, false))
        return Fail(out.m_lastError);
    // Centres of the source and output, in pixel units with centres at integers.
    const double scx = (double(m_width) - 1) / 2, scy = (double(m_height) - 1) / 2;
    const double dcx = (double(w) - 1) / 2, dcy = (double(h) - 1) / 2;
    // Without a replacement colour the background is black.
    const RGBQUAD bg = replColor != nullptr ? *replColor : RGBQUAD{};
    // Each output pixel reads the source at the inverse rotation.
    if (!Remap(*this, *src, out, im, om, bg, [=](double x, double y, double& sx, double& sy) {
            // Output offsets from the output centre, turned back onto the source. At 90 degrees
            // the output pixel right of the centre reads the source pixel below it, so the picture
            // turns counter-clockwise.
            const double rx = x - dcx, ry = y - dcy;
            sx = c * rx + s * ry + scx;
            sy = -s * rx + c * ry + scy;
        }))
        return false;
    return Commit(out, dst);
}

namespace {

// Solves the 8 x 8 system a p = b by Gaussian elimination with partial
// pivoting; false when it is singular.
bool Solve8(std::array<std::array<double, 9>, 8> m, std::array<double, 8>& p) {
    // m is an 8 x 9 augmented matrix passed by value, so the caller's copy is untouched.
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        // Partial pivoting: the row with the largest entry in this column moves up.
        for (int r = c + 1; r < 8; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c]))
                pivot = r;
        // Pivots at or below 1e-12 count as singular; the negated test also rejects NaN.
        if (!(std::fabs(m[pivot][c]) > 1e-12))
            return false;
        std::swap(m[c], m[pivot]);
        // Clears the column below the pivot; earlier columns are already zero there.
        for (int r = c + 1; r < 8; ++r) {
            const double f = m[r][c] / m[c][c];
            for (int k = c; k < 9; ++k)
                m[r][k] -= f * m[c][k];
        }
    }
    // Back substitution from the last unknown upwards.
    for (int r = 7; r >= 0; --r) {
        double v = m[r][8];
        for (int k = r + 1; k < 8; ++k)
            v -= m[r][k] * p[std::size_t(k)];
        p[std::size_t(r)] = v / m[r][r];
        // A non-finite result is treated as no solution.
        if (!std::isfinite(p[std::size_t(r)]))
            return false;
    }
    return true;
}

// The homography taking from[k] to to[k], as (A..F, G, H).
bool FitHomography(const DPoint (&from)[4], const DPoint (&to)[4], std::array<double, 8>& h) {
    // Each correspondence gives two rows from u (G x + H y + 1) = A x + B y + C and the like for
    // v, with G and H moved to the left.
    std::array<std::array<double, 9>, 8> m{};
    for (int k = 0; k < 4; ++k) {
        const double x = from[k].x, y = from[k].y, u = to[k].x, v = to[k].y;
        m[std::size_t(2 * k)] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        m[std::size_t(2 * k + 1)] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    }
    // The unknowns in the record's order: A B C D E F G H.
    return Solve8(m, h);
}

DPoint Apply(const std::array<double, 8>& h, double x, double y) {
    // Projective denominator; when it is zero the results are infinite or NaN, and AutoCalcRAD's
    // own per-pixel version keeps only finite positions.
    const double w = h[6] * x + h[7] * y + 1.0;
    return {(h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w};
}

// Where the lines through a-b and c-d meet; false when parallel.
bool Meet(POINT a, POINT b, POINT c, POINT d, double& x, double& y) {
    // Directions of the two lines; den is their cross product, zero when they are parallel.
    const double d1x = double(b.x - a.x), d1y = double(b.y - a.y);
    const double d2x = double(d.x - c.x), d2y = double(d.y - c.y);
    const double den = d1x * d2y - d1y * d2x;
    if (std::fabs(den) < 1e-9)
        return false;
    // Parameter along a-b of the meeting point. With a (0, 0), b (2, 0), c (1, -1) and d (1, 1),
    // den = 4, t = 0.5, giving (1, 0).
    const double t = (double(c.x - a.x) * d2y - double(c.y - a.y) * d2x) / den;
    x = double(a.x) + t * d1x;
    y = double(a.y) + t * d1y;
    return true;
}

// Why four corners in order round the outline can bear no rectangle, or
// empty when they can.
std::string QuadFault(const DPoint (&q)[4]) {
    // Turn direction at each corner, the cross product of the edge into it and the edge out of it.
    int positive = 0, negative = 0, flat = 0;
    for (int k = 0; k < 4; ++k) {
        const DPoint& a = q[k];
        const DPoint& b = q[(k + 1) % 4];
        const DPoint& c = q[(k + 2) % 4];
        // z is twice the signed area of the triangle a, b, c: positive for one winding, negative
        // for the other.
        const double z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (std::fabs(z) < 1e-9)
            ++flat;
        else
            (z > 0 ? positive : negative)++;
    }
    // All four turns flat means every corner lies on one line.
    if (flat == 4)
        return "the corners enclose no area";
    if (flat > 0)
        return "three corners lie on one line";
    // Mixed signs, which a concave or self-crossing order gives, are rejected; either winding is
    // accepted.
    if (positive != 4 && negative != 4)
        return "the sides of the outline cross";
    return {};
}

// Inside a convex outline, its sides included.
bool InsideConvex(const DPoint (&q)[4], double x, double y) {
    // Counts the sides the point lies left and right of.
    int positive = 0, negative = 0;
    for (int k = 0; k < 4; ++k) {
        const DPoint& a = q[k];
        const DPoint& b = q[(k + 1) % 4];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double z = ex * (y - a.y) - ey * (x - a.x);
        // The tolerance grows with the side's length, since z does, so points on a side of any
        // length count as inside.
        const double tolerance = 1e-6 * std::hypot(ex, ey);
        if (z > tolerance)
            ++positive;
        else if (z < -tolerance)
            ++negative;
    }
    // Inside when no side has the point on its other side, which holds for either winding.
    return positive == 0 || negative == 0;
}

} // namespace

// Maps a point through the record's i homography, which AutoCalcRAD fills with the map from output
// back to source; no record leaves the point as it is.
void CxImage::omo_i(const ASF* record, const DPoint& in, DPoint& out) {
    if (record == nullptr) {
        out = in;
        return;
    }
    out = Apply(record->i, in.x, in.y);
}

// Corrects perspective: the outline of the two horizontal lines becomes an upright rectangle whose
// height is stretched by ratio. The result goes to result, not this image, and the record gets the
// mapping and printout values.
bool CxImage::AutoCalcRAD(ASF* record, CxImage* result, double ratio, bool selection) {
    if (record == nullptr || result == nullptr)
        return Fail("no perspective record or result image");
    if (!IsValid())
        return Fail("no image");
    if (!std::isfinite(ratio) || ratio <= 0)
        return Fail("the DH/DL ratio is not a positive number");
    // The outline's corners come from the first two horizontal lines.
    if (record->horizontal.count < 2)
        return Fail("the perspective record has no corners");
    // The first line gives the top corners, the second the bottom ones, taken end then start to
    // keep the order round the outline.
    const auto& hs = record->horizontal;
    auto d = [](POINT p) { return DPoint{double(p.x), double(p.y)}; };
    // Round the outline: top-left, top-right, bottom-right, bottom-left.
    const DPoint quad[4] = {d(hs.start[0]), d(hs.end[0]), d(hs.end[1]), d(hs.start[1])};
    if (std::string why = QuadFault(quad); !why.empty())
        return Fail(why);
    auto len = [](DPoint a, DPoint b) { return std::hypot(b.x - a.x, b.y - a.y); };
    // Sides averaged: top and bottom of 200 and 180 give across = 190; sides of 100 with ratio 1.5
    // give fullH = 150.
    const double across = (len(quad[0], quad[1]) + len(quad[3], quad[2])) / 2;
    const double down = (len(quad[0], quad[3]) + len(quad[1], quad[2])) / 2;
    // Corner to corner the rectangle spans the mean sides, so an upright
    // rectangle keeps its pixels; rows from the bottom, the top side on top.
    const double fullW = across, fullH = down * ratio;
    // Rectangle corners in the same order as quad; the top side sits at y = fullH because rows
    // count from the bottom.
    const DPoint rect[4] = {{0, fullH}, {fullW, fullH}, {fullW, 0}, {0, 0}};
    // Last output pixel on each axis; fullW = 190 gives pixels 0 to 190. The 1e-9 keeps
    // 189.9999999 from dropping a pixel.
    const double lastX = std::floor(fullW + 1e-9), lastY = std::floor(fullH + 1e-9);
    std::array<double, 8> fwd{}, inv{};
    // This first fit only places the selection; it is redone once the output origin is known.
    if (!FitHomography(quad, rect, fwd))
        return Fail("the corners give no perspective mapping");

    // The part of the output to make: everything, or the outline's box.
    double x0 = 0, y0 = 0, x1 = lastX, y1 = lastY;
    DPoint clip[4];
    if (selection) {
        for (int k = 0; k < 4; ++k) {
            // Outline points are top-based; they are flipped to rows from the bottom like the
            // rest.
            const POINT p = record->outline[std::size_t(k)];
            clip[k] = {double(p.x), double(m_height) - 1 - double(p.y)};
        }
        if (std::string why = QuadFault(clip); !why.empty())
            return Fail("selection: " + why);
        // Starts an empty box, grown by each corner of the selection mapped into the output.
        x0 = y0 = 1e300;
        x1 = y1 = -1e300;
        for (const DPoint& p : clip) {
            const DPoint o = Apply(fwd, p.x, p.y);
            x0 = std::min(x0, o.x);
            y0 = std::min(y0, o.y);
            x1 = std::max(x1, o.x);
            y1 = std::max(y1, o.y);
        }
        // Whole pixels inside the box, with a little slack for rounding, clamped to the full
        // output.
        x0 = std::max(0.0, std::ceil(x0 - 1e-6));
        y0 = std::max(0.0, std::ceil(y0 - 1e-6));
        x1 = std::min(lastX, std::floor(x1 + 1e-6));
        y1 = std::min(lastY, std::floor(y1 + 1e-6));
        if (!(x0 <= x1 && y0 <= y1))
            return Fail("the selection lies outside the corrected image");
    }
    const double outW = x1 - x0 + 1, outH = y1 - y0 + 1;
    // Bounds the output size, which a steep perspective could otherwise make far larger than the
    // source.
    if (outW * outH > 4.0 * double(m_width) * double(m_height))
        return Fail("the corrected image would have more than four times the source's pixels");
    // Output pixels of the part made, shifted to its own origin.
    const DPoint shifted[4] = {{rect[0].x - x0, rect[0].y - y0},
                               {rect[1].x - x0, rect[1].y - y0},
                               {rect[2].x - x0, rect[2].y - y0},
                               {rect[3].x - x0, rect[3].y - y0}};
    // Both directions are fitted from the same corners rather than inverting one matrix; inv maps
    // output pixels back to source.
    if (!FitHomography(quad, shifted, fwd) || !FitHomography(shifted, quad, inv))
        return Fail("the corners give no perspective mapping");

    const std::uint32_t w = std::uint32_t(outW), h = std::uint32_t(outH);
    // Thermal images are sampled only from their temperatures; the pixels are then made from them
    // by the gain.
    const bool thermal = IsThermalImage();
    CxImage scratch;
    const CxImage* src = this;
    // Indexed colour is sampled by nearest neighbour, so pixels keep real palette indices; 1 and
    // 4-bit sources are widened to 8 for it.
    const bool indexed = m_bpp <= 8 && !thermal && !IsGrayScale();
    if (!thermal &&
        !SourceForSampling(*this, indexed ? IM_NEAREST_NEIGHBOUR : IM_BILINEAR, scratch, src))
        return Fail(scratch.GetLastError());
    CxImage out;
    if (!out.PrepareLike(*src, w, h, thermal ? 8 : src->GetBpp()))
        return Fail(out.GetLastError());
    // Makes sure the output has one temperature per pixel.
    if (thermal && out.m_temps.size() != std::size_t(w) * h)
        out.m_temps.assign(std::size_t(w) * h, kNoValue);

    // The clip rectangle has its rows from the top.
    const RECT& cr = record->rect;
    // An empty clip rectangle means no clipping.
    const bool clipRect = cr.right > cr.left || cr.bottom > cr.top;
    // The clip rectangle turned into rows from the bottom: with a height of 100, top 10 and bottom
    // 30 give rows 69 to 89.
    const long top = long(m_height) - 1 - cr.bottom, bottom = long(m_height) - 1 - cr.top;
    // Outside the source the sampler gives black.
    const Sampler sampler(*src, indexed ? IM_NEAREST_NEIGHBOUR : IM_BILINEAR, OM_BACKGROUND,
                          RGBQUAD{});
    const int ch = sampler.Channels();
    const float* st = src->GetThermalData();
    float* dt = out.GetThermalData();
    const long sw = long(m_width), sh = long(m_height);
    const bool ok =
        RowsWithProgress(*this, h, std::uint64_t(w) * 8, [&](std::uint32_t r0, std::uint32_t r1) {
            for (std::uint32_t y = r0; y < r1; ++y) {
                std::uint8_t* row = thermal ? nullptr : out.GetBits(y);
                // Numerators and denominator are linear along the row.
                double nx = inv[1] * y + inv[2], ny = inv[4] * y + inv[5], nw = inv[7] * y + 1.0;
                for (std::uint32_t x = 0; x < w; ++x, nx += inv[0], ny += inv[3], nw += inv[6]) {
                    const double sx = nx / nw, sy = ny / nw;
                    // A denominator at or near zero gives an infinite or NaN position, and that
                    // pixel is skipped.
                    bool keep = std::isfinite(sx) && std::isfinite(sy);
                    if (keep && clipRect) {
                        // The source pixel nearest the point must lie in the clip rectangle, whose
                        // right and bottom are included here.
                        const double rx = std::floor(sx + 0.5), ry = std::floor(sy + 0.5);
                        keep = rx >= cr.left && rx <= cr.right && ry >= top && ry <= bottom;
                    }
                    // The selection is tested in source coordinates against the flipped outline.
                    if (keep && selection)
                        keep = InsideConvex(clip, sx, sy);
                    if (thermal) {
                        // Skipped thermal pixels get no value rather than keeping an old one.
                        dt[std::size_t(y) * w + x] =
                            keep ? SampleTemp(st, sw, sh, sx, sy, false) : kNoValue;
                    } else if (keep) {
                        sampler.Sample(sx, sy, row + std::size_t(x) * std::size_t(ch));
                    }
                }
            }
        });
    if (!ok)
        return false;
    if (thermal) {
        out.SetTypeFile(1);
        // Gain mode 0 first, then mode 1 if that fails.
        if (!out.MakeThermalGain(0, false) && !out.MakeThermalGain(1, false))
            return Fail(out.GetLastError());
    } else if (src->GetBpp() != m_bpp && !out.DecreaseBpp(m_bpp, false, GetPalette(), 0)) {
        return Fail(out.GetLastError());
    }

    // What the printout shows.
    for (ASF::LineSet* set : {&record->horizontal, &record->vertical}) {
        // Each line pair's vanishing point; parallel is 1 with a zero point when the lines never
        // meet.
        set->parallel =
            Meet(set->start[0], set->end[0], set->start[1], set->end[1], set->vanishX, set->vanishY)
                ? 0
                : 1;
        if (set->parallel)
            set->vanishX = set->vanishY = 0;
        set->residual.fill(0.0);
    }
    record->f_g_flag = 0;
    record->scale = ratio;
    record->meanScalePoint = {};
    record->limits = {0, 0, long(w) - 1, long(h) - 1};
    // s maps source to the output part made; i maps back and is what omo_i applies.
    record->s = fwd;
    record->r.fill(0.0);
    record->ir.fill(0.0);
    record->i = inv;
    // lamx is fullW / across, which is 1 since fullW equals across; lamy is fullH / down, which is
    // ratio.
    record->lamx = fullW / across;
    record->lamy = fullH / down;
    // The result goes straight to result, not through Commit, so this image and its error text are
    // left as they were.
    result->Transfer(out, false);
    return true;
}
