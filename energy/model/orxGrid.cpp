#include "energy/model/orxGrid.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// The test area's own emissivity, or the image's when it has none.
double RoiEmissivity(const CxImage& image, const ROI_ELEM& roi) {
    return roi.m_emiss < 0 ? image.GetEmissivity() : roi.m_emiss;
}

struct Span {
    long x0, y0, w, h;
};
Span SpanOf(const RECT& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::labs(r.right - r.left),
            std::labs(r.bottom - r.top)};
}

// Reads the rectangle's temperatures row by row (rows from the top), right
// to left when mirrored; returns the mean of the values that carry a
// temperature, or NaN when none does.
double ReadPixels(const CxImage& image, const Span& s, double emissivity, bool mirrored,
                  std::vector<double>& out) {
    out.assign(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h), 0.0);
    const bool correct = std::fabs(emissivity - image.GetEmissivity()) > 1e-4;
    double sum = 0;
    long count = 0;
    const float* temps = image.IsThermalImage() ? image.GetThermalData() : nullptr;
    const long width = static_cast<long>(image.GetWidth());
    const long height = static_cast<long>(image.GetHeight());
    for (long i = 0; i < s.h; ++i) {
        const long y = static_cast<long>(image.GetYFlip(static_cast<std::uint32_t>(s.y0 + i)));
        const float* row = temps && y >= 0 && y < height ? temps + y * width : nullptr;
        for (long j = 0; j < s.w; ++j) {
            const long x = mirrored ? s.x0 + s.w - 1 - j : s.x0 + j;
            // Read straight from the row: a pixel outside the image has no value.
            double t = row && x >= 0 && x < width ? row[x] : CxImage::kNoValue;
            if (correct)
                t = image.Temp2NewTemp_ET(t, emissivity, CxImage::kNoValue);
            out[static_cast<std::size_t>(i * s.w + j)] = t;
            if (t > CxImage::kNoValueLimit) {
                sum += t;
                ++count;
            }
        }
    }
    return count ? sum / static_cast<double>(count) : std::numeric_limits<double>::quiet_NaN();
}

// Sums of N cells side by side in one band of a side (cells first .. first +
// N - 1, each cw x ch from row row0), each in row then column order: the sums
// are those of one cell at a time, but their adds no longer wait on each other.
template <int N>
void BandSums(const std::vector<double>& pix, long width, long row0, long cw, long ch, long first,
              double* sums) {
    double s[N] = {};
    for (long r = row0; r < row0 + ch; ++r) {
        const double* at = pix.data() + r * width + first * cw;
        for (long k = 0; k < cw; ++k)
            for (int c = 0; c < N; ++c)
                s[c] += at[c * cw + k];
    }
    for (int c = 0; c < N; ++c)
        sums[c] = s[c];
}

// Whether every cell of a cells x rows grid of cw x ch cells lies inside pix.
bool GridInside(const std::vector<double>& pix, long width, long cw, long ch, int cells, int rows) {
    return cw > 0 && ch > 0 &&
           (rows * ch - 1) * width + cells * cw - 1 < static_cast<long>(pix.size());
}

// Cells across one side of the grid: at least 1, also for a scale of 0.
int CellCount(double pixels, double cell) {
    const double n = std::trunc(pixels / cell);
    if (!std::isfinite(n) || n < 1 || n > std::numeric_limits<int>::max())
        return 1;
    return static_cast<int>(n);
}
} // namespace

void orxGrid::Release() {
    m_data.PixIn.clear();
    m_data.PixIn.shrink_to_fit();
    m_data.NPixIn = 0;
    m_data.PixOut.clear();
    m_data.PixOut.shrink_to_fit();
    m_data.NPixOut = 0;
    m_data.Cells.clear();
    m_data.Cells.shrink_to_fit();
}

