#include "app/frame/CMainFrame.h"

#include "app/controls/CSmartComboBox.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/Utilities.h"
#include "app/frame/CBroseWeb.h"
#include "app/frame/CDesktopAlert.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/CStandInWindow.h"
#include "app/frame/DerivedCommands.h"
#include "app/frame/DlgConfig.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/FrameStartup.h"
#include "app/frame/PaletteWiring.h"
#include "app/frame/ViewDialogsWiring.h"
#include "browser/DlgPrjInfo.h"
#include "browser/DlgProject.h"
#include "document/Project.h"
#include "platform/sane/SaneScanner.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

#include <charconv>

namespace {
// Resource string ids for the bar titles and for the message shown while real-time acquisition
// runs.
constexpr unsigned kProjectTitle = 173, kToolBarTitle = 63271, kVideoBarTitle = 63272;
constexpr unsigned kWaitForRealTime = 63437;

QString UiText(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

QString LanguageSuffix() {
    // Any language other than Italian gets the English resources.
    return theApp.m_wLangId == kLangItalian ? QStringLiteral("it") : QStringLiteral("en");
}

QByteArray ReadResource(const QString& path) {
    QFile f(path);
    // A missing resource reads as empty data.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Loads ":/menus/<name>.<it|en>.txt" and parses it into popups with their items. A parse error
// ends the program.
std::vector<MenuEntry> LoadMenu(const QString& name) {
    const QByteArray data =
        ReadResource(QStringLiteral(":/menus/%1.%2.txt").arg(name, LanguageSuffix()));
    std::vector<MenuEntry> menu;
    std::string error;
    // The menus are part of the program; a broken file is a build fault.
    if (!ParseMenu(std::string_view(data.constData(), std::size_t(data.size())), menu, &error)) {
        qFatal("menu %s: %s", qPrintable(name), error.c_str());
    }
    return menu;
}

QIcon CommandIcon(int id) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
    // Commands without an icon file get an empty icon rather than a broken one.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// Modifiers, then one key: "Ctrl+Insert", "Keypad+Plus", "Shift+F6".
QKeySequence AcceleratorKey(const std::string& text) {
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('+'));
    int combined = 0;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString& m = parts[i];
        if (m == QLatin1String("Ctrl"))
            combined |= Qt::ControlModifier;
        else if (m == QLatin1String("Shift"))
            combined |= Qt::ShiftModifier;
        else if (m == QLatin1String("Alt"))
            combined |= Qt::AltModifier;
        else if (m == QLatin1String("Keypad"))
            combined |= Qt::KeypadModifier;
        else
            return {};
    }
    const QString key = parts.last();
    int code = 0;
    if (key == QLatin1String("Plus"))
        code = Qt::Key_Plus;
    else if (key == QLatin1String("Minus"))
        code = Qt::Key_Minus;
    else if (key == QLatin1String("Divide"))
        code = Qt::Key_Slash;
    else if (key == QLatin1String("Insert"))
        code = Qt::Key_Insert;
    else if (key == QLatin1String("Delete"))
        code = Qt::Key_Delete;
    else if (key == QLatin1String("Backspace"))
        code = Qt::Key_Backspace;
    else {
        const QKeySequence single(key);
        if (single.isEmpty())
            return {};
        code = single[0].toCombined();
    }
    return QKeySequence(combined | code);
}

// For example, "&Open\tCtrl+O" gives "Open", and "Save && Close" gives "Save & Close".
QString PlainMenuText(const std::string& text) {
    QString t = QString::fromStdString(text);
    const int tab = t.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        t.truncate(tab);
    // "&&" stands for a shown "&"; a single "&" marks the item's key.
    QString plain;
    for (int i = 0; i < t.size(); ++i) {
        // A lone "&" is dropped, as is a trailing one.
        if (t[i] != QLatin1Char('&'))
            plain += t[i];
        else if (i + 1 < t.size() && t[i + 1] == QLatin1Char('&'))
            plain += t[++i];
    }
    return plain;
}

// A depth-first search through nested popups; the first item with the id wins.
bool FindText(const std::vector<MenuEntry>& entries, int id, std::string& text) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Item && e.id == id) {
            text = e.text;
            return true;
        }
        if (e.kind == MenuEntry::Kind::Popup && FindText(e.children, id, text))
            return true;
    }
    return false;
}

} // namespace

