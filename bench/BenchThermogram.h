#pragma once

#include "platform/thalix/CxImage.h"

#include <cmath>
#include <cstdint>

// A w x h thermogram of a gentle slope with a hot spot in the middle, its
// statistics computed: the picture the display benchmarks render.
inline CxImage HotSpotThermogram(std::uint32_t w, std::uint32_t h) {
    CxImage t;
    t.Create(w, h, 8, kFormatIr);
    float* d = t.GetThermalData();
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const double dx = x - w / 2.0, dy = y - h / 2.0;
            d[std::size_t{y} * w + x] =
                static_cast<float>(15.0 + 0.005 * x + 20.0 * std::exp(-(dx * dx + dy * dy) / 1e5));
        }
    t.CalcThermalStat();
    return t;
}
