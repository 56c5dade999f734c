#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the processing dialogs hand back, and how the document turns it into
// its command parameters and the imaging library's numbers.

struct RotateChoice {
    float angle = 90.0f;
    int interpolation = 1; // Nearest, Bilinear, Bicubic, Bicubic 2, BSpline, Lanczos, Hermite
    int overflow = 0;      // Background (0,0), Black, White, Wrap, Repeat, Mirror, Transparent
    bool keepSize = true;
};

struct ResampleChoice {
    bool sizeFactor = true;
    float factor = 2.0f;
    long width = 100;
    long height = 0;
    int interpolation = 2; // Nearest, Bilinear corner, Bilinear centre, Bicubic, Bicubic 2,
                           // BSpline, Lanczos, Hermite
};

struct DecBppChoice {
    int bits = 4; // 1, 4 or 8
    bool optimized = true;
    bool errorDiffusion = false;
    bool limitColors = false;
    int maxColors = 256; // 2 to 256
};

struct JpegChoice {
    int level = 50; // 0 to 255
    bool jpeg2000 = false;
};

// The save options of an image, as the format-options dialog edits them.
struct FormatOptions {
    int tiff = 0;
    int gif = 0;
    int jpeg = 0;
    int png = 0;
    std::uint8_t quality = 0;
    long xDpi = 0;
    unsigned long yDpi = 0;
    bool operator==(const FormatOptions&) const = default;
};

namespace ProcessChoices {

// The resample dialog opens with these for an image of w x h.
ResampleChoice ResampleDefaults(long w, long h);

std::array<int, 4> RotateParams(const RotateChoice& c, const std::array<int, 4>& old);
std::array<int, 4> ResampleParams(const ResampleChoice& c, long oldW, long oldH,
                                  const std::array<int, 4>& old);
// The colour count the dialog settles on OK.
int DecBppColours(const DecBppChoice& c);
std::array<int, 4> DecBppParams(const DecBppChoice& c, const std::array<int, 4>& old);
std::array<int, 4> IncBppParams(int bits, const std::array<int, 4>& old);

// Dialog indexes to the library's interpolation and overflow numbers.
int RotationInterpolation(int index);
int RotationOverflow(int index);
int ResampleInterpolation(int index);

} // namespace ProcessChoices
