// A 640x480 FLIR radiometric JPEG opened as an image (temperatures, records
// and the rendered picture) next to the bare radiometric decode of the same
// file, file reading included on both sides.
#include "platform/thalix/CxImage.h"
#include "platform/thalix/flir/FlirFile.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

namespace {

constexpr const char* kSample = ORX_TESTDATA_DIR "/thermal/flir/IR_2412.jpg";

void FlirJpeg_CxImageLoad(benchmark::State& state) {
    CxImage img;
    for (auto _ : state) {
        if (!img.Load(kSample)) {
            state.SkipWithError(img.GetLastError());
            break;
        }
        benchmark::DoNotOptimize(img.GetThermalData());
    }
}
BENCHMARK(FlirJpeg_CxImageLoad)->Unit(benchmark::kMillisecond);

// Reference: reading the file and FlirFile::ReadJpeg to temperatures.
void FlirJpeg_ReadJpegReference(benchmark::State& state) {
    FlirImage fi;
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        std::ifstream in(kSample, std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const FlirStatus st = FlirFile::ReadJpeg(bytes, fi);
        if (!st.ok()) {
            state.SkipWithError(st.message.c_str());
            break;
        }
        benchmark::DoNotOptimize(fi.temperatures.data());
    }
}
BENCHMARK(FlirJpeg_ReadJpegReference)->Unit(benchmark::kMillisecond);

} // namespace
