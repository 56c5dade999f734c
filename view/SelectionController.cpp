/*
 * Turns mouse events on the image view into changes to the selection state, the document's tool
 * and the image's ROIs. Each handler returns an Outcome telling the caller whether to redraw,
 * scroll, change the cursor or post a command. Each tool keeps its shape in m_state.m_points, with
 * m_nPoints of them counted. The button-down, move and button-up handlers build that shape step by
 * step, and the Calc helpers convert it through Pix2Pos before measuring. Points keep rows
 * top-down, but the library selection, the meter-scale axis and ROI moves count rows from the
 * bottom, hence the repeated height - 1 - y. The tool window, mosaic and link-dialog links are
 * process-wide callables that may be empty, and each is tested before it is called.
 */
#include "view/SelectionController.h"

#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "document/SelTool.h"
#include "energy/model/TestAreaLink.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {
// A single process-wide dialog slot, filled by SetLinkDialog. While it is empty, a test area on an
// outside-wall image goes ahead as if confirmed without a choice.
SelectionController::LinkDialog& LinkDialogSlot() {
    static SelectionController::LinkDialog dialog;
    return dialog;
}

// Straight-line distance in pixels, used for the handle hit tests.
double Distance(long x0, long y0, long x1, long y1) {
    return std::hypot(static_cast<double>(x0 - x1), static_cast<double>(y0 - y1));
}

bool SamePoint(const POINT& a, long x, long y) {
    return a.x == x && a.y == y;
}
} // namespace

// Process-wide link; each of its members is tested before it is called.
SelectionController::ToolWindowLink& SelectionController::ToolWindow() {
    static ToolWindowLink link;
    return link;
}

SelectionController::MosaicLink& SelectionController::Mosaic() {
    static MosaicLink link;
    return link;
}

void SelectionController::SetLinkDialog(LinkDialog dialog) {
    LinkDialogSlot() = std::move(dialog);
}

// Scales the chosen rectangle's size by activeScale / insideScale and places the result at the
// origin, since only its size is used. E.g. a 100×50 rectangle with insideScale 2 and activeScale
// 4 gives ratio 2 and RECT{0,0,200,100}. Sizes that are non-finite or reach 2^30 are refused
// before the cast to long.
std::optional<RECT> SelectionController::LinkedRect(const RECT& insideRect, double insideScale,
                                                    double activeScale) {
    // Without a metre scale on both images there is no real size to carry over.
    if (!(insideScale > 0) || !(activeScale > 0) || !std::isfinite(insideScale) ||
        !std::isfinite(activeScale))
        return std::nullopt;
    const double ratio = activeScale / insideScale;
    const double w = double(insideRect.right - insideRect.left) * ratio;
    const double h = double(insideRect.bottom - insideRect.top) * ratio;
    constexpr double kLimit = 1 << 30;
    if (!std::isfinite(w) || !std::isfinite(h) || std::fabs(w) >= kLimit || std::fabs(h) >= kLimit)
        return std::nullopt;
    // Truncated toward zero before the sign goes, so a reversed rectangle
    // gives the same size.
    return RECT{0, 0, std::labs(static_cast<long>(w)), std::labs(static_cast<long>(h))};
}

// Null without a document; the event handlers then return an empty Outcome.
CxImage* SelectionController::Image() const {
    return m_doc ? m_doc->GetImage() : nullptr;
}

// True only when a shown callback is set and it answers true.
bool SelectionController::ToolShown() const {
    const ToolWindowLink& t = ToolWindow();
    return t.shown && t.shown();
}

bool SelectionController::DrawsEllipse() const {
    return m_doc && m_doc->SelTool() == SEL_ELLIPSE;
}

// The order is origin, point 1, point 2, end 1, end 2; SetAxisPoint uses the same indices, 0..4.
std::array<POINT, 5> SelectionController::AxisPoints() const {
    return {m_state.m_axisOrigin, m_state.m_axisPoint1, m_state.m_axisPoint2, m_state.m_axisEnd1,
            m_state.m_axisEnd2};
}

void SelectionController::SetAxisPoint(int index, POINT p) {
    POINT* points[5] = {&m_state.m_axisOrigin, &m_state.m_axisPoint1, &m_state.m_axisPoint2,
                        &m_state.m_axisEnd1, &m_state.m_axisEnd2};
    *points[index] = p;
}

// Also ends any rotation, so the next right drag starts again from the current box.
void SelectionController::ClearPoints() {
    m_state.m_nPoints = 0;
    m_rotating = false;
}

