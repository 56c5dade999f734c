#pragma once

#include "platform/thalix/roi/ThermalView.h"

#include <memory>
#include <vector>

// A thermal view over values listed row by row from the top, as one reads them.
inline ThermalView MakeView(int w, int h, std::vector<float> topDown) {
    auto data = std::make_shared<std::vector<float>>(std::move(topDown));
    ThermalView v;
    v.width = w;
    v.height = h;
    v.at = [data, w, h](int x, int yb) {
        return (*data)[static_cast<std::size_t>((h - 1 - yb) * w + x)];
    };
    return v;
}

// Value x + 10 y at column x, row y from the top.
inline ThermalView GridView(int w, int h) {
    std::vector<float> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(static_cast<float>(x + 10 * y));
    return MakeView(w, h, std::move(v));
}
