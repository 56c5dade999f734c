// The application's commands that need no open image: the project commands,
// opening and adding files, and the picture sources.
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/DlgURL.h"
#include "app/frame/FileDialogs.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/ProjectInfoDialog.h"
#include "document/Project.h"

namespace {
constexpr int kNewProject = 30960, kCloseProject = 30961, kOpenProject = 30935,
              kSaveProject = 30936, kProjectInfo = 31007, kAddFileFromDir = 30966,
              kCreateFromArray = 30910, kDownloadFromUrl = 30862;

// The image dialog in the image folder; on OK the folder is remembered at once.
bool AskImageFile(std::string& folder, std::string& name) {
    std::string path;
    // No type: an opened name is taken as chosen, never given the filter's
    // extension.
    if (!PromptImageFileName(path, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true, nullptr))
        return false;
    const CFileName chosen(path);
    folder = chosen.GetRoot();
    name = chosen.GetFileName();
    theApp.m_imgFolder = folder;
    theApp.WriteProfileString("ConfigDir", "imgFolder", theApp.m_imgFolder);
    return true;
}
} // namespace

std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

void OrxApplication::OnFileOpen() {
    std::string folder, name;
    if (!AskImageFile(folder, name))
        return;
    const std::string path = JoinFolderAndName(folder, name);
    OpenDocumentFile(path);
    if (theApp.AutoPrjAdd != 0 && theApp.m_project) {
        theApp.m_project->AddFile(path);
        theApp.SaveProject();
        theApp.RefreshProjectPane();
    }
}

void OrxApplication::OnAddFileFromDir() {
    std::string folder, name;
    if (!AskImageFile(folder, name))
        return;
    if (theApp.m_project)
        theApp.m_project->AddFile(JoinFolderAndName(folder, name));
    theApp.SaveProject();
    theApp.RefreshProjectPane();
}

void OrxApplication::ConnectAppCommands() {
    CommandRegistry& r = m_frame->Commands();
    r.SetHandler(kNewProject, [] { theApp.OnProjectClose(); });
    r.SetHandler(kCloseProject, [] { theApp.OnProjectClose(); });
    r.SetHandler(kOpenProject, [] { theApp.OnProjectOpen(); });
    r.SetHandler(kSaveProject, [] { theApp.OnProjectSave(); });
    r.SetHandler(kProjectInfo, [] { theApp.OnProjectInfo(); });
    r.SetHandler(kAddFileFromDir, [this] { OnAddFileFromDir(); });
    r.SetHandler(kCreateFromArray, [] { theApp.OnCreateFromArray(); });
    r.SetHandler(kDownloadFromUrl, [] { theApp.OnDownloadFromUrl(); });

    AppWindowHooks& app = theApp.m_windowHooks;
    app.editProjectInfo = [] { return theApp.m_project && EditProjectInfo(*theApp.m_project); };
    app.downloadFromUrl = [](std::string& url, std::vector<std::uint8_t>& bytes) {
        return RunDlgURL(url, bytes);
    };
}
