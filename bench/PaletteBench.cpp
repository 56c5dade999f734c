#include "BenchGoal.h"
#include "BenchThermogram.h"
#include "document/ImageToQImage.h"
#include "palette/PaletteBarModel.h"
#include "palette/RangeSliderModel.h"
#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <vector>

// One step of a range-slider drag on a 1280x1024 thermogram: the bar takes
// the new range, re-renders the picture (MakeTDib) and the view repaints it.
// Target: within 3 times the re-rendering plus the paint alone, measured in
// the same run, so that dragging stays smooth on large images.
namespace {

constexpr std::uint32_t kW = 1280, kH = 1024;

CxImage& Thermogram() {
    static CxImage img = [] {
        CxImage t = HotSpotThermogram(kW, kH);
        t.MakeThermalGain(1, true);
        return t;
    }();
    return img;
}

void SliderDragStep_1280x1024(benchmark::State& state) {
    CxImage& img = Thermogram();
    RangeSliderModel slider;
    PaletteBarModel bar(slider);
    bar.targets = [&img](bool) { return std::vector<PaletteBarModel::Target>{{&img, nullptr}}; };
    slider.notify = [&bar](int code) { bar.OnRangeChanged(code); };
    bar.LoadFromImage(&img, true);
    QImage screen(kW, kH, QImage::Format_RGB32);
    QImage picture; // the view's, rebuilt in place
    double low = 16;
    for (auto _ : state) {
        // A thumb moved and released: the range changes and is applied.
        low = low > 30 ? 16 : low + 0.25;
        slider.SetRange(low, 40);
        bar.OnRangeChanged(6);
        ImageToQImage(img, picture);
        QPainter p(&screen);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(SliderDragStep_1280x1024)->Unit(benchmark::kMillisecond);

// Reference: the work a step needs, re-rendering the picture for the new
// range (MakeTDib) and the view painting a picture of that size.
void SliderDragStep_MakeTDibAndPaintReference(benchmark::State& state) {
    CxImage& img = Thermogram();
    QImage screen(kW, kH, QImage::Format_RGB32);
    const QImage picture = ImageToQImage(img);
    double low = 16;
    for (auto _ : state) {
        low = low > 30 ? 16 : low + 0.25;
        img.MakeTDib(low, 40, true);
        QPainter p(&screen);
        p.drawImage(0, 0, picture);
        p.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(SliderDragStep_MakeTDibAndPaintReference)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("SliderDragStep_1280x1024", "SliderDragStep_MakeTDibAndPaintReference", 3.0);

// Reference: copying the 32-bit screen picture once.
void SliderDragStep_MemcpyReference(benchmark::State& state) {
    std::vector<std::uint8_t> from(std::size_t{kW} * kH * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SliderDragStep_MemcpyReference)->Unit(benchmark::kMillisecond);

} // namespace
