#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"

#include "platform/thalix/FasterPath.h"
#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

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

constexpr double kKelvin = ThermalSignal::kKelvin;

bool HasValue(double t) {
    return t > CxImage::kNoValueLimit && std::isfinite(t);
}

// Rows between escape checks and progress updates in long loops.
constexpr std::uint32_t kRowsPerStep = 64;

// Palette index of each temperature of a row. The saturating packs clamp
// to 0..255; the min first keeps huge values from wrapping to INT_MIN, and
// lets NaN through so that it lands on 0. Both vector paths below give the
// same indices (fused multiply-add over every full sixteen pixels).
#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) std::uint32_t
IndexRowAvx2(const float* src, std::uint8_t* dst, std::uint32_t n, float off, float scale) {
    const __m256 k = _mm256_set1_ps(scale), o = _mm256_set1_ps(off), big = _mm256_set1_ps(65535.0f);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
#define ORX_EIGHT(p)                                                                               \
    _mm256_cvttps_epi32(_mm256_min_ps(big, _mm256_fmadd_ps(_mm256_loadu_ps(p), k, o)))
    std::uint32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i a = _mm256_packs_epi32(ORX_EIGHT(src + x), ORX_EIGHT(src + x + 8));
        const __m256i b = _mm256_packs_epi32(ORX_EIGHT(src + x + 16), ORX_EIGHT(src + x + 24));
        const __m256i c = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), c);
    }
    if (x + 16 <= n) {
        const __m256i a = _mm256_packs_epi32(ORX_EIGHT(src + x), ORX_EIGHT(src + x + 8));
        const __m256i c = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, a), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm256_castsi256_si128(c));
        x += 16;
    }
#undef ORX_EIGHT
    return x;
}

// Sixteen lanes: the same arithmetic, then negative (and NaN's INT_MIN)
// values go to 0 and the unsigned narrowing saturates the rest at 255.
__attribute__((target("avx512f"))) std::uint32_t
IndexRowAvx512(const float* src, std::uint8_t* dst, std::uint32_t n, float off, float scale) {
    const __m512 k = _mm512_set1_ps(scale), o = _mm512_set1_ps(off), big = _mm512_set1_ps(65535.0f);
    const __m512i zero = _mm512_setzero_si512();
    std::uint32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m512i i = _mm512_cvttps_epi32(
            _mm512_min_ps(big, _mm512_fmadd_ps(_mm512_loadu_ps(src + x), k, o)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm512_cvtusepi32_epi8(_mm512_max_epi32(i, zero)));
    }
    return x;
}
#endif

struct StatAcc;
using IndexRowFn = std::uint32_t (*)(const float*, std::uint8_t*, std::uint32_t, float, float);
using AccumulateFn = std::size_t (*)(const float*, std::size_t, StatAcc&);

// The row loops' vector paths on this processor; null where it has none
// beyond the baseline. AVX2 is taken wherever it runs: its results differ
// from the baseline's (fused rounding, lane order), so the two are not
// interchangeable. AVX-512 gives the same results as AVX2, and whether it is
// faster depends on the processor (its clock under 512-bit work, how its
// units split the vectors): it is taken only where it wins the timing.
struct RowPaths {
    IndexRowFn index = nullptr;
    AccumulateFn accumulate = nullptr;
    RowPaths();
};

const RowPaths& ThisProcessor() {
    static const RowPaths paths;
    return paths;
}

void IndexRow(const float* src, std::uint8_t* dst, std::uint32_t n, float tmin, float scale) {
    std::uint32_t x = 0;
    const float off = -tmin * scale;
    if (const IndexRowFn vector = ThisProcessor().index)
        x = vector(src, dst, n, off, scale);
#if defined(__SSE2__)
    const __m128 k = _mm_set1_ps(scale), o = _mm_set1_ps(off), big = _mm_set1_ps(65535.0f);
    auto four = [&](const float* p) {
        return _mm_cvttps_epi32(_mm_min_ps(big, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(p), k), o)));
    };
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_packs_epi32(four(src + x), four(src + x + 4));
        const __m128i b = _mm_packs_epi32(four(src + x + 8), four(src + x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(a, b));
    }
#endif
    for (; x < n; ++x) {
        const float v = std::max(0.0f, std::min(src[x] * scale + off, 255.0f));
        dst[x] = static_cast<std::uint8_t>(v);
    }
}

// The see-through entry (0) for the pixels the blend lets through, at least 1
// for those it covers. The inputs are parameters: a byte written through d
// could be any member or capture, which would be read again after every
// pixel and keep the loop off vectors.
void SeeThroughRows(const float* temps, std::uint8_t* bits, std::uint32_t w, std::size_t stride,
                    float lo, float hi, std::uint32_t first, std::uint32_t last) {
    static_assert(CxImage::kMixSeeThroughIndex == 0);
    for (std::uint32_t y = first; y < last; ++y) {
        const float* t = temps + std::size_t{y} * w;
        std::uint8_t* d = bits + std::size_t{y} * stride;
        for (std::uint32_t x = 0; x < w; ++x)
            d[x] = CxImage::MixCovers(t[x], lo, hi) ? std::max<std::uint8_t>(d[x], 1) : 0;
    }
}