bool orxGrid::SetOutside(const CxImage& image, const ROI_ELEM& roi) {
    orxGridData& d = m_data;
    d.Sides = 1;
    d.TAName = roi.GetName();
    d.AreaOut = roi.m_area;
    d.RectOut = roi.m_rect;
    d.Twe = roi.m_mean;
    d.PixOut.clear();
    d.NPixOut = 0;
    const Span s = SpanOf(d.RectOut);
    if (s.w < 1 || s.h < 1)
        return false;
    d.ScaleOut = image.GetScaleZoom();
    d.EmisOut = RoiEmissivity(image, roi);
    const double mean = ReadPixels(image, s, d.EmisOut, true, d.PixOut);
    d.NPixOut = static_cast<int>(d.PixOut.size());
    // A pixel mean under the test area's own mean never replaces it.
    if (std::isfinite(mean) && mean - d.Twe > 0.1)
        d.Twe = mean;
    const QUVA_DATA* quva = image.GetQUVAData();
    d.Tae = quva ? quva->GetAirTemp() : 0.0;
    return true;
}

bool orxGrid::SetInside(const CxImage& image, const ROI_ELEM& roi) {
    orxGridData& d = m_data;
    d.Sides = static_cast<std::int16_t>(d.Sides + 2);
    d.ScaleIn = image.GetScaleZoom();
    d.AreaIn = roi.m_area;
    d.RectIn = roi.m_rect;
    d.Twi = roi.m_mean;
    d.Hi = roi.m_hi;
    d.He = roi.m_he;
    d.PixIn.clear();
    d.NPixIn = 0;
    const Span s = SpanOf(d.RectIn);
    if (s.w < 1 || s.h < 1)
        return false;
    d.EmisIn = RoiEmissivity(image, roi);
    const double mean = ReadPixels(image, s, d.EmisIn, false, d.PixIn);
    d.NPixIn = static_cast<int>(d.PixIn.size());
    if (std::isfinite(mean) && std::fabs(mean - d.Twi) > 0.2)
        d.Twi = mean;
    if (const QUVA_DATA* quva = image.GetQUVAData()) {
        d.WallId = quva->GetWallId();
        d.Tai = quva->GetAirTemp();
        d.WallHeight = quva->GetWallHeight();
    }
    return true;
}

