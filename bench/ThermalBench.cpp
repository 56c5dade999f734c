// MakeTDib and GetThermalStat on a 1280x1024 temperature matrix, each next to
// references doing the same work on the same threads:
// - MakeTDib writes one palette index per temperature. Its references are a
//   copy of the 8-bit picture it writes (the least any renderer must write;
//   a copy of the temperatures it reads is timed beside it for scale),
//   the same index arithmetic through std::transform with
//   std::execution::unseq, and OpenCV's convertTo to 8 bits with the same
//   scale and offset. Each runs on one thread (ours held on the caller) and on
//   as many threads as the program's row loops use (the references through
//   OpenCV's parallel_for_ over the same number of bands of rows).
// - GetThermalStat gives the maximum, minimum, mean and deviation of the
//   pixels with a value, on one thread. Its references give the same four
//   numbers with std::reduce / std::transform_reduce (std::execution::unseq)
//   over each row, and with OpenCV's minMaxLoc and meanStdDev over the
//   matrix; neither skips pixels without a value, which only makes them
//   cheaper.
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ParallelRows.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <execution>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t kW = 1280, kH = 1024;
constexpr double kLow = 10.0, kHigh = 40.0;

// A 1280x1024 thermal image: a warm blob over a gradient, like a wall shot.
CxImage& Thermogram() {
    static CxImage img = [] {
        CxImage t;
        t.Create(kW, kH, 8, kFormatIr);
        float* d = t.GetThermalData();
        for (std::uint32_t y = 0; y < kH; ++y) {
            for (std::uint32_t x = 0; x < kW; ++x) {
                const double dx = x - 640.0, dy = y - 512.0;
                d[std::size_t{y} * kW + x] = static_cast<float>(
                    15.0 + 0.005 * x + 20.0 * std::exp(-(dx * dx + dy * dy) / 1e5));
            }
        }
        t.MakeThermalGain(1, true);
        return t;
    }();
    return img;
}

// Threads of the program's row loops: the usable processors, at most 8.
int RowThreads() {
    return static_cast<int>(std::clamp(UsableProcessors(), 1u, 8u));
}

// Runs band(first, last) over the rows: on this thread alone, or on OpenCV's
// pool with the given number of threads and four bands a thread, as our row
// loops cut them.
void ReferenceRows(int threads, const std::function<void(int, int)>& band) {
    if (threads <= 1) {
        band(0, int(kH));
        return;
    }
    const int bands = 4 * threads;
    cv::parallel_for_(
        cv::Range(0, bands),
        [&](const cv::Range& r) {
            for (int b = r.start; b < r.end; ++b)
                band(int(kH) * b / bands, int(kH) * (b + 1) / bands);
        },
        bands);
}

void ThreadArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1);
    if (RowThreads() > 1)
        b->Arg(RowThreads());
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void MakeTDib_1280x1024(benchmark::State& state) {
    CxImage& img = Thermogram();
    const bool oneThread = state.range(0) == 1;
    for (auto _ : state) {
        if (oneThread) {
            ParallelRowsOnCaller serial;
            img.MakeTDib(kLow, kHigh, false);
        } else {
            img.MakeTDib(kLow, kHigh, false);
        }
        benchmark::DoNotOptimize(img.GetBits());
    }
}
BENCHMARK(MakeTDib_1280x1024)->Apply(ThreadArgs);