struct Range {
    double lo, hi;
    bool usable() const { return std::isfinite(lo) && std::isfinite(hi) && lo < hi; }
};

// The image's own extremes as a range: a flat image still needs one to map onto.
Range OwnRange(double mx, double mn) {
    return {mn, mx > mn ? mx : mn + 1.0};
}

} // namespace

bool CxImage::CreateThermalLayer() {
    return MakeThermalLayer(true);
}

bool CxImage::MakeThermalLayer(bool clear) {
    if (m_width == 0 || m_height == 0) {
        return Fail("a thermal layer needs an image");
    }
    try {
        const std::size_t n = static_cast<std::size_t>(m_width) * m_height;
        if (clear) {
            m_temps.assign(n, kNoValue);
        } else {
            m_temps.resize(n);
        }
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for the temperatures");
    }
    m_quva = std::make_unique<QUVA_DATA>();
    m_quva->SetUnitText("°C");
    m_quva->SetEmissivity(1.0);
    m_quva->SetAmbientTemp(20.0);
    m_quva->SetAirTemp(20.0);
    m_quva->SetHumidity(50);
    m_quva->SetDistance(1);
    m_quva->SetGainMode(1);
    m_tsetup = std::make_unique<TSETUP_DATA>();
    m_tsetup->SetEmissivity(1.0);
    m_tsetup->SetAmbientTemp(20);
    m_tsetup->SetHumidity(50);
    m_tsetup->SetDistance(1);
    m_tsetup->SetSensorWindow(
        {0, 0, static_cast<int>(m_width) - 1, static_cast<int>(m_height) - 1});
    if (!m_thermPal.IsValid()) {
        std::array<RGBQUAD, 256> grey;
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            grey[static_cast<std::size_t>(i)] = {v, v, v, 0};
        }
        m_thermPal.SetPalette(grey);
    }
    m_signal = ThermalSignal{};
    SetComputedWith(1.0, 20.0);
    if (m_thermalKind == kThermalNone) {
        m_thermalKind = m_type == kFormatSat   ? kThermalSAT
                        : m_type == kFormatFff ? kThermalFLR
                                               : kThermalSIT;
    }
    return true;
}

void CxImage::ClearThermal() {
    m_temps.clear();
    m_temps.shrink_to_fit();
    m_quva.reset();
    m_tsetup.reset();
    m_exif.reset();
    m_voice.reset();
    m_fff.reset();
    m_nec.reset();
    m_visibleJpeg.clear();
    m_signal = ThermalSignal{};
    SetComputedWith(1.0, 20.0);
    m_thermalKind = kThermalNone;
    m_typeFile = 0;
}

void CxImage::CopyThermal(const CxImage& src) {
    auto dup = [](const auto& p) {
        using T = typename std::decay_t<decltype(p)>::element_type;
        return p ? std::make_unique<T>(*p) : nullptr;
    };
    m_temps = src.m_temps;
    m_quva = dup(src.m_quva);
    m_tsetup = dup(src.m_tsetup);
    m_exif = dup(src.m_exif);
    m_voice = dup(src.m_voice);
    m_fff = dup(src.m_fff);
    m_nec = dup(src.m_nec);
    m_visibleJpeg = src.m_visibleJpeg;
    m_signal = src.m_signal;
    m_calcEmissivity = src.m_calcEmissivity;
    m_calcBackground = src.m_calcBackground;
    m_thermalKind = src.m_thermalKind;
    m_typeFile = src.m_typeFile;
}

bool CxImage::SetThermalRowsFromTop(std::span<const float> topDown) {
    if (!IsThermalImage() || topDown.size() != m_temps.size()) {
        return Fail("temperature matrix does not match the image size");
    }
    for (std::uint32_t y = 0; y < m_height; ++y) {
        std::copy_n(topDown.data() + static_cast<std::size_t>(y) * m_width, m_width,
                    m_temps.data() + static_cast<std::size_t>(GetYFlip(y)) * m_width);
    }
    return true;
}

void CxImage::SetFFFData(std::vector<std::uint8_t> bytes) {
    m_fff = std::make_unique<FFFfile>();
    m_fff->bytes = std::move(bytes);
}

void CxImage::SetNECData(std::uint8_t flag, std::vector<std::uint8_t> bytes) {
    m_nec = std::make_unique<type_NECfile>();
    m_nec->flag = flag;
    m_nec->bytes = std::move(bytes);
}

float CxImage::GetThermalValue(long x, long y) const {
    if (!IsThermalImage() || !IsInside(x, y)) {
        return kNoValue;
    }
    return m_temps[static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)];
}

bool CxImage::SetThermalValue(long x, long y, double celsius) {
    if (!IsThermalImage() && IsValid() && !CreateThermalLayer()) {
        return false;
    }
    if (!IsThermalImage() || !IsInside(x, y)) {
        return false;
    }
    m_temps[static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)] =
        static_cast<float>(celsius);
    return true;
}

float CxImage::GetLayerThermalValue(long x, long y) const {
    return GetThermalValue(x, y);
}

double CxImage::GetSetupTBackGround() const {
    return m_tsetup ? static_cast<double>(m_tsetup->GetAmbientTemp()) : 0.0;
}

