/*
 * Implements AppWindows over a CMainFrame held through a QPointer, so each method first checks
 * that the frame still exists and otherwise gives a neutral answer (false, 0, -1, nullptr or a
 * zero rectangle). Most AppPane values reach a frame window through WindowOf. ActiveFrame,
 * PaletteBar and ProjectPane go through their own frame accessors instead. Pane actions are
 * dispatched on both pane and action to the concrete window type by qobject_cast, so an action
 * that does not match the pane, or a window not yet built, is ignored. The file prompts forward to
 * the free functions of FileDialogs.
 */
#include "app/frame/FrameWindows.h"

#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/DlgURL.h"
#include "app/frame/OrxDBWiring.h"
#include "app/frame/PaletteWiring.h"
#include "app/frame/ToolWiring.h"
#include "browser/DlgPrjInfo.h"
#include "browser/DlgProject.h"
#include "energy/CDlgOrxDB.h"
#include "palette/CDlgPalISO.h"
#include "palette/CDlgSliEdit.h"
#include "palette/CDlgVideo.h"
#include "palette/DlgPalette.h"
#include "view/CDlgPreview.h"
#include "view/CquvaView.h"

#include <QMdiArea>

namespace {
// Any pane not listed here, ActiveFrame, PaletteBar and ProjectPane included, maps to
// SliderLimits. PaneShown, InvalidatePane and TogglePane therefore handle those three before they
// call this.
CMainFrame::Wnd WindowOf(AppPane pane) {
    switch (pane) {
    case AppPane::ToolPane:
        return CMainFrame::Wnd::Tool;
    case AppPane::VisibleDlg:
        return CMainFrame::Wnd::Visible;
    case AppPane::PreviewDlg:
        return CMainFrame::Wnd::Preview;
    case AppPane::NoteDlg:
        return CMainFrame::Wnd::Note;
    case AppPane::VideoDlg:
        return CMainFrame::Wnd::Video;
    case AppPane::OrxDBDlg:
        return CMainFrame::Wnd::OrxDB;
    case AppPane::IsothermDlg:
        return CMainFrame::Wnd::Isotherm;
    default:
        return CMainFrame::Wnd::SliderLimits;
    }
}

// Gives nullptr when the frame has no such window yet or the window is of another type.
template <class Window> Window* WindowAs(const CMainFrame& frame, CMainFrame::Wnd which) {
    return qobject_cast<Window*>(frame.Window(which));
}

// Only the palette bar's four actions are honoured; any other action is ignored. Missing values
// are handled here: InvalidateScale gets true only when a first value exists and is non-zero, and
// SetScaleRange needs at least two values.
void RunPaletteBarAction(DlgPalette& bar, PaneAction action, const std::vector<double>& v) {
    switch (action) {
    case PaneAction::ApplyPalette:
        bar.ApplyPalette();
        break;
    case PaneAction::UpdateFromImage:
        bar.UpdateFromImage();
        break;
    case PaneAction::InvalidateScale:
        bar.InvalidateScale(!v.empty() && v[0] != 0);
        break;
    case PaneAction::SetScaleRange:
        if (v.size() >= 2)
            bar.SetScaleRange(v[0], v[1]);
        break;
    default:
        break;
    }
}
} // namespace

FrameWindows::FrameWindows(CMainFrame& frame) : m_frame(&frame) {}

void FrameWindows::ApplyTitle(const std::string& title) {
    if (m_frame)
        m_frame->ApplyTitle(QString::fromStdString(title));
}

bool FrameWindows::PromptProjectFileName(std::string& path, bool open) {
    // Opening requires an existing file. Saving asks before overwriting and requires an existing
    // folder. Both hide the read-only box.
    const unsigned flags = open ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST
                                : OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    return ::PromptProjectFileName(path, flags, open);
}

void FrameWindows::RefreshProjectPane() {
    // A hidden pane catches up when it is shown again.
    DlgProject* pane = m_frame ? m_frame->ProjectBar() : nullptr;
    // The pane is refreshed only when it has a frame and is not hidden.
    if (pane && !pane->isHidden())
        pane->Refresh();
}

bool FrameWindows::PromptImageFileName(std::string& path, unsigned flags, bool open, int* type) {
    return ::PromptImageFileName(path, flags, open, type);
}

