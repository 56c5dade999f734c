#pragma once

#include "platform/thalix/CxImage.h"
#include "platform/thalix/export/ScaleDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

// What a picture composed from a thermogram at factor f with its blend shown
// holds, over the pixels whose source pixels (the one to four each samples,
// corners on corners) lie all outside the blend range or all inside it: the
// photograph as the pixel samples it, or the thermogram's colour as without
// the blend. tally picks photograph pixels to count apart by their first
// source pixel.
struct ComposedBlend {
    int photo = 0, tallied = 0, thermogram = 0; // pixels checked
    int wrongPhoto = 0, wrongThermogram = 0;
};

inline ComposedBlend CheckComposedBlend(const CxImage& image, const CxImage& picture, double f,
                                        const std::function<bool(long, long)>& tally = {}) {
    ComposedBlend n;
    const long w = long(image.GetWidth() * f), h = long(image.GetHeight() * f);
    EXPECT_EQ(picture.GetHeight(), std::uint32_t(h));
    CxImage off(image, true, false, false), plain, background;
    off.SetMixDisplayOn(false);
    EXPECT_TRUE(MakeScaledPicture(&off, &plain, f));
    EXPECT_TRUE(image.GetImgBackGround(background) && background.Resample(w, h, 0));
    double low = 0, high = 0;
    image.GetMixRange(low, high);
    const auto covered = [&](long x, long y) {
        return CxImage::MixCovers(image.GetThermalValue(x, y), float(low), float(high));
    };
    const double fx = double(image.GetWidth() - 1) / double(w - 1),
                 fy = double(image.GetHeight() - 1) / double(h - 1);
    const auto same = [](RGBQUAD a, RGBQUAD b) {
        return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
    };
    for (long row = 0; row < h; ++row)
        for (long x = 0; x < w; ++x) {
            const double sx = x * fx, sy = row * fy;
            const long x0 = long(sx), y0 = long(sy);
            const long x1 = sx > x0 ? x0 + 1 : x0, y1 = sy > y0 ? y0 + 1 : y0;
            const int k = covered(x0, y0) + covered(x1, y0) + covered(x0, y1) + covered(x1, y1);
            const RGBQUAD got = picture.GetPixelColor(x, row);
            if (k == 0) {
                ++n.photo;
                n.tallied += tally && tally(x0, y0);
                n.wrongPhoto += !same(got, background.GetPixelColor(x, row));
            } else if (k == 4) {
                ++n.thermogram;
                n.wrongThermogram += !same(got, plain.GetPixelColor(x, row));
            }
        }
    return n;
}
