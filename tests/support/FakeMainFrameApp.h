#pragma once

#include "app/frame/CMainFrame.h"

#include <QPointer>

#include <functional>
#include <string>
#include <utility>

// The application behind a test's frame: each answer comes from the function
// of the same name when the test gave one, otherwise as without an
// application. It installs itself in the frame and leaves with it.
struct FakeMainFrameApp : MainFrameApp {
    explicit FakeMainFrameApp(CMainFrame& frame) : m_frame(&frame) { frame.SetApp(this); }
    ~FakeMainFrameApp() override {
        // The app is cleared only if the frame still exists and still points at this object.
        // QPointer becomes null once the frame is deleted. So a frame destroyed first, or another
        // app installed later, is left alone.
        if (m_frame && &m_frame->App() == this)
            m_frame->SetApp(nullptr);
    }
    FakeMainFrameApp(const FakeMainFrameApp&) = delete;
    FakeMainFrameApp& operator=(const FakeMainFrameApp&) = delete;

    std::function<void()> redrawActiveFrame;
    std::function<void()> updateAllDocViews;
    std::function<bool()> orxDbOpen;
    std::function<int()> projectFileCount;
    std::function<bool()> orxResults;
    std::function<bool()> closeAllDocuments;
    std::function<bool()> askBeforeExit;
    std::function<void()> closeDocumentsForExit;
    std::function<void()> closeProject;
    std::function<void()> releaseTwain;
    std::function<void()> saveConfig;
    std::function<void()> closeDatabases;
    std::function<void(QWidget* tool)> enableRoiTools;
    std::function<int(QWidget* tool)> toolCurrentPage;
    std::function<void(QWidget* video)> updateVideoControls;
    std::function<void(QWidget* isotherm)> prepareIsotherm;
    std::function<void(int command)> exportCalc;
    std::function<void(const std::string& path)> openDocument;

    void RedrawActiveFrame() override { Call(redrawActiveFrame); }
    void UpdateAllDocViews() override { Call(updateAllDocViews); }
    // An unset query answers false, or 0 for the counts here and the page below: no open database,
    // no files, no results.
    bool OrxDbOpen() override { return orxDbOpen && orxDbOpen(); }
    int ProjectFileCount() override { return projectFileCount ? projectFileCount() : 0; }
    bool OrxResults() override { return orxResults && orxResults(); }
    // An unset close or exit question answers true, so closing and exiting go ahead unless a test
    // says otherwise.
    bool CloseAllDocuments() override { return !closeAllDocuments || closeAllDocuments(); }
    bool AskBeforeExit() override { return !askBeforeExit || askBeforeExit(); }
    void CloseDocumentsForExit() override { Call(closeDocumentsForExit); }
    void CloseProject() override { Call(closeProject); }
    void ReleaseTwain() override { Call(releaseTwain); }
    void SaveConfig() override { Call(saveConfig); }
    void CloseDatabases() override { Call(closeDatabases); }
    void EnableRoiTools(QWidget* tool) override { Call(enableRoiTools, tool); }
    int ToolCurrentPage(QWidget* tool) override {
        return toolCurrentPage ? toolCurrentPage(tool) : 0;
    }
    void UpdateVideoControls(QWidget* video) override { Call(updateVideoControls, video); }
    void PrepareIsotherm(QWidget* isotherm) override { Call(prepareIsotherm, isotherm); }
    void ExportCalc(int command) override { Call(exportCalc, command); }
    void OpenDocument(const std::string& path) override { Call(openDocument, path); }

private:
    // Skips an empty std::function, which would throw std::bad_function_call if called. Arguments
    // pass through unchanged to a set one.
    template <class F, class... A> static void Call(const F& f, A&&... args) {
        if (f)
            f(std::forward<A>(args)...);
    }
    QPointer<CMainFrame> m_frame;
};
