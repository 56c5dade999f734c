/*
 * Connects the image to its list of ROIs, its selection mask, the drawing helpers, the
 * geo-reference record and analysis (ZYK) files. Free functions and the ROI and selection objects
 * never hold the image: each call builds a ThermalView or PictureView from the image's current
 * members and passes it in. A newly added ROI is measured at once, and each selection edit first
 * sizes the mask to the image. A ZYK file is read into copies, swapped in, and swapped back out if
 * the temperatures cannot be recomputed for the file's emissivity and background.
 */
#include "platform/thalix/CxImage.h"

#include "app/imaging/AtomicFile.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ThermoExport.h"
#include "platform/thalix/roi/GeoRef.h"
#include "platform/thalix/roi/RoiDraw.h"
#include "platform/thalix/text/TextDraw.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <cmath>
#include <limits>
#include <utility>

// A non-thermal image gets a default view, which callers treat as having no data. The lambdas
// capture this, so a view must not outlive the image or its temperature layer.
ThermalView CxImage::MakeThermalView() const {
    ThermalView v;
    if (!IsThermalImage()) {
        return v;
    }
    v.width = static_cast<int>(m_width);
    v.height = static_cast<int>(m_height);
    // Pixels without a temperature are NaN so that statistics skip them.
    v.at = [this](int x, int yb) -> float {
        const float t = GetThermalValue(x, yb);
        return t > kNoValueLimit ? t : std::numeric_limits<float>::quiet_NaN();
    };
    v.emissivity = m_calcEmissivity;
    v.reflected = m_calcBackground;
    // Through the image's own signal; without a usable one the view's
    // grey-body rule stands in.
    if (!m_signal.Valid()) {
        return v;
    }
    // kNoValue as background makes Temp2NewTemp_ET keep the background the temperatures were
    // computed with, so only the emissivity changes.
    v.recalc = [this](double t, double emissivity) {
        const double r = Temp2NewTemp_ET(t, emissivity, kNoValue);
        return r > kNoValueLimit ? r : std::numeric_limits<double>::quiet_NaN();
    };
    return v;
}

// Holds pointers into the pixel bits and palette, so each caller builds a fresh view instead of
// keeping one across a Create.
PictureView CxImage::MakePictureView() {
    return {static_cast<long>(m_width),
            static_cast<long>(m_height),
            static_cast<int>(m_bpp),
            GetBits(0),
            static_cast<std::ptrdiff_t>(m_effWidth),
            GetPalette(),
            static_cast<int>(m_palette.size())};
}

// The mask is resized only when its size differs from the image's.
void CxImage::FitSelection() {
    if (m_selection.GetWidth() != static_cast<long>(m_width) ||
        m_selection.GetHeight() != static_cast<long>(m_height)) {
        m_selection.Resize(m_width, m_height);
    }
}

// A negative index means the list refused the ROI. Otherwise the new ROI gets its statistics
// (thermal images only, through ReCalcROI) and its length and area, in that order.
long CxImage::AddROI(long n, const POINT* points) {
    const long i = m_rois.AddROI(n, points);
    if (i >= 0) {
        ReCalcROI(m_rois.GetROI(i));
        CalcROI_LenArea(i);
    }
    return i;
}

long CxImage::AddROI(const RECT& box, bool ellipse, double emissivity) {
    const long i = m_rois.AddROI(box, ellipse, emissivity);
    if (i >= 0) {
        ReCalcROI(m_rois.GetROI(i));
        CalcROI_LenArea(i);
    }
    return i;
}

long CxImage::AddROI(const RECT& box, bool ellipse, int kind, double emissivity) {
    const long i = m_rois.AddROI(box, ellipse, kind, emissivity);
    if (i >= 0) {
        ReCalcROI(m_rois.GetROI(i));
        CalcROI_LenArea(i);
    }
    return i;
}

