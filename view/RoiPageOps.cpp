/*
 * Turns the view's selection, the image's temperature extremes and typed values into ROIs on a
 * CxImage, then styles and labels them. Each new ROI gets its colour and text attributes through
 * ApplyStyle. Point ROIs get a note from roigrid::PointNoteText, built from a prefix and a
 * measured temperature. Each point also carries a tracking flag set when it is created: 1 for
 * hottest, -1 for coldest, 0 for fixed. UpdatePointNotes reads that flag on later refreshes to
 * move the point. Every public operation except EditEmissivity returns early, doing nothing, on an
 * image that is not thermal.
 */
#include "view/RoiPageOps.h"

#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace roipage {

namespace {
// Colour and text attributes are set by ROI index through the image's setters; the attributes go
// by address.
void ApplyStyle(CxImage& image, long index, const NewRoiStyle& style) {
    image.SetROIColor(index, style.colour);
    image.SetROITextAttr(index, &style.attributes);
}

// The box the rectangle, ellipse and test-area tools drew; documents whose
// selection came from elsewhere (a crop, a script) carry only its bounds.
RECT SelectionBox(const SelectionState& sel) {
    const RECT& b = sel.m_rcBox;
    const bool none = b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0;
    return none ? sel.m_selRect : b;
}

// The chosen linked test area's name when there is one, otherwise the ROI note kept in the
// selection state.
std::string LinkedName(const SelectionState& sel) {
    return sel.m_strLinkTA.empty() ? sel.m_roiNote : sel.m_strLinkTA;
}

// The library fills p with the hottest pixel's coordinates; a false return gives no point, and
// callers then add nothing.
std::optional<POINT> Hottest(const CxImage& image) {
    POINT p{};
    return image.GetXYMaxTemp(&p.x, &p.y) ? std::optional(p) : std::nullopt;
}

std::optional<POINT> Coldest(const CxImage& image) {
    POINT p{};
    return image.GetXYMinTemp(&p.x, &p.y) ? std::optional(p) : std::nullopt;
}

// The label up to and including the first colon, e.g. "Max:23.50" gives "Max:". A note without a
// colon gives an empty prefix, so its rebuilt note is the temperature alone.
std::string NotePrefix(const std::string& note) {
    const auto colon = note.find(':');
    return colon == std::string::npos ? std::string() : note.substr(0, colon + 1);
}

// Adds a one-point ROI, styles it, sets its tracking flag and writes its note from the ROI's
// m_max. Returns the new index, or -1 when AddROI refused the point, in which case nothing else is
// touched.
long AddPointAt(CxImage& image, POINT p, short tracking, std::string_view prefix,
                const NewRoiStyle& style, const roigrid::DisplayUnits& units) {
    const long i = image.AddROI(1, &p);
    if (i < 0)
        return -1;
    ApplyStyle(image, i, style);
    ROI_ELEM* roi = image.GetROI(i);
    roi->m_tracking = tracking;
    image.SetROINote(i, roigrid::PointNoteText(prefix, roi->m_max, units).c_str());
    return i;
}

// Places a fixed point (tracking 0) on the hottest or coldest pixel inside the captured ROIs.
// ROICaptured2Select makes them the image selection, and its zero result is read as nothing
// captured. The selection's statistics give the extreme temperature, and GetXYTempSelect finds a
// pixel holding it.
SelectionPoint AddSelectionPoint(CxImage& image, bool hottest, std::string_view prefix,
                                 const NewRoiStyle& style, const roigrid::DisplayUnits& units) {
    if (!image.IsThermalImage())
        return SelectionPoint::NothingCaptured;
    const long selected = image.ROICaptured2Select(false);
    // Only the minimum's button stays silent when nothing is captured.
    if (selected == 0 && !hottest)
        return SelectionPoint::NothingCaptured;
    double mx = 0, mn = 0, mean = 0, dev = 0;
    POINT p{};
    // A failure of the statistics or of the pixel lookup gives NoSelection, as does AddROI
    // refusing the point.
    if (!image.GetThermalStatSel(&mx, &mn, &mean, &dev) ||
        !image.GetXYTempSelect(hottest ? mx : mn, &p.x, &p.y))
        return SelectionPoint::NoSelection;
    return AddPointAt(image, p, 0, prefix, style, units) >= 0 ? SelectionPoint::Added
                                                              : SelectionPoint::NoSelection;
}
} // namespace