namespace {

// One pass for max, min, sum and sum of squares. Eight lanes that the
// compiler keeps in vector registers; pixels without a value are masked out.
// Sums run over differences from a reference value near the data, so that
// the deviation of hot, flat images does not drown in rounding.
struct StatAcc {
    float ref = 0;
    double sum = 0, sq = 0;
    float mx = -std::numeric_limits<float>::infinity();
    float mn = std::numeric_limits<float>::infinity();
    std::size_t n = 0;
    void Add(float v) {
        mx = std::max(mx, v);
        mn = std::min(mn, v);
        const double d = static_cast<double>(v) - ref;
        sum += d;
        sq += d * d;
        ++n;
    }
};

#if defined(__SSE2__)
// The lanes' maxima, minima, sums and counts into the row's totals.
void AddLanes(StatAcc& acc, int lanes, const float* mx, const float* mn, const float* sum,
              const float* sq, const float* count) {
    for (int k = 0; k < lanes; ++k) {
        acc.mx = std::max(acc.mx, mx[k]);
        acc.mn = std::min(acc.mn, mn[k]);
        acc.sum += sum[k];
        acc.sq += sq[k];
        acc.n += static_cast<std::size_t>(count[k]);
    }
}
#endif

#if defined(__x86_64__)
// Sixteen pixels a step in two independent sets of lanes, so that the adds
// of one step do not wait for those of the last.
__attribute__((target("avx2"))) std::size_t AccumulateRowAvx2(const float* p, std::size_t count,
                                                              StatAcc& acc) {
    const __m256 limit = _mm256_set1_ps(static_cast<float>(CxImage::kNoValueLimit));
    const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 ninf = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 ref = _mm256_set1_ps(acc.ref);
    __m256 mx[2] = {ninf, ninf}, mn[2] = {inf, inf};
    __m256 s[2] = {}, q[2] = {}, c[2] = {};
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        for (int k = 0; k < 2; ++k) {
            const __m256 v = _mm256_loadu_ps(p + i + 8 * k);
            const __m256 ok = _mm256_and_ps(_mm256_cmp_ps(v, limit, _CMP_GT_OQ),
                                            _mm256_cmp_ps(v, inf, _CMP_LT_OQ));
            mx[k] = _mm256_max_ps(mx[k], _mm256_blendv_ps(ninf, v, ok));
            mn[k] = _mm256_min_ps(mn[k], _mm256_blendv_ps(inf, v, ok));
            const __m256 d = _mm256_and_ps(ok, _mm256_sub_ps(v, ref));
            s[k] = _mm256_add_ps(s[k], d);
            q[k] = _mm256_add_ps(q[k], _mm256_mul_ps(d, d));
            c[k] = _mm256_add_ps(c[k], _mm256_and_ps(ok, one));
        }
    }
    alignas(32) float lx[8], ln[8], ls[8], lq[8], lc[8];
    _mm256_store_ps(lx, _mm256_max_ps(mx[0], mx[1]));
    _mm256_store_ps(ln, _mm256_min_ps(mn[0], mn[1]));
    _mm256_store_ps(ls, _mm256_add_ps(s[0], s[1]));
    _mm256_store_ps(lq, _mm256_add_ps(q[0], q[1]));
    _mm256_store_ps(lc, _mm256_add_ps(c[0], c[1]));
    AddLanes(acc, 8, lx, ln, ls, lq, lc);
    return i;
}

// The same sixteen pixels a step in one register: lane k holds what lane k
// of the first set (k < 8) or lane k - 8 of the second holds above, and the
// halves are combined in the same order, so the sums come out bit for bit the
// same. The rounding forms of the product and its sum keep the compiler from
// fusing them into one instruction, which would round once instead of twice.
__attribute__((target("avx512f"))) std::size_t
AccumulateRowAvx512(const float* p, std::size_t count, StatAcc& acc) {
    const __m512 limit = _mm512_set1_ps(static_cast<float>(CxImage::kNoValueLimit));
    const __m512 inf = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    const __m512 ninf = _mm512_set1_ps(-std::numeric_limits<float>::infinity());
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 ref = _mm512_set1_ps(acc.ref);
    __m512 mx = ninf, mn = inf, s = _mm512_setzero_ps(), q = _mm512_setzero_ps(),
           c = _mm512_setzero_ps();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512 v = _mm512_loadu_ps(p + i);
        const __mmask16 ok =
            _mm512_cmp_ps_mask(v, limit, _CMP_GT_OQ) & _mm512_cmp_ps_mask(v, inf, _CMP_LT_OQ);
        mx = _mm512_max_ps(mx, _mm512_mask_blend_ps(ok, ninf, v));
        mn = _mm512_min_ps(mn, _mm512_mask_blend_ps(ok, inf, v));
        const __m512 d = _mm512_maskz_sub_ps(ok, v, ref);
        s = _mm512_add_ps(s, d);
        q = _mm512_add_round_ps(q, _mm512_mul_round_ps(d, d, _MM_FROUND_CUR_DIRECTION),
                                _MM_FROUND_CUR_DIRECTION);
        c = _mm512_mask_add_ps(c, ok, c, one);
    }