long CxImage::AddROI(const ROI_ELEM& roi) {
    const long i = m_rois.AddROI(roi);
    if (i >= 0) {
        ReCalcROI(m_rois.GetROI(i));
        CalcROI_LenArea(i);
    }
    return i;
}

// Mirrors every ROI without measuring them again. The single-ROI overload below does measure.
void CxImage::MirrorROI(bool vertical) {
    m_rois.MirrorROI(m_width, m_height, vertical);
}

// Only the mirrored ROI is measured again, and only on thermal images.
bool CxImage::MirrorROI(int index) {
    if (!m_rois.MirrorOneROI(index, m_width, m_height))
        return false;
    if (IsThermalImage())
        m_rois.ReCalcROI(static_cast<long>(index), MakeThermalView());
    return true;
}

bool CxImage::ReCalcROI() {
    if (!IsThermalImage()) {
        return false;
    }
    m_rois.ReCalcROI(MakeThermalView());
    return true;
}

// False for non-thermal images as well as when the list cannot measure the ROI.
bool CxImage::ReCalcROI(ROI_ELEM* roi) {
    return IsThermalImage() && m_rois.ReCalcROI(roi, MakeThermalView());
}

bool CxImage::UpdateROINoteTemp(long index) {
    return IsThermalImage() && m_rois.UpdateROINoteTemp(index, MakeThermalView(), dllVar.decimals);
}

long CxImage::ROICaptured2Select(bool add) {
    FitSelection();
    return m_rois.ROICaptured2Select(add, m_selection);
}

bool CxImage::SelectionClear(std::uint8_t level) {
    FitSelection();
    return m_selection.SelectionClear(level);
}

bool CxImage::SelectionDelete() {
    return m_selection.SelectionDelete();
}

bool CxImage::SelectionAddPolygon(const POINT* points, long n, std::uint8_t level) {
    FitSelection();
    return m_selection.SelectionAddPolygon(points, n, level);
}

bool CxImage::SelectionAddEllipse(RECT box, std::uint8_t level) {
    FitSelection();
    return m_selection.SelectionAddEllipse(box, level);
}

bool CxImage::SelectionAddPixel(long x, long y, std::uint8_t level) {
    FitSelection();
    return m_selection.SelectionAddPixel(x, y, level);
}

// Being const, it cannot fit the mask, so a mask of another size gives false instead. Count is
// written before the empty check, so it reads 0 when no selected pixel has a temperature.
bool CxImage::GetThermalStatSel(double* max, double* min, double* mean, double* dev,
                                double* count) const {
    if (!IsThermalImage() || !m_selection.SelectionIsValid() ||
        m_selection.GetWidth() != static_cast<long>(m_width) ||
        m_selection.GetHeight() != static_cast<long>(m_height)) {
        return false;
    }
    std::vector<POINT> pixels;
    for (long y = 0; y < static_cast<long>(m_height); ++y) {
        for (long x = 0; x < static_cast<long>(m_width); ++x) {
            if (m_selection.IsInside(x, y) && GetThermalValue(x, y) > kNoValueLimit) {
                pixels.push_back({x, y});
            }
        }
    }
    if (count) {
        *count = static_cast<double>(pixels.size());
    }
    return !pixels.empty() && GetThermalStat(pixels, max, min, mean, dev);
}

namespace {

// The pixel of least `cost` among those with a temperature, visited from the
// top row down so that ties go to the pixel nearest the top left.
template <class Cost>
bool BestPixel(const CxImage& image, bool inSelection, Cost cost, long* x, long* y) {
    // Fails without a temperature layer, without output pointers, or when a selection is asked for
    // and none is valid.
    const float* t = image.GetThermalData();
    if (!t || !x || !y || (inSelection && !image.SelectionIsValid()))
        return false;
    const long w = static_cast<long>(image.GetWidth());
    const long h = static_cast<long>(image.GetHeight());
    bool found = false;
    double best = 0;
    for (long top = 0; top < h; ++top) {
        const long row = h - 1 - top;
        const float* line = t + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
        for (long col = 0; col < w; ++col) {
            const float v = line[col];
            if (!(v > CxImage::kNoValueLimit) ||
                (inSelection && !image.SelectionIsInside(col, row)))
                continue;
            const double c = cost(v);
            if (!found || c < best) {
                found = true;
                best = c;
                *x = col;
                *y = top;
            }
        }
    }
    return found;
}

} // namespace

