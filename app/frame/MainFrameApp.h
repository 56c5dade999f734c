#pragma once

#include <string>

class QWidget;

// What the main frame needs from the application, the project, the
// documents and the energy-audit windows, which live beside it or in the
// layers below. The application implements every one; a frame without it
// (tests, tools) gets NoMainFrameApp.
class MainFrameApp {
public:
    virtual ~MainFrameApp() = default;

protected:
    MainFrameApp() = default;
    MainFrameApp(const MainFrameApp&) = default;
    MainFrameApp& operator=(const MainFrameApp&) = default;

public:
    // After the Tool, Visible, Preview or Isotherm window was toggled: the
    // views show or drop what those windows add to the picture.
    virtual void RedrawActiveFrame() = 0;
    virtual void UpdateAllDocViews() = 0;
    virtual bool OrxDbOpen() = 0;       // both energy-audit databases open
    virtual int ProjectFileCount() = 0; // files of the open project
    virtual bool OrxResults() = 0;      // energy-audit results valid
    // Window > Close all: false when the user cancelled a save question.
    virtual bool CloseAllDocuments() = 0;
    // Every question the program's close asks, before anything closes: each
    // modified document, then the project. False when the user cancelled one
    // or a save failed; every document, its changes and the project are as
    // they were.
    virtual bool AskBeforeExit() = 0;
    // The shutdown steps once every question was answered, in this order;
    // none asks again.
    virtual void CloseDocumentsForExit() = 0;
    virtual void CloseProject() = 0;
    virtual void ReleaseTwain() = 0;
    virtual void SaveConfig() = 0;
    virtual void CloseDatabases() = 0;
    // The tool, video and isotherm windows as the frame shows them.
    virtual void EnableRoiTools(QWidget* tool) = 0;
    virtual int ToolCurrentPage(QWidget* tool) = 0; // 0 is the ROI page
    virtual void UpdateVideoControls(QWidget* video) = 0;
    virtual void PrepareIsotherm(QWidget* isotherm) = 0; // palette strip, first refresh
    virtual void ExportCalc(int command) = 0;            // 31066 Excel, 31070 Word
    // A file dropped on the frame or picked in the project pane.
    virtual void OpenDocument(const std::string& path) = 0;
};

// No application behind the frame: nothing is open, every condition reads
// false or empty, and closing has nothing to ask.
class NoMainFrameApp : public MainFrameApp {
public:
    void RedrawActiveFrame() override {}
    void UpdateAllDocViews() override {}
    bool OrxDbOpen() override { return false; }
    int ProjectFileCount() override { return 0; }
    bool OrxResults() override { return false; }
    bool CloseAllDocuments() override { return true; }
    bool AskBeforeExit() override { return true; }
    void CloseDocumentsForExit() override {}
    void CloseProject() override {}
    void ReleaseTwain() override {}
    void SaveConfig() override {}
    void CloseDatabases() override {}
    void EnableRoiTools(QWidget*) override {}
    int ToolCurrentPage(QWidget*) override { return 0; }
    void UpdateVideoControls(QWidget*) override {}
    void PrepareIsotherm(QWidget*) override {}
    void ExportCalc(int) override {}
    void OpenDocument(const std::string&) override {}
};
