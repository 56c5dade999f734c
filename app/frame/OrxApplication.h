#pragma once

#include "app/core/StartupRules.h"
#include "app/frame/MainFrameApp.h"
#include "document/CMultiDocTemplate.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CChildFrame;
class ClosingDocument;
class CMainFrame;
class FrameWindows;
class CQuvaDoc;
class LocalChildWait;
class QMenu;

struct StartupOptions {
    // Everything after the program name, as one text.
    std::string commandTail;
    int splashMs = 2000;
    // The free area of the one screen the window is placed on; empty: this
    // session's screens.
    std::function<WindowRect()> virtualScreen;
};

// Brings the program up and takes it down around the application object
// theApp: the start-up steps in their fixed order, the main frame and the
// document template, which live as long as this object.
class OrxApplication : private DocFrames, private MainFrameApp {
public:
    OrxApplication();
    ~OrxApplication() override;
    OrxApplication(const OrxApplication&) = delete;
    OrxApplication& operator=(const OrxApplication&) = delete;

    // False ends the program.
    bool InitInstance(const StartupOptions& options);
    // After the main loop: the last log line of the run.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CMultiDocTemplate* DocTemplate() const { return m_docTemplate.get(); }

    // A file opened as a document: projects are loaded, images go to the
    // image documents.
    void OpenDocumentFile(const std::string& path);
    // Window > Close all; false when the user kept a document open.
    bool OnCloseAll();
    // File > Open: the image dialog, then the chosen file, added to the
    // project when AutoPrjAdd is set.
    void OnFileOpen();
    // Project > Add file from directory: the chosen file joins the project.
    void OnAddFileFromDir();
    // Before Help > Info's update ends the program: the exit's questions,
    // unless a real-time acquisition refuses the exit anyway.
    bool AskBeforeUpdate();
    // Help > Info: the release and the program updates.
    void OnHelpInfo();
    // Project > Batch: the batch dialog over the project's files.
    void OnProjectBatch();
    // Project > Export to Excel / Word: the export dialogs over the project.
    void OnProjectExportExcel();
    void OnProjectExportWord();
    // File > Export to Word: the Word report of the open documents.
    void OnFileExportWord();
    // The child window that shows a document; null when none.
    CChildFrame* FrameOf(const CQuvaDoc* doc) const;

private:
    // The documents' child windows in the frame's MDI area.
    void CreateFrame(CQuvaDoc& doc) override;
    void ShowFrame(CQuvaDoc& doc) override;
    void DestroyFrame(CQuvaDoc& doc) override;
    void TitleChanged(CQuvaDoc& doc) override;
    void RecentListChanged() override;

    // What the main frame asks of the application.
    void RedrawActiveFrame() override;
    void UpdateAllDocViews() override;
    bool OrxDbOpen() override;
    int ProjectFileCount() override;
    bool OrxResults() override;
    bool CloseAllDocuments() override;
    bool AskBeforeExit() override;
    void CloseDocumentsForExit() override;
    void CloseProject() override;
    void ReleaseTwain() override;
    void SaveConfig() override;
    void CloseDatabases() override;
    void EnableRoiTools(QWidget* tool) override;
    int ToolCurrentPage(QWidget* tool) override;
    void UpdateVideoControls(QWidget* video) override;
    void PrepareIsotherm(QWidget* isotherm) override;
    void ExportCalc(int command) override;
    void OpenDocument(const std::string& path) override;

    bool InitMenusAndData();
    void OpenImageDocument(const std::string& path);
    bool AfterStartup(const std::optional<std::string>& commandTailFile);
    void ConnectFrame();
    void ConnectDocuments();
    void ConnectAppCommands();
    void RebuildRecentMenu();
    std::vector<ClosingDocument*> OpenDocuments() const;

    std::unique_ptr<CMultiDocTemplate> m_docTemplate;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<FrameWindows> m_windows;
    std::map<const CQuvaDoc*, QPointer<CChildFrame>> m_frames;
    std::unique_ptr<QMenu> m_recentMenu;
    std::unique_ptr<LocalChildWait> m_childWait;
    // Set while the program closes with every question answered already.
    bool m_exitAnswered = false;
};

// A folder and a file name with exactly one separator between them.
std::string JoinFolderAndName(const std::string& folder, const std::string& name);

// The program: start-up, main loop, exit. Used by main().
int RunOrx(int argc, char* argv[]);
