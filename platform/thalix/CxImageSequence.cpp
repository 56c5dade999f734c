/*
 * Decodes raw sequence frames into the temperature layer: a 1024-byte header, then one
 * little-endian 16-bit count per pixel, rows from the top. The header is checked for its marker
 * and version. It supplies gain and offset as two little-endian doubles at bytes 16 and 24, unless
 * the caller asks for counts in centi-kelvin. Each row goes through a conversion function chosen
 * once per process, and mode 1 renders the picture again.
 */
#include "platform/thalix/CxImage.h"

#include "platform/thalix/FasterPath.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
constexpr std::size_t kFrameHeaderSize = 1024;
constexpr char kFrameMagic[4] = {'O', 'R', 'X', 'F'};
constexpr std::uint16_t kFrameVersion = 1;

// Built byte by byte from p[7] down, so the value is read as little-endian whatever the host's
// byte order.
double F64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Degrees of a row of little-endian counts: offset + gain * count in double,
// rounded once to float.
void DegreesRow(const std::uint8_t* src, float* row, std::uint32_t n, double gain, double offset) {
    for (std::uint32_t x = 0; x < n; ++x, src += 2)
        row[x] = static_cast<float>(offset + gain * static_cast<double>(src[0] | src[1] << 8));
}

#if defined(__x86_64__)
// The same on four doubles a step. No fused multiply-add: the product is
// rounded before the sum, as above, so both give the same floats.
__attribute__((target("avx2"))) void DegreesRowAvx2(const std::uint8_t* src, float* row,
                                                    std::uint32_t n, double gain, double offset) {
    const __m256d k = _mm256_set1_pd(gain), o = _mm256_set1_pd(offset);
    std::uint32_t x = 0;
    // Eight counts (sixteen bytes) a step; the last fewer than eight go through the scalar loop
    // below.
    for (; x + 8 <= n; x += 8) {
        const __m256i counts = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * std::size_t{x})));
        const __m256d a = _mm256_cvtepi32_pd(_mm256_castsi256_si128(counts));
        const __m256d b = _mm256_cvtepi32_pd(_mm256_extracti128_si256(counts, 1));
        const __m128 fa = _mm256_cvtpd_ps(_mm256_add_pd(o, _mm256_mul_pd(k, a)));
        const __m128 fb = _mm256_cvtpd_ps(_mm256_add_pd(o, _mm256_mul_pd(k, b)));
        _mm_storeu_ps(row + x, fa);
        _mm_storeu_ps(row + x + 4, fb);
    }
    DegreesRow(src + 2 * std::size_t{x}, row + x, n - x, gain, offset);
}
#endif

using DegreesRowFn = void (*)(const std::uint8_t*, float*, std::uint32_t, double, double);

// The wider path where it runs and wins a timing on this processor.
DegreesRowFn ThisProcessorsDegreesRow() {
    // A function-local static, so the choice and its timing run once per process. The AVX2 row is
    // chosen unless the plain one is measured faster.
    static const DegreesRowFn chosen = [] {
        DegreesRowFn fn = DegreesRow;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2")) {
            std::vector<std::uint8_t> counts(2 * 16384);
            for (std::size_t i = 0; i < counts.size(); ++i)
                counts[i] = static_cast<std::uint8_t>(i * 37);
            std::vector<float> row(counts.size() / 2);
            const auto n = static_cast<std::uint32_t>(row.size());
            // Through volatile pointers, so that neither is trimmed away.
            DegreesRowFn volatile plain = DegreesRow, wide = DegreesRowAvx2;
            if (!FirstIsFaster([&] { plain(counts.data(), row.data(), n, 0.01, -273.15); },
                               [&] { wide(counts.data(), row.data(), n, 0.01, -273.15); }))
                fn = DegreesRowAvx2;
        }
#endif
        return fn;
    }();
    return chosen;
}
} // namespace

