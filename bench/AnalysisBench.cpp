// The tool window's histogram and the perspective correction on 1280x1024
// images, each next to a reference in the same run: OpenCV's calcHist of the
// same palette indices on the same one thread, and OpenCV's warpPerspective of
// the same picture and temperatures with the same homography and output size.
#include "BenchGoal.h"
#include "platform/thalix/CxImage.h"
#include "view/AnalysisPages.h"
#include "view/GraphModel.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <thread>

namespace {

constexpr std::uint32_t kW = 1280, kH = 1024;

CxImage& Thermal() {
    static CxImage image = [] {
        CxImage i;
        i.Create(kW, kH, 8);
        i.CreateThermalLayer();
        float* t = i.GetThermalData();
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x)
                t[std::size_t(y) * kW + x] = 20.0f + float((x * 7 + y * 3) % 400) / 40.0f;
        i.MakeThermalGain(1, true);
        return i;
    }();
    return image;
}

CxImage& Picture() {
    static CxImage image = [] {
        CxImage i;
        i.Create(kW, kH, 24);
        for (std::uint32_t y = 0; y < kH; ++y) {
            std::uint8_t* row = i.GetBits(y);
            for (std::uint32_t x = 0; x < kW * 3; ++x)
                row[x] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (x >> 3));
        }
        return i;
    }();
    return image;
}

void Histogram_ShowHistogram(benchmark::State& state) {
    GraphModel graph;
    const analysis::ToUnit unit = [](double c) { return c; };
    CxImage& image = Thermal(); // made before the timing starts
    for (auto _ : state) {
        analysis::LoadHistogram(graph, &image, true, unit);
        benchmark::DoNotOptimize(graph.At(100).value);
    }
}
BENCHMARK(Histogram_ShowHistogram)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Reference: OpenCV's 256-bin histogram of the same palette indices, on one
// thread as ours. It only counts; ours also takes the colours and fills the
// graph.
void Histogram_CalcHistReference(benchmark::State& state) {
    cv::setNumThreads(1);
    CxImage& image = Thermal();
    const cv::Mat indices(int(kH), int(kW), CV_8UC1, image.GetBits(0), image.GetEffWidth());
    const int channel = 0, bins = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    for (auto _ : state) {
        cv::calcHist(&indices, 1, &channel, cv::noArray(), hist, 1, &bins, ranges);
        benchmark::DoNotOptimize(hist.data);
    }
}
BENCHMARK(Histogram_CalcHistReference)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCH_GOAL_AT_MOST("Histogram_ShowHistogram", "Histogram_CalcHistReference", 1.5);

// A trapezoid that fills most of the image, rows from the bottom.
ASF Corners() {
    ASF a;
    a.horizontal.count = a.vertical.count = 2;
    a.horizontal.start[0] = {120, 1000};
    a.horizontal.end[0] = {1160, 960};
    a.horizontal.start[1] = {20, 30};
    a.horizontal.end[1] = {1260, 60};
    a.vertical.start = {a.horizontal.start[0], a.horizontal.end[0]};
    a.vertical.end = {a.horizontal.start[1], a.horizontal.end[1]};
    return a;
}

void Perspective_AutoCalcRAD(benchmark::State& state) {
    CxImage& source = state.range(0) ? Thermal() : Picture();
    for (auto _ : state) {
        ASF a = Corners();
        CxImage out;
        if (!source.AutoCalcRAD(&a, &out, 1.0, false))
            state.SkipWithError(source.GetLastError());
        benchmark::DoNotOptimize(out.GetBits(0));
    }
}
BENCHMARK(Perspective_AutoCalcRAD)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("thermal")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same output size and inverse mapping, through OpenCV: the colours,
// or for a thermal source the temperatures and then the palette indices.
void Perspective_OpenCvReference(benchmark::State& state) {
    const bool thermal = state.range(0) != 0;
    cv::setNumThreads(int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)));
    ASF a = Corners();
    CxImage probe;
    CxImage& source = thermal ? Thermal() : Picture();
    source.AutoCalcRAD(&a, &probe, 1.0, false);
    const cv::Mat inv = (cv::Mat_<double>(3, 3) << a.i[0], a.i[1], a.i[2], a.i[3], a.i[4], a.i[5],
                         a.i[6], a.i[7], 1.0);
    const cv::Size size(int(probe.GetWidth()), int(probe.GetHeight()));
    const cv::Mat src =
        thermal ? cv::Mat(int(kH), int(kW), CV_32FC1, source.GetThermalData())
                : cv::Mat(int(kH), int(kW), CV_8UC3, source.GetBits(0), source.GetEffWidth());
    for (auto _ : state) {
        cv::Mat out;
        cv::warpPerspective(src, out, inv, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar(-1000));
        if (thermal) {
            cv::Mat indices;
            out.convertTo(indices, CV_8U, 255.0 / 10.0, -20.0 * 255.0 / 10.0);
            benchmark::DoNotOptimize(indices.data);
        }
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(Perspective_OpenCvReference)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("thermal")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
