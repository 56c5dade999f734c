#include "view/WaveBlocks.h"

#include <algorithm>

WaveBlockSplitter::WaveBlockSplitter(Sound sound) : m_sound(std::move(sound)) {}

void WaveBlockSplitter::Consumed(std::int64_t bytesQueued) {
    // The sink plays in order: a block is back once what it still holds fits
    // in the blocks after it.
    while (!m_inFlight.empty() && m_queued - std::int64_t(m_inFlight.front()) >= bytesQueued) {
        m_queued -= std::int64_t(m_inFlight.front());
        m_inFlight.pop_front();
    }
}

std::span<const std::uint8_t> WaveBlockSplitter::NextBlock() const {
    if (FreeBlocks() <= 0 || Remaining() == 0)
        return {};
    return std::span<const std::uint8_t>(*m_sound).subspan(m_sent,
                                                           std::min(kBlockSize, Remaining()));
}

void WaveBlockSplitter::Sent(std::size_t bytes) {
    bytes = std::min(bytes, Remaining());
    if (bytes == 0)
        return;
    m_inFlight.push_back(bytes);
    m_queued += std::int64_t(bytes);
    m_sent += bytes;
    m_current = (m_current + 1) % kBlocks;
}
