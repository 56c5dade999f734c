#pragma once

#include <optional>
#include <string>
#include <utility>

// What the visible and thermal blend dialog computes, apart from its widgets:
// the geometry sliders' scales, the fitted start geometry, the change
// threshold and the typed blend range.
namespace mixmodel {

// Size slider 0..1000: blend scale 0.1 to 1.9, 1.0 at 500.
int SizePosition(double scale);
double ScaleAt(int position);
// X/Y slider 0..1000: ratio 1.3 down to 0.7, 1.0 at 500.
int RatioPosition(double ratio);
double RatioAt(int position);
// Rotation slider -1000..1000: +45 degrees down to -45 (radians, single
// precision), the sign reversed.
int RotationPosition(float radians);
float RotationAt(int position);

struct Geometry {
    double scale = 1.0;
    double ratio = 1.0;
};
// The start geometry for a background rect of rw x rh under an image of
// w x h: the background covers the image. A SIT image without a blend base
// and a 752 x 480 background starts at 0.5 and 1.2.
Geometry FitGeometry(long rw, long rh, long w, long h, bool sitWithoutBase);

// The sliders' values differ from the image's enough to be set again.
bool GeometryChanged(double scale, double ratio, float rotation, double imageScale,
                     double imageRatio, float imageRotation);

// The typed blend range (in the display unit), read without the user's
// locale: nothing for a text that is not a number or a lower bound above the
// upper one.
std::optional<std::pair<double, double>> ParseBlendRange(const std::string& lower,
                                                         const std::string& upper);

// The status line: reference points, start point, offset, scale, ratio and
// rotation in degrees.
std::string StatusText(int points, long startX, long startY, long offsetX, long offsetY,
                       double scale, double ratio, float rotation);

} // namespace mixmodel
