#pragma once

#include "app/core/StartupRules.h"

#include <cstdint>
#include <string>
#include <vector>

class CQuvaDoc;
class CquvaView;

// The panes and modeless windows that show the active image.
enum class AppPane {
    ActiveFrame,
    PaletteBar,
    ProjectPane,
    ToolPane,
    VisibleDlg,
    PreviewDlg,
    NoteDlg,
    VideoDlg,
    OrxDBDlg,
    IsothermDlg,
    SliderLimits
};
// What a pane is asked to do beyond repainting.
enum class PaneAction {
    ApplyPalette,      // palette bar
    UpdateFromImage,   // palette bar: scale, range and palette of the active image
    InvalidateScale,   // palette bar; value 0 or 1: erase
    SetScaleRange,     // palette bar; two values
    UpdatePreview,     // preview window
    UpdateFromPalette, // isotherm window
    UpdateImageTab,    // energy-audit window
    UpdateControls,    // video window
    RefreshLiveView,   // tool window
    RefreshMosaicPage, // tool window
    SetRange           // scale-limits window; four values
};

// What the application object, the documents and the views ask of the
// windows, which live in the frame layer above. The frame implements every
// one; without a frame NoAppWindows answers.
class AppWindows {
public:
    virtual ~AppWindows() = default;

protected:
    AppWindows() = default;
    AppWindows(const AppWindows&) = default;
    AppWindows& operator=(const AppWindows&) = default;

public:
    virtual void ApplyTitle(const std::string& title) = 0;
    // path is the proposed name in and the chosen one out; false on cancel.
    virtual bool PromptProjectFileName(std::string& path, bool open) = 0;
    virtual void RefreshProjectPane() = 0;
    // The image file dialog: path and type in and out; false on cancel.
    virtual bool PromptImageFileName(std::string& path, unsigned flags, bool open, int* type) = 0;
    // The text and DXF file dialogs: path in and out, false on cancel.
    virtual bool PromptTxtFileName(std::string& path, unsigned flags, bool open) = 0;
    virtual bool PromptDxfFileName(std::string& path, unsigned flags, bool open) = 0;
    // The active child window's document and view; null when none.
    virtual CQuvaDoc* ActiveDocument() = 0;
    virtual CquvaView* ActiveView() = 0;
    virtual void SetPaneText(int pane, const std::string& text) = 0;
    virtual double ZoomScale() = 0; // the toolbar's drawing scale N of "1:N"
    // Bars: visible; modeless windows: their shown flag.
    virtual bool PaneShown(AppPane pane) = 0;
    virtual void InvalidatePane(AppPane pane, bool erase) = 0;
    virtual void TogglePane(AppPane pane) = 0;
    virtual void RunPaneAction(AppPane pane, PaneAction action,
                               const std::vector<double>& values) = 0;
    virtual WindowRect PaneRect(AppPane pane) = 0;
    virtual void MovePane(AppPane pane, const WindowRect& rect) = 0;
    virtual int MosaicToolMode() = 0; // the tool window's, -1 when none
    virtual int RoiToolOn() = 0;
    virtual int MosaicEditOn() = 0;
    // Project > Information's dialog; false on cancel.
    virtual bool EditProjectInfo() = 0;
    // The energy-audit window forgets the project it showed.
    virtual void ResetOrxProjectData() = 0;
    // The web-address dialog: the address and its downloaded bytes; false
    // when cancelled or nothing came (the dialog reports its own errors).
    virtual bool DownloadFromUrl(std::string& url, std::vector<std::uint8_t>& bytes) = 0;
    // The image view's reach into the frame: a command run later from the
    // event loop, the full-screen state, and the view's context menu at a
    // screen point.
    virtual void PostCommand(int id) = 0;
    virtual bool IsFullScreen() = 0;
    virtual void ShowContextMenu(int menuId, int screenX, int screenY) = 0;
    virtual void ShowDesktopAlert(const std::string& text, int seconds) = 0;
    // Every paint of an image view: the tool window, while shown, brings
    // the enabled state of its buttons up to date.
    virtual void UpdateToolButtons() = 0;
};

// No windows at all (tools, tests, the start before the frame): nothing is
// shown, every pane is hidden and every prompt answers cancel.
class NoAppWindows : public AppWindows {
public:
    void ApplyTitle(const std::string&) override {}
    bool PromptProjectFileName(std::string&, bool) override { return false; }
    void RefreshProjectPane() override {}
    bool PromptImageFileName(std::string&, unsigned, bool, int*) override { return false; }
    bool PromptTxtFileName(std::string&, unsigned, bool) override { return false; }
    bool PromptDxfFileName(std::string&, unsigned, bool) override { return false; }
    CQuvaDoc* ActiveDocument() override { return nullptr; }
    CquvaView* ActiveView() override { return nullptr; }
    void SetPaneText(int, const std::string&) override {}
    double ZoomScale() override { return 0.0; }
    bool PaneShown(AppPane) override { return false; }
    void InvalidatePane(AppPane, bool) override {}
    void TogglePane(AppPane) override {}
    void RunPaneAction(AppPane, PaneAction, const std::vector<double>&) override {}
    WindowRect PaneRect(AppPane) override { return {}; }
    void MovePane(AppPane, const WindowRect&) override {}
    int MosaicToolMode() override { return -1; }
    int RoiToolOn() override { return 0; }
    int MosaicEditOn() override { return 0; }
    bool EditProjectInfo() override { return false; }
    void ResetOrxProjectData() override {}
    bool DownloadFromUrl(std::string&, std::vector<std::uint8_t>&) override { return false; }
    void PostCommand(int) override {}
    bool IsFullScreen() override { return false; }
    void ShowContextMenu(int, int, int) override {}
    void ShowDesktopAlert(const std::string&, int) override {}
    void UpdateToolButtons() override {}
};