bool FrameWindows::PromptTxtFileName(std::string& path, unsigned flags, bool open) {
    return ::PromptTxtFileName(path, flags, open);
}

bool FrameWindows::PromptDxfFileName(std::string& path, unsigned flags, bool open) {
    return ::PromptDxfFileName(path, flags, open);
}

CQuvaDoc* FrameWindows::ActiveDocument() {
    auto* child =
        m_frame ? qobject_cast<CChildFrame*>(m_frame->MdiArea()->currentSubWindow()) : nullptr;
    return child ? child->GetActiveDocument() : nullptr;
}

CquvaView* FrameWindows::ActiveView() {
    auto* child =
        m_frame ? qobject_cast<CChildFrame*>(m_frame->MdiArea()->currentSubWindow()) : nullptr;
    // The view is given only when its child frame also holds a document.
    return child && child->GetActiveDocument() ? child->GetActiveView() : nullptr;
}

void FrameWindows::SetPaneText(int pane, const std::string& text) {
    if (m_frame)
        m_frame->SetPaneText(pane, QString::fromStdString(text));
}

double FrameWindows::ZoomScale() {
    // Without a frame the scale reads 0.0, so callers must not divide by it unchecked.
    return m_frame ? m_frame->GetZoomScale() : 0.0;
}

bool FrameWindows::PaneShown(AppPane pane) {
    if (!m_frame)
        return false;
    switch (pane) {
    case AppPane::ActiveFrame:
        // While the frame exists, the active frame counts as shown even with no child window open.
        return true;
    case AppPane::PaletteBar:
        return m_frame->PaletteBar() && m_frame->PaletteBar()->isVisible();
    case AppPane::ProjectPane:
        return m_frame->ProjectBar() && m_frame->ProjectBar()->isVisible();
    default:
        return m_frame->ShownFlag(WindowOf(pane)) != 0;
    }
}

// The erase flag is not used: every path either refreshes the window or schedules a plain repaint.
void FrameWindows::InvalidatePane(AppPane pane, bool) {
    if (!m_frame)
        return;
    QWidget* w = nullptr;
    if (pane == AppPane::ActiveFrame) {
        QMdiSubWindow* child = m_frame->MdiArea()->currentSubWindow();
        // With no child window open, the main frame itself is repainted.
        w = child ? static_cast<QWidget*>(child) : m_frame.data();
        // A repaint of the frame leaves out its opaque children: the view
        // that shows the picture is repainted itself.
        if (auto* frame = qobject_cast<CChildFrame*>(child))
            if (CquvaView* view = frame->GetActiveView())
                view->viewport()->update();
    } else if (pane == AppPane::PaletteBar) {
        // The bar itself: it reloads the active image as it paints, wherever
        // its pane has scrolled it.
        w = PaletteBarOf(*m_frame);
        // Falls back to the bar's host widget when PaletteBarOf finds no palette bar.
        if (!w)
            w = m_frame->PaletteBar();
    } else if (pane == AppPane::ProjectPane) {
        w = m_frame->ProjectBar();
    } else {
        w = m_frame->Window(WindowOf(pane));
    }
    // RefreshDocumentWindow is tried first. Only when it declines does update() schedule an
    // ordinary repaint.
    if (w && !RefreshDocumentWindow(w))
        w->update();
}

void FrameWindows::TogglePane(AppPane pane) {
    // The three panes without a CMainFrame::Wnd cannot be toggled and are ignored.
    if (m_frame && pane != AppPane::ActiveFrame && pane != AppPane::PaletteBar &&
        pane != AppPane::ProjectPane)
        m_frame->ToggleWindow(WindowOf(pane));
}