// Negating the temperature turns the least cost into the hottest pixel.
bool CxImage::GetXYMaxTemp(long* x, long* y) const {
    return BestPixel(
        *this, false, [](float v) { return -double(v); }, x, y);
}

bool CxImage::GetXYMinTemp(long* x, long* y) const {
    return BestPixel(
        *this, false, [](float v) { return double(v); }, x, y);
}

// The pixel whose temperature lies closest to t. For t = 30, a pixel at 29.5 (cost 0.5) wins over
// one at 30.8 (cost 0.8).
bool CxImage::GetXYTemp(double t, long* x, long* y) const {
    return BestPixel(
        *this, false, [t](float v) { return std::abs(v - t); }, x, y);
}

// As above, but pixels outside a valid selection are skipped.
bool CxImage::GetXYTempSelect(double t, long* x, long* y) const {
    return BestPixel(
        *this, true, [t](float v) { return std::abs(v - t); }, x, y);
}

bool CxImage::IsGeorefOn() const {
    return ::IsGeorefOn(m_quva.get());
}

double CxImage::GetScaleZoom() const {
    return ::GetScaleZoom(m_quva.get());
}

bool CxImage::Is_ORX_ExtImage() const {
    return m_quva && m_quva->GetWallSide() == 2;
}

bool CxImage::Is_ORX_IntImage() const {
    return m_quva && m_quva->GetWallSide() == 1;
}

void CxImage::SetZero_GeoRef() {
    ::SetZero_GeoRef(m_quva.get());
}

bool CxImage::Pix2Pos(double x, double y, double& px, double& py) const {
    return ::Pix2Pos(m_quva.get(), static_cast<long>(m_height), x, y, px, py);
}

bool CxImage::DrawPixSelect(std::uint32_t colour) {
    PictureView p = MakePictureView();
    return p.IsValid() && m_selection.DrawPixSelect(p, colour);
}

bool CxImage::DrawLine(long x0, long x1, long y0, long y1, std::uint32_t colour) {
    PictureView p = MakePictureView();
    if (!p.IsValid()) {
        // Fail's result is returned, so the caller sees false with the message recorded.
        return Fail("lines are drawn on 8, 24 or 32-bit pictures only");
    }
    ::DrawLine(p, x0, x1, y0, y1, colour);
    return true;
}

bool CxImage::DrawEllipse(long x0, long x1, long y0, long y1, std::uint32_t colour) {
    PictureView p = MakePictureView();
    if (!p.IsValid()) {
        return Fail("ellipses are drawn on 8, 24 or 32-bit pictures only");
    }
    ::DrawEllipse(p, x0, x1, y0, y1, colour);
    return true;
}

bool CxImage::DrawFrame(std::uint32_t colour, RECT box, int thickness) {
    PictureView p = MakePictureView();
    if (!p.IsValid()) {
        return Fail("frames are drawn on 8, 24 or 32-bit pictures only");
    }
    ::DrawFrame(p, box, colour, thickness);
    return true;
}

bool CxImage::DrawROI(long index, double factor) {
    const ROI_ELEM* roi = m_rois.GetROI(index);
    PictureView p = MakePictureView();
    if (!roi || !p.IsValid()) {
        return false;
    }
    ::DrawROI(p, *roi, factor);
    return true;
}

