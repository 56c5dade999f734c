#include "BenchGoal.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"
#include "view/ViewPainter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

// A paint of the image view on a 1280x1024 thermogram with 50 ROIs, at zoom 1
// and zoom 4, into a 1280x1024 offscreen picture. Target: within 3x of a bare
// QPainter::drawImage of the same pixels in the same run.
namespace {

constexpr int kW = 1280, kH = 1024;

void EnsureApp() {
    static int argc = 1;
    static char name[] = "orx_bench_view";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

CxImage& Thermogram() {
    static CxImage img = [] {
        CxImage t;
        t.Create(kW, kH, 8, kFormatIr);
        float* d = t.GetThermalData();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double dx = x - 640.0, dy = y - 512.0;
                d[std::size_t(y) * kW + x] = static_cast<float>(
                    15.0 + 0.005 * x + 20.0 * std::exp(-(dx * dx + dy * dy) / 1e5));
            }
        t.CalcThermalStat();
        t.MakeThermalGain(1, true);
        // Fifty ROIs of every kind spread over the picture, with their labels.
        for (int i = 0; i < 50; ++i) {
            const long x = 20 + (i % 10) * 125, y = 20 + (i / 10) * 200;
            switch (i % 5) {
            case 0:
                t.AddROI(RECT{x, y, x + 80, y + 60}, false, -1.0);
                break;
            case 1:
                t.AddROI(RECT{x, y, x + 90, y + 50}, true, -1.0);
                break;
            case 2: {
                const POINT line[] = {{x, y}, {x + 100, y + 40}, {x + 30, y + 120}};
                t.AddROI(3, line);
                break;
            }
            case 3: {
                const POINT p{x + 40, y + 40};
                t.AddROI(1, &p);
                break;
            }
            default: {
                const POINT poly[] = {
                    {x, y}, {x + 60, y + 10}, {x + 80, y + 90}, {x + 10, y + 70}, {x, y}};
                t.AddROI(5, poly);
            }
            }
        }
        return t;
    }();
    return img;
}

const QImage& Picture() {
    static const QImage picture = ImageToQImage(Thermogram());
    return picture;
}

// The view's paint: hatch, picture at the zoom, ROIs, marks.
void ViewPaint(benchmark::State& state) {
    EnsureApp();
    const double zoom = double(state.range(0));
    ViewScene scene;
    scene.picture = &Picture();
    scene.zoom = zoom;
    scene.rois = &Thermogram();
    QImage target(kW, kH, QImage::Format_RGB32);
    // At zoom 4 the view shows the middle of the image.
    const QPoint scroll =
        zoom == 1 ? QPoint() : QPoint(int(kW * zoom - kW) / 2, int(kH * zoom - kH) / 2);
    for (auto _ : state) {
        QPainter p(&target);
        PaintView(p, scene, scroll, target.rect(), target.rect());
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The reference: the same pixels drawn with one drawImage.
void BareDrawImage(benchmark::State& state) {
    EnsureApp();
    const double zoom = double(state.range(0));
    QImage target(kW, kH, QImage::Format_RGB32);
    const QRectF source((kW - kW / zoom) / 2, (kH - kH / zoom) / 2, kW / zoom, kH / zoom);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QRectF(0, 0, kW, kH), Picture(), source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK(BareDrawImage)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewPaint)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCH_GOAL_AT_MOST("ViewPaint/1", "BareDrawImage/1", 3.0);
BENCH_GOAL_AT_MOST("ViewPaint/4", "BareDrawImage/4", 3.0);
