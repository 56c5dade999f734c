/*
 * Runs the program's start and end around the MDI main frame and answers the frame's MainFrameApp
 * questions, mostly by forwarding to theApp. InitInstance sets up identity, translations, folders,
 * log and config, then builds the document template, the frame and the FrameWindows adapter. It
 * then wires windows and commands, places and shows the frame, and in AfterStartup loads palettes,
 * the command-line file and the last project. As the template's frame host, CreateFrame,
 * ShowFrame, DestroyFrame and TitleChanged keep m_frames mapping each document to its child
 * window. RunOrx owns the QApplication and calls InitInstance, the event loop and ExitInstance in
 * that order.
 */
#include "app/frame/OrxApplication.h"

#include "app/frame/DerivedCommands.h"
#include "app/frame/ExportCommands.h"
#include "app/frame/ProcessCommands.h"
#include "app/frame/SelectCommands.h"
#include "app/frame/ViewCommands.h"

#include "app/controls/FileDialogs.h"
#include "app/controls/FrameMessageBox.h"
#include "app/controls/QtTranslations.h"
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/FormatTable.h"
#include "app/core/JpegExif.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/FrameStartup.h"
#include "app/frame/FrameWindows.h"
#include "app/frame/LocalWait.h"
#include "app/frame/OrxDBWiring.h"
#include "app/frame/PaletteWiring.h"
#include "app/frame/StartupSplash.h"
#include "app/frame/ToolWiring.h"
#include "app/frame/ViewDialogsWiring.h"
#include "browser/DlgProject.h"
#include "browser/LeftWorkers.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "energy/DlgOrxTASelect.h"
#include "palette/DlgPalette.h"
#include "view/CquvaView.h"
#include "view/SelectionController.h"

#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMenu>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {
constexpr int kDocTemplateResource = 85;
constexpr int kWindowCloseAll = 30791;
constexpr int kFileSaveAs = 57604;
constexpr int kFileMru1 = 57616;
constexpr int kExtractVisible = 30982;

// The extension is lowercased first, so "SITE.PRJ" also opens as a project.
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
    theApp.SetWindows(nullptr);
    if (m_frame)
        m_frame->SetApp(nullptr);
    // Documents close before the windows that show them.
    m_docTemplate.reset();
    // The raw pointer is cleared only after the template it pointed to is destroyed.
    theApp.m_pDocTemplate = nullptr;
}

bool OrxApplication::InitInstance(const StartupOptions& options) {
    // The frame is shown maximized only if this value equals SW_SHOWMAXIMIZED when the window is
    // shown below.
    theApp.m_nCmdShow = SW_SHOW;
    // Every window without an icon of its own, message boxes and file
    // dialogs included, shows the program's.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Texts are read whole in either language: controls take the room theirs need.
    FitTextsOnShow();
    // A false result ends RunOrx with 0 before the event loop starts.
    if (!theApp.InitAppIdentity())
        return false;
    // Qt's own dialogs and buttons speak the language chosen above.
    if (!InstallQtTranslations(theApp.m_wLangId))
        theApp.WriteLog("Qt translations not found in " + QtTranslationsFolder().toStdString());

    // Programs started from here are waited for without freezing the windows.
    m_childWait = std::make_unique<LocalChildWait>();
    theApp.InitFolders();
    ShowStartupSplash(QString::fromStdString(theApp.m_strRelease), options.splashMs);
    if (!theApp.InitLogAndConfig())
        return false;

    // The template must exist before ConnectFrame, whose ConnectDocuments registers this object
    // with it and reads its recent list.
    m_docTemplate = std::make_unique<CMultiDocTemplate>(kDocTemplateResource);
    theApp.m_pDocTemplate = m_docTemplate.get();
    // A failed tag is logged and reported back as false; the file itself is left to the caller.
    CQuvaDoc::SetJpegTagger([](const std::string& temp, const CxImage& source) {
        const JpegExifResult result = TagJpegFile(temp, source);
        if (!result.ok())
            theApp.WriteLog("EXIF tags not written: " + result.message);
        return result.ok();
    });

    // The frame builds its bars and both menus in the language chosen above.
    m_frame = std::make_unique<CMainFrame>();
    // The adapter is installed before ConnectFrame and RefreshTitle, so calls through theApp from
    // here on reach this frame.
    m_windows = std::make_unique<FrameWindows>(*m_frame);
    theApp.SetWindows(m_windows.get());
    ConnectFrame();
    theApp.RefreshTitle();

    if (!InitMenusAndData())
        return false;

    // Nothing opens by itself: the command tail is taken below, after the
    // window is up.
    const std::vector<WindowRect> areas = options.virtualScreen
                                              ? std::vector<WindowRect>{options.virtualScreen()}
                                              : SessionScreenAreas();
    // Nothing stored yet: the window opens in the middle of the screen.
    constexpr int kNoStoredEdge = std::numeric_limits<int>::min();
    // The profile's "left" entry is read with int's minimum as its default. Getting that value
    // back means no rectangle was ever stored.
    const bool firstStart = theApp.GetProfileInt("Screen", "left", kNoStoredEdge) == kNoStoredEdge;
    PlaceFrame(*m_frame, theApp.GetStoredWindowRect(), firstStart, areas, ExpectedFrameMargins());
    if (theApp.m_nCmdShow == SW_SHOWMAXIMIZED)
        m_frame->showMaximized();
    else
        m_frame->show();

    // The result of InitInstance on success is whatever AfterStartup gives, which is always true.
    return AfterStartup(FileToOpenFromCommandTail(options.commandTail));
}

