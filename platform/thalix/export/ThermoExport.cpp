/*
 * Turns a ThermalView's temperatures into one of three text layouts and hands the finished text to
 * WriteFileAtomically in a single call. AppendNumber formats through std::to_chars, which ignores
 * the locale, and writes non-finite values as "NaN"; AppendParam wraps it into "name = value;"
 * lines. The whole text is built in memory first, so an invalid view or unknown mode returns
 * before the path is touched.
 */
#include "platform/thalix/export/ThermoExport.h"

#include "app/imaging/AtomicFile.h"
#include "platform/thalix/records/QUVA_DATA.h"

#include <charconv>
#include <cmath>

namespace {
void AppendNumber(std::string& out, double v, int decimals = 2) {
    // Infinity and NaN both come out as "NaN", so every cell stays one token.
    if (!std::isfinite(v)) {
        out += "NaN";
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

void AppendParam(std::string& out, const char* name, double v, int decimals) {
    out += name;
    out += " = ";
    AppendNumber(out, v, decimals);
    out += ";\n";
}
} // namespace

bool ExportThermo(const std::string& path, int mode, const ThermalView& view, const QUVA_DATA* quva,
                  std::string& error) {
    if (!view.IsValid()) {
        error = "no thermal data to export";
        return false;
    }
    const int w = view.width, h = view.height;
    std::string out;
    switch (mode) {
    case 2:
        out.reserve(static_cast<std::size_t>(w) * h * 8);
        // The view stores rows from the bottom, so output line y reads row h - 1 - y: with h = 3
        // the first line holds row 2, the top of the picture.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (x)
                    out += ' ';
                AppendNumber(out, view.at(x, h - 1 - y));
            }
            out += '\n';
        }
        break;
    case 4:
        out.reserve(static_cast<std::size_t>(w + 1) * (h + 1) * 8);
        out += "x\\y";
        for (int y = 0; y < h; ++y) {
            out += '\t';
            out += std::to_string(y);
        }
        out += '\n';
        // Transposed layout: each output line is one image column x, and the header's numbers
        // 0..h-1 count rows from the top because each value reads row h - 1 - y.
        for (int x = 0; x < w; ++x) {
            out += std::to_string(x);
            for (int y = 0; y < h; ++y) {
                out += '\t';
                AppendNumber(out, view.at(x, h - 1 - y));
            }
            out += '\n';
        }
        break;
    case 5: {
        double mx = -INFINITY, mn = INFINITY, sum = 0, sum2 = 0;
        long n = 0;
        // The statistics do not depend on order, so rows are read as stored; non-finite pixels are
        // skipped and not counted in n.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double t = view.at(x, y);
                if (!std::isfinite(t))
                    continue;
                mx = std::fmax(mx, t);
                mn = std::fmin(mn, t);
                sum += t;
                sum2 += t * t;
                ++n;
            }
        const double mean = n ? sum / n : NAN;
        // Population deviation from the sums: values 1 and 3 give mean 2, sum2 / n = 5, 5 - 4 = 1,
        // dev = 1. fmax keeps a rounding result just below zero out of sqrt; with no finite pixel
        // mean and dev are NaN.
        const double dev = n ? std::sqrt(std::fmax(0.0, sum2 / n - mean * mean)) : NAN;
        AppendParam(out, "width", w, 0);
        AppendParam(out, "height", h, 0);
        AppendParam(out, "tmax", n ? mx : NAN, 2);
        AppendParam(out, "tmin", n ? mn : NAN, 2);
        AppendParam(out, "tmean", mean, 2);
        AppendParam(out, "tdev", dev, 2);
        AppendParam(out, "emissivity", view.emissivity, 3);
        AppendParam(out, "tbackground", view.reflected, 2);
        // Without a QUVA_DATA only the eight image lines are written.
        if (quva) {
            AppendParam(out, "tambient", quva->GetAmbientTemp(), 2);
            AppendParam(out, "distance", quva->GetDistance(), 0);
            AppendParam(out, "humidity", quva->GetHumidity(), 0);
            AppendParam(out, "rangemax", quva->GetRangeMax(), 2);
            AppendParam(out, "rangemin", quva->GetRangeMin(), 2);
            AppendParam(out, "pixelspermetre", quva->GetPixelsPerMetre(), 4);
        }
        break;
    }
    default:
        error = "unknown export mode " + std::to_string(mode);
        return false;
    }
    // Reached only by the three known modes, after the text is complete.
    return WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(out.data()), out.size(),
                               error);
}