#define ORX_HALVES(v)                                                                              \
    _mm512_castps512_ps256(v), _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1))
    alignas(32) float lx[8], ln[8], ls[8], lq[8], lc[8];
    _mm256_store_ps(lx, _mm256_max_ps(ORX_HALVES(mx)));
    _mm256_store_ps(ln, _mm256_min_ps(ORX_HALVES(mn)));
    _mm256_store_ps(ls, _mm256_add_ps(ORX_HALVES(s)));
    _mm256_store_ps(lq, _mm256_add_ps(ORX_HALVES(q)));
    _mm256_store_ps(lc, _mm256_add_ps(ORX_HALVES(c)));
#undef ORX_HALVES
    AddLanes(acc, 8, lx, ln, ls, lq, lc);
    return i;
}
#endif

RowPaths::RowPaths() {
#if defined(__x86_64__)
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    const bool avx512 = __builtin_cpu_supports("avx512f");
    if (avx2) {
        index = IndexRowAvx2;
        accumulate = AccumulateRowAvx2;
    }
    if (!avx512)
        return;
    if (!avx2) {
        index = IndexRowAvx512;
        accumulate = AccumulateRowAvx512;
        return;
    }
    // Some rows of a gradient with pixels without a value, as a thermogram has.
    std::vector<float> temps(16384);
    for (std::size_t i = 0; i < temps.size(); ++i)
        temps[i] = i % 97 == 0 ? CxImage::kNoValue : 10.0f + 0.002f * static_cast<float>(i);
    std::vector<std::uint8_t> indices(temps.size());
    const auto n = static_cast<std::uint32_t>(temps.size());
    // Called through volatile pointers, so that neither is inlined and
    // trimmed to what the timing does not look at.
    IndexRowFn volatile index2 = IndexRowAvx2, index512 = IndexRowAvx512;
    if (!FirstIsFaster([&] { index2(temps.data(), indices.data(), n, -80.0f, 8.0f); },
                       [&] { index512(temps.data(), indices.data(), n, -80.0f, 8.0f); }))
        index = IndexRowAvx512;
    AccumulateFn volatile accumulate2 = AccumulateRowAvx2, accumulate512 = AccumulateRowAvx512;
    StatAcc acc;
    if (!FirstIsFaster([&] { accumulate2(temps.data(), temps.size(), acc); },
                       [&] { accumulate512(temps.data(), temps.size(), acc); }))
        accumulate = AccumulateRowAvx512;
#endif
}

void AccumulateRow(const float* p, std::size_t count, StatAcc& acc) {
    std::size_t i = 0;
    if (const AccumulateFn vector = ThisProcessor().accumulate) {
        i = vector(p, count, acc);
        p += i;
        count -= i;
        i = 0;
    }
#if defined(__SSE2__)
    // Four lanes, pixels without a value masked out. Partial sums in float
    // stay exact enough over a row; rows add up in double.
    const __m128 limit = _mm_set1_ps(static_cast<float>(CxImage::kNoValueLimit));
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 ninf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 ref = _mm_set1_ps(acc.ref);
    __m128 mx = ninf, mn = inf, s = _mm_setzero_ps(), q = _mm_setzero_ps(), c = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_loadu_ps(p + i);
        const __m128 ok = _mm_and_ps(_mm_cmpgt_ps(v, limit), _mm_cmplt_ps(v, inf));
        const __m128 w = _mm_and_ps(ok, v);
        mx = _mm_max_ps(mx, _mm_or_ps(w, _mm_andnot_ps(ok, ninf)));
        mn = _mm_min_ps(mn, _mm_or_ps(w, _mm_andnot_ps(ok, inf)));
        const __m128 d = _mm_and_ps(ok, _mm_sub_ps(v, ref));
        s = _mm_add_ps(s, d);
        q = _mm_add_ps(q, _mm_mul_ps(d, d));
        c = _mm_add_ps(c, _mm_and_ps(ok, one));
    }
    alignas(16) float lx[4], ln[4], ls[4], lq[4], lc[4];
    _mm_store_ps(lx, mx);
    _mm_store_ps(ln, mn);
    _mm_store_ps(ls, s);
    _mm_store_ps(lq, q);
    _mm_store_ps(lc, c);
    AddLanes(acc, 4, lx, ln, ls, lq, lc);
#endif
    for (; i < count; ++i) {
        const float v = p[i];
        if (HasValue(v)) {
            acc.Add(v);
        }
    }
}

bool Finish(const StatAcc& acc, double* max, double* min, double* mean, double* dev) {
    if (acc.n == 0) {
        return false;
    }
    const double d = acc.sum / static_cast<double>(acc.n);
    const double m = acc.ref + d;
    const double var = std::max(0.0, acc.sq / static_cast<double>(acc.n) - d * d);
    if (max) {
        *max = acc.mx;
    }
    if (min) {
        *min = acc.mn;
    }
    if (mean) {
        *mean = m;
    }
    if (dev) {
        *dev = std::sqrt(var);
    }
    return true;
}

} // namespace