void OrxApplication::ConnectFrame() {
    CMainFrame& frame = *m_frame;
    frame.SetApp(this);
    // The command handler drops OnCloseAll's result; only CloseAllDocuments passes it on.
    frame.Commands().SetHandler(kWindowCloseAll, [this] { OnCloseAll(); });

    SelectionController::SetLinkDialog(&DlgOrxTASelect::Run);
    ConnectPaletteBar(frame);
    ConnectToolWindow(frame);
    ConnectOrxDBWindow(frame);
    ConnectViewDialogs(frame);
    ConnectDocuments();
}

CChildFrame* OrxApplication::FrameOf(const CQuvaDoc* doc) const {
    const auto it = m_frames.find(doc);
    // A child window that was already deleted reads as null through its QPointer.
    return it == m_frames.end() ? nullptr : it->second.data();
}

void OrxApplication::CreateFrame(CQuvaDoc& doc) {
    // The child is made without a parent; addSubWindow puts it into the MDI area.
    auto* child = new CChildFrame;
    child->AttachDocument(&doc);
    m_frame->MdiArea()->addSubWindow(child);
    m_frames[&doc] = child;
}

void OrxApplication::ShowFrame(CQuvaDoc& doc) {
    CChildFrame* child = FrameOf(&doc);
    if (!child)
        return;
    // Room of 40 by 60 is added to the zoomed picture, capped at the MDI area and kept at least
    // 160 by 120. A zoom of 640 by 480 asks for 680 by 540, which becomes 600 by 500 in a 600 by
    // 500 area.
    const QSize want = child->GetActiveView()->ZoomedSize() + QSize(40, 60);
    child->resize(want.boundedTo(m_frame->MdiArea()->size()).expandedTo(QSize(160, 120)));
    child->show();
    m_frame->MdiArea()->setActiveSubWindow(child);
}

void OrxApplication::DestroyFrame(CQuvaDoc& doc) {
    CChildFrame* child = FrameOf(&doc);
    // The entry is erased before the null check, so a stale entry for a deleted child is dropped
    // as well.
    m_frames.erase(&doc);
    if (!child)
        return;
    child->DetachDocument();
    child->hide();
    // The child is detached and hidden now and deleted when control returns to the event loop.
    child->deleteLater();
    // The document dies when this returns: its note is written now and its
    // photograph leaves the visible-image window.
    RefreshDocumentWindows(*m_frame);
}

void OrxApplication::TitleChanged(CQuvaDoc& doc) {
    if (CChildFrame* child = FrameOf(&doc))
        child->setWindowTitle(QString::fromStdString(doc.GetTitle()));
    // The main frame's title is refreshed as well, since it can include the active document's
    // title.
    m_frame->UpdateFrameTitle();
}

void OrxApplication::RecentListChanged() {
    RebuildRecentMenu();
}

void OrxApplication::RedrawActiveFrame() {
    theApp.RedrawActiveFrame();
}

void OrxApplication::UpdateAllDocViews() {
    theApp.UpdateAllDocViews();
}

bool OrxApplication::OrxDbOpen() {
    return theApp.m_bOrxDB;
}

int OrxApplication::ProjectFileCount() {
    return theApp.m_project ? theApp.m_project->GetFileCount() : 0;
}

bool OrxApplication::OrxResults() {
    return theApp.m_bOrxResults;
}

bool OrxApplication::CloseAllDocuments() {
    return OnCloseAll();
}