void FrameWindows::RunPaneAction(AppPane pane, PaneAction action, const std::vector<double>& v) {
    if (!m_frame)
        return;
    const CMainFrame& frame = *m_frame;
    switch (pane) {
    case AppPane::PaletteBar:
        if (DlgPalette* bar = PaletteBarOf(frame))
            RunPaletteBarAction(*bar, action, v);
        break;
    case AppPane::PreviewDlg:
        if (action == PaneAction::UpdatePreview)
            if (auto* preview = WindowAs<CDlgPreview>(frame, CMainFrame::Wnd::Preview))
                preview->UpdatePreview();
        break;
    case AppPane::ToolPane:
        // The mosaic page follows the tool window's own notices.
        if (action == PaneAction::RefreshLiveView)
            if (CDlgTool* tool = ToolWindowOf(frame))
                tool->RefreshLiveView();
        break;
    case AppPane::IsothermDlg:
        if (action == PaneAction::UpdateFromPalette)
            if (auto* iso = WindowAs<CDlgPalISO>(frame, CMainFrame::Wnd::Isotherm))
                iso->UpdateFromPalette();
        break;
    case AppPane::VideoDlg:
        if (action == PaneAction::UpdateControls)
            if (auto* video = WindowAs<CDlgVideo>(frame, CMainFrame::Wnd::Video))
                video->UpdateControls();
        break;
    case AppPane::SliderLimits:
        // SetRange needs four values; a shorter list is ignored.
        if (action == PaneAction::SetRange && v.size() >= 4)
            if (auto* dlg = WindowAs<CDlgSliEdit>(frame, CMainFrame::Wnd::SliderLimits))
                dlg->SetRange(v[0], v[1], v[2], v[3]);
        break;
    case AppPane::OrxDBDlg:
        if (action == PaneAction::UpdateImageTab)
            if (CDlgOrxDB* dlg = OrxDBWindowOf(frame))
                dlg->UpdateImageTab();
        break;
    default:
        break;
    }
}

WindowRect FrameWindows::PaneRect(AppPane pane) {
    QWidget* w = m_frame ? m_frame->Window(WindowOf(pane)) : nullptr;
    // Without the window the rectangle stays empty and converts to {0, 0, 0, 0}. frameGeometry
    // includes the window manager's decoration.
    const QRect r = w ? w->frameGeometry() : QRect();
    // Right and bottom lie one past the last pixel: a left of 10 and a width of 100 give a right
    // of 110.
    return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void FrameWindows::MovePane(AppPane pane, const WindowRect& r) {
    if (QWidget* w = m_frame ? m_frame->Window(WindowOf(pane)) : nullptr)
        w->move(int(r.left), int(r.top));
}

int FrameWindows::MosaicToolMode() {
    CDlgTool* tool = m_frame ? ToolWindowOf(*m_frame) : nullptr;
    // Gives -1 when the tool window has not been made.
    return tool ? tool->GetMosaicToolMode() : -1;
}

int FrameWindows::RoiToolOn() {
    return m_frame ? m_frame->m_bRoiToolOn : 0;
}

int FrameWindows::MosaicEditOn() {
    return m_frame ? m_frame->m_bMosaicEdit : 0;
}

bool FrameWindows::EditProjectInfo() {
    // Gives false without a project, and the dialog is not shown.
    return theApp.m_project && ::EditProjectInfo(*theApp.m_project);
}

void FrameWindows::ResetOrxProjectData() {
    // The records are emptied whether or not the window was ever made.
    if (CDlgOrxDB* dlg = m_frame ? OrxDBWindowOf(*m_frame) : nullptr)
        dlg->ResetProjectData();
    else
        CDlgOrxDB::ResetProjectRecords();
}

bool FrameWindows::DownloadFromUrl(std::string& url, std::vector<std::uint8_t>& bytes) {
    return RunDlgURL(url, bytes);
}

void FrameWindows::PostCommand(int id) {
    if (m_frame)
        m_frame->Commands().Post(id);
}

bool FrameWindows::IsFullScreen() {
    return m_frame && m_frame->m_bFullScreen;
}

void FrameWindows::ShowContextMenu(int, int screenX, int screenY) {
    if (m_frame)
        m_frame->ShowViewContextMenu(QPoint(screenX, screenY));
}

void FrameWindows::ShowDesktopAlert(const std::string& text, int seconds) {
    if (m_frame)
        m_frame->ShowDesktopAlert(QString::fromStdString(text), seconds);
}

void FrameWindows::UpdateToolButtons() {
    // The buttons are updated only while the tool window is marked shown.
    if (!m_frame || m_frame->ShownFlag(CMainFrame::Wnd::Tool) == 0)
        return;
    if (CDlgTool* tool = ToolWindowOf(*m_frame))
        tool->UpdateButtons();
}
