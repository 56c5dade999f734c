#include "app/frame/OrxApplication.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CMultiDocTemplate.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/FileDialogs.h"
#include "app/frame/FrameMessageBox.h"
#include "app/frame/FrameStartup.h"
#include "app/frame/StartupSplash.h"
#include "document/Project.h"

#include <QApplication>

#include <algorithm>
#include <cctype>

namespace {
constexpr int kDocTemplateResource = 85;
constexpr int kWindowCloseAll = 30791;

bool IsProjectPath(const std::string& path) {
    std::string ext = CFileName(path).GetExtension();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "prj";
}
} // namespace

OrxApplication::OrxApplication() = default;

OrxApplication::~OrxApplication() {
    // The application object outlives this one: nothing may point here.
    theApp.m_windowHooks = {};
    theApp.m_pDocTemplate = nullptr;
}

bool OrxApplication::InitInstance(const StartupOptions& options) {
    theApp.m_nCmdShow = SW_SHOW;
    if (!theApp.InitAppIdentity())
        return false;

    m_splashMs = options.splashMs;
    theApp.m_windowHooks.showSplash = [this] {
        ShowStartupSplash(QString::fromStdString(theApp.m_strRelease), m_splashMs);
    };
    if (!theApp.InitEnvironment())
        return false;

    m_docTemplate = std::make_unique<CMultiDocTemplate>(kDocTemplateResource);
    theApp.m_pDocTemplate = m_docTemplate.get();

    // The frame builds its bars and both menus in the language chosen above.
    m_frame = std::make_unique<CMainFrame>();
    ConnectFrame();
    theApp.RefreshTitle();

    if (!InitMenusAndData())
        return false;

    // Nothing opens by itself: the command tail is taken below, after the
    // window is up.
    const WindowRect screen =
        options.virtualScreen ? options.virtualScreen() : SessionVirtualScreen();
    PlaceFrame(*m_frame, theApp.GetStoredWindowRect(), screen);
    if (theApp.m_nCmdShow == SW_SHOWMAXIMIZED)
        m_frame->showMaximized();
    else
        m_frame->show();

    if (const auto path = FileToOpenFromCommandTail(options.commandTail))
        OpenDocumentFile(*path);

    return AfterStartup();
}

void OrxApplication::ConnectFrame() {
    CMainFrame& frame = *m_frame;
    MainFrameHooks& h = frame.Hooks();
    h.orxDbOpen = [] { return theApp.m_bOrxDB; };
    h.projectFileCount = [] { return theApp.m_project ? theApp.m_project->GetFileCount() : 0; };
    h.testAreasDone = [] { return theApp.m_bTestAreasDone; };
    h.closeAllDocuments = [this] { return OnCloseAll(); };
    // Acquisition from scanners comes with its own layer; nothing is held yet.
    h.releaseTwain = [] {};
    h.closeProject = [] { theApp.OnProjectClose(); };
    h.saveConfig = [this] { theApp.SaveConfig(m_frame->GetFrameState()); };
    // The databases are never open until their layer exists (OpenMDB).
    h.closeDatabases = [] {};
    h.openDocument = [this](const std::string& path) { OpenDocumentFile(path); };
    frame.Commands().SetHandler(kWindowCloseAll, [this] { OnCloseAll(); });

    AppWindowHooks& app = theApp.m_windowHooks;
    app.applyTitle = [this](const std::string& title) {
        m_frame->ApplyTitle(QString::fromStdString(title));
    };
    app.promptProjectFileName = [](std::string& path, bool open) {
        const unsigned flags = open ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST
                                    : OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        return PromptProjectFileName(path, flags, open);
    };
    app.refreshProjectPane = [this] { RefreshProjectPane(); };
}

bool OrxApplication::InitMenusAndData() {
    // The main and document menus were built with the frame.
    theApp.WriteLog("CBaseApp::InitInstance() VER: " + theApp.m_strAppName);
    theApp.RefreshTitle();
    theApp.OpenMDB();
    theApp.m_project = std::make_shared<Project>();
    theApp.m_project->New();
    theApp.PrjPaletteIsOk();
    return true;
}

bool OrxApplication::AfterStartup() {
    QStringList palettes;
    for (const std::string& title : ListPaletteFiles(theApp.m_palFolder))
        palettes << QString::fromStdString(title);
    m_frame->PaletteBar()->SetLines(palettes);

    if (theApp.AutoLoadPrj != 0)
        theApp.LoadProject(theApp.m_lastProject);
    else
        RefreshProjectPane();

    if (IsInternetConnected())
        theApp.CheckUpdates(true);

    if (!theApp.m_bOrxDB)
        ShowMessageBox(FormatUiText("Errore nella lettura del DataBase da: [%s]\nIl Calcolo "
                                    "Trasmittanza è stato disattivato",
                                    {theApp.AppDataPath}),
                       MB_OK);
    return true;
}

void OrxApplication::RefreshProjectPane() {
    CStandInBar* pane = m_frame ? m_frame->ProjectBar() : nullptr;
    if (!pane || pane->isHidden() || !theApp.m_project)
        return;
    Project& prj = *theApp.m_project;
    QStringList lines{QString::fromStdString(prj.GetName())};
    std::string path, name;
    for (int i = 0; i < prj.GetFileCount(); ++i)
        if (prj.GetFileAt(i, path, name))
            lines << QStringLiteral("  ") + QString::fromStdString(name);
    pane->SetLines(lines);
}

void OrxApplication::OpenDocumentFile(const std::string& path) {
    if (IsProjectPath(path))
        theApp.LoadProject(path);
    else
        OpenImageDocument(path);
}

void OrxApplication::OpenImageDocument(const std::string& path) {
    // Image documents come with their own layer.
    theApp.WriteLog("OrxApplication::OpenImageDocument() not opened yet: " + path);
}

bool OrxApplication::OnCloseAll() {
    const auto documents =
        m_docTemplate ? m_docTemplate->GetDocuments() : std::vector<ClosingDocument*>{};
    return CloseAllDocuments(documents);
}

int OrxApplication::ExitInstance() {
    // The frame went with its window; the log's last line closes the run.
    m_frame.reset();
    return theApp.ExitInstance();
}

int RunOrx(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFrameMessageBox();
    OrxApplication orx;
    StartupOptions options;
    options.commandTail = CommandTailFromArgs(argc, argv);
    if (!orx.InitInstance(options))
        return 0;
    QApplication::exec();
    return orx.ExitInstance();
}
