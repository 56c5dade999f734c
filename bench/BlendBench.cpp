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
//
// ScaledBlend_640x480_x2: the picture the exports compose at 2:1 from a
// 640x480 thermogram in a colour palette with the blend shown over a
// photograph as large. ResizeBlendReference_640x480_x2: OpenCV's bilinear
// resize of the same colours, photograph and cover, and its linear blend of
// the three, on every core as ours.
#include "BenchGoal.h"
#include "BenchThermogram.h"
#include "document/ImageToQImage.h"
#include "palette/PaletteBarModel.h"
#include "palette/RangeSliderModel.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/export/ScaleDraw.h"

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

constexpr std::uint32_t kSW = 640, kSH = 480;

CxImage& ScaledBlendSource() {
    static CxImage img = [] {
        KeepImageMemoryForReuse();
        CxImage t = HotSpotThermogram(kSW, kSH);
        std::vector<RGBQUAD> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[std::size_t(i)] =
                RGBQUAD{std::uint8_t(i), std::uint8_t(i / 2), std::uint8_t(255 - i), 0};
        ThermPal pal;
        pal.SetPalette(colours);
        t.SetThermPal(pal);
        Fusion::Picture photo;
        photo.width = kSW;
        photo.height = kSH;
        photo.bgr.resize(std::size_t{kSW} * kSH * 3);
        for (std::size_t i = 0; i < photo.bgr.size(); ++i)
            photo.bgr[i] = static_cast<std::uint8_t>(i * 7 / 3);
        t.GetFusionData()->SetBase(std::move(photo));
        t.SetMixRange(20.0, 30.0);
        t.SetMixDisplayOn(true);
        t.MakeTDib(15.0, 36.0, true);
        t.RenderMix(2);
        return t;
    }();
    return img;
}

void ScaledBlend_640x480_x2(benchmark::State& state) {
    const CxImage& img = ScaledBlendSource();
    CxImage picture;
    for (auto _ : state) {
        MakeScaledPicture(&img, &picture, 2.0);
        benchmark::DoNotOptimize(picture.GetBits(0));
    }
}
BENCHMARK(ScaledBlend_640x480_x2)->Unit(benchmark::kMillisecond)->UseRealTime();

void ResizeBlendReference_640x480_x2(benchmark::State& state) {
    const CxImage& img = ScaledBlendSource();
    cv::Mat colours(int(kSH), int(kSW), CV_8UC3), cover(int(kSH), int(kSW), CV_32F);
    double low = 0, high = 0;
    img.GetMixRange(low, high);
    for (int y = 0; y < int(kSH); ++y)
        for (int x = 0; x < int(kSW); ++x) {
            const RGBQUAD c = img.GetPixelColor(x, y);
            colours.at<cv::Vec3b>(y, x) = {c.rgbBlue, c.rgbGreen, c.rgbRed};
            cover.at<float>(y, x) =
                CxImage::MixCovers(img.GetThermalValue(x, y), float(low), float(high)) ? 1.f : 0.f;
        }
    Fusion::Picture bg = img.GetFusionData()->GetBackground();
    const cv::Mat photo(int(kSH), int(kSW), CV_8UC3, bg.bgr.data());
    const cv::Size size(int(kSW * 2), int(kSH * 2));
    cv::Mat c2, p2, w2, rest, out;
    for (auto _ : state) {
        cv::resize(colours, c2, size, 0, 0, cv::INTER_LINEAR);
        cv::resize(photo, p2, size, 0, 0, cv::INTER_LINEAR);
        cv::resize(cover, w2, size, 0, 0, cv::INTER_LINEAR);
        cv::subtract(1.0, w2, rest);
        cv::blendLinear(c2, p2, w2, rest, out);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(ResizeBlendReference_640x480_x2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
