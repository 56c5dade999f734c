#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

// What one output channel sends of a sound: blocks of at most 8,192 bytes,
// never more than 20 of them held by the sink at once. The channel keeps its
// own reference to the samples, so loading another sound meanwhile cannot
// take them away.
class WaveBlockSplitter {
public:
    static constexpr int kBlocks = 20;
    static constexpr std::size_t kBlockSize = 8192;
    using Sound = std::shared_ptr<const std::vector<std::uint8_t>>;

    WaveBlockSplitter() = default;
    explicit WaveBlockSplitter(Sound sound);

    // The sink still holds this many bytes: the blocks before them are played.
    void Consumed(std::int64_t bytesQueued);
    int FreeBlocks() const { return kBlocks - int(m_inFlight.size()); }
    // The bytes to send next: empty when all were sent or no block is free.
    std::span<const std::uint8_t> NextBlock() const;
    // The sink took this many bytes of NextBlock (a short write is a block too).
    void Sent(std::size_t bytes);
    // Everything was sent and every block came back.
    bool Finished() const { return Remaining() == 0 && m_inFlight.empty(); }
    std::size_t Remaining() const { return m_sound ? m_sound->size() - m_sent : 0; }
    std::size_t BytesSent() const { return m_sent; }
    int CurrentBlock() const { return m_current; }
    const Sound& Samples() const { return m_sound; }

private:
    Sound m_sound;
    std::size_t m_sent = 0;
    std::deque<std::size_t> m_inFlight;
    std::int64_t m_queued = 0; // bytes of m_inFlight
    int m_current = 0;
};
