/*
 * Turns raw FLIR sensor counts into °C. Init checks a CameraInfo's calibration and object values
 * and precomputes the atmospheric transmission and the signals of the atmosphere, the reflected
 * scene and the IR window. Celsius then removes the window, the air and the reflection and inverts
 * the Planck curve through ThermalSignal. Bulk conversion builds one lookup table per frame over
 * its min..max raw span. It fills the output through range and lookup routines that are chosen
 * once per process by timing the plain loops against AVX2 versions. Until Init succeeds, every
 * value comes out as kNoValue.
 */
#include "platform/thalix/flir/FlirRadiometry.h"

#include "platform/thalix/FasterPath.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kKelvin = ThermalSignal::kKelvin;

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

FlirStatus Bad(const std::string& text) {
    return FlirStatus::Fail(FlirError::BadParameters, text);
}

} // namespace

FlirStatus FlirRadiometry::Init(const FlirCameraParams& p) {
    // Cleared first, so a failed Init leaves the object unusable instead of holding a mix of old
    // and new values.
    m_ready = false;
    if (!Finite({p.planckR1, p.planckB, p.planckF, p.planckO, p.planckR2, p.alpha1, p.alpha2,
                 p.beta1, p.beta2, p.atmTransX}))
        return Bad("calibration constants are not finite numbers");
    // The !(x > 0) form rejects zero, negatives and NaN alike.
    if (!(p.planckR1 > 0) || !(p.planckR2 > 0) || !(p.planckB > 0))
        return Bad("Planck R1, R2 and B must be positive");
    // Zero is excluded because Celsius divides by the emissivity, and likewise by the window
    // transmission below.
    if (!std::isfinite(p.emissivity) || !(p.emissivity > 0) || p.emissivity > 1)
        return Bad("emissivity must lie in (0, 1]");
    if (!std::isfinite(p.objectDistance) || p.objectDistance < 0)
        return Bad("object distance must be a non-negative number");
    if (!Finite({p.reflectedTemp, p.atmosphericTemp, p.irWindowTemp}) ||
        p.reflectedTemp <= -kKelvin || p.atmosphericTemp <= -kKelvin || p.irWindowTemp <= -kKelvin)
        return Bad("reflected, atmospheric and window temperatures must be above absolute zero");
    if (!std::isfinite(p.irWindowTransmission) || !(p.irWindowTransmission > 0) ||
        p.irWindowTransmission > 1)
        return Bad("IR window transmission must lie in (0, 1]");
    double rh = p.relativeHumidity;
    if (!std::isfinite(rh) || rh < 0)
        return Bad("relative humidity must be a non-negative number");
    // Some cameras store percent, most a fraction; no fraction exceeds 1.
    if (rh > 2)
        rh /= 100;
    // A stored 45 becomes 0.45, while a fraction of 1.5 is kept as it is and rejected here.
    if (rh > 1)
        return Bad("relative humidity above 100 %");

    m_planck = ThermalSignal{p.planckR1, p.planckB, p.planckF, p.planckO, p.planckR2};
    m_emissivity = p.emissivity;
    m_windowTrans = p.irWindowTransmission;

    const double ta = p.atmosphericTemp;
    // Water vapour content from the humidity and the air temperature in °C. For example, 20 °C and
    // rh 0.5 give about 0.5 · e^2.84 ≈ 8.6.
    m_h2o =
        rh * std::exp(1.5587 + 0.06939 * ta - 0.00027816 * ta * ta + 0.00000068455 * ta * ta * ta);
    // A distance of zero means there is no air path, so tau is exactly 1 and the model is skipped.
    if (p.objectDistance == 0) {
        m_tau = 1;
    } else {
        const double sd = std::sqrt(p.objectDistance);
        const double sh = std::sqrt(m_h2o);
        // A two-term mix weighted by atmTransX. With the default 1.9, the second weight is
        // negative, so tau can come out non-positive, which the next check catches.
        m_tau = p.atmTransX * std::exp(-sd * (p.alpha1 + p.beta1 * sh)) +
                (1 - p.atmTransX) * std::exp(-sd * (p.alpha2 + p.beta2 * sh));
    }
    if (!std::isfinite(m_tau) || !(m_tau > 0))
        return Bad("atmospheric transmission is not positive for this distance and humidity");

    // Computed once here, so each Celsius call is plain arithmetic plus one Planck inversion.
    m_atmSignal = m_planck.Signal(p.atmosphericTemp);
    m_reflSignal = m_planck.Signal(p.reflectedTemp);
    m_windowSignal = m_planck.Signal(p.irWindowTemp);
    if (!Finite({m_atmSignal, m_reflSignal, m_windowSignal}))
        return Bad("calibration gives no signal for the recorded temperatures");
    m_ready = true;
    return {};
}