bool CxImage::DecodeRT(const std::uint8_t* frame, std::size_t size, int mode, int centiKelvin) {
    if (!IsValid())
        return Fail("sequence frame: the image must be created first");
    if (mode != 0 && mode != 1)
        return Fail("sequence frame: unknown mode " + std::to_string(mode));
    const std::size_t count = std::size_t{m_width} * m_height;
    // Checking the count against half the remaining bytes avoids multiplying the pixel count by
    // two. A 320x240 frame needs at least 1024 + 153600 bytes.
    if (frame == nullptr || size < kFrameHeaderSize || (size - kFrameHeaderSize) / 2 < count)
        return Fail("sequence frame: too short for a " + std::to_string(m_width) + "x" +
                    std::to_string(m_height) + " frame");
    if (std::memcmp(frame, kFrameMagic, sizeof kFrameMagic) != 0)
        return Fail("sequence frame: no frame header");
    if ((frame[4] | frame[5] << 8) != kFrameVersion)
        return Fail("sequence frame: unknown header version");

    // Centi-kelvin to Celsius: a count of 29315 gives 293.15 - 273.15 = 20.0.
    double gain = 0.01, offset = -273.15;
    if (centiKelvin == 0) {
        gain = F64(frame + 16);
        offset = F64(frame + 24);
        // Any count must give a finite temperature a float can hold.
        const double top = offset + gain * 65535.0;
        if (!std::isfinite(gain) || !std::isfinite(offset) || !std::isfinite(top) ||
            std::fabs(offset) > 1e6 || std::fabs(top) > 1e6)
            return Fail("sequence frame: unusable temperature scale");
    }
    // The kind is set to SIT only when the layer is created here; an image that is already thermal
    // keeps its kind.
    if (!IsThermalImage()) {
        if (!CreateThermalLayer())
            return false;
        m_thermalKind = kThermalSIT;
    }
    const std::uint8_t* src = frame + kFrameHeaderSize;
    const DegreesRowFn degrees = ThisProcessorsDegreesRow();
    // The frame's first row goes to stored row GetYFlip(0), as the temperature layer is kept
    // bottom-up.
    for (std::uint32_t y = 0; y < m_height; ++y, src += 2 * std::size_t{m_width})
        degrees(src, m_temps.data() + std::size_t{GetYFlip(y)} * m_width, m_width, gain, offset);
    // A new frame is a new picture for every window that shows the image.
    m_serial = NextSerial();
    if (mode == 0)
        return true;
    // A record without a usable gain mode renders over the image's own range (mode 1).
    const int gainMode = m_quva ? m_quva->GetGainMode() : 1;
    return MakeThermalGain(gainMode >= 0 && gainMode <= 3 ? gainMode : 1, true);
}

bool CxImage::DecodeRT(CxFile* file, int mode, int centiKelvin) {
    if (file == nullptr)
        return Fail("sequence frame: no file");
    const long size = file->Size();
    // The frame is taken from the current position to the end of the file.
    const long at = file->Tell();
    if (size < 0 || at < 0 || at > size)
        return Fail("sequence frame: unreadable file");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - at));
    if (!bytes.empty() && file->Read(bytes.data(), 1, bytes.size()) != bytes.size())
        return Fail("sequence frame: read failed");
    return DecodeRT(bytes.data(), bytes.size(), mode, centiKelvin);
}

bool CxImage::ReCalcRTROI() {
    if (!IsThermalImage())
        return false;
    // The image statistics are updated before the ROIs are measured again.
    CalcThermalStat();
    return ReCalcROI();
}

bool CxImage::CreateFromHBITMAP(const std::uint8_t* dib, std::size_t size, const RGBQUAD* palette) {
    if (!CreateFromDIB(dib, size))
        return false;
    // A palette is applied only to an image that has palette colours.
    if (palette != nullptr && GetNumColors() > 0)
        SetPalette(palette, GetNumColors());
    m_serial = NextSerial();
    return true;
}