// For scale, not a target: copying the 8-bit picture that MakeTDib writes.
void MakeTDib_CopyReference(benchmark::State& state) {
    CxImage& img = Thermogram();
    const int threads = int(state.range(0));
    cv::setNumThreads(threads);
    const std::uint8_t* src = img.GetBits();
    std::vector<std::uint8_t> out(img.GetSize());
    for (auto _ : state) {
        ReferenceRows(threads, [&](int first, int last) {
            std::memcpy(out.data() + std::size_t(first) * kW, src + std::size_t(first) * kW,
                        std::size_t(last - first) * kW);
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MakeTDib_CopyReference)->Apply(ThreadArgs);

// For scale, not a target: copying the temperatures MakeTDib reads, four
// bytes a pixel against the one it writes. A renderer cannot read less.
void MakeTDib_CopyInputReference(benchmark::State& state) {
    const float* t = Thermogram().GetThermalData();
    const int threads = int(state.range(0));
    cv::setNumThreads(threads);
    std::vector<float> out(std::size_t{kW} * kH);
    for (auto _ : state) {
        ReferenceRows(threads, [&](int first, int last) {
            std::memcpy(out.data() + std::size_t(first) * kW, t + std::size_t(first) * kW,
                        std::size_t(last - first) * kW * sizeof(float));
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MakeTDib_CopyInputReference)->Apply(ThreadArgs);

// Reference: the same palette index of each temperature, 256 steps over the
// range clamped to the ends, through the standard library's vectorised
// transform.
void MakeTDib_UnseqReference(benchmark::State& state) {
    const float* t = Thermogram().GetThermalData();
    const int threads = int(state.range(0));
    cv::setNumThreads(threads);
    const float scale = float(256.0 / (kHigh - kLow)),
                offset = float(-kLow * 256.0 / (kHigh - kLow));
    std::vector<std::uint8_t> out(std::size_t{kW} * kH);
    for (auto _ : state) {
        ReferenceRows(threads, [&](int first, int last) {
            std::transform(std::execution::unseq, t + std::size_t(first) * kW,
                           t + std::size_t(last) * kW, out.data() + std::size_t(first) * kW,
                           [=](float v) {
                               return static_cast<std::uint8_t>(
                                   std::min(std::max(v * scale + offset, 0.0f), 255.0f));
                           });
        });
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MakeTDib_UnseqReference)->Apply(ThreadArgs);

// Reference: OpenCV's conversion of the temperatures to 8 bits with the same
// scale and offset (it rounds and saturates).
void MakeTDib_OpenCvReference(benchmark::State& state) {
    float* t = Thermogram().GetThermalData();
    const int threads = int(state.range(0));
    cv::setNumThreads(threads);
    const double scale = 256.0 / (kHigh - kLow);
    const cv::Mat src(int(kH), int(kW), CV_32FC1, t);
    cv::Mat out(int(kH), int(kW), CV_8UC1);
    for (auto _ : state) {
        ReferenceRows(threads, [&](int first, int last) {
            cv::Mat band = out.rowRange(first, last);
            src.rowRange(first, last).convertTo(band, CV_8U, scale, -kLow * scale);
        });
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MakeTDib_OpenCvReference)->Apply(ThreadArgs);
BENCH_GOAL_AT_MOST("MakeTDib_1280x1024/threads:1", "MakeTDib_OpenCvReference/threads:1", 1.2);

void GetThermalStat_1280x1024(benchmark::State& state) {
    CxImage& img = Thermogram();
    double mx, mn, mean, dev;
    for (auto _ : state) {
        img.GetThermalStat(&mx, &mn, &mean, &dev);
        benchmark::DoNotOptimize(mean);
        benchmark::DoNotOptimize(dev);
    }
}
BENCHMARK(GetThermalStat_1280x1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: the same four numbers from the standard library's vectorised
// reductions, a row at a time so that the four passes read the row from the
// nearest cache; sums over differences from the first value, as ours.
void GetThermalStat_UnseqReference(benchmark::State& state) {
    const float* d = Thermogram().GetThermalData();
    const auto u = std::execution::unseq;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (auto _ : state) {
        const float ref = d[0];
        float mx = -kInf, mn = kInf;
        double sum = 0, sq = 0;
        for (std::uint32_t y = 0; y < kH; ++y) {
            const float* row = d + std::size_t{y} * kW;
            mx = std::max(mx, std::reduce(u, row, row + kW, -kInf,
                                          [](float a, float b) { return std::max(a, b); }));
            mn = std::min(mn, std::reduce(u, row, row + kW, kInf,
                                          [](float a, float b) { return std::min(a, b); }));
            sum += std::transform_reduce(u, row, row + kW, 0.0f, std::plus<>(),
                                         [ref](float v) { return v - ref; });
            sq += std::transform_reduce(u, row, row + kW, 0.0f, std::plus<>(),
                                        [ref](float v) { return (v - ref) * (v - ref); });
        }
        const double n = double(kW) * kH, m = sum / n;
        const double mean = ref + m, dev = std::sqrt(std::max(0.0, sq / n - m * m));
        benchmark::DoNotOptimize(mx);
        benchmark::DoNotOptimize(mn);
        benchmark::DoNotOptimize(mean);
        benchmark::DoNotOptimize(dev);
    }
}
BENCHMARK(GetThermalStat_UnseqReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: OpenCV's extremes and its mean and standard deviation of the
// same matrix, on one thread.
void GetThermalStat_OpenCvReference(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat src(int(kH), int(kW), CV_32FC1, Thermogram().GetThermalData());
    for (auto _ : state) {
        double mn, mx;
        cv::minMaxLoc(src, &mn, &mx);
        cv::Scalar mean, dev;
        cv::meanStdDev(src, mean, dev);
        benchmark::DoNotOptimize(mx);
        benchmark::DoNotOptimize(mn);
        benchmark::DoNotOptimize(mean[0]);
        benchmark::DoNotOptimize(dev[0]);
    }
}
BENCHMARK(GetThermalStat_OpenCvReference)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_GOAL_AT_MOST("GetThermalStat_1280x1024", "GetThermalStat_UnseqReference", 1.5);
BENCH_GOAL_AT_MOST("GetThermalStat_1280x1024", "GetThermalStat_OpenCvReference", 1.5);

} // namespace
