#pragma once

#include "app/imaging/RecordBlock.h"

#include <climits>
#include <cstdint>
#include <span>
#include <vector>

// A voice note: 16-bit mono samples at 8 kHz. In a file: the sample count
// (32-bit), then the samples, all little-endian.
class TVOICE_DATA {
public:
    static constexpr int kSampleRate = static_cast<int>(VoiceLayout::kSampleRate);

    int GetCount() const { return static_cast<int>(m_samples.size()); }
    std::span<const std::int16_t> GetSamples() const { return m_samples; }
    // False (no change) for more samples than the 32-bit count can tell.
    bool SetSamples(std::span<const std::int16_t> samples) {
        if (samples.size() > static_cast<std::size_t>(INT32_MAX)) {
            return false;
        }
        m_samples.assign(samples.begin(), samples.end());
        return true;
    }

    // Refused: a block shorter than its header, a negative count, a count that
    // does not match the bytes that follow. On error the record is left as it was.
    RecordError FromBytes(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> ToBytes() const;

    bool operator==(const TVOICE_DATA&) const = default;

private:
    std::vector<std::int16_t> m_samples;
};
