// Reaching the last frame of a GIF of many interlaced 64 x 64 frames of
// noise, as an animation is stepped through to its end, against the reader
// as it drew the screen before (GifReaderBefore.cpp), on the same bytes in
// memory and this one thread. Each iteration times the two back to back, so
// that both see the same load; the "ratio" counter is ours over the
// reference. The rise of the resident size of one read of each is shown
// beside. Below, the thumbnail of a large two-frame GIF against the full
// read of the same frame and against the reader before's thumbnail.
#include "BackToBack.h"
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowOut.h"
#include "support/PeakMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace codecs::before {
bool ReadGif(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
} // namespace codecs::before

namespace {

using Bytes = std::vector<std::uint8_t>;

// A plain LZW coder of 8-bit indexes: a clear code first and whenever the
// table is full.
class LzwCoder {
public:
    Bytes Code(const std::vector<std::uint8_t>& pixels) {
        m_out.clear();
        m_bits = 0;
        m_held = 0;
        Reset();
        Put(kClear);
        unsigned prefix = pixels[0];
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::size_t key = std::size_t{prefix} << 8 | pixels[i];
            if (m_epoch[key] == m_generation) {
                prefix = m_code[key];
                continue;
            }
            Put(prefix);
            if (m_next < 4096) {
                m_epoch[key] = m_generation;
                m_code[key] = static_cast<std::uint16_t>(m_next++);
                if (m_next > (1u << m_size) && m_size < 12) {
                    ++m_size;
                }
            } else {
                Put(kClear);
                Reset();
            }
            prefix = pixels[i];
        }
        Put(prefix);
        Put(kClear + 1);
        if (m_held > 0) {
            m_out.push_back(static_cast<std::uint8_t>(m_bits));
        }
        return m_out;
    }

private:
    static constexpr unsigned kClear = 256;
    void Reset() {
        ++m_generation;
        m_next = kClear + 2;
        m_size = 9;
    }
    void Put(unsigned code) {
        m_bits |= code << m_held;
        for (m_held += m_size; m_held >= 8; m_held -= 8, m_bits >>= 8) {
            m_out.push_back(static_cast<std::uint8_t>(m_bits));
        }
    }

    std::vector<std::uint32_t> m_epoch = std::vector<std::uint32_t>(4096 * 256);
    std::vector<std::uint16_t> m_code = std::vector<std::uint16_t>(4096 * 256);
    std::uint32_t m_generation = 0;
    unsigned m_next = 0, m_size = 9;
    Bytes m_out;
    std::uint32_t m_bits = 0;
    unsigned m_held = 0;
};

// frames frames filling a width x height screen, each kept under the next,
// one index of each transparent: noise, or smooth shades as in a picture of
// the world, whose codes are few and long.
Bytes NoiseFrames(int frames, int width, int height, bool interlaced, bool smooth = false) {
    const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
    Bytes b{'G', 'I', 'F', '8', '9', 'a', lo(width), hi(width), lo(height), hi(height), 0xF7, 0, 0};
    for (int i = 0; i < 256; ++i) {
        b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)});
    }
    LzwCoder coder;
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height));
    std::uint32_t state = 2463534242u;
    for (int k = 0; k < frames; ++k) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const auto x = static_cast<int>(i % std::size_t(width));
            const auto y = static_cast<int>(i / std::size_t(width));
            pixels[i] = static_cast<std::uint8_t>(
                smooth ? (x + y + 40 * k) / 24 + ((state >> 24) < 8 ? 1 : 0) : state >> 24);
        }
        b.insert(b.end(), {0x21, 0xF9, 4, 1 << 2 | 1, 0, 0, static_cast<std::uint8_t>(k), 0});
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height), hi(height),
                           static_cast<std::uint8_t>(interlaced ? 0x40 : 0), 8});
        const Bytes data = coder.Code(pixels);
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            b.push_back(static_cast<std::uint8_t>(n));
            b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                     data.begin() + static_cast<std::ptrdiff_t>(i + n));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// How far one call raises the resident size; -1 where it cannot be told.
template <class Fn> double RiseMb(const Fn& fn) {
    const ResidentRise rise;
    fn();
    return rise.Known() ? static_cast<double>(rise.Kb()) / 1024.0 : -1;
}

// A frame read by the reader given: whole, or as a thumbnail of at least
// thumbW x thumbH.
template <class Reader>
void ReadFrame(const Bytes& bytes, int frames, int frame, Reader reader, long thumbW = 0,
               long thumbH = 0) {
    CxImage img;
    img.SetFrame(frame);
    codecs::RowOut out(img, thumbW, thumbH);
    if (!reader(img, bytes.data(), bytes.size(), out) || img.GetNumFrames() != frames) {
        throw std::runtime_error(std::string("GIF: ") + img.GetLastError());
    }
    benchmark::DoNotOptimize(img.GetBits());
}