// Fills m_PosPoints for the counted points only; the callers check Image() before calling.
void SelectionController::ToPositions() {
    CxImage* image = Image();
    const int n = m_state.m_nPoints;
    for (int i = 0; i < n; ++i) {
        const POINT& p = m_state.m_points[std::size_t(i)];
        DPoint& d = m_state.m_PosPoints[std::size_t(i)];
        image->Pix2Pos(double(p.x), double(p.y), d.x, d.y);
    }
}

// Sums the segment lengths between consecutive counted points in position units. A closed shape
// includes its closing segment because its last point repeats the first.
void SelectionController::CalcLength() {
    if (!Image())
        return;
    ToPositions();
    double sum = 0.0;
    for (int i = 1; i < m_state.m_nPoints; ++i) {
        const DPoint& a = m_state.m_PosPoints[std::size_t(i - 1)];
        const DPoint& b = m_state.m_PosPoints[std::size_t(i)];
        sum += std::hypot(b.x - a.x, b.y - a.y);
    }
    m_state.m_perimeter = sum;
}

// Shoelace formula: the square (0,0),(2,0),(2,2),(0,2),(0,0) gives s = 8 and an area of 4.
void SelectionController::CalcArea() {
    if (!Image())
        return;
    const int n = m_state.m_nPoints;
    if (n < 3) {
        m_state.m_area = 0.0;
        return;
    }
    ToPositions();
    // Closed shapes repeat their first point last, which closes the sum.
    double s = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const DPoint& a = m_state.m_PosPoints[std::size_t(i)];
        const DPoint& b = m_state.m_PosPoints[std::size_t(i + 1)];
        s += a.x * b.y - b.x * a.y;
    }
    m_state.m_area = std::fabs(s) / 2.0;
}

// Corners 0 and 2 of the five-point box bound the ellipse, and a and b are its half-axes. With a =
// b = 1 the formula gives π(6 − 4) = 2π, the circle's exact perimeter.
void SelectionController::CalcEllipseLength() {
    if (!Image())
        return;
    if (m_state.m_nPoints != 5) {
        m_state.m_perimeter = 0.0;
        return;
    }
    ToPositions();
    const DPoint& p0 = m_state.m_PosPoints[0];
    const DPoint& p2 = m_state.m_PosPoints[2];
    const double a = std::fabs(p0.x - p2.x) / 2.0;
    const double b = std::fabs(p0.y - p2.y) / 2.0;
    // Ramanujan's approximation of the perimeter.
    m_state.m_perimeter =
        std::numbers::pi * (3.0 * (a + b) - std::sqrt((3.0 * a + b) * (a + 3.0 * b)));
}

// π·a·b over the box's half-sides, e.g. a 4×2 box gives 2π.
void SelectionController::CalcEllipseArea() {
    if (!Image())
        return;
    if (m_state.m_nPoints != 5) {
        m_state.m_area = 0.0;
        return;
    }
    ToPositions();
    const DPoint& p0 = m_state.m_PosPoints[0];
    const DPoint& p2 = m_state.m_PosPoints[2];
    m_state.m_area =
        std::numbers::pi * (std::fabs(p0.x - p2.x) / 2.0) * (std::fabs(p0.y - p2.y) / 2.0);
}

// Works on a copy, so flipping the rows bottom-up leaves m_state's points unchanged.
void SelectionController::SelectPolygon() {
    CxImage* image = Image();
    const int n = m_state.m_nPoints;
    if (!image || n < 3)
        return;
    image->SelectionClear();
    // The selection counts rows from the bottom.
    std::vector<POINT> pts(m_state.m_points.begin(), m_state.m_points.begin() + n);
    for (POINT& p : pts)
        p.y = long(image->GetHeight()) - 1 - p.y;
    image->SelectionAddPolygon(pts.data(), n);
}

// Needs at least three points so that p[2], the corner opposite p[0], is set.
void SelectionController::SelectEllipse() {
    CxImage* image = Image();
    if (!image || m_state.m_nPoints < 3)
        return;
    image->SelectionClear();
    const POINT& a = m_state.m_points[0];
    const POINT& b = m_state.m_points[2];
    const long h = long(image->GetHeight());
    image->SelectionAddEllipse(RECT{a.x, h - 1 - a.y, b.x, h - 1 - b.y});
}

// Shifts every captured ROI, from the last index down, and refreshes each one's note temperature
// at its new place.
void SelectionController::MoveCapturedROIs(long dx, long dy) {
    CxImage* image = Image();
    if (!image || image->GetNumROICaptured() <= 0)
        return;
    for (long i = image->GetNumROI() - 1; i >= 0; --i) {
        if (!image->GetROICaptured(i))
            continue;
        image->MoveROI_relXY(i, dx, dy);
        image->UpdateROINoteTemp(i);
    }
    theApp.RedrawActiveFrame();
    theApp.RedrawToolPane();
}

