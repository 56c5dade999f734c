#include "platform/thalix/codecs/RowShrink.h"

#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codecs {

namespace {

#if defined(__SSE2__)
// Byte sums of 16 bytes, in the two halves of the result.
inline __m128i Sad(__m128i v) {
    return _mm_sad_epu8(v, _mm_setzero_si128());
}

inline std::uint64_t Total(__m128i v) {
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

// Adds the three channels of n pixels at p (3 bytes each) to sum, sixteen
// pixels a step: of three loads, the bytes of each channel are picked into
// one register and summed at once. Bytes past the pixels are read (and
// left out) where they lie before end.
void SumThree(const std::uint8_t* p, std::uint32_t n, const std::uint8_t* end, std::uint64_t* sum) {
    const __m128i m0 = _mm_setr_epi8(-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1);
    const __m128i m1 = _mm_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0);
    const __m128i m2 = _mm_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0);
    __m128i s0 = _mm_setzero_si128(), s1 = s0, s2 = s0;
    const auto add = [&](__m128i a, __m128i b, __m128i c) {
        // Byte j of the second load is channel (j + 1) % 3, of the third
        // (j + 2) % 3.
        const auto pick = [](__m128i x, __m128i mx, __m128i y, __m128i my, __m128i z, __m128i mz) {
            return _mm_or_si128(_mm_or_si128(_mm_and_si128(x, mx), _mm_and_si128(y, my)),
                                _mm_and_si128(z, mz));
        };
        s0 = _mm_add_epi64(s0, Sad(pick(a, m0, b, m2, c, m1)));
        s1 = _mm_add_epi64(s1, Sad(pick(a, m1, b, m0, c, m2)));
        s2 = _mm_add_epi64(s2, Sad(pick(a, m2, b, m1, c, m0)));
    };
    const auto load = [](const std::uint8_t* q) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    };
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16, p += 48) {
        add(load(p), load(p + 16), load(p + 32));
    }
    if (i < n && end - p >= 48) {
        // The last few pixels: bytes past them masked off.
        const __m128i limit = _mm_set1_epi8(static_cast<char>(3 * (n - i)));
        const __m128i at = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i sixteen = _mm_set1_epi8(16);
        const __m128i at2 = _mm_add_epi8(at, sixteen);
        const __m128i at3 = _mm_add_epi8(at2, sixteen);
        add(_mm_and_si128(_mm_cmplt_epi8(at, limit), load(p)),
            _mm_and_si128(_mm_cmplt_epi8(at2, limit), load(p + 16)),
            _mm_and_si128(_mm_cmplt_epi8(at3, limit), load(p + 32)));
        i = n;
    }
    std::uint32_t t0 = 0, t1 = 0, t2 = 0;
    for (; i < n; ++i, p += 3) {
        t0 += p[0];
        t1 += p[1];
        t2 += p[2];
    }
    sum[0] += Total(s0) + t0;
    sum[1] += Total(s1) + t1;
    sum[2] += Total(s2) + t2;
}

// The same for the four channels of n pixels (4 bytes each): widened to
// 16 bits and added lane by lane, each lane taking one channel of two
// pixels a step, so that up to 512 pixels are summed before a lane could
// overflow.
void SumFour(const std::uint8_t* p, std::uint32_t n, std::uint64_t* sum) {
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t total[4] = {};
    std::uint32_t i = 0;
    while (i + 4 <= n) {
        __m128i lanes = zero;
        const std::uint32_t stop = std::min(n & ~3u, i + 512);
        for (; i < stop; i += 4, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lanes = _mm_add_epi16(
                lanes, _mm_add_epi16(_mm_unpacklo_epi8(v, zero), _mm_unpackhi_epi8(v, zero)));
        }
        alignas(16) std::uint16_t part[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(part), lanes);
        for (unsigned k = 0; k < 4; ++k)
            total[k] += std::uint32_t{part[k]} + part[k + 4];
    }
    for (; i < n; ++i, p += 4) {
        for (unsigned k = 0; k < 4; ++k)
            total[k] += p[k];
    }
    for (unsigned k = 0; k < 4; ++k)
        sum[k] = total[k];
}

