/*
 * Builds one synthetic 1280x1024 JPEG on first use and times decoding it from memory in two ways:
 * through CxImage with a memory file, and through TurboJPEG into a preallocated bottom-up BGR
 * buffer. Both benchmarks read the same cached bytes, so they decode identical input.
 */
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A 1280x1024 photo-like picture (smooth shading plus sensor noise) as JPEG.
const std::vector<std::uint8_t>& Photo() {
    // Runs once, on the first call. If Encode throws, the static stays uninitialised and the next
    // call tries again.
    static const std::vector<std::uint8_t> bytes = [] {
        CxImage img;
        img.Create(1280, 1024, 24);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> noise(-6, 6);
        for (std::uint32_t y = 0; y < 1024; ++y) {
            std::uint8_t* row = img.GetBits(y);
            for (std::uint32_t x = 0; x < 1280; ++x) {
                // Channels stay well inside 0..255. For example, r spans 24..235, and x=640 gives
                // 640*200/1280+30 = 130 before noise.
                const int r = static_cast<int>(x * 200 / 1280) + 30 + noise(rng);
                const int g = static_cast<int>(y * 180 / 1024) + 40 + noise(rng);
                const int b = static_cast<int>(((x + y) % 256) / 2) + 60 + noise(rng);
                row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
                row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
                row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            }
        }
        img.SetJpegQuality(90);
        CxMemFile mem;
        mem.Open();
        if (!img.Encode(&mem, kFormatJpg)) {
            throw std::runtime_error(img.GetLastError());
        }
        return mem.TakeBuffer();
    }();
    return bytes;
}

void JpegDecode_CxImage(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = Photo();
    CxImage img;
    for (auto _ : state) {
        // A fresh memory file each pass starts reading at the first byte, while img is reused
        // across passes.
        CxMemFile mem(const_cast<std::uint8_t*>(jpeg.data()), jpeg.size());
        if (!img.Decode(&mem, kFormatJpg)) {
            state.SkipWithError(img.GetLastError());
            break;
        }
        benchmark::DoNotOptimize(img.GetBits());
    }
}
BENCHMARK(JpegDecode_CxImage)->Unit(benchmark::kMillisecond);

// Reference: TurboJPEG into the same bottom-up BGR layout.
void JpegDecode_TurboJpegReference(benchmark::State& state) {
    const std::vector<std::uint8_t>& jpeg = Photo();
    tjhandle handle = tjInitDecompress();
    // Pitch 0 in the call below means tightly packed rows of 1280*3 bytes, which matches this
    // 3,932,160-byte buffer, allocated before timing.
    std::vector<std::uint8_t> pixels(1280 * 1024 * 3);
    for (auto _ : state) {
        if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                          pixels.data(), 1280, 0, 1024, TJPF_BGR, TJFLAG_BOTTOMUP) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}
BENCHMARK(JpegDecode_TurboJpegReference)->Unit(benchmark::kMillisecond);

} // namespace