// Removes captured ROIs but leaves the selection their outline made; DeleteLast's ROI-select case
// removes that outline.
void SelectionController::DeleteCapturedROIs() {
    CxImage* image = Image();
    if (!image)
        return;
    for (long i = image->GetNumROI() - 1; i >= 0; --i)
        if (image->GetROICaptured(i))
            image->DelROI(i);
    theApp.RedrawActiveFrame();
    theApp.RedrawToolPane();
}

// The first call anchors corner 0. Each later call rebuilds a closed five-point box from the
// anchor to (x, y). E.g. anchor (10,20) and (30,40) give (10,20),(30,20),(30,40),(10,40),(10,20)
// and m_rcBox {10,20,30,40}.
void SelectionController::MakeBox(long x, long y) {
    auto& p = m_state.m_points;
    if (m_state.m_nPoints == 0) {
        p[0] = {x, y};
        m_state.m_nPoints = 1;
        return;
    }
    p[1] = {x, p[0].y};
    p[2] = {x, y};
    p[3] = {p[0].x, y};
    p[4] = p[0];
    m_state.m_nPoints = 5;
    m_state.m_rcBox = RECT{p[0].x, p[0].y, p[2].x, p[2].y};
    SyncSelRect();
}

// E.g. corners spanning (10,20) to (30,40) in either direction give m_selRect {10,20,31,41}.
void SelectionController::SyncSelRect() {
    // The crop cuts the bounds of the rectangle tool's box, corners included
    // as in the rectangle ROI the same box makes; a turned box gives its bounds.
    if (m_doc->SelTool() != SEL_RECT || m_state.m_nPoints < 5)
        return;
    const auto& p = m_state.m_points;
    RECT r{p[0].x, p[0].y, p[0].x, p[0].y};
    for (std::size_t i = 1; i < 4; ++i) {
        r.left = std::min(r.left, p[i].x);
        r.top = std::min(r.top, p[i].y);
        r.right = std::max(r.right, p[i].x);
        r.bottom = std::max(r.bottom, p[i].y);
    }
    m_state.m_selRect = RECT{r.left, r.top, r.right + 1, r.bottom + 1};
}

// Only a five-point box rotates. The rotation keeps double copies in m_rotPoints and turns them
// about the midpoint of corners 0 and 2, so rounding does not build up over many moves.
void SelectionController::StartRotation() {
    m_rotating = m_state.m_bBoxShape && m_state.m_nPoints == 5;
    if (!m_rotating)
        return;
    const auto& p = m_state.m_points;
    m_rotCentre = {(double(p[0].x) + double(p[2].x)) / 2.0,
                   (double(p[0].y) + double(p[2].y)) / 2.0};
    for (std::size_t i = 0; i < 5; ++i)
        m_rotPoints[i] = {double(p[i].x), double(p[i].y)};
}

// Turns the box by the angle the mouse swept about the centre since the last right position. E.g.
// moving from centre + (10,0) to centre + (0,10) turns a point at centre + (5,0) to centre +
// (0,5).
void SelectionController::Rotate(long x, long y) {
    const double before =
        std::atan2(m_dLastRight.y - m_rotCentre.y, m_dLastRight.x - m_rotCentre.x);
    const double now = std::atan2(double(y) - m_rotCentre.y, double(x) - m_rotCentre.x);
    const double c = std::cos(now - before), s = std::sin(now - before);
    for (std::size_t i = 0; i < 5; ++i) {
        DPoint& d = m_rotPoints[i];
        const double dx = d.x - m_rotCentre.x, dy = d.y - m_rotCentre.y;
        d = {m_rotCentre.x + dx * c - dy * s, m_rotCentre.y + dx * s + dy * c};
        // The integer points are truncated toward zero from the double copies.
        m_state.m_points[i] = {static_cast<long>(d.x), static_cast<long>(d.y)};
    }
    m_dLastRight = {double(x), double(y)};
    SyncSelRect();
}

// Any left click ends the pick mode. A click inside the image makes its pixel, with the row
// flipped bottom-up, the transparent index and colour, after saving an undo step.
void SelectionController::PickTransparency(long x, long y, Outcome& out) {
    CxImage* image = Image();
    m_doc->SetPickTransparency(0);
    // A click off the image only ends the wait.
    if (!image->IsInside(x, y))
        return;
    m_doc->SaveUndo();
    const long row = long(image->GetHeight()) - y - 1;
    image->SetTransIndex(image->GetPixelIndex(x, row));
    image->SetTransColor(image->GetPixelColor(x, row));
    m_doc->SetModifiedFlag(true);
    m_doc->UpdateAllViews(nullptr, 0);
    out.imageChanged = true;
}

