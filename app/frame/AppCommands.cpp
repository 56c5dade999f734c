// The application's commands that need no open image: the project commands,
// opening and adding files, and the picture sources.
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/DlgInfo.h"
#include "app/frame/DlgURL.h"
#include "app/frame/OrxApplication.h"
#include "browser/DlgBatch.h"
#include "browser/DlgGetFile.h"
#include "browser/DlgPrjInfo.h"
#include "document/ClosingDocument.h"
#include "document/Project.h"
#include "reports/ReportOpeners.h"

namespace {
// Command ids that ConnectAppCommands binds to handlers in the frame's command registry.
constexpr int kNewProject = 30960, kCloseProject = 30961, kOpenProject = 30935,
              kSaveProject = 30936, kProjectInfo = 31007, kAddFileFromDir = 30966,
              kCreateFromArray = 30910, kBatch = 31014, kProjectExportWord = 31023,
              kProjectExportExcel = 31025, kFileExportWord = 31132, kDownloadFromUrl = 30862,
              kHelpInfo = 31003;

// The file browser in the image folder; on OK the folder is remembered at once
// and the checked files come back with their folder.
bool BrowseImageFiles(bool addToProject, std::vector<std::string>& paths, bool& add) {
    // The dialog opens on the remembered image folder, with its add-to-project box set to
    // addToProject. On cancel nothing is remembered, and paths and add keep their previous values.
    DlgGetFile dlg;
    dlg.m_strFolder = theApp.m_imgFolder;
    dlg.m_bShowAddOption = true;
    dlg.m_bAddToProject = addToProject;
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    // The folder goes into the profile under ConfigDir/imgFolder before any file is opened, so it
    // is stored even if opening fails.
    theApp.m_imgFolder = dlg.m_strFolder;
    theApp.WriteProfileString("ConfigDir", "imgFolder", theApp.m_imgFolder);
    paths = dlg.CheckedPaths();
    add = dlg.m_bAddToProject;
    return true;
}
} // namespace

// A separator is added only when folder is not empty and does not already end in / or \. Example:
// "img" and "a.jpg" give "img/a.jpg"; "" and "a.jpg" give "a.jpg".
std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

// Opens each checked file in turn. When automatic adding is on or the dialog's add box was set,
// each file that opened is added to the project, and the project is saved and its pane refreshed
// after every such file.
void OrxApplication::OnFileOpen() {
    std::vector<std::string> paths;
    bool add = false;
    if (!BrowseImageFiles(false, paths, add))
        return;
    for (const std::string& path : paths) {
        OpenDocumentFile(path);
        // A file that did not open (its error has been shown) stays out of the project.
        if ((theApp.AutoPrjAdd != 0 || add) && theApp.m_project && theApp.FindOpenDocument(path)) {
            theApp.m_project->AddFile(path);
            theApp.SaveProject();
            theApp.RefreshProjectPane();
        }
    }
}

void OrxApplication::OnAddFileFromDir() {
    std::vector<std::string> paths;
    // Here add only receives the dialog's choice: every checked file is added to the project
    // whatever the box says.
    bool add = true;
    if (!BrowseImageFiles(true, paths, add))
        return;
    // The project is saved after each file, but the pane is refreshed only once, at the end.
    for (const std::string& path : paths) {
        if (theApp.m_project)
            theApp.m_project->AddFile(path);
        theApp.SaveProject();
    }
    theApp.RefreshProjectPane();
}

void OrxApplication::OnHelpInfo() {
    DlgInfo::Hooks hooks;
    hooks.askBeforeExit = [this] { return AskBeforeUpdate(); };
    hooks.exitCalledOff = [this] { CallOffClose(OpenDocuments()); };
    // m_exitAnswered is true only while close() runs and is reset right after, so only this one
    // close sees it set.
    hooks.exitProgram = [this] {
        // Everything was asked before the update started.
        m_exitAnswered = true;
        m_frame->close();
        m_exitAnswered = false;
    };
    DlgInfo dlg(std::move(hooks), m_frame.get());
    dlg.exec();
}

void OrxApplication::OnProjectBatch() {
    DlgBatch dlg(m_frame.get());
    dlg.DoModal();
}

void OrxApplication::OnProjectExportExcel() {
    report::OpenExcelExport(true);
}

void OrxApplication::OnProjectExportWord() {
    report::OpenWordReport(true, false);
}

void OrxApplication::OnFileExportWord() {
    report::OpenWordReport(false, true);
}

void OrxApplication::ConnectAppCommands() {
    CommandRegistry& r = m_frame->Commands();
    r.SetHandler(kHelpInfo, [this] { OnHelpInfo(); });
    // New project and close project both run OnProjectClose.
    r.SetHandler(kNewProject, [] { theApp.OnProjectClose(); });
    r.SetHandler(kCloseProject, [] { theApp.OnProjectClose(); });
    r.SetHandler(kOpenProject, [] { theApp.OnProjectOpen(); });
    r.SetHandler(kSaveProject, [] { theApp.OnProjectSave(); });
    r.SetHandler(kProjectInfo, [] { theApp.OnProjectInfo(); });
    r.SetHandler(kAddFileFromDir, [this] { OnAddFileFromDir(); });
    r.SetHandler(kBatch, [this] { OnProjectBatch(); });
    r.SetHandler(kProjectExportWord, [this] { OnProjectExportWord(); });
    r.SetHandler(kProjectExportExcel, [this] { OnProjectExportExcel(); });
    r.SetHandler(kFileExportWord, [this] { OnFileExportWord(); });
    r.SetHandler(kCreateFromArray, [] { theApp.OnCreateFromArray(); });
    r.SetHandler(kDownloadFromUrl, [] { theApp.OnDownloadFromUrl(); });

    // The browser gives radiometric JPEGs their thermal companion.
    DlgGetFile::SetCompanionExtractor([](const std::string& source, int kind) {
        return kind == 1 ? CMainFrame::ExtractRadiometricFFF(source, "", false)
                         : CMainFrame::ExtractRadiometricNEC(source, "", false);
    });
}
