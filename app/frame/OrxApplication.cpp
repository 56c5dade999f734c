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
#include "app/frame/LocalWait.h"
#include "app/frame/OrxDBWiring.h"
#include "app/frame/PaletteWiring.h"
#include "app/frame/StartupSplash.h"
#include "app/frame/ToolWiring.h"
#include "app/frame/ViewDialogsWiring.h"
#include "browser/DlgProject.h"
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

namespace {
constexpr int kDocTemplateResource = 85;
constexpr int kWindowCloseAll = 30791;
constexpr int kFileSaveAs = 57604;
constexpr int kFileMru1 = 57616;
constexpr int kExtractVisible = 30982;

CMainFrame::Wnd WindowOf(AppPane pane) {
    switch (pane) {
    case AppPane::ToolPane:
        return CMainFrame::Wnd::Tool;
    case AppPane::VisibleDlg:
        return CMainFrame::Wnd::Visible;
    case AppPane::PreviewDlg:
        return CMainFrame::Wnd::Preview;
    case AppPane::NoteDlg:
        return CMainFrame::Wnd::Note;
    case AppPane::VideoDlg:
        return CMainFrame::Wnd::Video;
    case AppPane::OrxDBDlg:
        return CMainFrame::Wnd::OrxDB;
    case AppPane::IsothermDlg:
        return CMainFrame::Wnd::Isotherm;
    default:
        return CMainFrame::Wnd::SliderLimits;
    }
}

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
    // Documents close before the windows that show them.
    m_docTemplate.reset();
    theApp.m_pDocTemplate = nullptr;
}

bool OrxApplication::InitInstance(const StartupOptions& options) {
    theApp.m_nCmdShow = SW_SHOW;
    // Every window without an icon of its own, message boxes and file
    // dialogs included, shows the program's.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // Texts are read whole in either language: controls take the room theirs need.
    FitTextsOnShow();
    if (!theApp.InitAppIdentity())
        return false;
    // Qt's own dialogs and buttons speak the language chosen above.
    if (!InstallQtTranslations(theApp.m_wLangId))
        theApp.WriteLog("Qt translations not found in " + QtTranslationsFolder().toStdString());

    // Programs started from here are waited for without freezing the windows.
    m_childWait = std::make_unique<LocalChildWait>();
    m_splashMs = options.splashMs;
    theApp.m_windowHooks.showSplash = [this] {
        ShowStartupSplash(QString::fromStdString(theApp.m_strRelease), m_splashMs);
    };
    if (!theApp.InitEnvironment())
        return false;

    m_docTemplate = std::make_unique<CMultiDocTemplate>(kDocTemplateResource);
    theApp.m_pDocTemplate = m_docTemplate.get();
    CQuvaDoc::SetJpegTagger([](const std::string& temp, const CxImage& source) {
        const JpegExifResult result = TagJpegFile(temp, source);
        if (!result.ok())
            theApp.WriteLog("EXIF tags not written: " + result.message);
        return result.ok();
    });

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

    return AfterStartup(FileToOpenFromCommandTail(options.commandTail));
}

void OrxApplication::ConnectFrame() {
    CMainFrame& frame = *m_frame;
    MainFrameHooks& h = frame.Hooks();
    h.orxDbOpen = [] { return theApp.m_bOrxDB; };
    h.projectFileCount = [] { return theApp.m_project ? theApp.m_project->GetFileCount() : 0; };
    h.orxResults = [] { return theApp.m_bOrxResults; };
    h.closeAllDocuments = [this] { return OnCloseAll(); };
    h.releaseTwain = [this] { m_frame->ReleaseScanner(); };
    h.closeProject = [] { theApp.OnProjectClose(); };
    h.saveConfig = [this] {
        m_docTemplate->RecentFiles().WriteList();
        theApp.SaveConfig(m_frame->GetFrameState());
    };
    h.closeDatabases = [] { theApp.CloseMDB(); };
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
    SelectionController::SetLinkDialog(&DlgOrxTASelect::Run);
    app.showDesktopAlert = [this](const std::string& text, int seconds) {
        m_frame->ShowDesktopAlert(QString::fromStdString(text), seconds);
    };
    ConnectPaletteBar(frame);
    ConnectToolWindow(frame);
    ConnectOrxDBWindow(frame);
    ConnectViewDialogs(frame);
    ConnectDocuments();
}

CChildFrame* OrxApplication::FrameOf(const CQuvaDoc* doc) const {
    const auto it = m_frames.find(doc);
    return it == m_frames.end() ? nullptr : it->second.data();
}

