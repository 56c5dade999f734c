#pragma once

#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <cstdint>
#include <string>

// A BMP photograph of w x h, its left half red and its right half blue: a
// blend shows which half lets it through. Empty when it cannot be written.
inline std::string WriteTwoColourPhoto(const std::string& path, std::uint32_t w, std::uint32_t h) {
    CxImage pic;
    if (!pic.Create(w, h, 24))
        return {};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            pic.SetPixelColor(long(x), long(y),
                              x < w / 2 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0});
    return pic.Save(path, kFormatBmp) ? path : std::string();
}