// The tool's own step runs first; the shared handling of a pending transparency pick, point
// clearing and box anchoring comes after the switch.
SelectionController::Outcome SelectionController::LButtonDown(const Event& e) {
    Outcome out;
    CxImage* image = Image();
    if (!image)
        return out;
    CQuvaDoc& d = *m_doc;
    auto& p = m_state.m_points;
    int& n = m_state.m_nPoints;
    const long x = e.image.x, y = e.image.y;
    // Bottom-up row, used by the meter-scale and ROI-move tools.
    const long yb = long(image->GetHeight()) - 1 - y;
    // Cleared on every press, so button-up rebuilds the mosaic only after a drag within this
    // press.
    m_bTileMoved = false;

    switch (d.SelTool()) {
    // The press position and scroll are the base that MouseMove pans from.
    case SEL_NONE:
        m_ptPress = e.client;
        m_ptPressScroll = e.scroll;
        break;
    case SEL_CLOSED_LINE:
        m_bRubberBand = true;
        m_state.m_bBoxShape = 0;
        m_ptPress = e.client;
        m_ptPressScroll = e.scroll;
        // The first click makes a two-point segment at the click. A distinct second click fixes
        // p[1], adds a moving end p[2] and closes on p[0]. Later clicks add a vertex only when
        // more than one pixel from point n-3 on either axis.
        if (n < 2) {
            p[0] = p[1] = {x, y};
            n = 2;
        } else if (n == 2) {
            if (!SamePoint(p[0], x, y)) {
                p[1] = p[2] = {x, y};
                p[3] = p[0];
                n = 4;
            }
        } else if (std::labs(x - p[std::size_t(n - 3)].x) > 1 ||
                   std::labs(y - p[std::size_t(n - 3)].y) > 1) {
            // At the limit the last counted point is overwritten.
            p[std::size_t(n - 1)] = {x, y};
            p[std::size_t(n)] = p[0];
            if (n < kMaxToolPoints)
                ++n;
        }
        CalcLength();
        CalcArea();
        out.redraw = true;
        break;
    case SEL_ZOOM:
        // A click zooms in unless a transparency pick is pending; the pick after the switch takes
        // that click.
        if (!d.PickTransparency())
            out.postCommand = kCmdZoomIn;
        break;
    case SEL_TEXT:
        // Text is drawn once at the click, and the tool moves to SEL_DONE.
        d.SetSelTool(SEL_DONE);
        d.SaveUndo();
        image->DrawStringEx(x, y, &theApp.m_TextInfo);
        d.SetModifiedFlag(true);
        out.imageChanged = true;
        break;
    case SEL_OPEN_LINE:
        m_bRubberBand = true;
        out.cursor = Cursor::Cross;
        m_ptPress = e.client;
        m_ptPressScroll = e.scroll;
        // The first click starts a zero-length segment. A later click that differs from point n-2
        // fixes the moving end and starts a new one.
        if (n < 2) {
            p[0] = p[1] = {x, y};
            m_state.m_perimeter = 0.0;
            n = 2;
        } else if (!SamePoint(p[std::size_t(n - 2)], x, y)) {
            p[std::size_t(n - 1)] = p[std::size_t(n)] = {x, y};
            if (n < kMaxToolPoints)
                ++n;
        }
        CalcLength();
        out.redraw = true;
        break;
    case SEL_POINT:
        out.cursor = Cursor::Cross;
        m_ptPress = e.client;
        m_ptPressScroll = e.scroll;
        // Each click appends a point at index n.
        p[std::size_t(n)] = {x, y};
        if (n < kMaxToolPoints)
            ++n;
        out.redraw = true;
        break;
    case SEL_ELLIPSE:
        m_state.m_bBoxShape = 0;
        break;
    case SEL_RECT:
        m_state.m_bBoxShape = 1;
        break;
    case SEL_TEST_AREA:
        // On outside-wall images a dialog may link the new test area to another one. Chosen
        // switches to the linked tool with that rectangle and name, and Cancelled ends the tool.
        // OkWithoutChoice, also the result when no dialog is set, leaves the tool as it is.
        if (CQuvaDoc::IsOutsideWallImage(*image)) {
            LinkChoice choice;
            choice.result = LinkChoice::OkWithoutChoice;
            if (LinkDialogSlot())
                choice = LinkDialogSlot()(d);
            if (choice.result == LinkChoice::Chosen) {
                m_state.m_linkDone = false;
                d.SetSelTool(SEL_TEST_AREA_LINKED);
                m_state.m_linkRect = choice.rect;
                m_state.m_strLinkTA = choice.name;
            } else if (choice.result == LinkChoice::Cancelled) {
                d.SetSelTool(SEL_NONE);
            }
        } else {
            m_state.m_bBoxShape = 1;
        }
        break;
    case SEL_ROI_SELECT: {
        m_dLastLeft = {double(x), double(y)};
        const long i = image->FindROINear(x, y);
        // Without Ctrl, earlier captures are released, so a plain click captures at most one ROI
        // and Ctrl-clicks add to the set. The captured set then becomes the image selection.
        if (!e.ctrl)
            image->SetROICaptOff();
        // No ROI near: nothing is captured.
        if (i >= 0)
            image->SetRoiCaptured(i, 1);
        image->ROICaptured2Select(false);
        m_state.m_nSelROI = int(i);
        if (ToolShown() && ToolWindow().syncRoiSelection)
            ToolWindow().syncRoiSelection();
        out.redraw = true;
        break;
    }
    case SEL_METER_SCALE: {
        // Hit tests in bottom-up rows: the origin (within 5), each axis end (within 5), then the
        // ends' midpoint (within 8). The first match picks the handle MouseMove drags. With no
        // match the handle stays as button-up left it, 0.
        m_state.m_ptLast = {x, yb};
        const auto a = AxisPoints();
        const POINT mid{(a[3].x + a[4].x) / 2, (a[3].y + a[4].y) / 2};
        if (Distance(x, yb, a[0].x, a[0].y) < 5)
            m_state.m_nAxisHandle = 1;
        else if (Distance(x, yb, a[3].x, a[3].y) < 5)
            m_state.m_nAxisHandle = 2;
        else if (Distance(x, yb, a[4].x, a[4].y) < 5)
            m_state.m_nAxisHandle = 3;
        else if (Distance(x, yb, mid.x, mid.y) < 8)
            m_state.m_nAxisHandle = 4;
        break;
    }
    case SEL_ROI_MOVE:
        m_state.m_ptLast = {x, yb};
        break;
    case SEL_MOSAIC_PICK: {
        const MosaicLink& m = Mosaic();
        if (!m.valid || !m.valid(d))
            break;
        m_dLastLeft = {double(x), double(y)};
        // -1 when no tile is near. The tool window hears of a tile change only when the index
        // differs from the last one.
        const int i = m.findNear ? m.findNear(d, x, y) : -1;
        if (i >= 0) {
            if (m.setCurrent)
                m.setCurrent(d, i);
            if (m.selectCurrentFile)
                m.selectCurrentFile(d, m_state);
            out.redraw = true;
        }
        if (i != m_state.m_mosaicTile) {
            m_state.m_mosaicTile = i;
            if (ToolShown() && ToolWindow().pickMosaicComponent)
                ToolWindow().pickMosaicComponent(i);
        }
        break;
    }
    case SEL_MOSAIC_REF_POINT: {
        const MosaicLink& m = Mosaic();
        if (m.valid && m.valid(d) && ToolShown() && ToolWindow().addMosaicRefPoint)
            ToolWindow().addMosaicRefPoint(x, y);
        break;
    }
    case SEL_CORNERS:
        // The last corner within 10 pixels wins, since later matches overwrite earlier ones.
        m_state.m_cornerDrag = -1;
        for (int c = 0; c < 4; ++c)
            if (Distance(x, y, m_state.m_corners[std::size_t(c)].x,
                         m_state.m_corners[std::size_t(c)].y) < 10)
                m_state.m_cornerDrag = c;
        out.redraw = m_state.m_cornerDrag >= 0;
        break;
    default:
        break;
    }

    // Outside a pending pick, tools that do not build point lists drop their points. Box tools
    // then anchor a new box at the press point when it is inside the image.
    if (d.PickTransparency()) {
        PickTransparency(x, y, out);
    } else {
        const int tool = d.SelTool();
        if (tool != SEL_CLOSED_LINE && tool != SEL_OPEN_LINE && tool != SEL_POINT &&
            tool != SEL_TEST_AREA_LINKED) {
            ClearPoints();
            out.redraw = true;
        }
        // A box is drawn from where the button went down, not from where the
        // first move event happens to arrive.
        if ((tool == SEL_RECT || tool == SEL_ELLIPSE || tool == SEL_TEST_AREA) &&
            image->IsInside(x, y))
            MakeBox(x, y);
    }
    return out;
}