// Takes the text after the first colon, or the whole text when there is none. For example, "1:50"
// gives 50, "1:12.5" gives 12.5, "1:50,5" gives 50, and "abc" or "" gives 0.
double ParseZoomScale(const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    const std::string tail = (colon >= 0 ? text.mid(colon + 1) : text).toStdString();
    // Like atof, but never with the user's decimal comma: leading blanks, an
    // optional sign, then the longest number; 0 when there is none.
    std::size_t i = tail.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return 0.0;
    // from_chars does not accept a leading "+", so one is skipped. A "+" followed by "-" is kept,
    // so "+-3" fails and gives 0.
    if (tail[i] == '+' && i + 1 < tail.size() && tail[i + 1] != '-')
        ++i;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(tail.data() + i, tail.data() + tail.size(), value);
    return ec == std::errc() ? value : 0.0;
}

namespace {
NoMainFrameApp& NoApp() {
    static NoMainFrameApp none;
    return none;
}
} // namespace

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), m_commands(new CommandRegistry(this)), m_app(&NoApp()) {
    setObjectName(QStringLiteral("mainFrame"));
    resize(1000, 700);
    // Gives each modeless slot its template id and caption. The tool window's caption follows the
    // language, the others are fixed.
    const struct {
        Wnd which;
        int templateId;
        const char* title;
    } windows[] = {
        {Wnd::Isotherm, 5003, "Isothermal [not set]"},
        {Wnd::SliderLimits, 5005, "Estremi scala cursore"},
        {Wnd::Video, 5006, "Video Edit"},
        {Wnd::Tool, 2306, nullptr},
        {Wnd::Visible, 4315, "Visibile"},
        {Wnd::Note, 5009, "Annotazioni testo"},
        {Wnd::Preview, 5000, "Preview (-)"},
        {Wnd::View3D, 5007, "3D Window"},
        {Wnd::OrxDB, 4310, "Calcolo Trasmittanza"},
        {Wnd::OrxLog, 2312, "Log elaborazione"},
        {Wnd::Help, 2834, "Help on line"},
    };
    for (const auto& w : windows) {
        ModelessWindow& slot = Slot(w.which);
        slot.templateId = w.templateId;
        slot.title = w.title ? QString::fromUtf8(w.title)
                             : (theApp.m_wLangId == kLangItalian ? QStringLiteral("Strumenti")
                                                                 : QStringLiteral("Tools"));
    }

    SetWindowFactory(Wnd::Help, [](QWidget* owner) { return new CBroseWeb(owner); });

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiClient"));
    setCentralWidget(m_mdiArea);
    // Any activation, including the last child going, switches the menu set and refreshes the
    // caption.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        UseDocumentMenu(!m_mdiArea->subWindowList().isEmpty());
        UpdateFrameTitle();
    });

    // Only the document menu is read for tooltips. RegisterCommands has to come before the bars,
    // whose actions take their behaviour from the registry.
    m_tipMenu = LoadMenu(QStringLiteral("document"));
    RegisterCommands();
    CreateStatusBar();
    theApp.WriteLog("CMainFrame::OnCreate() LoadToolBar(IDR_MAIN_ORX_PRO)");
    CreateToolBar();
    CreateBars();
    m_bFullScreen = false;
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));

    m_mainMenus = NewDefaultMenu();
    m_docMenus = NewMenu();
    m_documentMenuShown = true; // forces the first switch below
    UseDocumentMenu(false);
    InstallAccelerators();

    // Scanning stays off, without a word, when the service cannot start.
    m_scanner = std::make_unique<SaneScanner>();
    if (!m_scanner->Init())
        theApp.WriteLog("CMainFrame::OnCreate() scanners not available");

    m_ProjectBar->show();
    setAcceptDrops(true);
    // Every 250 ms the command states are refreshed, and the document panes are cleared while no
    // child is active.
    m_idle = new QTimer(this);
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_idle->start();
    UpdateCommandUI();
    DebugTrace(">>>>>>>>>>>>> ON_CREATE() \n");
}

void CMainFrame::SetApp(MainFrameApp* app) {
    m_app = app ? app : &NoApp();
}

CMainFrame::~CMainFrame() {
    // Child windows still open activate one another as they go, when this
    // object is a frame no longer.
    m_mdiArea->disconnect();
}