// With a window transmission of 1, tau 1 and emissivity 1, obj equals raw, and the result is just
// the Planck inversion of the raw count.
double FlirRadiometry::Celsius(double raw) const {
    if (!m_ready)
        return kNoValue;
    double s = raw;
    // The window sits in front of the lens: it passes part of the scene and adds its own glow.
    if (m_windowTrans < 1)
        s = (s - (1 - m_windowTrans) * m_windowSignal) / m_windowTrans;
    // Solves measured = obj·ε·τ + refl·(1−ε)·τ + atm·(1−τ) for the object's own signal.
    const double obj = (s - m_atmSignal * (1 - m_tau) - m_reflSignal * (1 - m_emissivity) * m_tau) /
                       m_emissivity / m_tau;
    return m_planck.Celsius(obj);
}

namespace {

using RangeFn = void (*)(const std::uint16_t*, std::size_t, unsigned&, unsigned&);
using LookUpFn = void (*)(const std::uint16_t*, float*, std::size_t, const float*, unsigned);

// Written as plain loops so that the compiler turns them into vector code.
void RangeOfPlain(const std::uint16_t* p, std::size_t n, unsigned& lo, unsigned& hi) {
    // Starting from opposite extremes lets the first value set both bounds; callers skip empty
    // input.
    std::uint16_t mn = 0xFFFF, mx = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mn = std::min(mn, p[i]);
        mx = std::max(mx, p[i]);
    }
    lo = mn;
    hi = mx;
}

void LookUpPlain(const std::uint16_t* in, float* out, std::size_t n, const float* table,
                 unsigned base) {
    // Every input must lie in base..base + table size − 1, which TableFor ensures by building the
    // table from the same values.
    for (std::size_t i = 0; i < n; ++i)
        out[i] = table[in[i] - base];
}

#if defined(__x86_64__)
// The baseline x86-64 vectors have no unsigned 16-bit min/max: without AVX2
// the loop above stays scalar-slow.
__attribute__((target("avx2"))) void RangeOfAvx2(const std::uint16_t* p, std::size_t n,
                                                 unsigned& lo, unsigned& hi) {
    // The same loop, compiled for AVX2 so that the compiler may vectorise it with wider
    // instructions.
    RangeOfPlain(p, n, lo, hi);
}

// Eight look-ups an instruction; whether that beats eight plain loads
// depends on the processor's gather, not on its having one.
__attribute__((target("avx2"))) void LookUpAvx2(const std::uint16_t* in, float* out, std::size_t n,
                                                const float* table, unsigned base) {
    const __m256i b = _mm256_set1_epi32(static_cast<int>(base));
    std::size_t i = 0;
    // Eight 16-bit values are widened to 32 bits and the base is subtracted; scale 4 steps through
    // floats. The loop after it handles the fewer-than-eight leftovers.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m256i idx = _mm256_sub_epi32(_mm256_cvtepu16_epi32(v), b);
        _mm256_storeu_ps(out + i, _mm256_i32gather_ps(table, idx, 4));
    }
    for (; i < n; ++i)
        out[i] = table[in[i] - base];
}
#endif

// The paths of this processor, each timed against the plain loop once on a
// picture's worth of raw values over a camera's usual span; both give the
// same numbers.
struct Paths {
    RangeFn range = RangeOfPlain;
    LookUpFn lookUp = LookUpPlain;

