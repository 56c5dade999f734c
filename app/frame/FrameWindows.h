#pragma once

#include "app/core/AppWindows.h"

#include <QPointer>

class CMainFrame;

// The application's windows as the main frame shows them: its bars, its
// modeless windows, the active child window and the file dialogs. Install
// it with theApp.SetWindows once the frame is built; a frame that is gone
// answers like no windows at all.
class FrameWindows final : public AppWindows {
public:
    explicit FrameWindows(CMainFrame& frame);

    void ApplyTitle(const std::string& title) override;
    bool PromptProjectFileName(std::string& path, bool open) override;
    void RefreshProjectPane() override;
    bool PromptImageFileName(std::string& path, unsigned flags, bool open, int* type) override;
    bool PromptTxtFileName(std::string& path, unsigned flags, bool open) override;
    bool PromptDxfFileName(std::string& path, unsigned flags, bool open) override;
    CQuvaDoc* ActiveDocument() override;
    CquvaView* ActiveView() override;
    void SetPaneText(int pane, const std::string& text) override;
    double ZoomScale() override;
    bool PaneShown(AppPane pane) override;
    void InvalidatePane(AppPane pane, bool erase) override;
    void TogglePane(AppPane pane) override;
    void RunPaneAction(AppPane pane, PaneAction action, const std::vector<double>& values) override;
    WindowRect PaneRect(AppPane pane) override;
    void MovePane(AppPane pane, const WindowRect& rect) override;
    int MosaicToolMode() override;
    int RoiToolOn() override;
    int MosaicEditOn() override;
    bool EditProjectInfo() override;
    void ResetOrxProjectData() override;
    bool DownloadFromUrl(std::string& url, std::vector<std::uint8_t>& bytes) override;
    void PostCommand(int id) override;
    bool IsFullScreen() override;
    void ShowContextMenu(int menuId, int screenX, int screenY) override;
    void ShowDesktopAlert(const std::string& text, int seconds) override;
    void UpdateToolButtons() override;

private:
    QPointer<CMainFrame> m_frame;
};