bool OrxApplication::AskBeforeExit() {
    // Once m_exitAnswered is set, no question is asked again.
    if (m_exitAnswered)
        return true;
    // The documents first, then the project: a cancel at either closes
    // nothing, and the documents' answers go with the exit.
    const std::vector<ClosingDocument*> documents = OpenDocuments();
    if (!AskToSaveDocuments(documents))
        return false;
    if (theApp.SaveProjectBeforeLeaving())
        return true;
    // A cancelled project question calls off the close that the documents had already agreed to.
    CallOffClose(documents);
    return false;
}

bool OrxApplication::AskBeforeUpdate() {
    // While acquisition keeps the program open, the answer is false and no question is asked.
    return !m_frame->AcquisitionKeepsOpen() && AskBeforeExit();
}

void OrxApplication::CloseDocumentsForExit() {
    CloseDocuments(OpenDocuments());
}

void OrxApplication::ReleaseTwain() {
    m_frame->ReleaseScanner();
}

void OrxApplication::CloseProject() {
    theApp.EmptyProject();
}

void OrxApplication::SaveConfig() {
    // The recent-file list is written before the rest of the configuration, which includes the
    // frame's state.
    m_docTemplate->RecentFiles().WriteList();
    theApp.SaveConfig(m_frame->GetFrameState());
}

void OrxApplication::CloseDatabases() {
    theApp.CloseMDB();
}

void OrxApplication::EnableRoiTools(QWidget* tool) {
    EnableToolRoi(tool);
}

int OrxApplication::ToolCurrentPage(QWidget* tool) {
    return ToolWindowPage(tool);
}

void OrxApplication::UpdateVideoControls(QWidget* video) {
    UpdateVideoWindow(video);
}

void OrxApplication::PrepareIsotherm(QWidget* isotherm) {
    PrepareIsothermWindow(*m_frame, isotherm);
}

void OrxApplication::ExportCalc(int command) {
    ExportAuditCalc(command);
}

void OrxApplication::OpenDocument(const std::string& path) {
    OpenDocumentFile(path);
}

void OrxApplication::ConnectDocuments() {
    CMainFrame& frame = *m_frame;
    m_docTemplate->SetFrames(this);
    m_docTemplate->RecentFiles().ReadList();

    // Image dialogs start in the configured image folder.
    SetImageFolderProvider([] { return theApp.m_imgFolder; });

    // The slot also runs with a null window when no child is left active; only the pane refresh
    // runs then.
    QObject::connect(frame.MdiArea(), &QMdiArea::subWindowActivated, &frame, [](QMdiSubWindow* w) {
        auto* child = qobject_cast<CChildFrame*>(w);
        if (child && child->GetActiveDocument())
            child->GetActiveDocument()->UpdateStatusBar();
        theApp.RefreshAllPanes();
    });

    CommandRegistry& r = frame.Commands();
    r.SetHandler(cmd::FileOpen, [this] { OnFileOpen(); });
    // The active document is looked up at each call, so every handler acts on whichever document
    // is active when it runs.
    auto activeDoc = [] { return theApp.GetActiveDoc(); };
    auto hasImage = [activeDoc](CmdUI& ui) {
        ui.Enable(activeDoc() && activeDoc()->GetImage() && !activeDoc()->IsBusy());
    };
    // Save passes the document's own path, and Save As passes an empty one.
    r.SetHandler(cmd::FileSave, [activeDoc] {
        if (CQuvaDoc* doc = activeDoc())
            doc->DoSave(doc->GetPathName(), true);
    });
    r.SetUpdateRule(cmd::FileSave, hasImage);
    r.SetHandler(kFileSaveAs, [activeDoc] {
        if (CQuvaDoc* doc = activeDoc())
            doc->DoSave({}, true);
    });
    r.SetUpdateRule(kFileSaveAs, hasImage);
    r.SetHandler(kExtractVisible, [] { CQuvaDoc::OnExtractVisible(); });
    r.SetUpdateRule(kExtractVisible,
                    [](CmdUI& ui) { ui.Enable(theApp.GetActiveThermalImage() != nullptr); });
    // One handler is registered for each recent-file slot counted at startup. Each handler checks
    // its index against the current list, and its update rule disables the command when the slot
    // is empty.
    for (int i = 0; i < m_docTemplate->RecentFiles().GetSize(); ++i) {
        r.SetHandler(kFileMru1 + i, [this, i] {
            const auto& entries = m_docTemplate->RecentFiles().Entries();
            if (i >= static_cast<int>(entries.size()))
                return;
            const std::string path = entries[std::size_t(i)];
            OpenDocumentFile(path);
        });
        r.SetUpdateRule(kFileMru1 + i, [this, i](CmdUI& ui) {
            ui.Enable(i < static_cast<int>(m_docTemplate->RecentFiles().Entries().size()));
        });
    }
    RegisterProcessCommands(r, &frame);
    RegisterViewCommands(r);
    RegisterSelectCommands(r);
    RegisterExportCommands(r, frame);
    RegisterDerivedCommands(r);
    // The menu must exist before RebuildRecentMenu, which otherwise returns at once.
    m_recentMenu = std::make_unique<QMenu>();
    RebuildRecentMenu();
    ConnectAppCommands();
}

