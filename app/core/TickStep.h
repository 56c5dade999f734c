#pragma once

#include "platform/thalix/export/ScaleDraw.h"

#include <span>
#include <string>
#include <vector>

// Axis ticks shared by the temperature scale and the graph control.

// A round step (1, 2 or 5 times a power of ten) that puts about twenty ticks
// on start..end; 0 for an empty, reversed or non-finite range.
double NiceStep(double start, double end);
// The temperature scale's name for the same rule.
inline double TickStep(double min, double max) {
    return NiceStep(min, max);
}
// The first multiple of step above value less 0.001; the imaging library's,
// which draws the same scale into exported pictures.
double RoundUpToStep(double value, double step);
// Multiples of step from RoundUpToStep(start) while below end + 0.001. Empty
// for a step that is not positive; never more than kMaxTicks values, so a
// tiny step against a wide range cannot hang a paint.
inline constexpr int kMaxTicks = 10000;
std::vector<double> TickValues(double start, double end, double step);
// Decimals for a set of values: none, one when a value has a fractional part
// and configured > 0, two when its tenths still have one and configured is 2;
// the scan stops at the first value whose tenths have a fraction.
int ValueDecimals(std::span<const double> values, int configured);
// "%4.0f", "%4.1f" or "%4.2f" with the given width.
std::string DecimalsFormat(int width, int decimals);
// printf-style formatting of numbers that ignores the process locale.
std::string FormatC(const char* format, double value);
std::string FormatC(const char* format, double a, double b, double c);
std::string FormatC(const char* format, double value, const char* text);