    Paths() {
#if defined(__x86_64__)
        // Without AVX2 both plain routines stay in place.
        if (!__builtin_cpu_supports("avx2"))
            return;
        // 16384 values spread over 7000..11095 by a linear congruential generator, so the
        // 4096-entry table covers every index.
        constexpr unsigned kBase = 7000, kSpan = 4096;
        std::vector<std::uint16_t> raw(16384);
        std::uint32_t seed = 1;
        for (std::uint16_t& v : raw) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<std::uint16_t>(kBase + (seed >> 8) % kSpan);
        }
        std::vector<float> table(kSpan), out(raw.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = 0.01f * static_cast<float>(i);
        // Called through volatile pointers, so that neither is inlined and
        // trimmed to what the timing does not look at.
        RangeFn volatile rangePlain = RangeOfPlain, rangeAvx2 = RangeOfAvx2;
        LookUpFn volatile lookPlain = LookUpPlain, lookAvx2 = LookUpAvx2;
        unsigned lo = 0, hi = 0;
        // The AVX2 routine replaces the plain one unless the plain one is reported faster.
        if (!FirstIsFaster([&] { rangePlain(raw.data(), raw.size(), lo, hi); },
                           [&] { rangeAvx2(raw.data(), raw.size(), lo, hi); }))
            range = RangeOfAvx2;
        if (!FirstIsFaster(
                [&] { lookPlain(raw.data(), out.data(), raw.size(), table.data(), kBase); },
                [&] { lookAvx2(raw.data(), out.data(), raw.size(), table.data(), kBase); }))
            lookUp = LookUpAvx2;
#endif
    }
};

const Paths& ThisProcessor() {
    // A function-local static, so the timing runs once, on the first conversion, with thread-safe
    // initialisation.
    static const Paths paths;
    return paths;
}

void RangeOf(const std::uint16_t* p, std::size_t n, unsigned& lo, unsigned& hi) {
    ThisProcessor().range(p, n, lo, hi);
}

void LookUp(const std::uint16_t* in, float* out, std::size_t n, const float* table, unsigned base) {
    ThisProcessor().lookUp(in, out, n, table, base);
}

} // namespace

void FlirRadiometry::ToCelsius(std::span<const std::uint16_t> raw, std::span<float> out) const {
    const std::size_t n = std::min(raw.size(), out.size());
    // Width 0 selects the unflipped path, so the output keeps the stored order.
    ToCelsiusBottomUp(raw.first(n), out.first(n), 0);
}

FlirRadiometry::Table FlirRadiometry::TableFor(std::span<const std::uint16_t> raw) const {
    Table t;
    if (raw.empty())
        return t;
    unsigned lo = 0, hi = 0;
    RangeOf(raw.data(), raw.size(), lo, hi);
    // A camera uses a small part of the 16-bit range: the table stays small.
    t.m_values.resize(std::size_t{hi} - lo + 1);
    for (std::size_t i = 0; i < t.m_values.size(); ++i)
        t.m_values[i] = static_cast<float>(Celsius(static_cast<double>(lo + i)));
    t.m_base = lo;
    return t;
}

void FlirRadiometry::Table::Convert(const std::uint16_t* raw, float* out, std::size_t n) const {
    LookUp(raw, out, n, m_values.data(), m_base);
}

void FlirRadiometry::ToCelsiusBottomUp(std::span<const std::uint16_t> raw, std::span<float> out,
                                       std::size_t width) const {
    const std::size_t n = std::min(raw.size(), out.size());
    if (n == 0)
        return;
    const Table table = TableFor(raw.first(n));
    // Without a width that divides n evenly, rows cannot be told apart and the values are
    // converted in order.
    if (width == 0 || n % width != 0) {
        table.Convert(raw.data(), out.data(), n);
        return;
    }
    const std::size_t rows = n / width;
    // Row y lands at row rows−1−y; with 3 rows, row 0 goes to row 2.
    for (std::size_t y = 0; y < rows; ++y)
        table.Convert(raw.data() + y * width, out.data() + (rows - 1 - y) * width, width);
}