// n caps the declared point count at the stored points, e.g. m_nPoints 7 with 5 stored gives 5.
// Each tool's branch pushes AddROI's index, negative on refusal, into added. Negative indices are
// then skipped when styling and counting.
int AddRoiFromSelection(CQuvaDoc& doc, SelectionState& sel, CxImage& image,
                        const NewRoiStyle& style, const roigrid::DisplayUnits& units,
                        const TestAreaHooks& testAreas) {
    if (!image.IsThermalImage() || sel.m_nPoints <= 0)
        return 0;
    const int n = std::min<int>(sel.m_nPoints, static_cast<int>(sel.m_points.size()));
    std::vector<long> added;
    switch (doc.SelTool()) {
    case SEL_CLOSED_LINE:
    case SEL_OPEN_LINE:
        // Open and closed lines use the same call; the closed tool's points already end on a copy
        // of the first point.
        added.push_back(image.AddROI(n, sel.m_points.data()));
        break;
    case SEL_POINT:
        // Every clicked point becomes its own ROI, whose note is its temperature with no prefix.
        for (int k = 0; k < n; ++k) {
            const long i = image.AddROI(1, &sel.m_points[std::size_t(k)]);
            added.push_back(i);
            if (i >= 0)
                image.SetROINote(i,
                                 roigrid::PointNoteText("", image.GetROI(i)->m_max, units).c_str());
        }
        break;
    case SEL_ELLIPSE:
        // The boolean argument is the only difference between the ellipse and rectangle calls.
        added.push_back(image.AddROI(SelectionBox(sel), true, -1.0));
        break;
    case SEL_RECT:
        added.push_back(image.AddROI(SelectionBox(sel), false, -1.0));
        break;
    case SEL_TEST_AREA: {
        // A test area is a rectangle ROI of kind ROI_TAREA.
        const long i = image.AddROI(SelectionBox(sel), false, int(ROI_TAREA), -1.0);
        added.push_back(i);
        if (testAreas.buildList)
            testAreas.buildList();
        // The count is read after buildList, and the name is one past it: 3 entries give "TA_4".
        // Without hooks the count is 0 and the name is "TA_1".
        const int count = testAreas.count ? testAreas.count() : 0;
        if (i >= 0)
            image.SetROINote(i, ("TA_" + std::to_string(count + 1)).c_str());
        // The tool is switched off, so the next click does not start another test area.
        doc.SetSelTool(SEL_NONE);
        break;
    }
    case SEL_TEST_AREA_LINKED: {
        doc.SetSelTool(SEL_TEST_AREA);
        const long i = image.AddROI(SelectionBox(sel), false, int(ROI_TAREA), -1.0);
        added.push_back(i);
        if (i >= 0)
            image.SetROINote(i, LinkedName(sel).c_str());
        doc.SetSelTool(SEL_NONE);
        break;
    }
    // Other tools add nothing but still reach the clearing below.
    default:
        break;
    }
    int count = 0;
    long last = -1;
    for (long i : added) {
        if (i < 0)
            continue;
        // The style's attributes keep each ROI's own note and label position.
        ApplyStyle(image, i, style);
        last = i;
        ++count;
    }
    // Only the last ROI added gets its length and area calculated.
    if (last >= 0)
        image.CalcROI_LenArea(last);
    // The image selection and the point count are cleared whatever the tool, including tools that
    // added nothing.
    image.SelectionDelete();
    sel.m_nPoints = 0;
    return count;
}

