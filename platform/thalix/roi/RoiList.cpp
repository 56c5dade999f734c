/*
 * Keeps ROIs by value in a vector, where an index is a position. Inserting or erasing may move
 * elements, so pointers from At or GetROI hold only until the list changes. Adding checks point
 * counts, coordinates, kinds and emissivity. ReCalcROI walks the ROI's pixels with the shared
 * geometry functions and flips each row before reading a temperature, since points count rows from
 * the top and ThermalView from the bottom. CalcROI_LenArea turns pixel sizes into metres through
 * the georeference scale, and ROICaptured2Select feeds captured shapes into a Selection.
 */
#include "platform/thalix/roi/RoiList.h"

#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/GeoRef.h"
#include "platform/thalix/roi/RoiGeometry.h"
#include "platform/thalix/roi/Selection.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

// Balances radiance as fourth powers of kelvin temperatures: the signal implied by the image
// emissivity and the reflected temperature is solved again for the ROI emissivity. When t equals
// the reflected temperature the signal is that temperature's alone, so t comes back unchanged.
double RecalcForEmissivity(double t, double imageEmissivity, double roiEmissivity,
                           double reflected) {
    // Non-positive or NaN emissivities, or two equal ones, leave t as it is.
    if (!(imageEmissivity > 0.0) || !(roiEmissivity > 0.0) || imageEmissivity == roiEmissivity)
        return t;
    const double k = 273.15;
    const double w =
        imageEmissivity * std::pow(t + k, 4) + (1.0 - imageEmissivity) * std::pow(reflected + k, 4);
    const double obj = (w - (1.0 - roiEmissivity) * std::pow(reflected + k, 4)) / roiEmissivity;
    // When no positive signal is left for the object the result is NaN, which ReCalcROI's
    // accumulation skips.
    if (!(obj > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    return std::pow(obj, 0.25) - k;
}

std::string FormatTemp(double t, int decimals) {
    char buf[64];
    // decimals is clamped to 0..2, so 21.456 with 5 gives "21.46"; a conversion failure gives "0".
    const auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed,
                                 std::clamp(decimals, 0, 2));
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0");
}

namespace {
bool Matches(const ROI_ELEM& r, long kind, bool onlyActive) {
    return (kind == 0 || r.m_kind == kind) && (!onlyActive || r.m_active == 1);
}

RECT Normalised(const RECT& b) {
    return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
            std::max(b.top, b.bottom)};
}

// Builds five points from the box's corners as given, not normalised, ending where they start so
// the outline is closed.
std::vector<POINT> BoxPoints(const RECT& b) {
    return {{b.left, b.top},
            {b.right, b.top},
            {b.right, b.bottom},
            {b.left, b.bottom},
            {b.left, b.top}};
}

// Coordinates that would overflow the pixel walks are refused outright.
bool SaneCoord(long v) {
    return v > -(1L << 24) && v < (1L << 24);
}

// Needs at least one point, which both callers ensure. Example: point (10, 20) gets its label at
// (14, 24); other kinds get it at the top-left of their points' bounding box.
void SetDefaultLabel(ROI_ELEM& r) {
    long x = r.m_points.front().x, y = r.m_points.front().y;
    if (r.m_kind == ROI_POINT) {
        x += 4;
        y += 4;
    } else {
        for (const POINT& p : r.m_points) {
            x = std::min(x, p.x);
            y = std::min(y, p.y);
        }
    }
    r.m_text.x = static_cast<std::int32_t>(x);
    r.m_text.y = static_cast<std::int32_t>(y);
}
} // namespace

ROI_ELEM* RoiList::At(long index) {
    return index >= 0 && static_cast<std::size_t>(index) < m_rois.size()
               ? &m_rois[static_cast<std::size_t>(index)]
               : nullptr;
}

long RoiList::GetNumROI(int kind, bool onlyActive) const {
    return static_cast<long>(std::count_if(m_rois.begin(), m_rois.end(), [&](const ROI_ELEM& r) {
        return Matches(r, kind, onlyActive);
    }));
}

const ROI_ELEM* RoiList::GetROI(long index, long kind, bool onlyActive) const {
    // The index counts only matching ROIs: kind 3 with index 1 finds the second closed polyline.
    if (index < 0)
        return nullptr;
    for (const ROI_ELEM& r : m_rois)
        if (Matches(r, kind, onlyActive) && index-- == 0)
            return &r;
    return nullptr;
}

