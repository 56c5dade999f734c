/*
 * Builds a palette by median cut. ProcessImage counts each colour after dropping low bits and
 * sorts the distinct colours. It then keeps splitting the box whose widest channel spans the most,
 * at the weighted median, until there are maxColors boxes or none can split. Each box's
 * count-weighted mean becomes a palette entry, and SetColorTable copies the entries from the last
 * ProcessImage call.
 */
#include "platform/thalix/CQuantizer.h"

#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct Entry {
    std::uint8_t c[3]; // red, green, blue
    std::uint64_t count;
};

struct Box {
    std::size_t first, last; // entries [first, last)
    // Returns the channel with the largest spread and writes that spread to range; ties go to the
    // lower channel, red first.
    int Widest(const std::vector<Entry>& e, int* range) const {
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
        for (std::size_t i = first; i < last; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min<int>(lo[k], e[i].c[k]);
                hi[k] = std::max<int>(hi[k], e[i].c[k]);
            }
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (hi[k] - lo[k] > hi[best] - lo[best])
                best = k;
        *range = hi[best] - lo[best];
        return best;
    }
};

} // namespace

CQuantizer::CQuantizer(std::uint32_t maxColors, std::uint32_t colorBits)
    : m_maxColors(std::clamp(maxColors, 1u, 256u)), m_colorBits(std::clamp(colorBits, 1u, 8u)) {}

bool CQuantizer::ProcessImage(const CxImage& image) {
    m_colors.clear();
    if (!image.IsValid())
        return false;
    // With 5 bits the mask is 0xF8, so 0x7B and 0x7F both count as 0x78.
    const std::uint8_t mask = static_cast<std::uint8_t>(0xFF << (8 - m_colorBits));
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD c = image.GetPixelColor(long(x), long(y));
            ++counts[(std::uint32_t(c.rgbRed & mask) << 16) |
                     (std::uint32_t(c.rgbGreen & mask) << 8) | std::uint32_t(c.rgbBlue & mask)];
        }
    std::vector<Entry> entries;
    entries.reserve(counts.size());
    for (const auto& [key, n] : counts)
        entries.push_back(
            {{std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}, n});
    // A fixed order keeps the palette the same from run to run.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::lexicographical_compare(a.c, a.c + 3, b.c, b.c + 3);
    });
    std::vector<Box> boxes{{0, entries.size()}};
    while (boxes.size() < m_maxColors) {
        // Split the box with the widest channel range at its weighted median.
        int bestRange = 0, bestAxis = 0;
        std::size_t best = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // A box of one colour cannot split. Because entries are distinct colours, a box of two
            // or more always has a range above 0.
            if (boxes[i].last - boxes[i].first < 2)
                continue;
            int range = 0;
            const int axis = boxes[i].Widest(entries, &range);
            if (range > bestRange) {
                bestRange = range;
                bestAxis = axis;
                best = i;
            }
        }
        if (best == boxes.size())
            break;
        Box& b = boxes[best];
        auto first = entries.begin() + std::ptrdiff_t(b.first);
        auto last = entries.begin() + std::ptrdiff_t(b.last);
        std::sort(first, last, [bestAxis](const Entry& l, const Entry& r) {
            return l.c[bestAxis] < r.c[bestAxis];
        });
        std::uint64_t total = 0;
        for (auto it = first; it != last; ++it)
            total += it->count;
        std::uint64_t acc = 0;
        // split ends between first+1 and last-1, so both halves keep at least one colour. With
        // counts 5, 1, 1, 1 the total is 8, and 5 × 2 ≥ 8 at once, so the split falls after the
        // first colour.
        std::size_t split = b.first + 1;
        for (std::size_t i = b.first; i + 1 < b.last; ++i) {
            acc += entries[i].count;
            split = i + 1;
            if (acc * 2 >= total)
                break;
        }
        const Box upper{split, b.last};
        b.last = split;
        boxes.push_back(upper);
    }
    for (const Box& b : boxes) {
        std::uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (std::size_t i = b.first; i < b.last; ++i) {
            for (int k = 0; k < 3; ++k)
                sum[k] += entries[i].c[k] * entries[i].count;
            n += entries[i].count;
        }
        // A box is empty only when the image gave no pixels, and such a box adds no colour.
        if (n == 0)
            continue;
        // RGBQUAD stores blue, green, red, so the sums are read back in reverse.
        m_colors.push_back(RGBQUAD{std::uint8_t(sum[2] / n), std::uint8_t(sum[1] / n),
                                   std::uint8_t(sum[0] / n), 0});
    }
    return true;
}

void CQuantizer::SetColorTable(RGBQUAD* table) const {
    std::copy(m_colors.begin(), m_colors.end(), table);
}