// The last frame, whole, read by the reader given.
template <class Reader> void ReadLast(const Bytes& bytes, int frames, Reader reader) {
    ReadFrame(bytes, frames, frames - 1, reader);
}

void GifLastFrame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const Bytes bytes = NoiseFrames(frames, 64, 64, true);
    const auto ours = [&] { ReadLast(bytes, frames, codecs::ReadGif); };
    const auto before = [&] { ReadLast(bytes, frames, codecs::before::ReadGif); };
    KeepImageMemoryForReuse(); // as the program does at start-up
    // Once each untimed, so neither pays for the first touch of memory;
    // ours first, so that it is not measured in what the reference freed.
    const double oursMb = RiseMb(ours);
    const double beforeMb = RiseMb(before);
    const bench_pair::Times t = bench_pair::TimeBackToBack(state, ours, "before", before);
    state.counters["file_mb"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    state.counters["rise_mb"] = oursMb;
    state.counters["before_rise_mb"] = beforeMb;
    std::fprintf(stderr,
                 "GIF last of %d frames: ours %.0f ms, before %.0f ms, ratio %.2f; processor "
                 "time ratio %.2f; resident rise %.1f MB, before %.1f MB (goal ratio <= 1.0)\n",
                 frames, t.ours * 1000.0, t.reference * 1000.0, t.ours / t.reference,
                 t.oursCpu / t.referenceCpu, oursMb, beforeMb);
}

BENCHMARK(GifLastFrame)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
// Reaching a late frame no slower than the reader before.
BENCH_GOAL_RATIO_AT_MOST("GifLastFrame/1000", "ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("GifLastFrame/3000", "ratio", 1.0);

// A thumbnail of a large photograph-sized animation, as the file browser
// and the preview make one: frame 0, and frame 1 with frame 0 showing
// through its transparent colour. The thumbnail is drawn a row at a time and
// shrunk as it goes; it must cost no more processor time than the full read
// of the same frame, nor than the reader before's thumbnail.
constexpr long kThumbW = 160, kThumbH = 120;

const Bytes& LargeTwoFrames() {
    static const Bytes bytes = NoiseFrames(2, 4000, 3000, false, true);
    return bytes;
}

void GifThumbnail(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    const Bytes& bytes = LargeTwoFrames();
    const auto thumb = [&] { ReadFrame(bytes, 2, frame, codecs::ReadGif, kThumbW, kThumbH); };
    const auto whole = [&] { ReadFrame(bytes, 2, frame, codecs::ReadGif); };
    KeepImageMemoryForReuse();
    thumb();
    whole();
    const bench_pair::Times t = bench_pair::TimeBackToBack(state, thumb, "full_read", whole);
    std::fprintf(stderr,
                 "GIF 4000 x 3000 frame %d: thumbnail %.0f ms, full read %.0f ms; processor "
                 "time ratio %.2f (goal <= 1.0)\n",
                 frame, t.ours * 1000.0, t.reference * 1000.0, t.oursCpu / t.referenceCpu);
}

void GifThumbnailBefore(benchmark::State& state) {
    const int frame = static_cast<int>(state.range(0));
    const Bytes& bytes = LargeTwoFrames();
    const auto ours = [&] { ReadFrame(bytes, 2, frame, codecs::ReadGif, kThumbW, kThumbH); };
    const auto before = [&] {
        ReadFrame(bytes, 2, frame, codecs::before::ReadGif, kThumbW, kThumbH);
    };
    KeepImageMemoryForReuse();
    ours();
    before();
    const bench_pair::Times t = bench_pair::TimeBackToBack(state, ours, "before", before);
    std::fprintf(stderr,
                 "GIF 4000 x 3000 frame %d thumbnail: ours %.0f ms, before %.0f ms; processor "
                 "time ratio %.2f (goal <= 1.0)\n",
                 frame, t.ours * 1000.0, t.reference * 1000.0, t.oursCpu / t.referenceCpu);
}

BENCHMARK(GifThumbnail)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(GifThumbnailBefore)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCH_GOAL_RATIO_AT_MOST("GifThumbnail/0", "cpu_ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("GifThumbnail/1", "cpu_ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("GifThumbnailBefore/0", "cpu_ratio", 1.0);
BENCH_GOAL_RATIO_AT_MOST("GifThumbnailBefore/1", "cpu_ratio", 1.0);

} // namespace