void orxGrid::Compute() {
    orxGridData& d = m_data;
    auto fail = [&](StatusCode code) {
        d.Status = code;
        d.ErrorFlag = true;
    };
    d.CellPercent = kCellCentimetres;
    d.Status = kValid;
    d.ErrorFlag = false;

    // Both areas 0 give no quotient, and the test passes.
    d.AreaDiff = std::fabs(d.AreaOut - d.AreaIn) / (d.AreaOut + d.AreaIn) * 100.0;
    if (d.AreaDiff > 20)
        return fail(kAreaDifference);

    // A side whose rectangle was empty has no pixels to lay a grid over.
    if (d.PixIn.empty() || d.PixOut.empty())
        return fail(kIndexOverload);
    const Span in = SpanOf(d.RectIn);
    const Span out = SpanOf(d.RectOut);
    const double cell = d.ScaleIn * d.CellPercent / 100.0;
    d.CellsX = CellCount(static_cast<double>(in.w), cell);
    d.CellsY = CellCount(static_cast<double>(in.h), cell);
    const long cwIn = in.w / d.CellsX, chIn = in.h / d.CellsY;
    const long cwOut = out.w / d.CellsX, chOut = out.h / d.CellsY;
    d.Cells.assign(static_cast<std::size_t>(d.CellsX) * static_cast<std::size_t>(d.CellsY), {});

    // Mean of one cell of one side; false when an index leaves the array.
    auto cellMean = [](const std::vector<double>& pix, long width, long row0, long col0, long cw,
                       long ch, double& mean) {
        double sum = 0;
        for (long r = row0; r < row0 + ch; ++r)
            for (long k = col0; k < col0 + cw; ++k) {
                const long at = r * width + k;
                if (at >= static_cast<long>(pix.size()))
                    return false;
                sum += pix[static_cast<std::size_t>(at)];
            }
        mean = cw * ch > 0 ? sum / static_cast<double>(cw * ch)
                           : std::numeric_limits<double>::quiet_NaN();
        return true;
    };
    if (GridInside(d.PixIn, in.w, cwIn, chIn, d.CellsX, d.CellsY) &&
        GridInside(d.PixOut, out.w, cwOut, chOut, d.CellsX, d.CellsY)) {
        // No index can leave an array: the cells of a band are summed together.
        std::vector<double> sumIn(static_cast<std::size_t>(d.CellsX)),
            sumOut(static_cast<std::size_t>(d.CellsX));
        for (int i = 0; i < d.CellsY; ++i) {
            int j = 0;
            for (; j + 4 <= d.CellsX; j += 4) {
                BandSums<4>(d.PixIn, in.w, i * chIn, cwIn, chIn, j,
                            &sumIn[static_cast<std::size_t>(j)]);
                BandSums<4>(d.PixOut, out.w, i * chOut, cwOut, chOut, j,
                            &sumOut[static_cast<std::size_t>(j)]);
            }
            for (; j < d.CellsX; ++j) {
                BandSums<1>(d.PixIn, in.w, i * chIn, cwIn, chIn, j,
                            &sumIn[static_cast<std::size_t>(j)]);
                BandSums<1>(d.PixOut, out.w, i * chOut, cwOut, chOut, j,
                            &sumOut[static_cast<std::size_t>(j)]);
            }
            for (j = 0; j < d.CellsX; ++j) {
                orxGridCell& c = d.Cells[static_cast<std::size_t>(i * d.CellsX + j)];
                const double tin =
                    sumIn[static_cast<std::size_t>(j)] / static_cast<double>(cwIn * chIn);
                const double tout =
                    sumOut[static_cast<std::size_t>(j)] / static_cast<double>(cwOut * chOut);
                c.Valid = std::isfinite(tin) && std::isfinite(tout);
                c.TIn = c.Valid ? tin : 0.0;
                c.TOut = c.Valid ? tout : 0.0;
            }
        }
    } else {
        for (int i = 0; i < d.CellsY; ++i)
            for (int j = 0; j < d.CellsX; ++j) {
                orxGridCell& c = d.Cells[static_cast<std::size_t>(i * d.CellsX + j)];
                double tin = 0, tout = 0;
                if (!cellMean(d.PixIn, in.w, i * chIn, j * cwIn, cwIn, chIn, tin) ||
                    !cellMean(d.PixOut, out.w, i * chOut, j * cwOut, cwOut, chOut, tout))
                    return fail(kIndexOverload);
                // A cell without pixels keeps zero means and stays out of Ugrid.
                c.Valid = std::isfinite(tin) && std::isfinite(tout);
                c.TIn = c.Valid ? tin : 0.0;
                c.TOut = c.Valid ? tout : 0.0;
            }
    }

    if (d.WallHeight < 1)
        return fail(kLowWall);

    const double airDiff = d.Tai - d.Tae;
    if (std::fabs(airDiff) < 5)
        fail(kSmallAirDifference);
    const bool falling = d.Tai > d.Twi && d.Twi > d.Twe && d.Twe > d.Tae;
    const bool rising = d.Tai < d.Twi && d.Twi < d.Twe && d.Twe < d.Tae;
    if ((airDiff > 0 && !falling) || (airDiff < 0 && !rising))
        fail(kUnstableFlux);

    d.He = 23;
    d.Hi = 8;
    const double dT = std::fabs(d.Twi - d.Tai);
    d.Hc = std::pow(std::pow(1.5 * std::pow(dT / d.WallHeight, 0.25), 6.0) +
                        std::pow(1.23 * std::pow(dT, 1.0 / 3.0), 6.0),
                    1.0 / 6.0);
    const double q = d.Hc * dT;
    if (q == 0)
        return fail(kNoFlux);
    const double k = q / (d.Twi - d.Twe);
    // Equal inside and outside wall temperatures leave K without a value; it
    // must not pass as a transmittance.
    if (!std::isfinite(k))
        return fail(kNoFiniteK);
    d.KS = std::fabs(k);
    if (k == 0)
        return fail(kZeroK);
    d.Um = d.KS;
    d.Dispersion = (d.Twi - d.Twe) * d.Um;

    double sum = 0;
    int counted = 0;
    for (orxGridCell& c : d.Cells) {
        if (!c.Valid)
            continue;
        c.Q = d.Hc * std::fabs(c.TIn - d.Tai);
        c.U = c.Q / (c.TIn - c.TOut);
        c.Valid = std::isfinite(c.U);
        if (c.Valid) {
            sum += c.U;
            ++counted;
        }
    }
    d.Ugrid = counted ? std::fabs(sum / counted) : 0.0;
}