ROI_ELEM* RoiList::GetROI(long index, long kind, bool onlyActive) {
    // Reuses the const search; the result points into this non-const list.
    return const_cast<ROI_ELEM*>(std::as_const(*this).GetROI(index, kind, onlyActive));
}

long RoiList::IndexOf(const ROI_ELEM* roi) const {
    // Compares by address, so only a pointer into the list's current storage is found.
    for (std::size_t i = 0; i < m_rois.size(); ++i)
        if (&m_rois[i] == roi)
            return static_cast<long>(i);
    return -1;
}

ROI_ELEM* RoiList::GetROINext(const ROI_ELEM* prev) {
    // Null starts at the first ROI; the last ROI, or a pointer not in the list, gives null.
    if (!prev)
        return At(0);
    const long i = IndexOf(prev);
    return i < 0 ? nullptr : At(i + 1);
}

long RoiList::AddROI(const ROI_ELEM& roi) {
    // Limits the list to kMaxRois ROIs and each ROI to 1 to kMaxPoints points; coordinates are not
    // checked in this overload. The ROI is copied and its new index returned.
    if (m_rois.size() >= kMaxRois || roi.m_points.empty() ||
        roi.m_points.size() > ROI_ELEM::kMaxPoints)
        return -1;
    m_rois.push_back(roi);
    return static_cast<long>(m_rois.size() - 1);
}

long RoiList::AddROI(long n, const POINT* points) {
    if (!points || n < 1 || static_cast<std::size_t>(n) > ROI_ELEM::kMaxPoints)
        return -1;
    ROI_ELEM r;
    r.m_points.assign(points, points + n);
    for (const POINT& p : r.m_points)
        if (!SaneCoord(p.x) || !SaneCoord(p.y))
            return -1;
    const POINT& a = r.m_points.front();
    const POINT& b = r.m_points.back();
    // Example: A, B, C, A becomes a closed polyline, while A, B, A, with only three points, stays
    // a line.
    if (n == 1)
        r.m_kind = ROI_POINT;
    else if (n >= 4 && a.x == b.x && a.y == b.y)
        r.m_kind = ROI_PLINE;
    else
        r.m_kind = ROI_LINE;
    SetDefaultLabel(r);
    return AddROI(r);
}

long RoiList::AddROI(const RECT& box, bool ellipse, double emissivity) {
    const RECT n = Normalised(box);
    int kind = ROI_RECT;
    // Circle when the normalised box is as wide as it is high: (10, 10)-(30, 30) is a circle, (10,
    // 10)-(30, 31) an ellipse.
    if (ellipse)
        kind = (n.right - n.left) == (n.bottom - n.top) ? ROI_CIRCLE : ROI_ELLIPSE;
    return AddROI(box, ellipse, kind, emissivity);
}

long RoiList::AddROI(const RECT& box, bool ellipse, int kind, double emissivity) {
    if (kind != ROI_RECT && kind != ROI_ELLIPSE && kind != ROI_CIRCLE && kind != ROI_TAREA)
        return -1;
    // The ellipse flag needs an ellipse kind; an ellipse kind without the flag still passes.
    if (ellipse && kind != ROI_ELLIPSE && kind != ROI_CIRCLE)
        return -1;
    if (!SaneCoord(box.left) || !SaneCoord(box.right) || !SaneCoord(box.top) ||
        !SaneCoord(box.bottom))
        return -1;
    ROI_ELEM r;
    r.m_kind = static_cast<std::int16_t>(kind);
    // m_rect is normalised, while the points keep the corners in the order given.
    r.m_rect = Normalised(box);
    r.m_points = BoxPoints(box);
    r.m_emiss = emissivity < 0.0 ? -1.0 : emissivity;
    SetDefaultLabel(r);
    // Checked after the ROI is built but before it is added. A negative value means the image's
    // emissivity; any other value must lie in (0, 1].
    if (emissivity >= 0.0 && !(emissivity > 0.0 && emissivity <= 1.0))
        return -1;
    return AddROI(r);
}

bool RoiList::DelROI(long index) {
    if (!At(index))
        return false;
    m_rois.erase(m_rois.begin() + index);
    return true;
}