void CMainFrame::CreateStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar59393"));
    // A pane's minimum width is the width of that many spaces plus 8 pixels. When the count is 0
    // it is its fixed text plus 8, so "NUM" is as wide as its own label.
    const int blanks[9] = {0, 8, 28, 8, 28, 26, 0, 0, 0};
    const char* fixed[9] = {"", "", "", "", "", "", "CAP", "NUM", "SCRL"};
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < 9; ++i) {
        auto* pane = new QLabel(QString::fromLatin1(fixed[i]), bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(i));
        pane->setProperty("indicatorId", kStatusPaneIds[i]);
        if (i == 0) {
            // A long read-out is cut at the bar's end; it never widens the window.
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(pane, 1);
        } else {
            pane->setFrameShape(QFrame::Panel);
            pane->setFrameShadow(QFrame::Sunken);
            pane->setAlignment(Qt::AlignCenter);
            const int width = blanks[i] ? fm.horizontalAdvance(QString(blanks[i], QLatin1Char(' ')))
                                        : fm.horizontalAdvance(pane->text());
            pane->setMinimumWidth(width + 8);
            // Lock-key states are not readable on every platform: the
            // indicators are shown dimmed.
            if (i >= 6)
                pane->setEnabled(false);
            bar->addPermanentWidget(pane);
        }
        m_panes[std::size_t(i)] = pane;
    }
}

void CMainFrame::CreateToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar59392"));
    m_toolBar->setWindowTitle(UiText(kToolBarTitle));
    m_toolBar->setIconSize(QSize(20, 20));
    m_toolBar->setFloatable(false);
    m_toolBar->setAllowedAreas(Qt::TopToolBarArea);
    // A 0 in kMainToolbar marks a separator. The entry at kZoomComboIndex becomes the zoom box,
    // and every other entry becomes a registry action with its icon and menu tooltip.
    for (std::size_t i = 0; i < kMainToolbar.size(); ++i) {
        const int id = kMainToolbar[i];
        if (id == 0) {
            m_toolBar->addSeparator();
        } else if (int(i) == kZoomComboIndex) {
            theApp.WriteLog("CMainFrame::OnCreate() CreateComboBox(ID_COMBOBAR)");
            m_zoomCombo = new CSmartComboBox(m_toolBar);
            m_zoomCombo->setObjectName(QStringLiteral("combo1575"));
            m_zoomCombo->setMinimumWidth(72);
            for (const char* scale : {"1:200", "1:175", "1:150", "1:125", "1:100", "1:75", "1:50",
                                      "1:25", "1:20", "1:10"})
                m_zoomCombo->AddToMRU(QString::fromLatin1(scale));
            // The first entry shown is 1:50, and GetZoomScale reads it back as 50.
            m_zoomCombo->setEditText(QStringLiteral("1:50"));
            QWidgetAction* holder = new QWidgetAction(m_toolBar);
            holder->setDefaultWidget(m_zoomCombo);
            holder->setData(id);
            m_toolBar->addAction(holder);
        } else {
            QAction* a = m_commands->CreateAction(id, ToolTipFor(id), m_toolBar);
            a->setIcon(CommandIcon(id));
            m_toolBar->addAction(a);
        }
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // First, previous, pause, snapshot, play, next, last frame.
    m_videoBar = new QToolBar(this);
    m_videoBar->setObjectName(QStringLiteral("toolBar893"));
    m_videoBar->setWindowTitle(UiText(kVideoBarTitle));
    m_videoBar->setIconSize(QSize(20, 20));
    m_videoBar->setFloatable(false);
    m_videoBar->setAllowedAreas(Qt::TopToolBarArea);
    // The seven video ids run in a row, in the order the comment above gives.
    for (int id = 31356; id <= 31362; ++id) {
        QAction* a = m_commands->CreateAction(id, ToolTipFor(id), m_videoBar);
        a->setIcon(CommandIcon(id));
        m_videoBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_videoBar);
}