// Whether every one of n pixels (4 bytes each, alpha last) is opaque.
bool AllOpaque(const std::uint8_t* p, std::uint32_t n) {
    std::uint32_t i = 0;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i all = alpha;
    for (; i + 4 <= n; i += 4, p += 16) {
        all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha)) != 0xFFFF) {
        return false;
    }
    for (; i < n; ++i, p += 4) {
        if (p[3] != 255) {
            return false;
        }
    }
    return true;
}

// The same for one channel of n pixels.
void SumOne(const std::uint8_t* p, std::uint32_t n, std::uint64_t* sum) {
    __m128i s = _mm_setzero_si128();
    std::uint32_t i = 0;
    for (; i + 16 <= n; i += 16, p += 16) {
        s = _mm_add_epi64(s, Sad(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    }
    std::uint32_t t = 0;
    for (; i < n; ++i, ++p) {
        t += *p;
    }
    *sum += Total(s) + t;
}
#endif

// Adds each run's pixels (K bytes apart, K channels) into its block's sums.
template <unsigned K>
void AddRuns(const std::uint8_t* src, const std::uint8_t* end,
             const std::vector<std::uint32_t>& blocks, const std::vector<std::uint32_t>& pixels,
             std::uint64_t* sums, std::uint32_t channels) {
    for (std::size_t r = 0; r < blocks.size(); ++r) {
        std::uint64_t* sum = sums + std::size_t{blocks[r]} * channels;
#if defined(__SSE2__)
        if constexpr (K == 3) {
            SumThree(src, pixels[r], end, sum);
            src += std::size_t{pixels[r]} * 3;
            continue;
        } else if constexpr (K == 1) {
            SumOne(src, pixels[r], sum);
            src += pixels[r];
            continue;
        }
#endif
        std::uint32_t acc[K] = {};
        for (std::uint32_t i = 0; i < pixels[r]; ++i, src += K) {
            for (unsigned k = 0; k < K; ++k) {
                acc[k] += src[k];
            }
        }
        for (unsigned k = 0; k < K; ++k) {
            sum[k] += acc[k];
        }
    }
}

// Adds n bytes to their 16-bit column sums.
void AddBytesDown(const std::uint8_t* src, std::size_t n, std::uint16_t* column) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        auto* c = reinterpret_cast<__m128i*>(column + i);
        _mm_storeu_si128(c, _mm_add_epi16(_mm_loadu_si128(c), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(c + 1, _mm_add_epi16(_mm_loadu_si128(c + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; i < n; ++i) {
        column[i] = static_cast<std::uint16_t>(column[i] + src[i]);
    }
}

// Adds n 16-bit samples, each rounded to 8 bits as (v + 128) / 257, to
// their column sums.
void AddRoundedDown(const std::uint8_t* src, std::size_t n, std::uint16_t* column) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // (x - x / 256) / 256 of x = v + 128 saturated.
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 8 <= n; i += 8) {
        const __m128i x =
            _mm_adds_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i)), half);
        auto* c = reinterpret_cast<__m128i*>(column + i);
        _mm_storeu_si128(c,
                         _mm_add_epi16(_mm_loadu_si128(c),
                                       _mm_srli_epi16(_mm_sub_epi16(x, _mm_srli_epi16(x, 8)), 8)));
    }
#endif
    for (; i < n; ++i) {
        std::uint16_t v;
        std::memcpy(&v, src + 2 * i, 2);
        column[i] = static_cast<std::uint16_t>(column[i] + ((v * 255u + 32895u) >> 16));
    }
}

} // namespace

std::uint32_t RowShrink::Factor(std::uint32_t width, std::uint32_t height, long minWidth,
                                long minHeight) {
    if (minWidth <= 0 || minHeight <= 0)
        return 1;
    const std::uint64_t fx = width / static_cast<std::uint64_t>(minWidth);
    const std::uint64_t fy = height / static_cast<std::uint64_t>(minHeight);
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, std::min(fx, fy)));
}