bool CxImage::GetThermalStat(double* max, double* min, double* mean, double* dev) {
    if (!IsThermalImage()) {
        return Fail("not a thermal image");
    }
    StatAcc acc;
    const auto first =
        std::find_if(m_temps.begin(), m_temps.end(), [](float v) { return HasValue(v); });
    acc.ref = first != m_temps.end() ? *first : 0.0f;
    for (std::uint32_t y = 0; y < m_height; ++y) {
        if (y % kRowsPerStep == 0 && !Step(y, m_height)) {
            return false;
        }
        AccumulateRow(m_temps.data() + static_cast<std::size_t>(y) * m_width, m_width, acc);
    }
    if (!Finish(acc, max, min, mean, dev)) {
        return Fail("no pixel has a temperature");
    }
    return true;
}

bool CxImage::GetThermalStat(std::span<const POINT> pixels, double* max, double* min, double* mean,
                             double* dev) const {
    StatAcc acc;
    bool haveRef = false;
    for (const POINT& p : pixels) {
        const float v = GetThermalValue(p.x, p.y);
        if (HasValue(v)) {
            if (!haveRef) {
                acc.ref = v;
                haveRef = true;
            }
            acc.Add(v);
        }
    }
    return Finish(acc, max, min, mean, dev);
}

bool CxImage::FillThermalLayer(const std::function<void(std::uint32_t, float*)>& fill,
                               bool& anyValue) {
    anyValue = false;
    if (!IsThermalImage() && !MakeThermalLayer(false)) {
        return false;
    }
    // The same sums, in the same order, as GetThermalStat: its reference value
    // is the first pixel with a value, and rows before it add nothing.
    StatAcc acc;
    bool haveRef = false;
    for (std::uint32_t y = 0; y < m_height; ++y) {
        if (y % kRowsPerStep == 0 && !Step(y, m_height)) {
            return false;
        }
        float* row = m_temps.data() + static_cast<std::size_t>(y) * m_width;
        fill(y, row);
        if (!haveRef) {
            const float* first =
                std::find_if(row, row + m_width, [](float v) { return HasValue(v); });
            if (first == row + m_width) {
                continue;
            }
            acc.ref = *first;
            haveRef = true;
        }
        AccumulateRow(row, m_width, acc);
    }
    double mx, mn, mean, dev;
    if (Finish(acc, &mx, &mn, &mean, &dev)) {
        m_quva->SetTempMax(mx);
        m_quva->SetTempMin(mn);
        m_quva->SetTempMean(mean);
        m_quva->SetTempDev(dev);
        anyValue = true;
    }
    return true;
}

bool CxImage::CalcThermalStat() {
    double mx, mn, mean, dev;
    if (!GetThermalStat(&mx, &mn, &mean, &dev)) {
        return false;
    }
    m_quva->SetTempMax(mx);
    m_quva->SetTempMin(mn);
    m_quva->SetTempMean(mean);
    m_quva->SetTempDev(dev);
    return true;
}

bool CxImage::RenderIndices(float tmin, float tmax) {
    if (m_bpp != 8 || m_bits.size() != static_cast<std::size_t>(m_effWidth) * m_height) {
        const std::uint32_t w = m_width, h = m_height;
        const int type = m_type;
        // Create clears the thermal layer for picture types: keep it aside.
        auto temps = std::move(m_temps);
        auto quva = std::move(m_quva);
        auto tsetup = std::move(m_tsetup);
        auto exif = std::move(m_exif);
        auto voice = std::move(m_voice);
        auto fff = std::move(m_fff);
        auto nec = std::move(m_nec);
        auto visible = std::move(m_visibleJpeg);
        const ThermalSignal signal = m_signal;
        const double calcE = m_calcEmissivity, calcB = m_calcBackground;
        const int kind = m_thermalKind, typeFile = m_typeFile;
        const bool ok = Create(w, h, 8, kFormatUnknown);
        m_type = type;
        m_temps = std::move(temps);
        m_quva = std::move(quva);
        m_tsetup = std::move(tsetup);
        m_exif = std::move(exif);
        m_voice = std::move(voice);
        m_fff = std::move(fff);
        m_nec = std::move(nec);
        m_visibleJpeg = std::move(visible);
        m_signal = signal;
        SetComputedWith(calcE, calcB);
        m_thermalKind = kind;
        m_typeFile = typeFile;
        if (!ok) {
            return false;
        }
    }
    // 256 steps over the range; values below, above and without a value clamp
    // to the ends (NaN lands on 0 through the order of max/min).
    const float scale = 256.0f / (tmax - tmin);
    std::atomic<bool> cancelled{false};
    CxImage& owner = m_progressOwner != nullptr ? *m_progressOwner : *this;
    // A few cycles a pixel: a camera-sized picture is done before workers
    // would be awake; only large ones are worth sharing out.
    ParallelRows(m_height, std::uint64_t{m_width} * m_height / 4,
                 [&](std::uint32_t first, std::uint32_t last) {
                     for (std::uint32_t y = first; y < last; ++y) {
                         if ((y - first) % kRowsPerStep == 0) {
                             if (owner.GetEscape() != 0) {
                                 cancelled = true;
                             }
                             if (cancelled) {
                                 return;
                             }
                         }
                         IndexRow(m_temps.data() + static_cast<std::size_t>(y) * m_width,
                                  m_bits.data() + static_cast<std::size_t>(y) * m_effWidth, m_width,
                                  tmin, scale);
                     }
                 });
    if (cancelled) {
        return Fail("operation cancelled");
    }
    return true;
}

