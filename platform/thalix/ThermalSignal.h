#pragma once

#include <cmath>

// The detector's signal of a blackbody at a temperature (Planck's law with a
// camera's calibration constants) and its inverse:
// S(T) = R1 / (R2 * (exp(B / T[K]) - F)) - O. Camera files give their own
// constants; otherwise a 10 um band is assumed.
struct ThermalSignal {
    static constexpr double kKelvin = 273.15;
    // The temperature of a signal that has none (the inverse would need the
    // log of a non-positive number).
    static constexpr double kNoValue = -1000.0;

    double r1 = 1.0, b = 1438.8, f = 1.0, o = 0.0, r2 = 1.0;
    bool operator==(const ThermalSignal&) const = default;

    bool Valid() const {
        return std::isfinite(r1) && std::isfinite(b) && std::isfinite(f) && std::isfinite(o) &&
               std::isfinite(r2) && r1 > 0 && b > 0 && r2 > 0;
    }
    double Signal(double celsius) const {
        return r1 / (r2 * (std::exp(b / (celsius + kKelvin)) - f)) - o;
    }
    double Celsius(double signal) const {
        const double denom = r2 * (signal + o);
        if (!(denom > 0))
            return kNoValue;
        const double arg = r1 / denom + f;
        if (!(arg > 1.0) || !std::isfinite(arg))
            return kNoValue;
        const double t = b / std::log(arg) - kKelvin;
        return std::isfinite(t) ? t : kNoValue;
    }
};