// Completes the gesture each tool began. Fewer than three points means a click without a drag.
SelectionController::Outcome SelectionController::LButtonUp(const Event&) {
    Outcome out;
    CxImage* image = Image();
    if (!image)
        return out;
    CQuvaDoc& d = *m_doc;
    // A click without a drag leaves no box and no corner of one behind.
    auto noBox = [&] {
        image->SelectionDelete();
        ClearPoints();
    };
    auto rectLike = [&] {
        if (m_state.m_nPoints < 3) {
            noBox();
        } else {
            SelectPolygon();
            CalcLength();
            CalcArea();
        }
        out.redraw = true;
    };
    switch (d.SelTool()) {
    case SEL_CLOSED_LINE:
        SelectPolygon();
        CalcLength();
        CalcArea();
        break;
    // Only the first point's pixel becomes the selection.
    case SEL_POINT:
        if (m_state.m_nPoints > 0) {
            image->SelectionClear();
            image->SelectionAddPixel(m_state.m_points[0].x,
                                     long(image->GetHeight()) - 1 - m_state.m_points[0].y);
        }
        break;
    case SEL_ELLIPSE:
        if (m_state.m_nPoints < 3) {
            noBox();
        } else {
            SelectEllipse();
            CalcEllipseLength();
            CalcEllipseArea();
        }
        out.redraw = true;
        break;
    case SEL_RECT:
    case SEL_TEST_AREA:
        rectLike();
        break;
    case SEL_TEST_AREA_LINKED:
        // Marking the link done stops MouseMove from carrying the rectangle with the cursor.
        m_state.m_linkDone = true;
        m_state.m_bBoxShape = 1;
        rectLike();
        break;
    case SEL_METER_SCALE:
        // Releasing ends any axis-handle drag.
        m_state.m_nAxisHandle = 0;
        break;
    case SEL_MOSAIC_PICK: {
        const MosaicLink& m = Mosaic();
        if (m.valid && m.valid(d)) {
            // The mosaic is rebuilt only when a tile actually moved during this press.
            if (m_bTileMoved) {
                if (ToolShown() && ToolWindow().rebuildMosaic)
                    ToolWindow().rebuildMosaic();
                out.redraw = true;
            }
            m_bTileMoved = false;
        }
        break;
    }
    case SEL_CORNERS:
        // Releasing ends the corner drag, and the perspective is recalculated from the new
        // corners.
        m_state.m_cornerDrag = -1;
        if (ToolShown() && ToolWindow().recalcPerspective)
            ToolWindow().recalcPerspective();
        out.redraw = true;
        break;
    default:
        break;
    }
    return out;
}

