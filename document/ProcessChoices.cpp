/*
 * Turns the processing dialogs' choices into four-integer command parameters and maps dialog list
 * indexes to the imaging library's numbers. Each Params function starts from the old array, so any
 * slot it does not set keeps its previous value. Each index map falls back to 2 for an index
 * outside its table.
 */
#include "document/ProcessChoices.h"

#include <cmath>

namespace ProcessChoices {

// The width is 100 and the height keeps the aspect ratio: 640x480 gives a ratio of 1.333 and a
// height of 75. A zero or negative h counts as ratio 1.
ResampleChoice ResampleDefaults(long w, long h) {
    ResampleChoice c;
    const float ratio = h > 0 ? float(w) / float(h) : 1.0f;
    c.width = 100;
    c.height = static_cast<long>(100.0f / ratio);
    return c;
}

std::array<int, 4> RotateParams(const RotateChoice& c, const std::array<int, 4>& old) {
    std::array<int, 4> p = old;
    // A float product, truncated toward zero.
    const float milli = c.angle * 1000.0f;
    // The angle is stored in thousandths of a degree: 12.5 gives 12500, and -0.0015 gives -1. A
    // non-finite product, or one outside about ±2e9, becomes 0, so the cast stays inside int
    // range.
    p[0] = std::isfinite(milli) && std::fabs(milli) < 2.0e9f ? static_cast<int>(milli) : 0;
    p[1] = c.interpolation;
    p[2] = c.overflow;
    p[3] = c.keepSize ? 1 : 0;
    return p;
}

std::array<int, 4> ResampleParams(const ResampleChoice& c, long oldW, long oldH,
                                  const std::array<int, 4>& old) {
    std::array<int, 4> p = old;
    // The factor's sign is dropped: 640x480 at -1.5 gives 960x720. Slot 3 keeps its old value.
    if (c.sizeFactor) {
        const double f = std::fabs(double(c.factor));
        p[0] = static_cast<int>(double(oldW) * f);
        p[1] = static_cast<int>(double(oldH) * f);
    } else {
        p[0] = static_cast<int>(c.width);
        p[1] = static_cast<int>(c.height);
    }
    p[2] = c.interpolation;
    return p;
}

int DecBppColours(const DecBppChoice& c) {
    // Any bit depth other than 1 or 4 is capped at 256 colours. With limitColors set, the count is
    // clamped to 2..cap, so 4 bits with 100 colours gives 16.
    const int cap = c.bits == 1 ? 2 : (c.bits == 4 ? 16 : 256);
    if (!c.limitColors)
        return cap;
    return c.maxColors < 2 ? 2 : (c.maxColors > cap ? cap : c.maxColors);
}

std::array<int, 4> DecBppParams(const DecBppChoice& c, const std::array<int, 4>& old) {
    std::array<int, 4> p = old;
    p[0] = c.bits;
    p[1] = c.optimized ? 1 : 0;
    p[2] = c.errorDiffusion ? 1 : 0;
    p[3] = DecBppColours(c);
    return p;
}

std::array<int, 4> IncBppParams(int bits, const std::array<int, 4>& old) {
    std::array<int, 4> p = old;
    p[0] = bits;
    return p;
}

int RotationInterpolation(int index) {
    static constexpr int map[] = {1, 2, 4, 5, 3, 6, 8};
    return index >= 0 && index < 7 ? map[index] : 2;
}

int RotationOverflow(int index) {
    static constexpr int map[] = {2, 2, 2, 4, 5, 6, 3};
    return index >= 0 && index < 7 ? map[index] : 2;
}

// The resample table has one more entry than the rotation tables, and indexes 1 and 2 both map to
// 2.
int ResampleInterpolation(int index) {
    static constexpr int map[] = {1, 2, 2, 4, 5, 3, 6, 8};
    return index >= 0 && index < 8 ? map[index] : 2;
}

} // namespace ProcessChoices
