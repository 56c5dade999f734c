#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kW = 640, kH = 480;
constexpr int kTiles = 9;

// Nine 640x480 thermograms on disk, each a warm blob over its own gradient;
// the folder goes when the run ends.
struct Tiles {
    fs::path dir;
    std::vector<std::string> files;
    Tiles() {
        KeepImageMemoryForReuse(); // as the program does at start-up
        dir = fs::temp_directory_path() / ("orx_bench_mosaic_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (int i = 0; i < kTiles; ++i) {
            CxImage t;
            t.Create(kW, kH, 8, kFormatIr);
            float* d = t.GetThermalData();
            for (std::uint32_t y = 0; y < kH; ++y) {
                for (std::uint32_t x = 0; x < kW; ++x) {
                    const double dx = x - 320.0, dy = y - 240.0;
                    d[std::size_t{y} * kW + x] = static_cast<float>(
                        10.0 + i + 0.01 * x + 15.0 * std::exp(-(dx * dx + dy * dy) / 2e4));
                }
            }
            t.MakeThermalGain(1, true);
            files.push_back((dir / ("tile" + std::to_string(i) + ".sit")).string());
            t.Save(files.back(), kFormatIr);
        }
    }
    ~Tiles() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const std::vector<std::string>& TileFiles() {
    static const Tiles tiles;
    return tiles.files;
}

// Three rows of three, as the mosaic page lays a 3x3 layout out.
Mosaic Layout() {
    Mosaic m;
    for (int i = 0; i < kTiles; ++i)
        m.AddFile(TileFiles()[std::size_t(i)], i % 3 == 0 && i > 0 ? 1 : 0);
    return m;
}

// Each case runs once untimed first, so that no case pays for the first
// touch of the memory it reuses.
void Compose(benchmark::State& state, const Mosaic& m, int edge) {
    CxImage img;
    img.RestoreMOSAIC_DATA(&m);
    img.CreateMosaic(edge, 1);
    for (auto _ : state) {
        img.RestoreMOSAIC_DATA(&m);
        if (!img.CreateMosaic(edge, 1))
            state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetThermalData());
    }
}

void CreateMosaic_3x3_640x480(benchmark::State& state) {
    Compose(state, Layout(), 1);
}
BENCHMARK(CreateMosaic_3x3_640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// Edge blending, and the middle tile scaled 1.2 and turned 10 degrees.
void CreateMosaic_3x3_BlendScaledRotated(benchmark::State& state) {
    Mosaic m = Layout();
    POS_DATA* p = m.GetFilePOSData(4);
    p->scale = 1.2f;
    p->rotation = 10.0f;
    m.CheckLimit();
    Compose(state, m, 0);
}
BENCHMARK(CreateMosaic_3x3_BlendScaledRotated)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: reading the nine files and copying their pixels and
// temperatures into one picture of the mosaic's size.
void ReadAndCopy() {
    CxImage out;
    out.Create(3 * kW, 3 * kH, 8, kFormatIr);
    float* temps = out.GetThermalData();
    for (int i = 0; i < kTiles; ++i) {
        CxImage t;
        t.Load(TileFiles()[std::size_t(i)]);
        const std::uint32_t x0 = (i % 3) * kW, y0 = (2 - i / 3) * kH; // rows from the bottom
        for (std::uint32_t y = 0; y < kH; ++y) {
            std::memcpy(out.GetBits(y0 + y) + x0, t.GetBits(y), kW);
            std::memcpy(temps + std::size_t(y0 + y) * 3 * kW + x0,
                        t.GetThermalData() + std::size_t(y) * kW, kW * sizeof(float));
        }
    }
    benchmark::DoNotOptimize(out.GetThermalData());
}

void CreateMosaic_ReadAndCopyReference(benchmark::State& state) {
    ReadAndCopy();
    for (auto _ : state)
        ReadAndCopy();
}
BENCHMARK(CreateMosaic_ReadAndCopyReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
