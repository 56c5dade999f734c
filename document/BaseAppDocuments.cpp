/*
 * CBaseApp methods that find the active document, image and view, steer the program's panes and
 * save analysis files of the open documents. Every pane call goes through theApp.Windows() by way
 * of the small helpers in the unnamed namespace, and most refresh methods act only on a pane that
 * is shown. Documents are found through m_pDocTemplate, which may be null; each method that reads
 * it then does nothing or returns null.
 */
#include "app/core/BaseApp.h"
#include "app/core/UiText.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"

#include <filesystem>
#include <optional>

namespace {
bool Shown(AppPane pane) {
    return theApp.Windows().PaneShown(pane);
}

void Invalidate(AppPane pane, bool erase = true) {
    theApp.Windows().InvalidatePane(pane, erase);
}

void Act(AppPane pane, PaneAction action, const std::vector<double>& values = {}) {
    theApp.Windows().RunPaneAction(pane, action, values);
}

void Toggle(AppPane pane) {
    theApp.Windows().TogglePane(pane);
}

void RedrawIfShown(AppPane pane) {
    if (Shown(pane))
        Invalidate(pane);
}

// Showing a pane that is already shown repaints it, because a toggle would hide it. Hiding toggles
// only a shown pane, so a hidden one stays hidden.
void ShowOrHide(AppPane pane, bool show) {
    if (show) {
        if (Shown(pane))
            Invalidate(pane);
        else
            Toggle(pane);
    } else if (Shown(pane)) {
        Toggle(pane);
    }
}

// Paths name the same file when their canonical forms are equal; this
// system's names are case-sensitive, so case is kept.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    // When weakly_canonical fails, the path is returned as given, so such paths are compared by
    // their literal text.
    return ec ? path : canonical.string();
}

// Keeps the pane's size and puts its right edge 10 units left of the bar. For example, a bar with
// left 500 and a pane 120 wide give right 490 and left 370. With no bottom value the pane keeps
// its own top; true aligns its bottom with the bar's bottom and false aligns its top with the
// bar's top.
void PlaceLeftOf(AppPane pane, const WindowRect& bar, std::optional<bool> bottom) {
    AppWindows& windows = theApp.Windows();
    const WindowRect own = windows.PaneRect(pane);
    WindowRect placed;
    placed.right = bar.left - 10;
    placed.left = placed.right - own.Width();
    placed.top = own.top;
    if (bottom.has_value())
        placed.top = *bottom ? bar.bottom - own.Height() : bar.top;
    placed.bottom = placed.top + own.Height();
    windows.MovePane(pane, placed);
}
} // namespace

CQuvaDoc* CBaseApp::GetActiveDoc() const {
    return Windows().ActiveDocument();
}

CxImage* CBaseApp::GetActiveImage() const {
    CQuvaDoc* doc = GetActiveDoc();
    return doc ? doc->GetImage() : nullptr;
}

CxImage* CBaseApp::GetActiveThermalImage() const {
    CxImage* image = GetActiveImage();
    return image && image->IsThermalImage() ? image : nullptr;
}

CquvaView* CBaseApp::GetActiveView() const {
    return Windows().ActiveView();
}

void CBaseApp::SetPreviewImage(std::unique_ptr<CxImage> image, const std::string& name) {
    // Sets the escape on the outgoing preview image before it is replaced, so that a reading
    // through it stops.
    if (m_previewImage)
        m_previewImage->SetEscape(1);
    m_previewImage = std::move(image);
    m_previewName = name;
}

double CBaseApp::GetScaleRatio() const {
    const double n = Windows().ZoomScale();
    // The reciprocal of the zoom scale, so a scale of 2 gives 0.5. A scale of zero or below is
    // returned unchanged rather than divided by.
    return n > 0 ? 1.0 / n : n;
}

int CBaseApp::GetMosaicToolMode() const {
    // -1 means the tool pane is hidden, so no mosaic mode applies.
    if (!Shown(AppPane::ToolPane))
        return -1;
    return Windows().MosaicToolMode();
}

bool CBaseApp::IsMosaicEditOn() const {
    return Windows().MosaicEditOn() != 0;
}

bool CBaseApp::IsRoiToolOn() const {
    return Windows().RoiToolOn() != 0;
}