void OrxApplication::ConnectDocuments() {
    CMainFrame& frame = *m_frame;
    DocFrameHooks& d = m_docTemplate->Hooks();
    d.createFrame = [this](CQuvaDoc& doc) {
        auto* child = new CChildFrame;
        child->AttachDocument(&doc);
        m_frame->MdiArea()->addSubWindow(child);
        m_frames[&doc] = child;
    };
    d.showFrame = [this](CQuvaDoc& doc) {
        CChildFrame* child = FrameOf(&doc);
        if (!child)
            return;
        const QSize want = child->GetActiveView()->ZoomedSize() + QSize(40, 60);
        child->resize(want.boundedTo(m_frame->MdiArea()->size()).expandedTo(QSize(160, 120)));
        child->show();
        m_frame->MdiArea()->setActiveSubWindow(child);
    };
    d.destroyFrame = [this](CQuvaDoc& doc) {
        CChildFrame* child = FrameOf(&doc);
        m_frames.erase(&doc);
        if (!child)
            return;
        child->DetachDocument();
        child->hide();
        child->deleteLater();
        // The document dies when this returns: its note is written now and
        // its photograph leaves the visible-image window.
        RefreshDocumentWindows(*m_frame);
    };
    d.titleChanged = [this](CQuvaDoc& doc) {
        if (CChildFrame* child = FrameOf(&doc))
            child->setWindowTitle(QString::fromStdString(doc.GetTitle()));
        m_frame->UpdateFrameTitle();
    };
    d.recentListChanged = [this] { RebuildRecentMenu(); };
    m_docTemplate->RecentFiles().ReadList();

    AppWindowHooks& app = theApp.m_windowHooks;
    app.activeDocument = [this]() -> CQuvaDoc* {
        auto* child = qobject_cast<CChildFrame*>(m_frame->MdiArea()->currentSubWindow());
        return child ? child->GetActiveDocument() : nullptr;
    };
    app.activeView = [this]() -> CquvaView* {
        auto* child = qobject_cast<CChildFrame*>(m_frame->MdiArea()->currentSubWindow());
        return child && child->GetActiveDocument() ? child->GetActiveView() : nullptr;
    };
    app.setPaneText = [this](int pane, const std::string& text) {
        m_frame->SetPaneText(pane, QString::fromStdString(text));
    };
    app.zoomScale = [this] { return m_frame->GetZoomScale(); };
    app.paneShown = [this](AppPane pane) {
        switch (pane) {
        case AppPane::ActiveFrame:
            return true;
        case AppPane::PaletteBar:
            return m_frame->PaletteBar() && m_frame->PaletteBar()->isVisible();
        case AppPane::ProjectPane:
            return m_frame->ProjectBar() && m_frame->ProjectBar()->isVisible();
        default:
            return m_frame->ShownFlag(WindowOf(pane)) != 0;
        }
    };
    app.invalidatePane = [this](AppPane pane, bool) {
        QWidget* w = nullptr;
        if (pane == AppPane::ActiveFrame) {
            QMdiSubWindow* child = m_frame->MdiArea()->currentSubWindow();
            w = child ? static_cast<QWidget*>(child) : m_frame.get();
            // A repaint of the frame leaves out its opaque children: the
            // view that shows the picture is repainted itself.
            if (auto* frame = qobject_cast<CChildFrame*>(child))
                if (CquvaView* view = frame->GetActiveView())
                    view->viewport()->update();
        } else if (pane == AppPane::PaletteBar) {
            w = m_frame->PaletteBar();
        } else if (pane == AppPane::ProjectPane) {
            w = m_frame->ProjectBar();
        } else {
            w = m_frame->Window(WindowOf(pane));
        }
        if (w && !RefreshDocumentWindow(w))
            w->update();
    };
    app.togglePane = [this](AppPane pane) {
        if (pane != AppPane::ActiveFrame && pane != AppPane::PaletteBar &&
            pane != AppPane::ProjectPane)
            m_frame->ToggleWindow(WindowOf(pane));
    };
    app.paneRect = [this](AppPane pane) {
        QWidget* w = m_frame->Window(WindowOf(pane));
        const QRect r = w ? w->frameGeometry() : QRect();
        return WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    };
    app.movePane = [this](AppPane pane, const WindowRect& r) {
        if (QWidget* w = m_frame->Window(WindowOf(pane)))
            w->move(int(r.left), int(r.top));
    };
    app.roiToolOn = [this] { return m_frame->m_bRoiToolOn; };
    app.postCommand = [this](int id) { m_frame->Commands().Post(id); };
    app.isFullScreen = [this] { return m_frame->m_bFullScreen; };
    app.showContextMenu = [this](int, int x, int y) { m_frame->ShowViewContextMenu(QPoint(x, y)); };
    app.mosaicEditOn = [this] { return m_frame->m_bMosaicEdit; };
    // Image dialogs start in the configured image folder.
    SetImageFolderProvider([] { return theApp.m_imgFolder; });
    app.promptImageFileName = [](std::string& path, unsigned flags, bool open, int* type) {
        return PromptImageFileName(path, flags, open, type);
    };

    QObject::connect(frame.MdiArea(), &QMdiArea::subWindowActivated, &frame, [](QMdiSubWindow* w) {
        auto* child = qobject_cast<CChildFrame*>(w);
        if (child && child->GetActiveDocument())
            child->GetActiveDocument()->UpdateStatusBar();
        theApp.RefreshAllPanes();
    });

    CommandRegistry& r = frame.Commands();
    r.SetHandler(cmd::FileOpen, [this] { OnFileOpen(); });
    auto activeDoc = [] { return theApp.GetActiveDoc(); };
    auto hasImage = [activeDoc](CmdUI& ui) {
        ui.Enable(activeDoc() && activeDoc()->GetImage() && !activeDoc()->IsBusy());
    };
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
        path.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        QObject::connect(a, &QAction::triggered, m_frame.get(),
                         [this, id] { m_frame->Commands().Execute(id); });
    }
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
    // A hidden pane catches up when it is shown again.
    DlgProject* pane = m_frame ? m_frame->ProjectBar() : nullptr;
    if (pane && !pane->isHidden())
        pane->Refresh();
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

bool OrxApplication::OnCloseAll() {
    std::vector<ClosingDocument*> documents;
    if (m_docTemplate)
        for (CQuvaDoc* doc : m_docTemplate->GetDocuments())
            documents.push_back(doc);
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