bool CxImage::MakeTDib(double tmin, double tmax, bool keep) {
    if (!IsThermalImage()) {
        return Fail("not a thermal image");
    }
    if (!std::isfinite(tmin) || !std::isfinite(tmax) || !(tmin < tmax)) {
        return Fail("temperature range is empty or not a number");
    }
    SetProgress(0);
    if (!RenderIndices(static_cast<float>(tmin), static_cast<float>(tmax))) {
        return false;
    }
    const auto pal = m_thermPal.RenderIsoPalette(tmin, tmax);
    m_palette.assign(pal.begin(), pal.end());
    if (keep) {
        m_quva->SetRangeMin(tmin);
        m_quva->SetRangeMax(tmax);
        m_quva->SetRangeSpan(tmax - tmin);
        // The caller chose this range: left in automatic mode, the scale would
        // repaint itself over the image's own range and disagree with the picture.
        // MakeThermalGain records its own mode after this.
        m_quva->SetGainMode(0);
    }
    SetProgress(100);
    return true;
}

bool CxImage::MarkMixSeeThrough() {
    if (!IsValid()) {
        return Fail("no picture to draw over a background");
    }
    if (m_bpp == 8 && m_temps.size() == std::size_t{m_width} * m_height) {
        double low = 0, high = 0;
        GetMixRange(low, high);
        const auto lo = static_cast<float>(low), hi = static_cast<float>(high);
        const std::uint32_t w = m_width;
        const std::size_t stride = m_effWidth;
        const float* temps = m_temps.data();
        std::uint8_t* bits = m_bits.data();
        ParallelRows(m_height, std::uint64_t{w} * m_height / 4,
                     [=](std::uint32_t first, std::uint32_t last) {
                         SeeThroughRows(temps, bits, w, stride, lo, hi, first, last);
                     });
    }
    SetTransIndex(kMixSeeThroughIndex);
    return true;
}

bool CxImage::MakeThermalGain(int mode, bool keep) {
    if (!IsThermalImage()) {
        return Fail("not a thermal image");
    }
    if (mode < 0 || mode > 3) {
        return Fail("unknown range mode " + std::to_string(mode));
    }
    Range r{0, 0};
    switch (mode) {
    case 0:
        r = {m_quva->GetRangeMin(), m_quva->GetRangeMax()};
        break;
    // Without a set-up record the camera's ranges are unknown: the image's
    // own range serves, as below for any unusable one.
    case 2:
        if (m_tsetup) {
            r = {m_tsetup->GetDisplayMin(), m_tsetup->GetDisplayMax()};
        }
        break;
    case 3:
        if (m_tsetup) {
            r = {m_tsetup->GetRangeMin(), m_tsetup->GetRangeMax()};
        }
        break;
    default:
        break;
    }
    if (mode == 1 || !r.usable()) {
        double mx, mn;
        if (!GetThermalStat(&mx, &mn, nullptr, nullptr)) {
            return false;
        }
        r = OwnRange(mx, mn);
    }
    if (!MakeTDib(r.lo, r.hi, keep)) {
        return false;
    }
    if (keep) {
        m_quva->SetGainMode(mode);
    }
    return true;
}

bool CxImage::MakeThermalGainOwn(double max, double min, bool keep) {
    const Range r = OwnRange(max, min);
    if (!MakeTDib(r.lo, r.hi, keep)) {
        return false;
    }
    if (keep) {
        m_quva->SetGainMode(1);
    }
    return true;
}

bool CxImage::ThermPal_Recovery() {
    std::array<RGBQUAD, 256> colours{};
    const std::size_t n = std::min<std::size_t>(m_palette.size(), colours.size());
    std::copy_n(m_palette.begin(), n, colours.begin());
    if (!m_thermPal.SetPalette(std::span<const RGBQUAD>(colours.data(), n))) {
        return false;
    }
    if (m_quva) {
        m_quva->SetPalette(std::span<const RGBQUAD>(colours.data(), n));
        m_thermPal.SetPaletteName(m_quva->GetPaletteName());
    }
    return true;
}

void CxImage::SetChosenThermPal(const ThermPal& pal) {
    m_thermPal = pal;
    if (!m_quva) {
        return;
    }
    const auto colours = pal.GetPalette();
    const auto n = static_cast<std::size_t>(std::clamp(pal.GetNumcol(), 0, ThermPal::kMaxColours));
    m_quva->SetPalette(std::span<const RGBQUAD>(colours.data(), n));
    m_quva->SetPaletteName(pal.GetPaletteName());
}

