#include "platform/thalix/CxImage.h"

#include "platform/thalix/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>

namespace {

bool HasValue(float v) {
    return v > CxImage::kNoValueLimit;
}

// How one component maps onto the mosaic's pixels.
struct Placement {
    const float* temps = nullptr; // the component's temperatures, rows from the bottom
    long width = 0, height = 0;   // the component's size
    RECT crop;                    // as the record has it
    RECT valid;                   // the part of the crop the picture has
    RECT frame;                   // in the picture's pixels
    double ox = 0, oy = 0;        // the offset in the picture's pixels
    double scale = 1, cx = 0, cy = 0, cs = 1, sn = 0, sw = 0, sh = 0;
    bool plain = false; // unscaled and upright: values are copied
};

// The band along a component's border over which edge blending fades it in:
// a twentieth of its shorter side, 2 to 32 pixels.
double BlendBand(const Placement& p) {
    return std::clamp(std::min(p.sw, p.sh) / 20.0, 2.0, 32.0);
}

// Temperature at a top-based point of the component, bilinear between the
// pixels of the crop that have a value; none where the nearest pixel has none.
float Sample(const Placement& p, double x, double y) {
    const RECT& v = p.valid;
    const long nx = std::clamp(long(std::floor(x + 0.5)), p.crop.left, p.crop.right - 1);
    const long ny = std::clamp(long(std::floor(y + 0.5)), p.crop.top, p.crop.bottom - 1);
    if (nx < v.left || nx >= v.right || ny < v.top || ny >= v.bottom)
        return CxImage::kNoValue;
    auto at = [&](long px, long py) {
        return p.temps[static_cast<std::size_t>(p.height - 1 - py) * std::size_t(p.width) +
                       std::size_t(px)];
    };
    if (!HasValue(at(nx, ny)))
        return CxImage::kNoValue;
    const long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
    const double fx = x - double(x0), fy = y - double(y0);
    double sum = 0, weight = 0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const long px = x0 + i, py = y0 + j;
            if (px < v.left || px >= v.right || py < v.top || py >= v.bottom)
                continue;
            const float t = at(px, py);
            const double w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            if (HasValue(t) && w > 0) {
                sum += w * t;
                weight += w;
            }
        }
    }
    return weight > 0 ? static_cast<float>(sum / weight) : at(nx, ny);
}

} // namespace