void RoiList::FreeROI() {
    m_rois.clear();
}

// Unlike FreeROI, also asks the vector to give back its storage.
void RoiList::DestroyROI() {
    m_rois.clear();
    m_rois.shrink_to_fit();
}

bool RoiList::ReCalcROI(ROI_ELEM* roi, const ThermalView& view) const {
    // False for no ROI, an invalid view, no points or an unknown kind; true even when no pixel was
    // measured.
    if (!roi || !view.IsValid() || roi->m_points.empty())
        return false;
    const long w = view.width, h = view.height;
    const double e = roi->m_emiss;
    auto value = [&](long x, long yTop) -> double {
        // Example: with height 240, a point in top row 0 reads view row 239.
        double t = view.at(static_cast<int>(x), static_cast<int>(h - 1 - yTop));
        // Corrects only for a positive ROI emissivity that differs from the image's; view.recalc,
        // when set, is used instead of the built-in formula.
        if (e > 0.0 && e != view.emissivity)
            t = view.recalc ? view.recalc(t, e)
                            : RecalcForEmissivity(t, view.emissivity, e, view.reflected);
        return t;
    };
    double sum = 0.0, sum2 = 0.0, mx = -std::numeric_limits<double>::infinity(),
           mn = std::numeric_limits<double>::infinity();
    long count = 0;
    auto take = [&](double t) {
        // Non-finite values, such as NaN from the correction, neither count nor set the extremes.
        if (!std::isfinite(t))
            return;
        sum += t;
        sum2 += t * t;
        mx = std::max(mx, t);
        mn = std::min(mn, t);
        ++count;
    };
    // Only lines refill the profile; every other kind leaves it empty.
    roi->m_profile.segments.clear();
    const auto& p = roi->m_points;
    switch (roi->m_kind) {
    case ROI_POINT:
        if (p[0].x >= 0 && p[0].y >= 0 && p[0].x < w && p[0].y < h)
            take(value(p[0].x, p[0].y));
        break;
    case ROI_LINE:
        // Segments past kMaxSegments are skipped for both profile and statistics.
        for (std::size_t i = 1;
             i < p.size() &&
             roi->m_profile.segments.size() < static_cast<std::size_t>(ROI_PROFILE::kMaxSegments);
             ++i) {
            std::vector<float> seg;
            bool first = true;
            ForEachLinePixel(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, w, h, [&](long x, long y) {
                const double t = value(x, y);
                seg.push_back(static_cast<float>(t));
                // The joint pixel belongs to both segments but counts once.
                if (!(first && i > 1 && x == p[i - 1].x && y == p[i - 1].y))
                    take(t);
                first = false;
            });
            roi->m_profile.segments.push_back(std::move(seg));
        }
        // A one-point line has no segment, so its point is read directly.
        if (p.size() == 1)
            take(value(p[0].x, p[0].y));
        break;
    case ROI_PLINE:
        ForEachPolygonPixel(p.data(), p.size(), w, h, [&](long x, long y) { take(value(x, y)); });
        break;
    case ROI_RECT:
    case ROI_TAREA:
        // Boxes and ellipses use m_rect, not the points.
        ForEachRectPixel(roi->m_rect.left, roi->m_rect.top, roi->m_rect.right, roi->m_rect.bottom,
                         w, h, [&](long x, long y) { take(value(x, y)); });
        break;
    case ROI_ELLIPSE:
    case ROI_CIRCLE:
        ForEachEllipsePixel(roi->m_rect.left, roi->m_rect.top, roi->m_rect.right,
                            roi->m_rect.bottom, w, h, [&](long x, long y) { take(value(x, y)); });
        break;
    default:
        return false;
    }
    roi->m_numPixels = static_cast<std::int32_t>(count);
    // When nothing was measured, the fields get the sentinels and a zero pixel count, and the call
    // still succeeds.
    if (count == 0) {
        roi->m_max = roi->m_min = roi->m_mean = kRoiNoValue;
        roi->m_dev = 0.0;
        return true;
    }
    const double mean = sum / static_cast<double>(count);
    roi->m_max = mx;
    roi->m_min = mn;
    roi->m_mean = mean;
    // Population deviation from the running sums, kept non-negative against rounding: values 1 and
    // 3 give mean 2 and 5 - 4 = 1, so a deviation of 1.
    roi->m_dev = std::sqrt(std::max(0.0, sum2 / static_cast<double>(count) - mean * mean));
    return true;
}

