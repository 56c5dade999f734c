/*
 * Runs the document's selection-tool and drawing commands, and reports whether each of them is
 * enabled and checked. The axis, text and grid dialogs are std::function slots held in
 * function-local statics. Each slot is filled through its setter and shared by every document.
 * Each handler behaves differently when its slot is empty. The current tool is normally m_selTool,
 * but while the app's mosaic editing is on for a mosaic image, the app's mosaic tool mode takes
 * its place. Axis editing and mosaic selection work on the selection state of the first view that
 * has one.
 */
#include "app/core/BaseApp.h"
#include "document/CDocView.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"

#include <cmath>

namespace {
// A function-local static is built on first use, so a setter called during another static's
// initialisation still finds the slot ready.
CQuvaDoc::AxisDialog& AxisDialogSlot() {
    static CQuvaDoc::AxisDialog dialog;
    return dialog;
}
CQuvaDoc::TextDialog& TextDialogSlot() {
    static CQuvaDoc::TextDialog dialog;
    return dialog;
}
CQuvaDoc::GridDialog& GridDialogSlot() {
    static CQuvaDoc::GridDialog dialog;
    return dialog;
}

// Converts a POINT into the RecordPoint type that the QUVA data setters take, casting each
// coordinate to 32 bits.
RecordPoint ToRecord(POINT p) {
    return RecordPoint{static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}
} // namespace

void CQuvaDoc::SetAxisDialog(AxisDialog dialog) {
    AxisDialogSlot() = std::move(dialog);
}
void CQuvaDoc::SetTextDialog(TextDialog dialog) {
    TextDialogSlot() = std::move(dialog);
}
void CQuvaDoc::SetGridDialog(GridDialog dialog) {
    GridDialogSlot() = std::move(dialog);
}

bool CQuvaDoc::IsOutsideWallImage(const CxImage& image) {
    return image.Is_ORX_ExtImage();
}

bool CQuvaDoc::IsInsideWallImage(const CxImage& image) {
    return image.Is_ORX_IntImage();
}

// Maps a menu command to the tool it selects. Any command that selects no tool gets -1.
int CQuvaDoc::SelToolOfCommand(int id) {
    switch (id) {
    case kCmdSelectPoint:
        return SEL_POINT;
    case kCmdSelectOpenLine:
        return SEL_OPEN_LINE;
    case kCmdSelectClosedLine:
        return SEL_CLOSED_LINE;
    case kCmdSelectEllipse:
        return SEL_ELLIPSE;
    case kCmdSelectRect:
        return SEL_RECT;
    case kCmdSelectRoiMove:
        return SEL_ROI_MOVE;
    case kCmdSelectRoi:
        return SEL_ROI_SELECT;
    case kCmdSelectMeterScale:
        return SEL_METER_SCALE;
    case kCmdSelectTestArea:
        return SEL_TEST_AREA;
    case kCmdSelectNone:
        return SEL_NONE;
    default:
        return -1;
    }
}

// Views are searched in m_views order. Null means no view has a selection, and EditAxis() and
// SelectCurrentMosaicFile() then do nothing.
SelectionState* CQuvaDoc::Selection() const {
    for (CDocView* view : m_views)
        if (SelectionState* state = view->Selection())
            return state;
    return nullptr;
}

int CQuvaDoc::SelTool() const {
    // The mosaic page's mode is the tool while it edits this mosaic.
    if (m_image && m_image->IsMosaic() && theApp.IsMosaicEditOn())
        return theApp.GetMosaicToolMode();
    return m_selTool;
}

// The hint tells the views to drop the points gathered so far unless keepPoints asks to keep them.
void CQuvaDoc::SetSelTool(int tool, bool keepPoints) {
    m_selTool = tool;
    // Moving ROIs keeps the shape being drawn.
    if (!keepPoints)
        UpdateAllViews(nullptr, CDocView::kHintPointsCleared);
    theApp.RedrawActiveFrame();
}

void CQuvaDoc::SelectCurrentMosaicFile(const Mosaic* mosaic) {
    if (SelectionState* state = Selection())
        state->SelectCurrentMosaicFile(mosaic);
}

// Toggles only between zoom and none: any other tool is replaced by the zoom tool, and a second
// press gives SEL_NONE, not the earlier tool.
void CQuvaDoc::OnZoomTool() {
    m_selTool = m_selTool == SEL_ZOOM ? SEL_NONE : SEL_ZOOM;
    theApp.RedrawActiveFrame();
}

// The dialog edits a copy, so cancelling leaves the app's shared text settings and the tool as
// they were. With no dialog set, the copy is kept unchanged and the text tool is chosen.
void CQuvaDoc::OnTextLabel() {
    if (!m_image)
        return;
    tagCxTextInfo copy = theApp.m_TextInfo;
    const TextDialog& dialog = TextDialogSlot();
    if (dialog && !dialog(copy))
        return;
    theApp.m_TextInfo = copy;
    m_selTool = SEL_TEXT;
}

// With no dialog set, the current size and state are written back unchanged. The frame is redrawn
// even when the dialog is cancelled.
void CQuvaDoc::OnSetupGrid() {
    int size = m_gridSize;
    std::int16_t on = static_cast<std::int16_t>(m_gridOn);
    const GridDialog& dialog = GridDialogSlot();
    if (!dialog || dialog(size, on)) {
        m_gridSize = size;
        m_gridOn = on;
    }
    theApp.RedrawActiveFrame();
}

void CQuvaDoc::EditAxis() {
    if (SelectionState* state = Selection())
        EditAxis(*state);
}

// Fills the dialog from the selection's axis points and the QUVA scale data. After OK, it stores
// the origin, axis value and both reference points. It stores the reference length, pixel length
// and pixels per metre only when the metre scale flag is set.
void CQuvaDoc::EditAxis(SelectionState& state) {
    if (!m_image)
        return;
    QUVA_DATA* q = m_image->GetQUVAData();
    if (!q)
        return;
    AxisDialogData data;
    data.axisValue = state.m_axisLength;
    data.origin = state.m_axisOrigin;
    data.end1 = state.m_axisEnd1;
    data.end2 = state.m_axisEnd2;
    data.metres = q->GetRefLengthMetres();
    data.scaleFlag = q->GetMeterScale();
    data.pixelsPerMetre = q->GetPixelsPerMetre();
    data.imageHeight = long(m_image->GetHeight());
    const AxisDialog& dialog = AxisDialogSlot();
    // An unset dialog counts as a cancel, so nothing is written.
    if (!dialog || !dialog(data))
        return;
    q->SetMeterScale(data.scaleFlag);
    state.m_axisOrigin = data.origin;
    q->SetAxisOrigin(ToRecord(state.m_axisOrigin));
    state.m_axisLength = data.axisValue;
    q->SetAxisValue(state.m_axisLength);
    q->SetRefPoint1(ToRecord(state.m_axisEnd1));
    q->SetRefPoint2(ToRecord(state.m_axisEnd2));
    if (data.scaleFlag) {
        q->SetRefLengthMetres(data.metres);
        q->SetRefLengthPixels(data.pixels);
        q->SetPixelsPerMetre(data.pixelsPerMetre);
    }
    // Each ROI's length and area are measured through the scale just stored, so all of them are
    // recomputed.
    for (long i = 0; i < m_image->GetNumROI(); ++i)
        m_image->CalcROI_LenArea(i);
    // The metre scale changes the title's mark and the audit's image tab.
    ApplyTitleMarks();
    theApp.RedrawActiveFrame();
    theApp.RefreshOrxDBDlg();
}

// Fills every output pixel by sampling the source through CircleToSquare. x is centred and
// multiplied by k = h/w before the mapping and divided by k after it. Example with w=200, h=100:
// k=0.5, and pixel (150,50) gives u=25 and v=0. The mapped su is read back at x = su*2+100.
void CQuvaDoc::OnEllipseTransform() {
    if (!m_image || !m_image->IsValid())
        return;
    // The undo copy is taken while m_image still holds the untouched image, before the transformed
    // one replaces it.
    SaveUndo();
    auto out = std::make_unique<CxImage>(*m_image, false, false, true);
    const long w = long(m_image->GetWidth()), h = long(m_image->GetHeight());
    const double cx = double(w) / 2.0, cy = double(h) / 2.0;
    const float k = static_cast<float>(double(h) / double(w));
    for (long i = 0; i < h; ++i) {
        for (long j = 0; j < w; ++j) {
            const float u = static_cast<float>((double(j) - cx) * k);
            const float v = static_cast<float>(double(i) - cy);
            float su = 0.0f, sv = 0.0f;
            CircleToSquare(u, v, &su, &sv);
            const double x = double(su) / k + cx;
            const double y = double(sv) + cy;
            out->SetPixelColor(j, i, m_image->GetPixelColorInterpolated(x, y));
        }
    }
    m_image = std::move(out);
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, 0);
}