// Three cases: right button alone, left button held, or no button.
SelectionController::Outcome SelectionController::MouseMove(const Event& e) {
    Outcome out;
    CxImage* image = Image();
    if (!image)
        return out;
    CQuvaDoc& d = *m_doc;
    const long x = e.image.x, y = e.image.y;
    // Off the image nothing follows the mouse: no pan, drag or rubber band.
    if (!image->IsInside(x, y))
        return out;
    const long yb = long(image->GetHeight()) - 1 - y;
    auto& p = m_state.m_points;
    int& n = m_state.m_nPoints;
    const int tool = d.SelTool();
    if (tool == SEL_ZOOM)
        out.cursor = Cursor::Zoom;

    // A right drag on closed-line, rectangle or test-area shapes moves the shape. With Ctrl the
    // whole shape shifts by the mouse offset since the last right position. Without Ctrl a
    // five-point box rotates instead.
    if (e.rightHeld && !e.leftHeld) {
        if (tool == SEL_CLOSED_LINE || tool == SEL_RECT || tool == SEL_TEST_AREA) {
            if (e.ctrl) {
                const long dx = static_cast<long>(double(x) - m_dLastRight.x);
                const long dy = static_cast<long>(double(y) - m_dLastRight.y);
                for (int i = 0; i < n; ++i) {
                    p[std::size_t(i)].x += dx;
                    p[std::size_t(i)].y += dy;
                }
                m_dLastRight = {double(x), double(y)};
                m_rotating = false;
                SyncSelRect();
                CalcLength();
                CalcArea();
                out.redraw = true;
            } else if (m_state.m_bBoxShape && n == 5) {
                if (!m_rotating)
                    StartRotation();
                Rotate(x, y);
                CalcLength();
                CalcArea();
                out.redraw = true;
            }
        } else if (tool == SEL_ZOOM) {
            out.cursor = Cursor::ZoomOut;
        }
    } else if (e.leftHeld) {
        switch (tool) {
        case SEL_NONE:
            out.cursor = Cursor::SizeAll;
            out.scroll = true;
            // Scroll = press scroll + distance dragged back. E.g. pressing at x 100 with scroll 50
            // and now being at 80 gives 70. An axis whose content fits in the client area scrolls
            // to 0.
            out.scrollTo.x =
                e.total.x > e.clientSize.x ? m_ptPressScroll.x + m_ptPress.x - e.client.x : 0;
            out.scrollTo.y =
                e.total.y > e.clientSize.y ? m_ptPressScroll.y + m_ptPress.y - e.client.y : 0;
            break;
        case SEL_CLOSED_LINE:
            out.cursor = Cursor::Cross;
            m_bRubberBand = true;
            // Dragging adds one point per move event, tracing a freehand outline that stays closed
            // on p[0].
            if (n == 0) {
                p[0] = p[1] = {x, y};
                n = 2;
            } else {
                p[std::size_t(n - 1)] = {x, y};
                p[std::size_t(n)] = p[0];
                if (n < kMaxToolPoints)
                    ++n;
            }
            CalcLength();
            CalcArea();
            out.redraw = true;
            break;
        case SEL_ZOOM:
            out.cursor = Cursor::Zoom;
            break;
        case SEL_OPEN_LINE:
            m_bRubberBand = true;
            break;
        case SEL_ELLIPSE:
            out.cursor = Cursor::Cross;
            m_state.m_bBoxShape = 1;
            MakeBox(x, y);
            CalcEllipseLength();
            CalcEllipseArea();
            out.redraw = true;
            break;
        case SEL_RECT:
        case SEL_TEST_AREA:
            MakeBox(x, y);
            CalcLength();
            CalcArea();
            out.redraw = true;
            break;
        case SEL_MOSAIC_PICK: {
            const MosaicLink& m = Mosaic();
            if (!m.valid || !m.valid(d))
                break;
            out.cursor = Cursor::SizeAll;
            // Offsets are taken from the previous event's position, set on the press and updated
            // on every move.
            const long dx = static_cast<long>(double(x) - m_dLastLeft.x);
            const long dy = static_cast<long>(double(y) - m_dLastLeft.y);
            m_dLastLeft = {double(x), double(y)};
            // A jump of 200 pixels or more is no drag step.
            if ((dx != 0 || dy != 0) && dx < 200 && dy < 200) {
                m_bTileMoved = true;
                m_state.MoveSelectedTile(dx, dy);
                if (ToolShown() && ToolWindow().moveMosaicComponent)
                    ToolWindow().moveMosaicComponent(m_state.m_mosaicTile, dx, dy);
                out.redraw = true;
            }
            break;
        }
        case SEL_METER_SCALE: {
            // Offsets are in bottom-up rows. Handle 1 moves the origin with both axis points,
            // handles 2 and 3 move one end each, and handle 4 moves both ends.
            const long dx = x - m_state.m_ptLast.x, dy = yb - m_state.m_ptLast.y;
            m_state.m_ptLast = {x, yb};
            auto a = AxisPoints();
            auto move = [&](int i) {
                SetAxisPoint(i, {a[std::size_t(i)].x + dx, a[std::size_t(i)].y + dy});
            };
            switch (m_state.m_nAxisHandle) {
            case 1:
                move(0);
                move(1);
                move(2);
                break;
            case 2:
                move(3);
                break;
            case 3:
                move(4);
                break;
            case 4:
                move(3);
                move(4);
                break;
            default:
                break;
            }
            out.redraw = m_state.m_nAxisHandle != 0;
            break;
        }
        case SEL_ROI_MOVE: {
            out.cursor = Cursor::SizeAll;
            // The sign turns the bottom-up change back to a top-down one: moving down 3 pixels
            // gives dy 3.
            const long dx = x - m_state.m_ptLast.x, dy = -(yb - m_state.m_ptLast.y);
            m_state.m_ptLast = {x, yb};
            MoveCapturedROIs(dx, dy);
            break;
        }
        case SEL_CORNERS:
            if (m_state.m_cornerDrag >= 0) {
                // The dragged corner follows the mouse, and the position data is rebuilt with the
                // image height.
                m_state.m_corners[std::size_t(m_state.m_cornerDrag)] = {x, y};
                m_state.CornersToPosData(long(image->GetHeight()));
                out.redraw = true;
            }
            break;
        default:
            break;
        }
    } else {
        // Until button-up, a box the size of the linked rectangle follows the mouse with its
        // top-left at the cursor. E.g. a 200×100 link at (10,20) reaches (210,120).
        if (tool == SEL_TEST_AREA_LINKED && !m_state.m_linkDone) {
            const long w = m_state.m_linkRect.right - m_state.m_linkRect.left;
            const long h = m_state.m_linkRect.bottom - m_state.m_linkRect.top;
            p[0] = {x, y};
            p[1] = {x + w, y};
            p[2] = {x + w, y + h};
            p[3] = {x, y + h};
            p[4] = p[0];
            n = 5;
            m_state.m_bBoxShape = 1;
            m_state.m_rcBox = RECT{p[0].x, p[0].y, p[2].x, p[2].y};
            CalcLength();
            CalcArea();
            out.redraw = true;
        }
        // Rubber band: the closed line moves point n-2 and keeps its closing copy of p[0]; the
        // open line moves its last point.
        if (m_bRubberBand) {
            if (tool == SEL_CLOSED_LINE) {
                out.cursor = Cursor::Cross;
                if (n == 2) {
                    p[1] = {x, y};
                    out.redraw = true;
                } else if (n > 2) {
                    p[std::size_t(n - 2)] = {x, y};
                    p[std::size_t(n - 1)] = p[0];
                    CalcLength();
                    CalcArea();
                    out.redraw = true;
                }
            } else if (tool == SEL_OPEN_LINE) {
                out.cursor = Cursor::Cross;
                if (n > 1) {
                    p[std::size_t(n - 1)] = {x, y};
                    CalcLength();
                    out.redraw = true;
                }
            }
        }
    }
    return out;
}