bool CxImage::TakeOwnPalette() {
    if (!m_quva || m_quva->GetNumColours() <= 0) {
        return false;
    }
    // Files written before the record followed the palette bar hold the
    // first palette in the record and the chosen one in the thermal palette.
    // A thermal palette without a name is the blank one a new image gets: a
    // file without one keeps the record's.
    if (m_thermPal.GetNumcol() > 0 && !m_thermPal.GetPaletteName().empty()) {
        SetChosenThermPal(m_thermPal);
    } else {
        const auto colours = m_quva->GetPalette();
        const auto n = static_cast<std::size_t>(std::min(m_quva->GetNumColours(), 256));
        m_thermPal.SetPalette(std::span<const RGBQUAD>(colours.data(), n));
        m_thermPal.SetPaletteName(m_quva->GetPaletteName());
    }
    const auto colours = m_thermPal.GetPalette();
    SetPalette(colours.data(), static_cast<std::uint32_t>(m_thermPal.GetNumcol()));
    return true;
}

void CxImage::SetPaletteName(const std::string& name) {
    m_thermPal.SetPaletteName(name);
    if (m_quva) {
        m_quva->SetPaletteName(name);
    }
}

bool CxImage::SetThermalUnit(int unit) {
    if (!m_quva || (unit != 0 && unit != 1)) {
        return false;
    }
    return m_quva->SetUnitText(unit == 0 ? "°C" : "°F");
}

double CxImage::Temp2NewTemp_ET(double t, double emissivity, double background) const {
    if (!m_quva || !HasValue(t) || !(emissivity > 0.0 && emissivity <= 1.0) || !m_signal.Valid()) {
        return kNoValue;
    }
    const double eOld = m_calcEmissivity;
    const double bOld = m_calcBackground;
    const double bNew = background == kNoValue ? bOld : background;
    if (!(eOld > 0.0 && eOld <= 1.0) || !std::isfinite(bNew) || bNew <= -kKelvin) {
        return kNoValue;
    }
    // The detector saw e*S(T) + (1-e)*S(Tb); the same signal under the new
    // parameters gives the new object temperature.
    const double seen = eOld * m_signal.Signal(t) + (1.0 - eOld) * m_signal.Signal(bOld);
    const double obj = (seen - (1.0 - emissivity) * m_signal.Signal(bNew)) / emissivity;
    return m_signal.Celsius(obj);
}

bool CxImage::MakeTempC(double emissivity, double background, bool recordsOnly) {
    if (!IsThermalImage()) {
        return Fail("not a thermal image");
    }
    if (!std::isfinite(emissivity) || emissivity <= 0.0 || emissivity > 1.0) {
        return Fail("emissivity must lie in (0, 1]");
    }
    if (!std::isfinite(background) || background <= -kKelvin) {
        return Fail("background temperature must be a number above absolute zero");
    }
    if (!m_signal.Valid()) {
        return Fail("the image's calibration constants are not usable");
    }
    const double eOld = m_calcEmissivity;
    if (!recordsOnly) {
        if (!(eOld > 0.0 && eOld <= 1.0)) {
            return Fail("the image's recorded emissivity is not usable");
        }
        decltype(m_temps) out;
        try {
            out.resize(m_temps.size());
        } catch (const std::bad_alloc&) {
            return Fail("not enough memory to recompute the temperatures");
        }
        const double bOld = m_calcBackground;
        const double keep = (1.0 - eOld) * m_signal.Signal(bOld);
        const double drop = (1.0 - emissivity) * m_signal.Signal(background);
        SetProgress(0);
        for (std::uint32_t y = 0; y < m_height; ++y) {
            if (y % kRowsPerStep == 0 && !Step(y, m_height)) {
                return false; // the old temperatures stay
            }
            const std::size_t at = static_cast<std::size_t>(y) * m_width;
            for (std::uint32_t x = 0; x < m_width; ++x) {
                const float t = m_temps[at + x];
                if (!HasValue(t)) {
                    out[at + x] = t;
                    continue;
                }
                const double obj = (eOld * m_signal.Signal(t) + keep - drop) / emissivity;
                out[at + x] = static_cast<float>(m_signal.Celsius(obj));
            }
        }
        m_temps.swap(out);
        SetProgress(100);
    }
    SetComputedWith(emissivity, background);
    m_quva->SetEmissivity(emissivity);
    m_quva->SetAmbientTemp(background);
    CalcThermalStat();
    // The ROIs measure the temperatures the image now holds.
    m_rois.ReCalcROI(MakeThermalView());
    return true;
}

bool CxImage::CheckRecalcEmiss() {
    if (!IsThermalImage()) {
        return true;
    }
    const double e = m_quva->GetEmissivity(), b = m_quva->GetAmbientTemp();
    if (std::abs(e - m_calcEmissivity) <= 1e-6 && std::abs(b - m_calcBackground) <= 1e-6) {
        return true;
    }
    return MakeTempC(e, b);
}

