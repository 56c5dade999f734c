/*
 * Gives tests an AppWindows whose every override forwards to the std::function member of the same
 * name when a test has set one. With none set, it gives a neutral answer: nothing done, prompts
 * false, null active document and view, zoom 0.0, mosaic tool mode -1, other modes 0, and an empty
 * rect. FakeWindows() holds the one shared instance and installs it in theApp on each call. The
 * destructor uninstalls an instance only if theApp still points at it.
 */
#pragma once

#include "app/core/BaseApp.h"

#include <functional>

// The application's windows as a test sets them up: each answer comes from
// the function of the same name when a test gave one, otherwise as without
// windows (nothing shown, prompts cancelled).
struct FakeAppWindows : AppWindows {
    FakeAppWindows() = default;
    // The defaulted copy operations let a test assign an empty fake over the shared one, which
    // clears every handler at once.
    FakeAppWindows(const FakeAppWindows&) = default;
    FakeAppWindows& operator=(const FakeAppWindows&) = default;
    ~FakeAppWindows() override {
        // Temporaries such as an assigned empty fake are never installed, so destroying them
        // leaves theApp alone.
        if (&theApp.Windows() == this)
            theApp.SetWindows(nullptr);
    }

    std::function<void(const std::string& title)> applyTitle;
    std::function<bool(std::string& path, bool open)> promptProjectFileName;
    std::function<void()> refreshProjectPane;
    std::function<bool(std::string& path, unsigned flags, bool open, int* type)>
        promptImageFileName;
    std::function<bool(std::string& path, unsigned flags, bool open)> promptTxtFileName;
    std::function<bool(std::string& path, unsigned flags, bool open)> promptDxfFileName;
    std::function<CQuvaDoc*()> activeDocument;
    std::function<CquvaView*()> activeView;
    std::function<void(int pane, const std::string& text)> setPaneText;
    std::function<double()> zoomScale;
    std::function<bool(AppPane)> paneShown;
    std::function<void(AppPane, bool erase)> invalidatePane;
    std::function<void(AppPane)> togglePane;
    std::function<void(AppPane, PaneAction, const std::vector<double>&)> paneAction;
    std::function<WindowRect(AppPane)> paneRect;
    std::function<void(AppPane, const WindowRect&)> movePane;
    std::function<int()> mosaicToolMode;
    std::function<int()> roiToolOn;
    std::function<int()> mosaicEditOn;
    std::function<bool()> editProjectInfo;
    std::function<void()> resetOrxProjectData;
    std::function<bool(std::string& url, std::vector<std::uint8_t>& bytes)> downloadFromUrl;
    std::function<void(int id)> postCommand;
    std::function<bool()> isFullScreen;
    std::function<void(int menuId, int screenX, int screenY)> showContextMenu;
    std::function<void(const std::string& text, int seconds)> showDesktopAlert;
    std::function<void()> updateToolButtons;

    void ApplyTitle(const std::string& title) override {
        if (applyTitle)
            applyTitle(title);
    }
    bool PromptProjectFileName(std::string& path, bool open) override {
        // With no handler, the && short-circuits to false, so the prompt reads as cancelled and
        // path is untouched.
        return promptProjectFileName && promptProjectFileName(path, open);
    }
    void RefreshProjectPane() override {
        if (refreshProjectPane)
            refreshProjectPane();
    }
    bool PromptImageFileName(std::string& path, unsigned flags, bool open, int* type) override {
        // type reaches the handler unchanged, including null.
        return promptImageFileName && promptImageFileName(path, flags, open, type);
    }
    bool PromptTxtFileName(std::string& path, unsigned flags, bool open) override {
        return promptTxtFileName && promptTxtFileName(path, flags, open);
    }
    bool PromptDxfFileName(std::string& path, unsigned flags, bool open) override {
        return promptDxfFileName && promptDxfFileName(path, flags, open);
    }
    // A null document or view stands for no window being active.
    CQuvaDoc* ActiveDocument() override { return activeDocument ? activeDocument() : nullptr; }
    CquvaView* ActiveView() override { return activeView ? activeView() : nullptr; }
    void SetPaneText(int pane, const std::string& text) override {
        if (setPaneText)
            setPaneText(pane, text);
    }
    // With no handler, zoom is 0.0, not 1.0.
    double ZoomScale() override { return zoomScale ? zoomScale() : 0.0; }
    bool PaneShown(AppPane pane) override { return paneShown && paneShown(pane); }
    void InvalidatePane(AppPane pane, bool erase) override {
        if (invalidatePane)
            invalidatePane(pane, erase);
    }
    void TogglePane(AppPane pane) override {
        if (togglePane)
            togglePane(pane);
    }
    void RunPaneAction(AppPane pane, PaneAction action, const std::vector<double>& v) override {
        if (paneAction)
            paneAction(pane, action, v);
    }
    // With no handler, a default-constructed WindowRect is returned.
    WindowRect PaneRect(AppPane pane) override { return paneRect ? paneRect(pane) : WindowRect{}; }
    void MovePane(AppPane pane, const WindowRect& rect) override {
        if (movePane)
            movePane(pane, rect);
    }
    // With no handler, this returns -1, unlike the two mode queries below, which return 0.
    int MosaicToolMode() override { return mosaicToolMode ? mosaicToolMode() : -1; }
    int RoiToolOn() override { return roiToolOn ? roiToolOn() : 0; }
    int MosaicEditOn() override { return mosaicEditOn ? mosaicEditOn() : 0; }
    bool EditProjectInfo() override { return editProjectInfo && editProjectInfo(); }
    void ResetOrxProjectData() override {
        if (resetOrxProjectData)
            resetOrxProjectData();
    }
    bool DownloadFromUrl(std::string& url, std::vector<std::uint8_t>& bytes) override {
        return downloadFromUrl && downloadFromUrl(url, bytes);
    }
    void PostCommand(int id) override {
        if (postCommand)
            postCommand(id);
    }
    bool IsFullScreen() override { return isFullScreen && isFullScreen(); }
    void ShowContextMenu(int menuId, int screenX, int screenY) override {
        if (showContextMenu)
            showContextMenu(menuId, screenX, screenY);
    }
    void ShowDesktopAlert(const std::string& text, int seconds) override {
        if (showDesktopAlert)
            showDesktopAlert(text, seconds);
    }
    void UpdateToolButtons() override {
        if (updateToolButtons)
            updateToolButtons();
    }
};

// The test program's one fake, installed in theApp by every call.
inline FakeAppWindows& FakeWindows() {
    // The function-local static is created on the first call and lives until the program exits.
    static FakeAppWindows fake;
    // Installing on every call restores the fake for a test that earlier cleared theApp's windows.
    theApp.SetWindows(&fake);
    return fake;
}