// The press position becomes the base for right-drag shifts and rotation. On the closed line, 2
// points clear the shape and 4 fall back to the first segment. With more points the last vertex is
// dropped and the path stays closed.
SelectionController::Outcome SelectionController::RButtonDown(const Event& e) {
    Outcome out;
    CxImage* image = Image();
    if (!image)
        return out;
    CQuvaDoc& d = *m_doc;
    auto& p = m_state.m_points;
    int& n = m_state.m_nPoints;
    m_dLastRight = {double(e.image.x), double(e.image.y)};
    m_rotating = false;
    switch (d.SelTool()) {
    case SEL_CLOSED_LINE:
        m_bRubberBand = false;
        if (n == 2) {
            n = 0;
        } else if (n == 4) {
            n = 2;
        } else if (n > 4) {
            p[std::size_t(n - 2)] = p[0];
            --n;
        }
        CalcLength();
        CalcArea();
        out.redraw = true;
        break;
    case SEL_ZOOM:
        if (!d.PickTransparency())
            out.postCommand = kCmdZoomOut;
        // The zoom case returns early, so it leaves the context-menu flag unchanged and reports
        // passOn false.
        out.passOn = false;
        return out;
    case SEL_OPEN_LINE:
    case SEL_POINT:
        m_bRubberBand = false;
        if (n > 0) {
            --n;
            CalcLength();
            out.redraw = true;
        }
        break;
    case SEL_METER_SCALE:
        // The click belongs to the scale dialog, not to the context menu too.
        m_bNoContextMenu = true;
        d.EditAxis(m_state);
        break;
    default:
        m_bNoContextMenu = false;
        break;
    }
    // Any points still present suppress the context menu.
    if (n > 0)
        m_bNoContextMenu = true;
    return out;
}

