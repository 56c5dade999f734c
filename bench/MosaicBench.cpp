#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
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

// Reference: CreateMosaic_OpenCvReference. Goal: at most 1.3x it, as is the
// blended case below.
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

// Reference, outside libraries only: OpenCV (libtiff underneath) reads the
// nine tiles' temperatures from uncompressed 32-bit float TIFFs, as our files
// hold them uncompressed, on as many threads as ours reads with; they are
// copied into one matrix of the mosaic's size, their extremes, mean and
// deviation taken once (ours takes the extremes again for the range) and the
// palette picture made with 256 steps over that range.
struct TiffTiles {
    std::vector<std::string> files;
    TiffTiles() {
        const std::vector<std::string>& sit = TileFiles();
        for (const std::string& f : sit) {
            CxImage t;
            t.Load(f);
            // Rows from the top, as image files keep them.
            cv::Mat temps(int(kH), int(kW), CV_32FC1);
            for (std::uint32_t y = 0; y < kH; ++y)
                std::memcpy(temps.ptr<float>(int(kH - 1 - y)),
                            t.GetThermalData() + std::size_t(y) * kW, kW * sizeof(float));
            files.push_back(f.substr(0, f.size() - 4) + ".tif");
            cv::imwrite(files.back(), temps, {cv::IMWRITE_TIFF_COMPRESSION, 1});
        }
    }
};

const std::vector<std::string>& TiffFiles() {
    static const TiffTiles tiles;
    return tiles.files;
}

// Threads ours reads its components with.
int ReadThreads() {
    return int(std::min<unsigned>({kTiles, 4u, std::max(1u, std::thread::hardware_concurrency())}));
}

void ReadAndCompose(cv::Mat& temps, cv::Mat& picture) {
    temps.create(int(3 * kH), int(3 * kW), CV_32FC1);
    cv::parallel_for_(
        cv::Range(0, kTiles),
        [&](const cv::Range& r) {
            for (int i = r.start; i < r.end; ++i) {
                const cv::Mat tile = cv::imread(TiffFiles()[std::size_t(i)], cv::IMREAD_UNCHANGED);
                if (tile.type() != CV_32FC1 || tile.rows != int(kH) || tile.cols != int(kW))
                    throw std::runtime_error("a tile did not read");
                // Three rows of three from the top, as the mosaic page lays them.
                tile.copyTo(
                    temps(cv::Rect((i % 3) * int(kW), (i / 3) * int(kH), int(kW), int(kH))));
            }
        },
        kTiles);
    double mn = 0, mx = 0;
    cv::minMaxLoc(temps, &mn, &mx);
    cv::Scalar mean, dev;
    cv::meanStdDev(temps, mean, dev);
    benchmark::DoNotOptimize(mean[0]);
    benchmark::DoNotOptimize(dev[0]);
    const double scale = 256.0 / (mx - mn);
    temps.convertTo(picture, CV_8U, scale, -mn * scale);
}

void CreateMosaic_OpenCvReference(benchmark::State& state) {
    cv::setNumThreads(ReadThreads());
    cv::Mat temps, picture;
    ReadAndCompose(temps, picture);
    // The same temperatures as ours, or the comparison would mean nothing.
    CxImage ours;
    const Mosaic layout = Layout();
    ours.RestoreMOSAIC_DATA(&layout);
    ours.CreateMosaic(1, 1);
    for (std::uint32_t y = 0; y < ours.GetHeight(); ++y)
        if (std::memcmp(temps.ptr<float>(int(ours.GetHeight() - 1 - y)),
                        ours.GetThermalData() + std::size_t(y) * ours.GetWidth(),
                        ours.GetWidth() * sizeof(float)) != 0) {
            state.SkipWithError("the reference composed other temperatures");
            return;
        }
    for (auto _ : state) {
        ReadAndCompose(temps, picture);
        benchmark::DoNotOptimize(picture.data);
    }
}
BENCHMARK(CreateMosaic_OpenCvReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL_AT_MOST("CreateMosaic_3x3_640x480", "CreateMosaic_OpenCvReference", 1.3);
BENCH_GOAL_AT_MOST("CreateMosaic_3x3_BlendScaledRotated", "CreateMosaic_OpenCvReference", 1.3);

} // namespace