bool RowShrink::Begin(CxImage& image, std::uint32_t width, std::uint32_t height, std::uint32_t fx,
                      std::uint32_t fy, bool alpha, Turn turn, int imageType) {
    m_image = &image;
    m_turn = turn;
    m_width = width;
    m_height = height;
    fx = std::max(1u, fx);
    fy = std::max(1u, fy);
    // A stored row runs along a shown row, or down a shown column.
    m_rowFactor = turn.transposed ? fx : fy;
    const std::uint32_t columnFactor = turn.transposed ? fy : fx;
    const std::uint32_t shownWidth = turn.transposed ? height : width;
    const std::uint32_t shownHeight = turn.transposed ? width : height;
    const std::uint32_t outWidth = (shownWidth + fx - 1) / fx;
    m_outHeight = (shownHeight + fy - 1) / fy;
    m_channels = alpha ? 4 : 3;
    const std::uint32_t blocks = (width + columnFactor - 1) / columnFactor;
    m_blockPixels.resize(blocks);
    for (std::uint32_t b = 0; b < blocks; ++b)
        m_blockPixels[b] = std::min(columnFactor, width - b * columnFactor);
    m_runBlock.resize(blocks);
    m_runPixels.resize(blocks);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        m_runBlock[i] = turn.reverseColumns ? blocks - 1 - i : i;
        m_runPixels[i] = m_blockPixels[m_runBlock[i]];
    }
    m_band.fill(kNone);
    m_rows.fill(0);
    m_sums.assign(std::size_t{blocks} * m_channels, 0);
    m_weighted.assign(alpha ? std::size_t{blocks} * 4 : 0, 0);
    // Made at the first row added down.
    m_column.clear();
    m_columnRows = 0;
    if (!image.Create(outWidth, m_outHeight, alpha ? 32 : 24, imageType))
        return false;
    // Blocks no row reached stay white, as an unread part of a thumbnail.
    std::fill(image.GetBits(0), image.GetBits(0) + std::size_t{image.GetEffWidth()} * m_outHeight,
              std::uint8_t{255});
    return true;
}

void RowShrink::AddChannels(std::uint32_t y, const std::uint8_t* src, unsigned first,
                            unsigned count) {
    if (y >= m_height || first + count > m_channels)
        return;
    Enter(y, first, count);
    if (first == 0 && count == 4) {
        AddWeighted(src);
        return;
    }
    if (first == 0 && count == m_channels && ColumnFits()) {
        AddDown(src);
        return;
    }
    std::uint64_t* sums = m_sums.data() + first;
    const std::uint8_t* end = src + std::size_t{m_width} * count;
    switch (count) {
    case 1:
        AddRuns<1>(src, end, m_runBlock, m_runPixels, sums, m_channels);
        break;
    case 2:
        AddRuns<2>(src, end, m_runBlock, m_runPixels, sums, m_channels);
        break;
    case 3:
        AddRuns<3>(src, end, m_runBlock, m_runPixels, sums, m_channels);
        break;
    default:
        AddRuns<4>(src, end, m_runBlock, m_runPixels, sums, m_channels);
        break;
    }
}

void RowShrink::AddRgbRow(std::uint32_t y, const std::uint8_t* row) {
    if (y >= m_height || m_channels != 3)
        return;
    Enter(y, 0, 3);
    if (ColumnFits()) {
        AddDown(row, true);
        return;
    }
    const std::uint8_t* end = row + std::size_t{m_width} * 3;
    for (std::size_t r = 0; r < m_runBlock.size(); ++r) {
        std::uint64_t* sum = m_sums.data() + std::size_t{m_runBlock[r]} * 3;
        std::uint64_t t[3] = {};
#if defined(__SSE2__)
        SumThree(row, m_runPixels[r], end, t);
#else
        for (std::uint32_t i = 0; i < m_runPixels[r]; ++i)
            for (unsigned k = 0; k < 3; ++k)
                t[k] += row[std::size_t{i} * 3 + k];
#endif
        sum[0] += t[2];
        sum[1] += t[1];
        sum[2] += t[0];
        row += std::size_t{m_runPixels[r]} * 3;
    }
}

