/*
 * Maps the blend dialog's slider positions to and from scale, ratio and rotation, fits a start
 * geometry, tests for a change, parses the typed range without the locale and formats the status
 * line. Every function is stateless and each position pair is linear.
 */
#include "palette/MixImgModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mixmodel {
namespace {
constexpr double kQuarterPi = 3.14159265358979323846 / 4.0;

// Trims spaces and tabs and skips one '+', which from_chars does not accept. Blank text, trailing
// characters and infinite or NaN results give nothing.
std::optional<double> Number(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

int SizePosition(double scale) {
    // Example: scale 1.0 gives 0.9/0.9*500 = 500 and 1.9 gives 1000. The cast truncates toward
    // zero.
    return int((scale - 0.1) / 0.9 * 500.0);
}
double ScaleAt(int position) {
    return double(position) / 500.0 * 0.9 + 0.1;
}
int RatioPosition(double ratio) {
    // Reversed: ratio 1.3 gives 1000-1000 = 0 and 0.7 gives 1000.
    return 1000 - int((ratio - 0.7) / 0.3 * 500.0);
}
double RatioAt(int position) {
    return double(1000 - position) / 500.0 * 0.3 + 0.7;
}
int RotationPosition(float radians) {
    // Example: +pi/4 radians gives -1000.
    return int(-double(radians) * 1000.0 / kQuarterPi);
}
float RotationAt(int position) {
    return float(-(double(position) * kQuarterPi / 1000.0));
}

Geometry FitGeometry(long rw, long rh, long w, long h, bool sitWithoutBase) {
    Geometry g;
    // The larger axis factor becomes the scale, so the background covers the image. Example:
    // rw=rh=100, w=200, h=100 gives scale 2 and ratio 0.5. Any non-positive size keeps 1.0 and
    // 1.0.
    if (rw > 0 && rh > 0 && w > 0 && h > 0) {
        const double sx = double(w) / double(rw), sy = double(h) / double(rh);
        g.scale = sx > sy ? sx : sy;
        g.ratio = sy / g.scale;
    }
    // This override replaces the fit whatever the image size.
    if (sitWithoutBase && rw == 752 && rh == 480)
        g = Geometry{0.5, 1.2};
    return g;
}

bool GeometryChanged(double scale, double ratio, float rotation, double imageScale,
                     double imageRatio, float imageRotation) {
    constexpr double kLimit = 0.000001;
    return std::fabs(scale - imageScale) > kLimit || std::fabs(ratio - imageRatio) > kLimit ||
           std::fabs(rotation - imageRotation) > float(kLimit);
}

std::optional<std::pair<double, double>> ParseBlendRange(const std::string& lower,
                                                         const std::string& upper) {
    const auto lo = Number(lower), hi = Number(upper);
    // Equal bounds pass.
    if (!lo || !hi || *lo > *hi)
        return std::nullopt;
    return std::make_pair(*lo, *hi);
}

std::string StatusText(int points, long startX, long startY, long offsetX, long offsetY,
                       double scale, double ratio, float rotation) {
    char text[200];
    std::snprintf(text, sizeof text, "NP[%d] P[%ld,%ld] Off[%ld,%ld] Scala:%.2f XY:%.2f Rot:%.2f",
                  points, startX, startY, offsetX, offsetY, scale, ratio,
                  double(rotation) * 57.29577951308232);
    return text;
}

} // namespace mixmodel