// A negative index draws every ROI through the list helper. Otherwise only the ROI that GetROI
// finds for the index with ROI_TAREA is drawn, and none found gives false.
bool CxImage::DrawTAROI_Only(long taIndex, double factor) {
    PictureView p = MakePictureView();
    if (!p.IsValid()) {
        return false;
    }
    if (taIndex < 0) {
        ::DrawTAROI_Only(p, m_rois, factor);
        return true;
    }
    const ROI_ELEM* roi = m_rois.GetROI(taIndex, ROI_TAREA);
    if (!roi) {
        return false;
    }
    ::DrawROI(p, *roi, factor);
    return true;
}

void CxImage::InitTextInfo(tagCxTextInfo* info) {
    ::InitTextInfo(info);
}

// The drawing helper's own message is kept when it gives one.
bool CxImage::DrawStringEx(long x, long y, const tagCxTextInfo* info) {
    if (!info) {
        return Fail("no text to draw");
    }
    PictureView p = MakePictureView();
    std::string error;
    if (!::DrawStringEx(p, x, y, info, &error)) {
        return Fail(error.empty() ? "the text could not be drawn" : error);
    }
    return true;
}

// Working copies for ReadZYK; LoadZYK swaps them into the image only after the whole read has
// succeeded.
struct CxImage::ZykRead {
    RoiList rois;
    ThermPal palette;
    std::int32_t typeFile = 0;
    std::unique_ptr<QUVA_DATA> quva;
    std::string mixFile;
    ZykMix mix;
};

// Const: LoadZYK writes only into read, whose fields start as copies of the image's current state,
// so parts the file leaves out keep their present values.
bool CxImage::ReadZYK(std::span<const std::uint8_t> bytes, bool analysisOnly, bool keepPalette,
                      ZykRead& read, std::string& why) const {
    // Read into copies: a refused file, or emissivity and background the
    // temperatures cannot follow, leave the image as it was.
    read.rois = m_rois;
    read.palette = m_thermPal;
    read.typeFile = m_typeFile;
    // A deep copy, so the reader writes into the copy and never into the image's own record.
    read.quva = m_quva ? std::make_unique<QUVA_DATA>(*m_quva) : nullptr;
    ZykTarget target;
    target.width = m_width;
    target.height = m_height;
    target.quva = read.quva.get();
    target.palette = &read.palette;
    target.rois = &read.rois;
    target.thermalFileType = &read.typeFile;
    target.mixFile = &read.mixFile;
    target.mix = &read.mix;
    if (!::LoadZYK(bytes, analysisOnly, keepPalette, target, why))
        return false;
    // The limits match MakeTempC's: emissivity in (0, 1] and a background above absolute zero. For
    // example, emissivity 0 or a background of -300 refuses the file.
    if (IsThermalImage() && read.quva) {
        const double e = read.quva->GetEmissivity(), b = read.quva->GetAmbientTemp();
        if (!std::isfinite(e) || e <= 0.0 || e > 1.0 || !std::isfinite(b) || b <= -273.15) {
            why = "analysis file holds an unusable emissivity or background temperature";
            return false;
        }
    }
    return true;
}

// A trial read whose result is thrown away; it only tells whether the bytes would load and, if
// not, why.
bool CxImage::ReadsAsAnalysis(std::span<const std::uint8_t> bytes, std::string& why) const {
    ZykRead read;
    return ReadZYK(bytes, false, false, read, why);
}