bool CxImage::ThermalUpSampling2(const CxImage& src) {
    if (this == &src) {
        return Fail("cannot up-sample an image into itself");
    }
    if (!src.IsThermalImage()) {
        return Fail("not a thermal image");
    }
    const std::uint64_t w = std::uint64_t{src.m_width} * 2, h = std::uint64_t{src.m_height} * 2;
    if (!CheckSize(w, h, "up-sampling")) {
        return false;
    }
    CxImage out(src.m_type);
    out.m_maxPixels = m_maxPixels;
    out.m_progressOwner = this;
    if (!out.Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, kFormatIr)) {
        return Fail(out.m_lastError);
    }
    out.m_type = src.m_type;
    const std::uint32_t sw = src.m_width, sh = src.m_height;
    auto at = [&](long x, long y) {
        x = std::clamp<long>(x, 0, sw - 1);
        y = std::clamp<long>(y, 0, sh - 1);
        return src.m_temps[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)];
    };
    SetProgress(0);
    for (std::uint32_t Y = 0; Y < h; ++Y) {
        if (Y % kRowsPerStep == 0 && !out.Step(Y, h)) {
            return Fail("operation cancelled");
        }
        // Output pixel centres at source positions (X + 0.5) / 2 - 0.5.
        const double fy = (Y + 0.5) / 2.0 - 0.5;
        const long y0 = static_cast<long>(std::floor(fy));
        const double ty = fy - y0;
        for (std::uint32_t X = 0; X < w; ++X) {
            const double fx = (X + 0.5) / 2.0 - 0.5;
            const long x0 = static_cast<long>(std::floor(fx));
            const double tx = fx - x0;
            const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1),
                        d = at(x0 + 1, y0 + 1);
            float v;
            if (HasValue(a) && HasValue(b) && HasValue(c) && HasValue(d)) {
                v = static_cast<float>((a * (1 - tx) + b * tx) * (1 - ty) +
                                       (c * (1 - tx) + d * tx) * ty);
            } else {
                // Next to a pixel without a value: the nearest source pixel.
                v = at(X / 2, Y / 2);
            }
            out.m_temps[static_cast<std::size_t>(Y) * w + X] = v;
        }
    }
    // The records and companions follow; the camera's raw blocks stay with
    // the image at its own size.
    auto doubled = std::move(out.m_temps);
    out.CopyThermal(src);
    out.m_temps = std::move(doubled);
    out.m_fff.reset();
    out.m_nec.reset();
    out.m_thermPal = src.m_thermPal;
    out.m_xDpi = src.m_xDpi;
    out.m_yDpi = src.m_yDpi;
    // The copied records describe the source: the size and statistics they
    // hold are the doubled picture's own, as the file would show them.
    if (out.m_tsetup) {
        out.m_tsetup->SetSensorWindow(
            {0, 0, static_cast<int>(out.m_width) - 1, static_cast<int>(out.m_height) - 1});
    }
    if (out.m_exif && out.m_exif->GetWidth() == static_cast<int>(sw) &&
        out.m_exif->GetHeight() == static_cast<int>(sh)) {
        out.m_exif->SetWidth(static_cast<int>(out.m_width));
        out.m_exif->SetHeight(static_cast<int>(out.m_height));
    }
    if (!out.CalcThermalStat()) {
        if (GetEscape() != 0) {
            return Fail("operation cancelled");
        }
        // No pixel has a value: no statistics to give.
        out.m_quva->SetTempMax(0);
        out.m_quva->SetTempMin(0);
        out.m_quva->SetTempMean(0);
        out.m_quva->SetTempDev(0);
    }
    const int mode = src.m_quva->GetGainMode();
    if (!out.MakeThermalGain(mode >= 0 && mode <= 3 ? mode : 1, false)) {
        return Fail(out.m_lastError);
    }
    out.m_progressOwner = nullptr;
    Transfer(out);
    m_lastError.clear();
    SetProgress(100);
    return true;
}

bool CxImage::write_jpgNEC2EIR(const std::string& path) {
    if (!IsWithNEC_DATA()) {
        return Fail("the image carries no NEC data");
    }
    // flag, width (u16), height (u16), then one float per pixel, rows from the top.
    const std::vector<std::uint8_t>& b = m_nec->bytes;
    if (b.size() < 5) {
        return Fail("NEC block is truncated");
    }
    const std::uint32_t w = LoadLE<std::uint16_t>(b.data() + 1);
    const std::uint32_t h = LoadLE<std::uint16_t>(b.data() + 3);
    CxImage ir(kFormatIr);
    ir.m_maxPixels = m_maxPixels;
    if (!ir.CheckSize(w, h, "NEC block")) {
        return Fail(ir.m_lastError);
    }
    if (b.size() != 5 + std::size_t{w} * h * 4) {
        return Fail("NEC block holds " + std::to_string(b.size() - 5) +
                    " bytes of temperatures for a " + std::to_string(w) + "x" + std::to_string(h) +
                    " image");
    }
    if (!ir.Create(w, h, 8, kFormatIr)) {
        return Fail(ir.m_lastError);
    }
    std::vector<float> temps(std::size_t{w} * h);
    for (std::size_t i = 0; i < temps.size(); ++i) {
        temps[i] = LoadLE<float>(b.data() + 5 + 4 * i);
    }
    ir.SetThermalRowsFromTop(temps);
    ir.m_thermPal = m_thermPal;
    if (m_exif) {
        ir.m_exif = std::make_unique<tag_ExifInfo>(*m_exif);
    }
    if (ir.CalcThermalStat() && !ir.MakeThermalGain(1, true)) {
        return Fail(ir.m_lastError);
    }
    if (!ir.Save(path, kFormatIr)) {
        return Fail(ir.m_lastError);
    }
    return true;
}