// The check lambda sets checkSet along with checked, so a caller can tell a command that has a
// check mark from one that only reports enabled.
CQuvaDoc::CommandState CQuvaDoc::SelectCommandState(int id) const {
    CommandState s;
    // The ROI tools work only when the ROI tool is on and mosaic editing is off.
    const bool roiTools = !theApp.IsMosaicEditOn() && theApp.IsRoiToolOn();
    auto check = [&s](bool on) {
        s.checked = on;
        s.checkSet = true;
    };
    switch (id) {
    case kCmdSelectPoint:
    case kCmdSelectOpenLine:
    case kCmdSelectClosedLine:
    case kCmdSelectEllipse:
    case kCmdSelectRect:
    case kCmdSelectRoiMove:
    case kCmdSelectRoi:
    case kCmdSelectMeterScale:
        s.enabled = roiTools;
        check(SelTool() == SelToolOfCommand(id));
        break;
    case kCmdSelectNone:
        s.enabled = !theApp.IsMosaicEditOn();
        check(SelTool() == SEL_NONE);
        break;
    case kCmdSelectTestArea:
        // Measuring a test area needs a georeferenced image that is either an outside-wall or an
        // inside-wall image.
        s.enabled = m_image && theApp.IsRoiToolOn() && m_image->IsGeorefOn() &&
                    (IsOutsideWallImage(*m_image) || IsInsideWallImage(*m_image));
        check(SelTool() == SEL_TEST_AREA);
        break;
    case kCmdTextLabel:
        check(SelTool() == SEL_TEXT);
        break;
    case kCmdZoomTool:
        check(SelTool() == SEL_ZOOM);
        break;
    case kCmdZoomIn:
        // These zoom limits, 16 and 0.125, are the same as those in IsViewCommandEnabled.
        s.enabled = m_zoom < 16.0;
        break;
    case kCmdZoomOut:
        s.enabled = m_zoom > 0.125;
        break;
    case kCmdZoomNormal:
        s.enabled = m_zoom != 1.0;
        break;
    case kCmdZoomDouble:
        s.enabled = m_zoom != 2.0;
        break;
    case kCmdDynamicZoom:
        check(m_dynamicZoom != 0);
        break;
    case kCmdSmoothImage:
        check(m_smooth != 0);
        break;
    case kCmdZoomScale:
        s.enabled = m_image && m_image->IsGeorefOn();
        break;
    case kCmdSetupGrid:
        s.enabled = m_image && (m_image->IsMosaic() || m_image->IsStandard());
        break;
    case kCmdEllipseTransform:
        s.enabled = m_image != nullptr;
        break;
    default:
        break;
    }
    return s;
}
