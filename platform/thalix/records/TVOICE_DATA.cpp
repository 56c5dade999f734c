/*
 * Converts a voice note between the sample vector and its byte block: a 32-bit sample count, then
 * two bytes per sample, all little-endian. FromBytes decodes into a local vector that replaces
 * m_samples only after every check passes.
 */
#include "platform/thalix/records/TVOICE_DATA.h"

#include <string>

RecordError TVOICE_DATA::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < VoiceLayout::kHeaderSize) {
        return {RecordStatus::ShortBlock, "voice note: block of " + std::to_string(bytes.size()) +
                                              " bytes, shorter than its header"};
    }
    const auto count = LoadLE<std::int32_t>(bytes.data() + VoiceLayout::SampleCount.offset);
    const std::size_t payload = bytes.size() - VoiceLayout::kHeaderSize;
    if (count < 0) {
        return {RecordStatus::BadValue, "voice note: negative sample count"};
    }
    // Compared in 64 bits: the count comes from the file.
    const std::uint64_t need = 2u * static_cast<std::uint64_t>(count);
    // The payload must be exactly twice the count. A count of 100 needs 200 bytes, so 199 bytes
    // gives ShortBlock and 202 gives LongBlock.
    if (need != payload) {
        return {need > payload ? RecordStatus::ShortBlock : RecordStatus::LongBlock,
                "voice note: " + std::to_string(count) + " samples need " + std::to_string(need) +
                    " bytes, block holds " + std::to_string(payload)};
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = LoadLE<std::int16_t>(bytes.data() + VoiceLayout::kHeaderSize + 2 * i);
    }
    m_samples = std::move(samples);
    return {};
}

std::vector<std::uint8_t> TVOICE_DATA::ToBytes() const {
    std::vector<std::uint8_t> out(VoiceLayout::kHeaderSize + 2 * m_samples.size());
    // The size fits an int32 because SetSamples refuses more than INT32_MAX samples and FromBytes
    // accepts only a non-negative int32 count.
    StoreLE<std::int32_t>(out.data() + VoiceLayout::SampleCount.offset,
                          static_cast<std::int32_t>(m_samples.size()));
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        StoreLE<std::int16_t>(out.data() + VoiceLayout::kHeaderSize + 2 * i, m_samples[i]);
    }
    return out;
}
