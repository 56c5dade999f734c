#include "platform/thalix/CxImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kW = 1280, kH = 1024;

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

void MakeTDib_1280x1024(benchmark::State& state) {
    CxImage& img = Thermogram();
    for (auto _ : state) {
        img.MakeTDib(10.0, 40.0, false);
        benchmark::DoNotOptimize(img.GetBits());
    }
}
BENCHMARK(MakeTDib_1280x1024)->Unit(benchmark::kMicrosecond);

// Reference: copying the 8-bit picture that MakeTDib writes.
void MakeTDib_MemcpyReference(benchmark::State& state) {
    CxImage& img = Thermogram();
    std::vector<std::uint8_t> out(img.GetSize());
    for (auto _ : state) {
        std::memcpy(out.data(), img.GetBits(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MakeTDib_MemcpyReference)->Unit(benchmark::kMicrosecond);

void GetThermalStat_1280x1024(benchmark::State& state) {
    CxImage& img = Thermogram();
    double mx, mn, mean, dev;
    for (auto _ : state) {
        img.GetThermalStat(&mx, &mn, &mean, &dev);
        benchmark::DoNotOptimize(mean);
    }
}
BENCHMARK(GetThermalStat_1280x1024)->Unit(benchmark::kMicrosecond);

// Reference: a plain sum over the same floats.
void GetThermalStat_PlainSumReference(benchmark::State& state) {
    const float* d = Thermogram().GetThermalData();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < std::size_t{kW} * kH; ++i) {
            sum += d[i];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(GetThermalStat_PlainSumReference)->Unit(benchmark::kMicrosecond);

} // namespace
