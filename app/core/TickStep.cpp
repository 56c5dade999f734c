/*
 * Computes axis ticks. NiceStep picks a round step for a range, TickValues lists the multiples of
 * that step across the range, ValueDecimals chooses how many decimals the labels need, and
 * DecimalsFormat and FormatC build and apply the printf format.
 */
#include "app/core/TickStep.h"

#include "app/core/FormatText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

// The raw step is a twentieth of the range, and its mantissa m relative to its power of ten picks
// 1, 2 or 5 times that unit. For 0..100: s = 5, unit = 1, m = 5, so the step is 5, which gives 21
// ticks.
double NiceStep(double start, double end) {
    const double s = (end - start) / 20.0;
    if (!std::isfinite(s) || s <= 0.0)
        return 0.0;
    const double e = std::log10(s);
    const double p = e >= 0 ? std::trunc(e) : std::trunc(e) - 1.0;
    const double unit = std::pow(10.0, p);
    const double m = s / unit;
    if (m < 2.0)
        return unit;
    if (m < 5.0)
        return 2.0 * unit;
    return 5.0 * unit;
}

std::vector<double> TickValues(double start, double end, double step) {
    std::vector<double> out;
    if (!(step > 0.0) || !std::isfinite(start) || !std::isfinite(end))
        return out;
    const double first = RoundUpToStep(start, step);
    // Counted, not accumulated, so that the values stay exact multiples.
    for (int i = 0; i < kMaxTicks; ++i) {
        const double v = first + i * step;
        // The 0.001 slack keeps an end that lies on a multiple as the last tick despite rounding.
        // With first at 0, step 5 and end 100, the values are 0, 5, ..., 100.
        if (!(v < end + 0.001))
            break;
        out.push_back(v);
    }
    return out;
}

namespace {
bool HasFraction(double v) {
    return std::fabs(v - std::round(v)) > 1e-6;
}
} // namespace

// Example with configured 2 and values 1.5 then 2.25: 1.5 sets one decimal, then 2.25 has a
// fraction in 22.5, so the result is two and the scan stops. With configured 0 the scan stops at
// the same value but the result stays 0.
int ValueDecimals(std::span<const double> values, int configured) {
    int decimals = 0;
    for (double v : values) {
        if (!HasFraction(v))
            continue;
        if (configured > 0 && decimals < 1)
            decimals = 1;
        if (HasFraction(v * 10.0)) {
            if (configured == 2)
                decimals = 2;
            break;
        }
    }
    return decimals;
}

std::string DecimalsFormat(int width, int decimals) {
    return "%" + std::to_string(width) + "." + std::to_string(decimals) + "f";
}

// The numbers go through as doubles whatever their type at the call, so an
// integer never meets a %f.
std::string FormatC(const char* format, double value) {
    return FormatPrintf(format, value);
}
std::string FormatC(const char* format, double a, double b, double c) {
    return FormatPrintf(format, a, b, c);
}
std::string FormatC(const char* format, double value, const char* text) {
    return FormatPrintf(format, value, text);
}