bool CBaseApp::IsSliderLimitsOn() const {
    return Shown(AppPane::SliderLimits);
}

int CBaseApp::GetThermalUnit() const {
    return dllVar.unit;
}

std::string CBaseApp::GetActiveTextNoteFile() const {
    CQuvaDoc* doc = GetActiveDoc();
    return doc ? doc->GetTextNoteFile() : std::string();
}

std::string CBaseApp::GetActiveVoiceNoteFile() const {
    CQuvaDoc* doc = GetActiveDoc();
    return doc ? doc->GetVoiceNoteFile() : std::string();
}

CQuvaDoc* CBaseApp::FindOpenDocument(const std::string& path) const {
    if (!m_pDocTemplate || path.empty())
        return nullptr;
    // Both sides are canonicalised, so two spellings of one file match. Documents without a path
    // are skipped, and the first match wins.
    const std::string wanted = Canonical(path);
    for (CQuvaDoc* doc : m_pDocTemplate->GetDocuments())
        if (!doc->GetPathName().empty() && Canonical(doc->GetPathName()) == wanted)
            return doc;
    return nullptr;
}

std::string CBaseApp::GetProcessStatusText(short status) const {
    // 759 is the text for any status without a case here: 2 to 4, negatives and anything above 12.
    // Note that 8 gives 755 and 9 gives 754.
    unsigned id = 759;
    switch (status) {
    case 0:
        id = 749;
        break;
    case 1:
        id = 750;
        break;
    case 5:
        id = 751;
        break;
    case 6:
        id = 752;
        break;
    case 7:
        id = 753;
        break;
    case 8:
        id = 755;
        break;
    case 9:
        id = 754;
        break;
    case 10:
        id = 756;
        break;
    case 11:
        id = 757;
        break;
    case 12:
        id = 758;
        break;
    default:
        break;
    }
    return LoadResString(id);
}

void CBaseApp::UpdateAllDocViews() {
    if (m_pDocTemplate)
        for (CQuvaDoc* doc : m_pDocTemplate->GetDocuments())
            doc->UpdateAllViews(nullptr, 0);
}

void CBaseApp::RedrawActiveFrame() {
    // Repaints the active frame without erasing its background first.
    Invalidate(AppPane::ActiveFrame, false);
}

void CBaseApp::RefreshAllPanes() {
    // Each of these calls acts only on a shown pane; the database dialog also needs m_bOrxDB.
    RedrawPaletteBar();
    RedrawProjectPane();
    RedrawToolPane();
    RefreshOrxDBDlg();
    RedrawVisibleDlg();
    RedrawPreviewDlg();
    RefreshVideoDlg();
    RedrawNoteDlg();
}

void CBaseApp::RedrawPaletteBar() {
    RedrawIfShown(AppPane::PaletteBar);
}
void CBaseApp::RedrawProjectPane() {
    RedrawIfShown(AppPane::ProjectPane);
}
void CBaseApp::RedrawToolPane() {
    RedrawIfShown(AppPane::ToolPane);
}
void CBaseApp::RedrawVisibleDlg() {
    RedrawIfShown(AppPane::VisibleDlg);
}
void CBaseApp::RedrawPreviewDlg() {
    RedrawIfShown(AppPane::PreviewDlg);
}
void CBaseApp::RedrawNoteDlg() {
    RedrawIfShown(AppPane::NoteDlg);
}

void CBaseApp::RefreshPaletteBar() {
    if (Shown(AppPane::PaletteBar))
        Act(AppPane::PaletteBar, PaneAction::ApplyPalette);
}

void CBaseApp::UpdatePaletteBar() {
    if (Shown(AppPane::PaletteBar))
        Act(AppPane::PaletteBar, PaneAction::UpdateFromImage);
}

void CBaseApp::RedrawPaletteScale(bool erase) {
    if (Shown(AppPane::PaletteBar))
        Act(AppPane::PaletteBar, PaneAction::InvalidateScale, {erase ? 1.0 : 0.0});
}

void CBaseApp::RefreshPreviewDlg() {
    if (Shown(AppPane::PreviewDlg))
        Act(AppPane::PreviewDlg, PaneAction::UpdatePreview);
}

