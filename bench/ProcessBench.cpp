// Resampling and rotation of the imaging library against OpenCV on the same
// 1280x1024 colour picture; the OpenCV cases are the reference only.
#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Built once. Each byte, not each pixel, gets (x*7 + y*13) ^ (x>>3), so x runs over 1280*3 bytes;
// for example, x=8, y=0 gives 56 ^ 1 = 57.
CxImage& Source() {
    static CxImage image = [] {
        CxImage i;
        i.Create(1280, 1024, 24);
        for (std::uint32_t y = 0; y < 1024; ++y) {
            std::uint8_t* row = i.GetBits(y);
            for (std::uint32_t x = 0; x < 1280 * 3; ++x)
                row[x] = static_cast<std::uint8_t>((x * 7 + y * 13) ^ (x >> 3));
        }
        return i;
    }();
    return image;
}

// Wraps the source pixels without copying, with GetEffWidth as the row step. The Mat stays valid
// only while the static source lives, which is until the program ends.
cv::Mat SourceMat() {
    CxImage& s = Source();
    return cv::Mat(int(s.GetHeight()), int(s.GetWidth()), CV_8UC3, s.GetBits(0), s.GetEffWidth());
}

void Resample_CxImage(benchmark::State& state) {
    for (auto _ : state) {
        CxImage out;
        // Doubles each side. out is built inside the loop, so its allocation is timed, just as
        // OpenCV's fresh output is.
        Source().Resample2(2560, 2048, CxImage::IM_BILINEAR, CxImage::OM_REPEAT, &out, true);
        benchmark::DoNotOptimize(out.GetBits(0));
    }
}
BENCHMARK(Resample_CxImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void Resample_OpenCvReference(benchmark::State& state) {
    const cv::Mat src = SourceMat();
    for (auto _ : state) {
        cv::Mat out;
        cv::resize(src, out, cv::Size(2560, 2048), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(Resample_OpenCvReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void Rotate_CxImage(benchmark::State& state) {
    for (auto _ : state) {
        CxImage out;
        Source().Rotate2(12.345f, &out, CxImage::IM_BILINEAR, CxImage::OM_BACKGROUND, nullptr, true,
                         true);
        benchmark::DoNotOptimize(out.GetBits(0));
    }
}
BENCHMARK(Rotate_CxImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void Rotate_OpenCvReference(benchmark::State& state) {
    const cv::Mat src = SourceMat();
    // 639.5, 511.5 is the centre of a 1280x1024 grid of pixel centres, (1280-1)/2 and (1024-1)/2.
    // The output keeps the source size, and uncovered corners take the constant border.
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(639.5f, 511.5f), 12.345, 1.0);
    for (auto _ : state) {
        cv::Mat out;
        cv::warpAffine(src, out, m, src.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(Rotate_OpenCvReference)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