// Returns 0 without rendering when nothing is captured. Otherwise it counts only the DelROI calls
// that succeed.
int DeleteCapturedRois(CxImage& image) {
    if (!image.IsThermalImage() || image.GetNumROICaptured() <= 0)
        return 0;
    int deleted = 0;
    // From the last down, so that the indices still to visit do not move.
    for (long i = image.GetNumROI() - 1; i >= 0; --i)
        if (image.GetROICaptured(i) != 0 && image.DelROI(i))
            ++deleted;
    // Capturing a ROI made its outline the selection: the outline goes with it.
    if (deleted > 0)
        image.SelectionDelete();
    // The colour map and gain are rebuilt whenever something was captured, even if every delete
    // failed.
    image.RefreshLayerCMap();
    image.MakeThermalGain(0, true);
    return deleted;
}

// Tracking 1 tells UpdatePointNotes to move this point onto the hottest pixel on later refreshes.
long AddMaxPoint(CxImage& image, const NewRoiStyle& style, const roigrid::DisplayUnits& units) {
    const auto p = image.IsThermalImage() ? Hottest(image) : std::nullopt;
    return p ? AddPointAt(image, *p, 1, "Max:", style, units) : -1;
}

// Tracking -1 tells UpdatePointNotes to move this point onto the coldest pixel.
long AddMinPoint(CxImage& image, const NewRoiStyle& style, const roigrid::DisplayUnits& units) {
    const auto p = image.IsThermalImage() ? Coldest(image) : std::nullopt;
    return p ? AddPointAt(image, *p, -1, "min:", style, units) : -1;
}

SelectionPoint AddSelectionMaxPoint(CxImage& image, const NewRoiStyle& style,
                                    const roigrid::DisplayUnits& units) {
    return AddSelectionPoint(image, true, "ROI Max:", style, units);
}

SelectionPoint AddSelectionMinPoint(CxImage& image, const NewRoiStyle& style,
                                    const roigrid::DisplayUnits& units) {
    return AddSelectionPoint(image, false, "ROI min:", style, units);
}

// Walks ROIs by index until GetROI returns null, and touches only point ROIs. The extremes are
// found once before the loop, so all points of one tracking kind move to the same pixel. Points
// without tracking keep the label before their first colon.
void UpdatePointNotes(CxImage& image, const roigrid::DisplayUnits& units) {
    if (!image.IsThermalImage() || !image.GetQUVAData())
        return;
    const auto hottest = Hottest(image);
    const auto coldest = Coldest(image);
    for (long i = 0;; ++i) {
        ROI_ELEM* roi = image.GetROI(i);
        if (!roi)
            break;
        if (roi->m_kind != ROI_POINT)
            continue;
        std::string prefix;
        if (roi->m_tracking == 1 && hottest) {
            image.MoveROIPtXY(i, hottest->x, hottest->y);
            prefix = "Max:";
        } else if (roi->m_tracking == -1 && coldest) {
            image.MoveROIPtXY(i, coldest->x, coldest->y);
            prefix = "Min:";
        } else {
            prefix = NotePrefix(roi->GetName());
        }
        // The ROI is measured after any move, so its note shows the value at its new pixel.
        roi = image.GetROI(i);
        image.ReCalcROI(roi);
        // The minimum point shows its own (lowest) value.
        const double value = roi->m_tracking == -1 ? roi->m_min : roi->m_max;
        image.SetROINote(i, roigrid::PointNoteText(prefix, value, units).c_str());
    }
}

// Rejects the edit before anything changes when the text does not parse, the index has no ROI, or
// the library refuses the value. Otherwise it measures the ROI again, rewrites a point's note
// keeping its label, and rebuilds the thermal gain.
bool EditEmissivity(CxImage& image, long index, std::string_view text,
                    const roigrid::DisplayUnits& units) {
    const auto e = roigrid::ParseEmissivity(text);
    ROI_ELEM* roi = image.GetROI(index);
    if (!e || !roi || !image.SetROIEmiss(index, *e))
        return false;
    roi = image.GetROI(index);
    image.ReCalcROI(roi);
    if (roi->m_kind == ROI_POINT)
        image.SetROINote(
            index, roigrid::PointNoteText(NotePrefix(roi->GetName()), roi->m_max, units).c_str());
    image.MakeThermalGain(0, true);
    return true;
}

} // namespace roipage