void CBaseApp::RefreshIsothermDlg() {
    if (!Shown(AppPane::IsothermDlg))
        return;
    // The dialog takes its state from the palette first, so the repaint that follows shows the new
    // state.
    Act(AppPane::IsothermDlg, PaneAction::UpdateFromPalette);
    Invalidate(AppPane::IsothermDlg);
}

void CBaseApp::RefreshOrxDBDlg() {
    if (m_bOrxDB && Shown(AppPane::OrxDBDlg))
        Act(AppPane::OrxDBDlg, PaneAction::UpdateImageTab);
}

void CBaseApp::RefreshVideoDlg() {
    if (Shown(AppPane::VideoDlg))
        Act(AppPane::VideoDlg, PaneAction::UpdateControls);
}

void CBaseApp::RefreshToolLiveView() {
    if (Shown(AppPane::ToolPane))
        Act(AppPane::ToolPane, PaneAction::RefreshLiveView);
}

void CBaseApp::RefreshMosaicPage() {
    if (Shown(AppPane::ToolPane) && IsMosaicEditOn())
        Act(AppPane::ToolPane, PaneAction::RefreshMosaicPage);
}

void CBaseApp::SetPaletteBarRange(double a, double b) {
    // Unlike the refresh methods, this does not check whether the pane is shown.
    Act(AppPane::PaletteBar, PaneAction::SetScaleRange, {a, b});
}

void CBaseApp::SetSliderLimits(double a, double b, double c, double d) {
    Act(AppPane::SliderLimits, PaneAction::SetRange, {a, b, c, d});
    Invalidate(AppPane::SliderLimits);
}

void CBaseApp::ShowIsothermDlg(bool show) {
    ShowOrHide(AppPane::IsothermDlg, show);
}
void CBaseApp::ShowSliderLimits(bool show) {
    ShowOrHide(AppPane::SliderLimits, show);
}
void CBaseApp::ShowPreviewDlg(bool show) {
    ShowOrHide(AppPane::PreviewDlg, show);
}
void CBaseApp::ShowOrxDBDlg(bool show) {
    ShowOrHide(AppPane::OrxDBDlg, show);
}

void CBaseApp::ShowVideoDlg(bool show) {
    if (show) {
        if (!Shown(AppPane::VideoDlg))
            Toggle(AppPane::VideoDlg);
        // The controls are refreshed whether the dialog was already shown or has just been toggled
        // on.
        RefreshVideoDlg();
    } else if (Shown(AppPane::VideoDlg)) {
        Toggle(AppPane::VideoDlg);
    }
}

void CBaseApp::ShowToolPane() {
    // A shown pane is toggled off and then on again, so the pane always ends up shown, reopened
    // rather than left as it was.
    if (Shown(AppPane::ToolPane))
        Toggle(AppPane::ToolPane);
    Toggle(AppPane::ToolPane);
}

void CBaseApp::PlaceIsothermDlg(WindowRect rect) {
    PlaceLeftOf(AppPane::IsothermDlg, rect, std::nullopt);
}

void CBaseApp::PlaceSliderLimits(bool bottom, WindowRect rect) {
    PlaceLeftOf(AppPane::SliderLimits, rect, bottom);
}

void CBaseApp::SaveAllZyk(int mode, bool projectOnly) {
    if (!m_pDocTemplate)
        return;
    for (CQuvaDoc* doc : m_pDocTemplate->GetDocuments()) {
        CxImage* image = doc->GetImage();
        const std::string zyk = doc->GetZykFile();
        // Skips documents with no image or a non-thermal image, documents whose analysis name has
        // four characters or fewer (an empty name included), and documents that may not write it.
        if (!image || !image->IsThermalImage() || zyk.size() <= 4 || !doc->CanWriteZyk())
            continue;
        // Mode 1 saves only images whose georeferencing is on.
        if (mode == 1 && !image->IsGeorefOn())
            continue;
        // Without a project, projectOnly skips every document.
        if (projectOnly && (!m_project || !m_project->HasFile(doc->GetPathName())))
            continue;
        // An unchanged analysis is on disk already, and must not replace
        // what a processing run or another window wrote there since.
        if (!doc->IsAnalysisChanged())
            continue;
        doc->WriteZyk();
    }
}