bool RowShrink::AddRgb16Row(std::uint32_t y, const std::uint8_t* row) {
    if (m_channels != 3 || !ColumnFits())
        return false;
    if (y >= m_height)
        return true;
    Enter(y, 0, 3);
    std::uint16_t* column = StartDown(true);
    AddRoundedDown(row, m_column.size(), column);
    EndDown();
    return true;
}

void RowShrink::AddRows(std::uint32_t y, std::uint32_t rows, const std::uint8_t* src,
                        std::size_t stride) {
    for (std::uint32_t r = 0; r < rows && y + r < m_height; ++r, src += stride) {
        Enter(y + r, 0, m_channels);
        if (m_channels == 4)
            AddWeighted(src);
        else
            AddDown(src);
    }
}

void RowShrink::AddWeighted(const std::uint8_t* src) {
#if defined(__SSE2__)
    // A row all opaque is added down its columns as one without alpha is:
    // the columns of a picture with alpha hold only such rows, each colour
    // weighted by 255 when they are folded.
    if (ColumnFits() && AllOpaque(src, m_width)) {
        AddDown(src);
        return;
    }
#endif
    for (std::size_t r = 0; r < m_runBlock.size(); ++r) {
        // A run lies within a row of at most 65535 pixels: its sums, and
        // those of its products of two bytes, fit in 32 bits.
        std::uint32_t plain[4] = {}, weighted[3] = {};
        const std::uint32_t n = m_runPixels[r];
        std::uint32_t i = 0;
        std::uint64_t* sum = m_sums.data() + std::size_t{m_runBlock[r]} * 4;
        std::uint64_t* weight = m_weighted.data() + std::size_t{m_runBlock[r]} * 4;
#if defined(__SSE2__)
        // Most runs are opaque, each colour then weighted by 255: their
        // plain sums are all that is taken.
        if (n >= 4) {
            std::uint64_t opaque[4];
            SumFour(src, n, opaque);
            if (opaque[3] == 255ull * n) {
                for (unsigned k = 0; k < 4; ++k) {
                    sum[k] += opaque[k];
                    weight[k] += k < 3 ? 255 * opaque[k] : opaque[k];
                }
                src += std::size_t{n} * 4;
                continue;
            }
        }
        // Four pixels a step: each widened to 16 bits and multiplied by its
        // alpha (a product of two bytes fits), the sums kept in 32 bits.
        const __m128i zero = _mm_setzero_si128();
        __m128i sums = zero, products = zero;
        const auto add = [&](__m128i half) {
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(half, 0xFF), 0xFF);
            const __m128i times = _mm_mullo_epi16(half, alpha);
            sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_unpacklo_epi16(half, zero),
                                                     _mm_unpackhi_epi16(half, zero)));
            products = _mm_add_epi32(products, _mm_add_epi32(_mm_unpacklo_epi16(times, zero),
                                                             _mm_unpackhi_epi16(times, zero)));
        };
        for (; i + 4 <= n; i += 4, src += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            add(_mm_unpacklo_epi8(v, zero));
            add(_mm_unpackhi_epi8(v, zero));
        }
        alignas(16) std::uint32_t lanes[4], weightedLanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
        _mm_store_si128(reinterpret_cast<__m128i*>(weightedLanes), products);
        for (unsigned k = 0; k < 4; ++k)
            plain[k] = lanes[k];
        for (unsigned k = 0; k < 3; ++k)
            weighted[k] = weightedLanes[k];
#endif
        for (; i < n; ++i, src += 4) {
            const std::uint32_t a = src[3];
            for (unsigned k = 0; k < 3; ++k) {
                plain[k] += src[k];
                weighted[k] += a * src[k];
            }
            plain[3] += a;
        }
        for (unsigned k = 0; k < 3; ++k) {
            sum[k] += plain[k];
            weight[k] += weighted[k];
        }
        // Alpha is weighted by nothing but itself.
        sum[3] += plain[3];
        weight[3] += plain[3];
    }
}