bool RoiList::ReCalcROI(long index, const ThermalView& view) {
    return ReCalcROI(At(index), view);
}

void RoiList::ReCalcROI(const ThermalView& view) {
    for (ROI_ELEM& r : m_rois)
        ReCalcROI(&r, view);
}

bool RoiList::CalcROI_LenArea(long index, const QUVA_DATA* q) {
    ROI_ELEM* r = At(index);
    if (!r)
        return false;
    // Resets both first, so without a scale both stay unknown and the call still returns true.
    r->m_length = r->m_area = -1.0;
    const double ppm = GetScaleZoom(q);
    if (ppm <= 0.0 || r->m_points.empty())
        return true;
    const auto& p = r->m_points;
    double perimeter = 0.0;
    // Path length through the points as stored; it includes a closing edge only when the last
    // point repeats the first.
    for (std::size_t i = 1; i < p.size(); ++i)
        perimeter += std::hypot(static_cast<double>(p[i].x - p[i - 1].x),
                                static_cast<double>(p[i].y - p[i - 1].y));
    // Box sizes are right - left, not pixel counts: a 0..100 by 0..50 box at 10 pixels per metre
    // gives 50 m² and 30 m.
    const double w = static_cast<double>(r->m_rect.right - r->m_rect.left);
    const double h = static_cast<double>(r->m_rect.bottom - r->m_rect.top);
    switch (r->m_kind) {
    case ROI_LINE:
        r->m_length = perimeter / ppm;
        break;
    case ROI_PLINE: {
        double s = 0.0;
        // Shoelace sum with wrap-around: (0,0), (10,0), (10,10), (0,10) gives 200, half of that is
        // 100 square pixels, which is 1 m² at 10 pixels per metre.
        for (std::size_t i = 0; i < p.size(); ++i) {
            const POINT& a = p[i];
            const POINT& b = p[(i + 1) % p.size()];
            s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        r->m_area = std::fabs(s) / 2.0 / (ppm * ppm);
        r->m_length = perimeter / ppm;
        break;
    }
    case ROI_RECT:
    case ROI_TAREA:
        r->m_area = w * h / (ppm * ppm);
        r->m_length = 2.0 * (w + h) / ppm;
        break;
    case ROI_ELLIPSE:
    case ROI_CIRCLE: {
        const double a = w / 2.0 / ppm, b = h / 2.0 / ppm;
        r->m_area = std::numbers::pi * a * b;
        // Ramanujan's approximation of the ellipse perimeter; with a equal to b it gives 6a - 4a =
        // 2a, so exactly 2πa.
        r->m_length = std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
        break;
    }
    default:
        break;
    }
    return true;
}

bool RoiList::SetROIEmiss(long index, double emissivity) {
    ROI_ELEM* r = At(index);
    // NaN, 0 and values above 1 are refused; any negative value becomes -1, the image's
    // emissivity.
    if (!r || std::isnan(emissivity) || emissivity == 0.0 || emissivity > 1.0)
        return false;
    r->m_emiss = emissivity < 0.0 ? -1.0 : emissivity;
    return true;
}

bool RoiList::SetROINote(long index, const char* note) {
    ROI_ELEM* r = At(index);
    if (!r)
        return false;
    // A null note clears the name; a longer note is cut without any failure reported.
    r->m_text.SetText(note ? std::string_view(note) : std::string_view{});
    return true;
}

bool RoiList::SetROIColor(long index, std::uint32_t colour) {
    ROI_ELEM* r = At(index);
    if (!r)
        return false;
    // Keeps the three colour bytes and clears the top byte.
    r->m_color = colour & 0xFFFFFF;
    return true;
}

bool RoiList::SetROIActive(long index, short active) {
    ROI_ELEM* r = At(index);
    if (!r)
        return false;
    r->m_active = active ? 1 : 0;
    return true;
}

bool RoiList::SetROIText(long index, const ROI_TEXT* text) {
    ROI_ELEM* r = At(index);
    if (!r || !text)
        return false;
    r->m_text = *text;
    // Forces a terminating zero whatever the caller's buffer held.
    r->m_text.text[ROI_TEXT::kTextSize - 1] = 0;
    return true;
}

bool RoiList::SetROITextAttr(long index, const ROI_TEXT* text) {
    ROI_ELEM* r = At(index);
    if (!r || !text)
        return false;
    // Takes the drawing attributes only; position and name stay the ROI's own.
    ROI_TEXT t = *text;
    t.x = r->m_text.x;
    t.y = r->m_text.y;
    std::copy(std::begin(r->m_text.text), std::end(r->m_text.text), std::begin(t.text));
    r->m_text = t;
    return true;
}

bool RoiList::SetRoiCaptured(long index, short captured) {
    ROI_ELEM* r = At(index);
    if (!r)
        return false;
    r->m_captured = captured ? 1 : 0;
    return true;
}

short RoiList::GetROICaptured(long index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_rois.size()
               ? m_rois[static_cast<std::size_t>(index)].m_captured
               : 0;
}

long RoiList::GetNumROICaptured() const {
    return static_cast<long>(std::count_if(m_rois.begin(), m_rois.end(),
                                           [](const ROI_ELEM& r) { return r.m_captured != 0; }));
}

void RoiList::SetROICaptOff() {
    for (ROI_ELEM& r : m_rois)
        r.m_captured = 0;
}

long RoiList::ROICaptured2Select(bool add, Selection& sel) const {
    // The size is read before SelectionDelete; a call without add clears the selection first.
    const long w = sel.GetWidth(), h = sel.GetHeight();
    if (!add)
        sel.SelectionDelete();
    // With nothing captured, the selection is left as it is now and its count returned.
    if (GetNumROICaptured() == 0)
        return sel.GetCount();
    // An invalid selection is cleared to 0 before adding; 0 is returned when that fails.
    if (!sel.SelectionIsValid() && !sel.SelectionClear(0))
        return 0;
    for (const ROI_ELEM& r : m_rois) {
        if (!r.m_captured || r.m_points.empty())
            continue;
        // Selection rows count from the bottom, ROI rows from the top.
        auto flip = [&](long y) { return h - 1 - y; };
        switch (r.m_kind) {
        case ROI_POINT:
            sel.SelectionAddPixel(r.m_points[0].x, flip(r.m_points[0].y));
            break;
        case ROI_LINE:
            for (std::size_t i = 1; i < r.m_points.size(); ++i)
                ForEachLinePixel(r.m_points[i - 1].x, flip(r.m_points[i - 1].y), r.m_points[i].x,
                                 flip(r.m_points[i].y), w, h,
                                 [&](long x, long y) { sel.SelectionAddPixel(x, y); });
            break;
        case ROI_PLINE: {
            std::vector<POINT> pts = r.m_points;
            for (POINT& p : pts)
                p.y = flip(p.y);
            sel.SelectionAddPolygon(pts.data(), static_cast<long>(pts.size()));
            break;
        }
        case ROI_RECT:
        case ROI_TAREA:
            // After the flip, top is the larger row; the box is passed without reordering.
            sel.SelectionAddRect(
                {r.m_rect.left, flip(r.m_rect.top), r.m_rect.right, flip(r.m_rect.bottom)});
            break;
        case ROI_ELLIPSE:
        case ROI_CIRCLE:
            sel.SelectionAddEllipse(
                {r.m_rect.left, flip(r.m_rect.top), r.m_rect.right, flip(r.m_rect.bottom)});
            break;
        default:
            break;
        }
    }
    return sel.GetCount();
}

std::string RoiList::GetStrROICaptured() const {
    std::string out;
    for (std::size_t i = 0; i < m_rois.size(); ++i) {
        const ROI_ELEM& r = m_rois[i];
        if (!r.m_captured)
            continue;
        // Writes one line per captured ROI, numbered by list position, such as "3 RECT Roof".
        out += std::to_string(i + 1);
        out += ' ';
        out += RoiKindName(r.m_kind);
        const std::string name = r.GetName();
        if (!name.empty())
            out += ' ' + name;
        out += '\n';
    }
    return out;
}

bool RoiList::MoveROI_relXY(long index, long dx, long dy) {
    ROI_ELEM* r = At(index);
    // Only the offsets are range-checked, not the moved coordinates.
    if (!r || !SaneCoord(dx) || !SaneCoord(dy))
        return false;
    for (POINT& p : r->m_points) {
        p.x += dx;
        p.y += dy;
    }
    r->m_rect = {r->m_rect.left + dx, r->m_rect.top + dy, r->m_rect.right + dx,
                 r->m_rect.bottom + dy};
    r->m_text.x = static_cast<std::int32_t>(r->m_text.x + dx);
    r->m_text.y = static_cast<std::int32_t>(r->m_text.y + dy);
    return true;
}

bool RoiList::MoveROIPtXY(long index, long x, long y) {
    ROI_ELEM* r = At(index);
    if (!r || r->m_kind != ROI_POINT || r->m_points.empty())
        return false;
    // Turns the absolute target into an offset from the first point, so box and label move with
    // it.
    return MoveROI_relXY(index, x - r->m_points[0].x, y - r->m_points[0].y);
}

namespace {
void MirrorOne(ROI_ELEM& r, long width, long height, bool vertical) {
    for (POINT& p : r.m_points) {
        if (vertical)
            p.y = height - 1 - p.y;
        else
            p.x = width - 1 - p.x;
    }
    if (vertical) {
        // The edges swap so the box stays normalised: height 100 with top 10 and bottom 20 gives
        // top 79 and bottom 89.
        r.m_rect = {r.m_rect.left, height - 1 - r.m_rect.bottom, r.m_rect.right,
                    height - 1 - r.m_rect.top};
        r.m_text.y = static_cast<std::int32_t>(height - 1 - r.m_text.y);
    } else {
        r.m_rect = {width - 1 - r.m_rect.right, r.m_rect.top, width - 1 - r.m_rect.left,
                    r.m_rect.bottom};
        r.m_text.x = static_cast<std::int32_t>(width - 1 - r.m_text.x);
    }
}
} // namespace

void RoiList::MirrorROI(long width, long height, bool vertical) {
    for (ROI_ELEM& r : m_rois)
        MirrorOne(r, width, height, vertical);
}

bool RoiList::MirrorOneROI(long index, long width, long height, bool vertical) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_rois.size())
        return false;
    MirrorOne(m_rois[static_cast<std::size_t>(index)], width, height, vertical);
    return true;
}