void CMainFrame::CreateBars() {
    m_PaletteBar = new CStandInBar(cmd::PaletteBar, QStringLiteral("Palette"), this);
    m_PaletteBar->setAllowedAreas(Qt::RightDockWidgetArea);
    // Floated, a bar taller than a low screen can still be placed where its end shows.
    m_PaletteBar->setFeatures(m_PaletteBar->features() | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, m_PaletteBar);
    m_PaletteBar->hide();
    DlgProject::Hooks pane;
    pane.openDocument = [this](const std::string& path) { m_app->OpenDocument(path); };
    pane.closeAllDocuments = [this] { return m_app->CloseAllDocuments(); };
    pane.showContextMenu = [this](QPoint global) { ShowProjectContextMenu(global); };
    // Reports false when there is no project, without opening the dialog.
    pane.editProjectInfo = [] { return theApp.m_project && EditProjectInfo(*theApp.m_project); };
    m_ProjectBar = new DlgProject(std::move(pane), this);
    m_ProjectBar->setWindowTitle(UiText(kProjectTitle));
    addDockWidget(Qt::LeftDockWidgetArea, m_ProjectBar);
}

QString CMainFrame::ToolTipFor(int id) const {
    std::string text;
    return FindText(m_tipMenu, id, text) ? PlainMenuText(text) : QString();
}

// Fresh menus are built from the text file on each call, only the first popup is shown, and all of
// them are deleted after exec returns.
void CMainFrame::ShowViewContextMenu(QPoint global) {
    const QList<QMenu*> menus = BuildMenus("context");
    if (!menus.isEmpty())
        menus.first()->exec(global);
    qDeleteAll(menus);
}

void CMainFrame::ShowProjectContextMenu(QPoint global) {
    const QList<QMenu*> menus = BuildMenus("project");
    if (!menus.isEmpty())
        menus.first()->exec(global);
    qDeleteAll(menus);
}

QList<QMenu*> CMainFrame::BuildMenus(const char* name) {
    QList<QMenu*> menus;
    for (const MenuEntry& popup : LoadMenu(QString::fromLatin1(name))) {
        // Parented to the frame, so a menu removed from the bar by UseDocumentMenu is not
        // destroyed and can be put back.
        auto* menu = new QMenu(QString::fromStdString(popup.text), this);
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        for (const MenuEntry& e : popup.children) {
            if (e.kind == MenuEntry::Kind::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction* a = m_commands->CreateAction(e.id, QString::fromStdString(e.text), menu);
            a->setIcon(CommandIcon(e.id));
            menu->addAction(a);
        }
        menus.append(menu);
    }
    return menus;
}

QList<QMenu*> CMainFrame::NewDefaultMenu() {
    return BuildMenus("main");
}

QList<QMenu*> CMainFrame::NewMenu() {
    return BuildMenus("document");
}

void CMainFrame::UseDocumentMenu(bool documentActive) {
    // Nothing is rebuilt while the set stays the same.
    if (documentActive == m_documentMenuShown)
        return;
    m_documentMenuShown = documentActive;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* m : documentActive ? m_docMenus : m_mainMenus)
        bar->addMenu(m);
}

void CMainFrame::InstallAccelerators() {
    const QByteArray table = ReadResource(QStringLiteral(":/menus/accelerators.txt"));
    std::vector<AcceleratorEntry> keys;
    std::string error;
    if (!ParseAccelerators(std::string_view(table.constData(), std::size_t(table.size())), keys,
                           &error))
        qFatal("accelerators: %s", error.c_str());
    for (const AcceleratorEntry& k : keys) {
        auto* a = new QAction(this);
        // An entry whose key cannot be read gets an empty shortcut, and so never fires.
        a->setShortcut(AcceleratorKey(k.key));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setData(k.id);
        a->setObjectName(QStringLiteral("key%1").arg(k.id));
        // Accelerators run through the same registry as menu and toolbar actions, so they share
        // handlers.
        connect(a, &QAction::triggered, this, [this, id = k.id] { m_commands->Execute(id); });
        addAction(a);
    }
}

bool CMainFrame::ProjectHasFiles() const {
    return m_app->ProjectFileCount() > 0;
}

