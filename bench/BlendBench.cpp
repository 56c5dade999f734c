// The visible photograph blended under a 1280x1024 thermogram.
//
// BlendGeometryStep: one step of a geometry slider in the blend dialog with
// a 2560x2048 photograph: new scale and rotation, the photograph laid on
// the grid again (RenderMix), the thermal picture (MakeTDib) and the view's
// composition of the two, which draws the blend's holes from the
// temperatures. Target: under 10 ms, and RenderMix within 3 times the
// reference below.
// WarpAffineReference: OpenCV's bilinear warpAffine of the same photograph
// onto the same grid by the same placement.
// BlendThumbDrag: a blend-range thumb moved on the palette bar (no geometry
// change): the bar applies the range, the picture is re-rendered and
// composed. Target: inside the 16 ms of a range-slider step.
#include "BenchGoal.h"
#include "BenchThermogram.h"
#include "document/ImageToQImage.h"
#include "palette/PaletteBarModel.h"
#include "palette/RangeSliderModel.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kW = 1280, kH = 1024, kPW = 2560, kPH = 2048;

Fusion::Picture Photograph() {
    Fusion::Picture p;
    p.width = kPW;
    p.height = kPH;
    p.bgr.resize(std::size_t{kPW} * kPH * 3);
    for (std::uint32_t y = 0; y < kPH; ++y)
        for (std::uint32_t x = 0; x < kPW; ++x) {
            std::uint8_t* d = p.bgr.data() + (std::size_t{y} * kPW + x) * 3;
            d[0] = static_cast<std::uint8_t>(x / 10);
            d[1] = static_cast<std::uint8_t>(y / 8);
            d[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
        }
    return p;
}

// A step of the size and rotation sliders: the geometry changes every time.
Fusion::Geometry StepGeometry(int step) {
    Fusion::Geometry g;
    g.scale = 0.5 + 0.001 * (step % 50);
    g.rotation = static_cast<float>(0.002 * (step % 40));
    return g;
}

CxImage& Blended() {
    static CxImage img = [] {
        KeepImageMemoryForReuse(); // as the program does at start-up
        CxImage t = HotSpotThermogram(kW, kH);
        t.GetFusionData()->SetBase(Photograph());
        t.GetFusionData()->SetGeometry(StepGeometry(0));
        t.SetMixRange(25.0, 40.0);
        t.SetMixDisplayOn(true);
        t.MakeThermalGain(1, true);
        return t;
    }();
    return img;
}

// The view's composition: background, then the picture with the blend's holes.
void Compose(const CxImage& img, QImage& screen, QImage& picture, QImage& background) {
    ImageToQImageBlend(img, picture);
    BackgroundToQImage(img, background);
    QPainter p(&screen);
    p.drawImage(0, 0, background);
    p.drawImage(0, 0, picture);
    p.end();
}

void BlendGeometryStep_1280x1024(benchmark::State& state) {
    CxImage& img = Blended();
    QImage screen(kW, kH, QImage::Format_RGB32), picture, background;
    int step = 0;
    for (auto _ : state) {
        img.GetFusionData()->SetGeometry(StepGeometry(++step));
        img.RenderMix(2);
        img.MakeTDib(15.0, 36.0, true);
        Compose(img, screen, picture, background);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BlendGeometryStep_1280x1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL_UNDER_MS("BlendGeometryStep_1280x1024", 10.0);

void RenderMix_1280x1024(benchmark::State& state) {
    CxImage& img = Blended();
    int step = 0;
    for (auto _ : state) {
        img.GetFusionData()->SetGeometry(StepGeometry(++step));
        img.RenderMix(2);
        benchmark::DoNotOptimize(img.GetFusionData()->GetBackground().bgr.data());
    }
}
BENCHMARK(RenderMix_1280x1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void WarpAffineReference(benchmark::State& state) {
    KeepImageMemoryForReuse();
    static Fusion::Picture photo = Photograph();
    const cv::Mat src(int(kPH), int(kPW), CV_8UC3, photo.bgr.data());
    cv::Mat dst(int(kH), int(kW), CV_8UC3);
    int step = 0;
    for (auto _ : state) {
        const Fusion::Affine f = Fusion::Placement(StepGeometry(++step), kW, kH, kPW, kPH);
        const cv::Matx23d m(f.a, f.b, f.tx, f.c, f.d, f.ty);
        cv::warpAffine(src, dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(WarpAffineReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL_AT_MOST("RenderMix_1280x1024", "WarpAffineReference", 3.0);

void BlendThumbDrag_1280x1024(benchmark::State& state) {
    CxImage& img = Blended();
    img.RenderMix(2);
    RangeSliderModel slider;
    PaletteBarModel bar(slider);
    bar.targets = [&img](bool) { return std::vector<PaletteBarModel::Target>{{&img, nullptr}}; };
    slider.notify = [&bar](int code) { bar.OnRangeChanged(code); };
    bar.LoadFromImage(&img, true);
    QImage screen(kW, kH, QImage::Format_RGB32), picture, background;
    double low = 20;
    for (auto _ : state) {
        low = low > 30 ? 20 : low + 0.25;
        slider.SetBlendRange(low, 38);
        bar.OnRangeChanged(6);
        Compose(img, screen, picture, background);
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BlendThumbDrag_1280x1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_GOAL_UNDER_MS("BlendThumbDrag_1280x1024", 16.0);

} // namespace
