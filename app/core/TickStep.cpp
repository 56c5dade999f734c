#include "app/core/TickStep.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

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

namespace {
// The C locale, made once; the interface's own locale must not turn the
// decimal point into a comma in numbers the user reads back as numbers.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

template <typename... Args> std::string Format(const char* format, Args... args) {
    const locale_t old = uselocale(CLocale());
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    uselocale(old);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buf)
        return std::string(buf, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    uselocale(CLocale());
    std::snprintf(big.data(), big.size(), format, args...);
    uselocale(old);
    big.resize(static_cast<std::size_t>(n));
    return big;
}
} // namespace

std::string FormatC(const char* format, double value) {
    return Format(format, value);
}
std::string FormatC(const char* format, double a, double b, double c) {
    return Format(format, a, b, c);
}
std::string FormatC(const char* format, double value, const char* text) {
    return Format(format, value, text);
}