void CMainFrame::RegisterCommands() {
    CommandRegistry& r = *m_commands;
    for (const StandInCommand& s : kStandInCommands)
        r.SetStandIn(s.id, std::string(s.owner));
    RegisterPrintCommands(r, *this);

    r.SetHandler(cmd::AppExit, [this] { close(); });
    r.SetHandler(cmd::PaletteEditor, [this] { OnPaletteEditor(*this); });
    r.SetHandler(cmd::ViewToolbar, [this] { m_toolBar->setVisible(m_toolBar->isHidden()); });
    r.SetUpdateRule(cmd::ViewToolbar, [this](CmdUI& ui) { ui.SetCheck(!m_toolBar->isHidden()); });
    r.SetHandler(cmd::ViewStatusBar, [this] { statusBar()->setVisible(statusBar()->isHidden()); });
    r.SetUpdateRule(cmd::ViewStatusBar,
                    [this](CmdUI& ui) { ui.SetCheck(!statusBar()->isHidden()); });
    r.SetHandler(cmd::WindowCascade, [this] { CascadeSubWindows(); });
    r.SetHandler(cmd::WindowTileHorz, [this] { TileSubWindows(false); });
    r.SetHandler(cmd::WindowTileVert, [this] { TileSubWindows(true); });
    r.SetHandler(cmd::WindowArrange, [this] {
        // Minimised windows in a row along the bottom of the client.
        int x = 0;
        // For example, three minimised windows 160 pixels wide go at x = 0, 160 and 320, each with
        // its bottom edge on the client's bottom.
        for (QMdiSubWindow* w : m_mdiArea->subWindowList())
            if (w->isMinimized()) {
                w->move(x, m_mdiArea->viewport()->height() - w->height());
                x += w->width();
            }
    });

    r.SetHandler(cmd::PaletteBar, [this] { OnBarCheck(cmd::PaletteBar); });
    r.SetUpdateRule(cmd::PaletteBar, [this](CmdUI& ui) { ui.SetCheck(!m_PaletteBar->isHidden()); });
    r.SetHandler(cmd::ProjectBar, [this] { OnBarCheck(cmd::ProjectBar); });
    r.SetUpdateRule(cmd::ProjectBar, [this](CmdUI& ui) { ui.SetCheck(!m_ProjectBar->isHidden()); });

    const struct {
        int id;
        Wnd which;
    } toggles[] = {{cmd::ToolWindow, Wnd::Tool}, {cmd::VisibleWindow, Wnd::Visible},
                   {cmd::NoteWindow, Wnd::Note}, {cmd::PreviewWindow, Wnd::Preview},
                   {cmd::View3D, Wnd::View3D},   {cmd::VideoWindow, Wnd::Video}};
    for (const auto& t : toggles) {
        r.SetHandler(t.id, [this, w = t.which] { ToggleWindow(w); });
        r.SetUpdateRule(t.id, [this, w = t.which](CmdUI& ui) { ui.SetCheck(ShownFlag(w) != 0); });
    }
    r.SetHandler(cmd::HelpManual, [this] { OnHelpManual(); });
    r.SetUpdateRule(cmd::HelpManual, [this](CmdUI& ui) { ui.SetCheck(ShownFlag(Wnd::Help) != 0); });
    r.SetHandler(cmd::CalcTransmittance, [this] { ToggleWindow(Wnd::OrxDB); });
    r.SetUpdateRule(cmd::CalcTransmittance, [this](CmdUI& ui) {
        // Without the transmittance database the command is disabled and unchecked, whatever the
        // project holds.
        if (!m_app->OrxDbOpen()) {
            ui.Enable(false);
            return;
        }
        const bool files = ProjectHasFiles();
        ui.Enable(files);
        ui.SetCheck(files && ShownFlag(Wnd::OrxDB) != 0);
    });
    r.SetHandler(cmd::ProjectCalcTransmittance, [this] { ToggleWindow(Wnd::OrxDB); });
    r.SetUpdateRule(cmd::ProjectCalcTransmittance,
                    [this](CmdUI& ui) { ui.Enable(ProjectHasFiles()); });
    for (int id : {cmd::ExportCalcExcel, cmd::ExportCalcWord}) {
        r.SetHandler(id, [this, id] { m_app->ExportCalc(id); });
        r.SetUpdateRule(id, [this](CmdUI& ui) { ui.Enable(m_app->OrxResults()); });
    }
    r.SetHandler(cmd::RemoveProjectFile, [this] { m_ProjectBar->RemoveCurrentFile(); });
    r.SetHandler(cmd::MoveFileUpper, [this] { m_ProjectBar->MoveFileUpper(); });
    r.SetHandler(cmd::MoveFileLower, [this] { m_ProjectBar->MoveFileLower(); });
    r.SetHandler(cmd::MoveFileOnTop, [this] { m_ProjectBar->MoveFileOnTop(); });
    r.SetHandler(cmd::MoveFileToBottom, [this] { m_ProjectBar->MoveFileToBottom(); });
    for (int id : {cmd::RemoveProjectFile, cmd::MoveFileUpper, cmd::MoveFileLower,
                   cmd::MoveFileOnTop, cmd::MoveFileToBottom}) {
        r.SetUpdateRule(id,
                        [this](CmdUI& ui) { ui.Enable(m_ProjectBar->CurrentFileIndex() >= 0); });
    }
    r.SetHandler(cmd::CenterWindows, [this] { OnCenterWindows(); });
    r.SetHandler(cmd::ToolTipTemperature,
                 [] { theApp.bToolTipTemperature = !theApp.bToolTipTemperature; });
    r.SetUpdateRule(cmd::ToolTipTemperature,
                    [](CmdUI& ui) { ui.SetCheck(theApp.bToolTipTemperature); });
    r.SetHandler(cmd::FullScreen, [this] { OnFullScreen(); });
    r.SetUpdateRule(cmd::FullScreen, [this](CmdUI& ui) { ui.SetCheck(m_bFullScreen); });
    r.SetHandler(cmd::RealTime, [this] { OnRealTime(); });
    r.SetUpdateRule(cmd::RealTime, [this](CmdUI& ui) {
        // Disabled while no real-time program is configured. It is checked only while
        // m_bRealTimeOn is exactly 1.
        ui.Enable(!RealTimeProgram().empty());
        ui.SetCheck(m_bRealTimeOn == 1);
    });
    r.SetHandler(cmd::Paste, [this] { OnEditPaste(); });
    r.SetHandler(cmd::TwainSelect, [this] { OnTwainSelectSource(); });
    r.SetHandler(cmd::TwainAcquire, [this] { OnTwainAcquire(); });
    for (int id : {cmd::TwainSelect, cmd::TwainAcquire})
        r.SetUpdateRule(id, [this](CmdUI& ui) { ui.Enable(ScannerOn()); });
    // This rule only ever disables: it turns Paste off when the clipboard holds no image.
    r.SetUpdateRule(cmd::Paste, [](CmdUI& ui) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime || !mime->hasImage())
            ui.Enable(false);
    });
    r.SetHandler(cmd::Config, [this] { RunConfigDialog(this); });
    r.SetUpdateRule(cmd::Config, [](CmdUI& ui) { ui.Enable(true); });
    // Batch and the reports work on the project's files.
    for (int id : {cmd::Batch, cmd::ExportProjectWord, cmd::ExportProjectExcel})
        r.SetUpdateRule(id, [this](CmdUI& ui) { ui.Enable(ProjectHasFiles()); });
    RegisterReportCommands(r);
}