bool CxImage::CreateMosaic(int edge, int kind) {
    const Mosaic& mosaic = m_mosaic;
    const long n = mosaic.GetNumFile();
    if (n == 0)
        return Fail("the mosaic has no components");
    const RECT bounds = mosaic.GetBounds();
    const std::int64_t w = std::int64_t(bounds.right) - bounds.left;
    const std::int64_t h = std::int64_t(bounds.bottom) - bounds.top;
    if (w <= 0 || h <= 0)
        return Fail("the mosaic's components cover no pixels");
    if (!CheckSize(std::uint64_t(w), std::uint64_t(h), "mosaic"))
        return false;
    if (!Step(0, 100))
        return false;

    // The components, each with its analysis data. They are read a few at a
    // time: reading, not composing, is most of the work.
    std::vector<CxImage> parts(static_cast<std::size_t>(n));
    std::vector<std::string> errors(parts.size());
    {
        std::atomic<long> next{0}, done{0};
        std::atomic<bool> stop{false};
        auto work = [&] {
            ParallelRowsOnCaller serial;
            for (long i = next++; i < n && !stop.load(); i = next++) {
                std::string path, name;
                mosaic.GetFile(i, path, name);
                CxImage& c = parts[std::size_t(i)];
                std::error_code ec;
                if (!std::filesystem::is_regular_file(path, ec)) {
                    errors[std::size_t(i)] = "mosaic component " + path + " is missing";
                } else if (!c.Load(path)) {
                    errors[std::size_t(i)] =
                        "mosaic component " + path + " cannot be read: " + c.GetLastError();
                } else {
                    c.LoadZYK(path); // the sidecar is optional
                    if (!c.IsThermalImage())
                        errors[std::size_t(i)] =
                            "mosaic component " + path + " has no temperatures";
                }
                if (!errors[std::size_t(i)].empty() || GetEscape() != 0)
                    stop = true;
                SetProgress(long(++done * 50 / n));
            }
        };
        const long threads =
            std::min<long>({n, 4, std::max(1L, long(std::thread::hardware_concurrency()))});
        std::vector<std::thread> pool;
        for (long t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& t : pool)
            t.join();
    }
    for (const std::string& e : errors)
        if (!e.empty())
            return Fail(e);
    if (!Step(50, 100))
        return false;

    std::vector<Placement> places(parts.size());
    for (long i = 0; i < n; ++i) {
        const POS_DATA& d = *mosaic.GetFilePOSData(i);
        const CxImage& c = parts[std::size_t(i)];
        Placement& p = places[std::size_t(i)];
        p.temps = c.GetThermalData();
        p.width = long(c.GetWidth());
        p.height = long(c.GetHeight());
        // An empty crop stands for the whole picture; the file may have
        // changed size since the record was made.
        RECT crop = d.rcRect[POS_DATA::kCrop];
        if (crop.right <= crop.left || crop.bottom <= crop.top)
            crop = RECT{0, 0, p.width, p.height};
        p.crop = crop;
        p.valid = RECT{std::max(crop.left, 0L), std::max(crop.top, 0L),
                       std::min(crop.right, p.width), std::min(crop.bottom, p.height)};
        if (p.valid.right <= p.valid.left || p.valid.bottom <= p.valid.top) {
            p.temps = nullptr; // nothing of it to draw
            continue;
        }
        p.scale = std::isfinite(d.scale) && d.scale > 0 ? double(d.scale) : 1.0;
        const double rot = std::isfinite(d.rotation) ? double(d.rotation) : 0.0;
        const double a = rot * std::numbers::pi / 180.0;
        p.cs = std::cos(a);
        p.sn = std::sin(a);
        p.sw = double(crop.right - crop.left) * p.scale;
        p.sh = double(crop.bottom - crop.top) * p.scale;
        p.cx = p.sw / 2;
        p.cy = p.sh / 2;
        p.ox = double(d.ptOrigin.x) - double(bounds.left);
        p.oy = double(d.ptOrigin.y) - double(bounds.top);
        const RECT& f = d.rcRect[POS_DATA::kFrame];
        p.frame = RECT{long(p.ox) + f.left, long(p.oy) + f.top, long(p.ox) + f.right,
                       long(p.oy) + f.bottom};
        p.plain = p.scale == 1.0 && rot == 0.0;
    }

    const long transparency = mosaic.GetTrasparent();
    const bool blendEdges = edge == 0;
    // Records and colours: the image's own on a rebuild, else the front
    // component's.
    const CxImage& records = m_quva ? *this : parts[0];
    CxImage out;
    if (!out.Create(std::uint32_t(w), std::uint32_t(h), 8, kFormatIr))
        return Fail(out.GetLastError());
    float* temps = out.m_temps.data();
    const double keep = double(transparency) / 100.0; // share of what lies below

    std::atomic<std::uint32_t> rowsDone{0};
    std::atomic<bool> stop{false};
    // One row of the picture: from the back to the front, each component
    // over what lies below it.
    auto composeRow = [&](std::uint32_t y) {
        float* row = temps + std::size_t(h - 1 - y) * std::size_t(w);
        const long Y = long(y);
        for (long i = n - 1; i >= 0; --i) {
            const Placement& p = places[std::size_t(i)];
            if (!p.temps || Y < p.frame.top || Y >= p.frame.bottom)
                continue;
            const long x0 = std::max(p.frame.left, 0L);
            const long x1 = std::min(p.frame.right, long(w));
            const double band = BlendBand(p);
            // v over what lies below; (ux, uy) is where in the scaled crop it
            // came from, for the distance to its border.
            auto put = [&](float& below, float v, double ux, double uy) {
                if (!HasValue(below)) {
                    below = v;
                    return;
                }
                double share = keep;
                if (blendEdges) {
                    const double d = std::min({ux, uy, p.sw - ux, p.sh - uy});
                    if (d < band)
                        share = 1.0 - (1.0 - share) * (d / band);
                }
                below = share == 0.0 ? v : static_cast<float>(v * (1.0 - share) + below * share);
            };
            if (p.plain) {
                // Unscaled and upright: pixels map one to one.
                const long sy = p.crop.top + (Y - long(p.oy));
                if (sy < p.valid.top || sy >= p.valid.bottom)
                    continue;
                const float* src = p.temps + std::size_t(p.height - 1 - sy) * std::size_t(p.width);
                const long dx = p.crop.left - long(p.ox);
                const long a = std::max(x0, p.valid.left - dx);
                const long b = std::min(x1, p.valid.right - dx);
                const bool opaque = transparency == 0 && !blendEdges;
                const double uy = double(Y) + 0.5 - p.oy;
                for (long X = a; X < b; ++X) {
                    const float v = src[X + dx];
                    if (!HasValue(v))
                        continue;
                    if (opaque)
                        row[X] = v;
                    else
                        put(row[X], v, double(X) + 0.5 - p.ox, uy);
                }
                continue;
            }
            const double ry = double(Y) + 0.5 - p.oy - p.cy;
            for (long X = x0; X < x1; ++X) {
                const double rx = double(X) + 0.5 - p.ox - p.cx;
                const double ux = p.cx + rx * p.cs - ry * p.sn;
                const double uy = p.cy + rx * p.sn + ry * p.cs;
                if (ux < 0 || uy < 0 || ux >= p.sw || uy >= p.sh)
                    continue;
                const float v = Sample(p, double(p.crop.left) + ux / p.scale - 0.5,
                                       double(p.crop.top) + uy / p.scale - 0.5);
                if (HasValue(v))
                    put(row[X], v, ux, uy);
            }
        }
    };
    const std::uint64_t work = std::uint64_t(w) * std::uint64_t(h) * std::uint64_t(n);
    ParallelRows(std::uint32_t(h), work, [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t y = first; y < last && !stop.load(std::memory_order_relaxed); ++y) {
            composeRow(y);
            if (GetEscape() != 0)
                stop = true;
            SetProgress(50 + long(std::uint64_t(++rowsDone) * 49 / std::uint64_t(h)));
        }
    });
    if (stop.load())
        return Fail("operation cancelled");

    // The composed image takes the records, palettes and analysis state.
    if (records.m_quva)
        out.m_quva = std::make_unique<QUVA_DATA>(*records.m_quva);
    if (records.m_tsetup)
        out.m_tsetup = std::make_unique<TSETUP_DATA>(*records.m_tsetup);
    if (records.m_palette.size() == 256)
        out.m_palette = records.m_palette;
    out.m_thermPal = records.m_thermPal;
    out.m_signal = records.m_signal;
    out.m_calcEmissivity = records.m_calcEmissivity;
    out.m_calcBackground = records.m_calcBackground;
    out.m_thermalKind = kThermalSIT;
    out.m_typeFile = m_typeFile;
    out.m_mosaic = m_mosaic;
    out.m_mosaic.SetKind(kind);
    out.m_fusion = m_fusion;
    out.m_rois = m_rois;
    out.m_xDpi = m_xDpi;
    out.m_yDpi = m_yDpi;
    const int gainMode = out.m_quva ? out.m_quva->GetGainMode() : 1;
    // The statistics just stored give the image's own range: no second pass.
    const bool gained =
        out.CalcThermalStat() && gainMode == 1
            ? out.MakeThermalGainOwn(out.m_quva->GetTempMax(), out.m_quva->GetTempMin(), false)
            : out.MakeThermalGain(gainMode, false);
    if (!gained)
        return Fail(out.GetLastError());
    return Commit(out, nullptr);
}

bool CxImage::ThumbDia(long size, int /*mode*/, CxImage* dst) {
    if (!IsValid())
        return Fail("ThumbDia: no picture");
    if (size <= 0 || size > long(kMaxDimension))
        return Fail("ThumbDia: bad slide size");
    const long w = long(m_width), h = long(m_height);
    if (w <= size && h <= size)
        return dst == nullptr || dst->Copy(*this);
    long fitx = size, fity = size;
    ThumbFit(w, h, size, size, fitx, fity);
    return ThumbSmart(fitx, fity, 0, dst);
}

bool CxImage::Clear(std::uint8_t level) {
    if (!IsValid())
        return false;
    std::fill(m_bits.begin(), m_bits.end(), level);
    return true;
}