void RowShrink::Enter(std::uint32_t y, unsigned first, unsigned count) {
    const std::uint32_t band = (m_turn.reverseRows ? m_height - 1 - y : y) / m_rowFactor;
    for (unsigned c = first; c < first + count; ++c) {
        if (band != m_band[c]) {
            Flush(c);
            m_band[c] = band;
        }
        ++m_rows[c];
    }
}

bool RowShrink::ColumnFits() const {
    return std::size_t{m_width} * m_channels * sizeof(std::uint16_t) <= kColumnCacheBytes;
}

std::uint16_t* RowShrink::StartDown(bool rgb) {
    if (m_column.empty())
        m_column.assign(std::size_t{m_width} * m_channels, 0);
    if (rgb != m_columnRgb) {
        if (m_columnRows > 0)
            Fold();
        m_columnRgb = rgb;
    }
    return m_column.data();
}

void RowShrink::EndDown() {
    if (++m_columnRows == kColumnRows)
        Fold();
}

void RowShrink::AddDown(const std::uint8_t* src, bool rgb) {
    std::uint16_t* column = StartDown(rgb);
    AddBytesDown(src, m_column.size(), column);
    EndDown();
}

void RowShrink::Fold() {
    const std::uint32_t c = m_channels;
    std::uint16_t* column = m_column.data();
    for (std::size_t r = 0; r < m_runBlock.size(); ++r) {
        std::uint64_t* sum = m_sums.data() + std::size_t{m_runBlock[r]} * c;
        for (unsigned k = 0; k < c; ++k) {
            std::uint64_t acc = 0;
            for (std::uint32_t i = 0; i < m_runPixels[r]; ++i)
                acc += column[std::size_t{i} * c + k];
            sum[m_columnRgb && k < 3 ? 2 - k : k] += acc;
            // With alpha, the columns hold opaque rows alone.
            if (!m_weighted.empty())
                m_weighted[std::size_t{m_runBlock[r]} * 4 + k] += k < 3 ? 255 * acc : acc;
        }
        column += std::size_t{m_runPixels[r]} * c;
    }
    std::fill(m_column.begin(), m_column.end(), std::uint16_t{0});
    m_columnRows = 0;
}

void RowShrink::Flush(unsigned channel) {
    if (m_columnRows > 0)
        Fold();
    const std::uint32_t rows = m_rows[channel];
    const std::uint32_t band = m_band[channel];
    m_rows[channel] = 0;
    if (rows == 0 || band == kNone)
        return;
    const std::uint32_t c = m_channels;
    const std::size_t eff = m_image->GetEffWidth();
    // Image rows count from the bottom.
    std::uint8_t* bottom = m_image->GetBits(0);
    for (std::size_t b = 0; b < m_blockPixels.size(); ++b) {
        std::uint64_t& sum = m_sums[b * c + channel];
        const std::uint64_t count = std::uint64_t{m_blockPixels[b]} * rows;
        auto mean = static_cast<std::uint8_t>((sum + count / 2) / count);
        sum = 0;
        if (!m_weighted.empty()) {
            std::uint64_t& weighted = m_weighted[b * 4 + channel];
            const std::uint64_t weight = m_weighted[b * 4 + 3];
            if (channel < 3 && weight > 0)
                mean = static_cast<std::uint8_t>((weighted + weight / 2) / weight);
            weighted = 0;
        }
        // A stored row's blocks lie along a shown row, or down a shown
        // column when the picture is turned.
        const std::size_t x = m_turn.transposed ? band : b;
        const std::size_t top = m_turn.transposed ? b : band;
        bottom[(m_outHeight - 1 - top) * eff + x * c + channel] = mean;
    }
}

void RowShrink::Finish() {
    for (unsigned c = 0; c < m_channels; ++c)
        Flush(c);
}

} // namespace codecs