void CMainFrame::UpdateCommandUI() {
    m_commands->UpdateActions();
    // The document panes describe the active image; without one they are
    // empty, whatever the last document wrote before it went or failed.
    if (!m_mdiArea->currentSubWindow())
        for (int pane = 2; pane <= 5; ++pane)
            m_panes[std::size_t(pane)]->clear();
}

double CMainFrame::GetZoomScale() const {
    // A hidden toolbar gives 0, the same value as an unreadable scale.
    if (!m_toolBar || m_toolBar->isHidden())
        return 0.0;
    return ParseZoomScale(m_zoomCombo->currentText());
}

void CMainFrame::ApplyTitle(const QString& title) {
    // Holds the program part of the caption; UpdateFrameTitle adds the active child's title.
    m_strTitle = title;
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle() {
    // The caption names the active document after the program, as MDI frames do.
    const QMdiSubWindow* child = m_mdiArea->activeSubWindow();
    const QString document = child ? child->windowTitle() : QString();
    setWindowTitle(document.isEmpty() ? m_strTitle : m_strTitle + QStringLiteral(" - ") + document);
}

void CMainFrame::ShowDesktopAlert(const QString& text, int seconds) {
    auto* alert = new CDesktopAlert(QStringLiteral("Messaggio"), text, seconds, m_ptAlert, this);
    // The place the alert closed at is kept in m_ptAlert for the next one.
    connect(alert, &CDesktopAlert::closed, this, [this](QPoint p) { m_ptAlert = p; });
    alert->show();
}

void CMainFrame::OnBarCheck(int id) {
    if (id == cmd::PaletteBar) {
        const bool wasVisible = !m_PaletteBar->isHidden();
        m_PaletteBar->setVisible(!wasVisible);
        // Only hiding the bar closes these windows; showing it again does not reopen them.
        if (wasVisible) {
            // The scale-limits and isotherm windows belong with the bar.
            if (ShownFlag(Wnd::SliderLimits))
                ToggleWindow(Wnd::SliderLimits);
            if (ShownFlag(Wnd::Isotherm))
                ToggleWindow(Wnd::Isotherm);
        }
    } else if (id == cmd::ProjectBar) {
        m_ProjectBar->setVisible(m_ProjectBar->isHidden());
    }
}

void CMainFrame::SetWindowFactory(Wnd which, WindowFactory factory) {
    Slot(which).factory = std::move(factory);
}

QWidget* CMainFrame::Window(Wnd which) const {
    return Slot(which).window.data();
}

int CMainFrame::ShownFlag(Wnd which) const {
    return Slot(which).shown;
}

void CMainFrame::SetShownFlag(Wnd which, int shown) {
    Slot(which).shown = shown;
}

void CMainFrame::ToggleWindow(Wnd which) {
    // Every toggle goes through this slot. The first call builds the window, from the slot's
    // factory or as a CStandInWindow, filters its events and shows it. Later calls hide it when
    // shown is 1, and show it otherwise.
    ModelessWindow& w = Slot(which);
    // Without the transmittance database the window is never built and its flag is cleared.
    if (which == Wnd::OrxDB && !m_app->OrxDbOpen()) {
        w.shown = 0;
        return;
    }
    const bool first = w.firstUse;
    bool shownNow = false;
    if (w.firstUse) {
        QWidget* created =
            w.factory ? w.factory(this) : new CStandInWindow(w.templateId, w.title, this);
        w.window = created;
        w.firstUse = false;
        // The isotherm window is prepared before it is first shown.
        if (which == Wnd::Isotherm)
            m_app->PrepareIsotherm(created);
        created->installEventFilter(this);
        created->show();
        w.shown = 1;
        shownNow = true;
    } else if (w.shown == 1) {
        if (w.window)
            w.window->hide();
        w.shown = 0;
    } else {
        if (w.window)
            w.window->show();
        w.shown = 1;
        shownNow = true;
    }

    QWidget* window = w.window.data();
    if (shownNow && window) {
        switch (which) {
        case Wnd::Tool:
            // When it appears on page 0, the tool window's ROI tools are enabled.
            if (m_app->ToolCurrentPage(window) == 0)
                m_app->EnableRoiTools(window);
            window->update();
            break;
        case Wnd::Video:
            // A reopened video window has its controls refreshed from the program; a new one is
            // only repainted.
            if (!first)
                m_app->UpdateVideoControls(window);
            else
                window->update();
            break;
        case Wnd::Help:
            break;
        default:
            window->update();
            break;
        }
    }
    // These windows change what the views draw, so the active frame and every view are redrawn
    // after a hide as well as a show. Help causes this only the first time.
    const bool redrawViews = which == Wnd::Tool || which == Wnd::Visible || which == Wnd::Preview ||
                             which == Wnd::Isotherm || (which == Wnd::Help && first);
    if (redrawViews) {
        m_app->RedrawActiveFrame();
        m_app->UpdateAllDocViews();
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Closed by its own close box or Esc: no longer shown. A hide by the window
    // manager (the frame minimised) is not the user's choice and keeps the flag.
    if (event->type() == QEvent::Hide && !event->spontaneous())
        for (ModelessWindow& w : m_windows)
            if (w.window == watched)
                w.shown = 0;
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnHelpManual() {
    ToggleWindow(Wnd::Help);
}

// The transmittance, tool and visible windows are centred whenever they have been built, shown or
// not. Preview and isotherm are centred only while their flags say shown.
void CMainFrame::OnCenterWindows() {
    const QPoint centre = geometry().center();
    auto centreOne = [&](QWidget* w) {
        if (w)
            w->move(centre - QPoint(w->width() / 2, w->height() / 2));
    };
    centreOne(Window(Wnd::OrxDB));
    centreOne(Window(Wnd::Tool));
    centreOne(Window(Wnd::Visible));
    if (ShownFlag(Wnd::Preview))
        centreOne(Window(Wnd::Preview));
    if (ShownFlag(Wnd::Isotherm))
        centreOne(Window(Wnd::Isotherm));
}

void CMainFrame::OnFullScreen() {
    // Leaving full screen shows the toolbar and status bar again; entering it maximises the active
    // child and hides both.
    if (m_bFullScreen) {
        showNormal();
        m_toolBar->show();
        statusBar()->show();
    } else {
        showFullScreen();
        if (QMdiSubWindow* child = m_mdiArea->activeSubWindow())
            child->showMaximized();
        m_toolBar->hide();
        statusBar()->hide();
    }
    m_bFullScreen = !m_bFullScreen;
}

void CMainFrame::CascadeSubWindows() {
    // Qt gives each window its view's size hint (its whole image within the
    // area) at its step down the cascade; a window that would then reach past
    // the area is cut to it, so that it shows its image, or its scroll bars.
    m_mdiArea->cascadeSubWindows();
    const QSize area = m_mdiArea->viewport()->size();
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        if (!w->isVisible() || w->isMinimized() || w->isMaximized())
            continue;
        const QRect g = w->geometry();
        const QSize room(area.width() - g.left(), area.height() - g.top());
        // For example, with an 800 by 600 client and a window at (60, 60) sized 900 by 700, room
        // is 740 by 540 and the window becomes 740 by 540. It is never made smaller than its
        // minimum size hint.
        const QSize fitted = g.size().boundedTo(room).expandedTo(w->minimumSizeHint());
        if (fitted != g.size())
            w->resize(fitted);
    }
}

void CMainFrame::TileSubWindows(bool sideBySide) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        if (!w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        w->showNormal();
        if (sideBySide) {
            // Edges come from integer division of the full width, so the strips meet with no gaps.
            // For example, 1000 pixels across 3 windows gives x = 0, 333 and 666, with widths 333,
            // 333 and 334.
            const int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
            w->setGeometry(x0, 0, x1 - x0, area.height());
        } else {
            const int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
            w->setGeometry(0, y0, area.width(), y1 - y0);
        }
    }
}

FrameState CMainFrame::GetFrameState() const {
    FrameState state;
    // Full screen is a maximised frame without its caption.
    state.maximized = isMaximized() || isFullScreen();
    state.minimized = isMinimized();
    // When maximised or minimised, the restored geometry is kept, so the saved rectangle is the
    // one to return to.
    const QRect r = state.maximized || state.minimized ? normalGeometry() : geometry();
    state.rect = WindowRectFromQRect(r);
    return state;
}

QStatusBar* CMainFrame::GetStatusBar() const {
    return const_cast<CMainFrame*>(this)->statusBar();
}

void CMainFrame::SetPaneText(int pane, const QString& text) {
    // Numbers outside 0 to 8 are ignored.
    if (pane < 0 || pane >= 9)
        return;
    // The bar has one line: line breaks in a text (the selected ROIs end
    // each in one) read as separators.
    QString line = text;
    // For example, "A\nB\n]" becomes "A\nB]" and then "A, B]".
    line.replace(QStringLiteral("\n]"), QStringLiteral("]"));
    line.replace(QLatin1Char('\n'), QStringLiteral(", "));
    m_panes[std::size_t(pane)]->setText(line);
}

QString CMainFrame::PaneText(int pane) const {
    return pane >= 0 && pane < 9 ? m_panes[std::size_t(pane)]->text() : QString();
}

bool CMainFrame::AcquisitionKeepsOpen() {
    if (m_bRealTimeOn != 1)
        return false;
    // While real-time acquisition runs, the user is told to wait and the close is refused.
    ShowMessageBox(theApp.LoadResString(kWaitForRealTime), MB_OK);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (AcquisitionKeepsOpen()) {
        event->ignore();
        return;
    }
    // Every question comes before anything closes: a cancel, or a save that
    // failed, keeps every image with its changes, every window and the
    // project, the scanner included.
    if (!m_app->AskBeforeExit()) {
        event->ignore();
        return;
    }
    // Runs only after the program has agreed to exit. Documents go first, then any child windows
    // left, then the project, the scanning link, the configuration and the databases. The idle
    // timer stops so no update rule runs against what has closed.
    m_app->CloseDocumentsForExit();
    // Windows without a document are left to close.
    m_mdiArea->closeAllSubWindows();
    m_app->CloseProject();
    m_app->ReleaseTwain();
    m_app->SaveConfig();
    m_app->CloseDatabases();
    m_idle->stop();
    for (ModelessWindow& w : m_windows)
        if (w.window)
            w.window->hide();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Each local file is opened in the order dropped; other URLs are skipped.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            m_app->OpenDocument(url.toLocalFile().toStdString());
    event->acceptProposedAction();
}