// Undoes the last step per tool without a mouse event.
SelectionController::Outcome SelectionController::DeleteLast() {
    Outcome out;
    if (!m_doc)
        return out;
    CQuvaDoc& d = *m_doc;
    CxImage* image = Image();
    int& n = m_state.m_nPoints;
    switch (d.SelTool()) {
    case SEL_CLOSED_LINE:
        if (image) {
            Event e;
            e.image = {long(m_dLastRight.x), long(m_dLastRight.y)};
            // RButtonDown overwrites m_dLastRight with the rounded position; the unrounded value
            // is restored afterwards.
            const DPoint keep = m_dLastRight;
            out = RButtonDown(e);
            m_dLastRight = keep;
        }
        break;
    case SEL_OPEN_LINE:
    case SEL_POINT:
        if (n > 0) {
            --n;
            CalcLength();
            out.redraw = true;
        }
        break;
    // An ellipse of three or more points is selected and measured again, and the captured ROIs are
    // deleted.
    case SEL_ELLIPSE:
        if (image && n > 2) {
            SelectEllipse();
            CalcEllipseLength();
            CalcEllipseArea();
            DeleteCapturedROIs();
            m_bNoContextMenu = true;
            out.redraw = true;
        }
        break;
    case SEL_RECT:
        if (image && n > 2) {
            SelectPolygon();
            CalcLength();
            CalcArea();
            DeleteCapturedROIs();
            m_bNoContextMenu = true;
            out.redraw = true;
        }
        break;
    case SEL_ROI_SELECT: {
        // Capturing made the captured ROIs' outline the selection.
        const bool captured = image && image->GetNumROICaptured() > 0;
        DeleteCapturedROIs();
        if (captured)
            image->SelectionDelete();
        out.redraw = true;
        break;
    }
    default:
        break;
    }
    return out;
}