void OrxApplication::RebuildRecentMenu() {
    if (!m_recentMenu || !m_frame)
        return;
    m_recentMenu->clear();
    const auto& entries = m_docTemplate->RecentFiles().Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int id = kFileMru1 + static_cast<int>(i);
        // A "&" of the path is shown, not taken as the item's key.
        QString path = QString::fromStdString(entries[i]);
        // A path "A&B" becomes "A&&B", so the menu shows the ampersand literally.
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first entry reads "&1 " followed by the path, so 1 is its key.
        QAction* a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        QObject::connect(a, &QAction::triggered, m_frame.get(),
                         [this, id] { m_frame->Commands().Execute(id); });
    }
    // Every action bound to the first recent-file command gets the list as its submenu.
    for (QAction* a : m_frame->Commands().Actions(kFileMru1))
        a->setMenu(m_recentMenu.get());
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

// The palette names are given to the bar's host and the bar lists them before any file opens.
bool OrxApplication::AfterStartup(const std::optional<std::string>& commandTailFile) {
    QStringList palettes;
    for (const std::string& title : ListPaletteFiles(theApp.m_palFolder))
        palettes << QString::fromStdString(title);
    m_frame->PaletteBar()->SetLines(palettes);
    if (DlgPalette* bar = PaletteBarOf(*m_frame))
        bar->LoadPaletteList();

    // The bar's first listing applies its first palette to the active image;
    // the command line's file opens after it, as from the recent list, so it
    // keeps the palette it was given.
    if (commandTailFile)
        OpenDocumentFile(*commandTailFile);

    // No project yet is nothing to report.
    if (theApp.AutoLoadPrj != 0 && !theApp.m_lastProject.empty())
        theApp.LoadProject(theApp.m_lastProject);
    else
        theApp.RefreshProjectPane();

    // The update check runs only when a connection is detected.
    if (IsInternetConnected())
        theApp.CheckUpdates(true);

    // The warning is shown whenever the databases did not open, after the window and project are
    // up.
    if (!theApp.m_bOrxDB)
        ShowMessageBox(FormatUiText("Errore nella lettura del DataBase da: [%s]\nIl Calcolo "
                                    "Trasmittanza è stato disattivato",
                                    {theApp.AppDataPath}),
                       MB_OK);
    return true;
}

void OrxApplication::OpenDocumentFile(const std::string& path) {
    if (IsProjectPath(path))
        theApp.LoadProject(path);
    else
        OpenImageDocument(path);
}

void OrxApplication::OpenImageDocument(const std::string& path) {
    // A file that is open already gets its window back.
    if (CQuvaDoc* open = theApp.FindOpenDocument(path)) {
        if (CChildFrame* child = FrameOf(open))
            m_frame->MdiArea()->setActiveSubWindow(child);
        return;
    }
    m_docTemplate->OpenDocumentFile(path);
}

std::vector<ClosingDocument*> OrxApplication::OpenDocuments() const {
    std::vector<ClosingDocument*> documents;
    // Gives an empty list once the template is gone.
    if (m_docTemplate)
        for (CQuvaDoc* doc : m_docTemplate->GetDocuments())
            documents.push_back(doc);
    return documents;
}

bool OrxApplication::OnCloseAll() {
    return ::CloseAllDocuments(OpenDocuments());
}

// The adapter is removed before the frame is destroyed, so theApp cannot reach a deleted frame
// during its own exit.
int OrxApplication::ExitInstance() {
    // The frame went with its window; the log's last line closes the run.
    theApp.SetWindows(nullptr);
    m_frame.reset();
    return theApp.ExitInstance();
}

int RunOrx(int argc, char* argv[]) {
    // The QApplication is declared before OrxApplication, so it outlives the OrxApplication's
    // destructor.
    QApplication app(argc, argv);
    InstallFrameMessageBox();
    OrxApplication orx;
    StartupOptions options;
    options.commandTail = CommandTailFromArgs(argc, argv);
    // When start-up fails, the program returns 0 without entering the event loop.
    if (!orx.InitInstance(options))
        return 0;
    QApplication::exec();
    // A browser closed while it read a large file left its reading to end by
    // itself; it ends before the program does.
    left_workers::JoinAll();
    // The process exit code is theApp's ExitInstance result.
    return orx.ExitInstance();
}