bool CxImage::LoadZYK(const std::string& path, bool analysisOnly, bool keepPalette) {
    std::vector<std::uint8_t> bytes;
    ZykRead read;
    std::string error;
    if (!ReadZykFile(path, bytes, error) ||
        !ReadZYK(bytes, analysisOnly, keepPalette, read, error)) {
        return Fail(error);
    }
    // Swapping a second time puts every member and its copy back where they were.
    const auto swap = [&] {
        std::swap(m_rois, read.rois);
        std::swap(m_thermPal, read.palette);
        std::swap(m_typeFile, read.typeFile);
        std::swap(m_quva, read.quva);
    };
    swap();
    // CheckRecalcEmiss compares the file's emissivity and background, now in m_quva, with those
    // the temperatures were computed with, and recomputes when they differ.
    if (!CheckRecalcEmiss()) {
        // The message is taken before the swap back, which restores the previous state.
        const std::string why = m_lastError;
        swap();
        return Fail(why);
    }
    const std::string& mixFile = read.mixFile;
    const ZykMix& mix = read.mix;
    // The linked visible picture may have moved away: the analysis data
    // stand without it, and the link is kept for the next save.
    if (!mixFile.empty() && mixFile != m_fusion.GetMixFile()) {
        if (!AddMixFile(mixFile)) {
            m_fusion.Clear();
            m_fusion.SetMixFile(mixFile);
        }
    }
    // Files from before the blend was kept leave the placement the link got.
    if (mix.present) {
        m_fusion.SetGeometry(mix.geometry);
        m_fusion.SetRange(mix.low, mix.high);
        m_fusion.SetType(mix.type);
        m_fusion.SetPoints(mix.points);
    }
    return true;
}

// The bytes go to the path ZykPathFor derives from the given one, written atomically.
bool CxImage::SaveZYK(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!GetZYKBytes(bytes))
        return false;
    std::string error;
    return WriteFileAtomically(ZykPathFor(path), bytes.data(), bytes.size(), error) || Fail(error);
}

bool CxImage::GetZYKBytes(std::vector<std::uint8_t>& bytes) {
    // A local copy, so that writing through target cannot change the image's own file type.
    std::int32_t typeFile = m_typeFile;
    ZykTarget target;
    target.width = m_width;
    target.height = m_height;
    target.quva = m_quva.get();
    target.palette = &m_thermPal;
    target.rois = &m_rois;
    target.thermalFileType = &typeFile;
    std::string mixFile = m_fusion.GetMixFile();
    target.mixFile = &mixFile;
    ZykMix mix;
    // The blend settings are saved whenever there is a mixed base or a link, even an unused one.
    if (IsWithMixBaseOrJpg() || !mixFile.empty()) {
        mix.present = true;
        mix.geometry = m_fusion.GetGeometry();
        mix.low = m_fusion.GetRangeLow();
        mix.high = m_fusion.GetRangeHigh();
        mix.type = m_fusion.GetType();
        mix.points = m_fusion.GetPoints();
    }
    target.mix = &mix;
    std::string error;
    return ::ZykBytes(target, bytes, error) || Fail(error);
}

bool CxImage::ExportThermo(const std::string& path, int mode) {
    if (!IsThermalImage()) {
        return Fail("not a thermal image");
    }
    std::string error;
    return ::ExportThermo(path, mode, MakeThermalView(), m_quva.get(), error) || Fail(error);
}

// Leaves an image alone if it is invalid or already has two or more lines each way. For 320x240:
// left 80, right 239, bottom 60, top 179. The horizontal lines run top-left to top-right and
// bottom-left to bottom-right; the vertical lines run top-left to bottom-left and top-right to
// bottom-right.
void CxImage::InitArc(ASF& asf) const {
    if (!IsValid() || (asf.horizontal.count >= 2 && asf.vertical.count >= 2))
        return;
    const long left = long(m_width / 4), right = long(m_width - 1 - m_width / 4);
    const long bottom = long(m_height / 4), top = long(m_height - 1 - m_height / 4);
    // Corner order: top-left, top-right, bottom-left, bottom-right.
    const POINT c[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    asf.horizontal.count = 2;
    asf.horizontal.start[0] = c[0];
    asf.horizontal.end[0] = c[1];
    asf.horizontal.start[1] = c[2];
    asf.horizontal.end[1] = c[3];
    asf.vertical.count = 2;
    asf.vertical.start[0] = c[0];
    asf.vertical.start[1] = c[1];
    asf.vertical.end[0] = c[2];
    asf.vertical.end[1] = c[3];
}