// Distance is measured to the nearest point or segment. Inside a closed polyline or a shape's box
// it is 0, so the corners of an ellipse's box count as inside. Ties keep the earlier ROI, and -1
// means no ROI has points.
long RoiList::FindROINear(long x, long y) const {
    long best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m_rois.size(); ++i) {
        const ROI_ELEM& r = m_rois[i];
        const auto& p = r.m_points;
        if (p.empty())
            continue;
        double d = std::hypot(static_cast<double>(x - p[0].x), static_cast<double>(y - p[0].y));
        for (std::size_t k = 1; k < p.size(); ++k)
            d = std::min(d, DistanceToSegment(x, y, p[k - 1].x, p[k - 1].y, p[k].x, p[k].y));
        if (r.m_kind == ROI_PLINE && PointInPolygon(p.data(), p.size(), x, y))
            d = 0.0;
        if ((r.m_kind == ROI_RECT || r.m_kind == ROI_TAREA || r.m_kind == ROI_ELLIPSE ||
             r.m_kind == ROI_CIRCLE) &&
            x >= r.m_rect.left && x <= r.m_rect.right && y >= r.m_rect.top && y <= r.m_rect.bottom)
            d = 0.0;
        if (d < bestD) {
            bestD = d;
            best = static_cast<long>(i);
        }
    }
    return best;
}

bool RoiList::UpdateROINoteTemp(long index, const ThermalView& view, int decimals) {
    ROI_ELEM* r = At(index);
    if (!r || !ReCalcROI(r, view))
        return false;
    // Only points get their note rewritten; other kinds just recalculate.
    if (r->m_kind != ROI_POINT)
        return true;
    const std::string old = r->GetName();
    // Keeps everything up to and including the first colon: "Spot:21.3" becomes "Spot:" plus the
    // new maximum.
    const auto colon = old.find(':');
    const std::string prefix =
        colon == std::string::npos ? std::string() : old.substr(0, colon + 1);
    // Maxima at or below -300, as kRoiNoValue is, get the fixed text instead.
    const std::string value = r->m_max > -300.0 ? FormatTemp(r->m_max, decimals) : "non valido";
    r->m_text.SetText(prefix + value);
    return true;
}
