#include "FrameTestSupport.h"
#include "app/controls/CSmartComboBox.h"
#include "app/core/BaseApp.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CDesktopAlert.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/FrameStartup.h"
#include "app/frame/StartupSplash.h"
#include "browser/DlgProject.h"
#include "support/FakeMainFrameApp.h"

#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSplashScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <set>

namespace {

// A frame in the given interface language.
struct FrameIn {
    // The language is applied before the frame is built, because the menus and bar titles take
    // their texts at construction; the Italian test relies on this.
    explicit FrameIn(unsigned short lang = kLangEnglish) {
        TestApp();
        saved = theApp.m_wLangId;
        theApp.m_wLangId = lang;
        theApp.SetUILanguage();
        frame = std::make_unique<CMainFrame>();
    }
    // The frame is destroyed before the saved language is applied again.
    ~FrameIn() {
        frame.reset();
        theApp.m_wLangId = saved;
        theApp.SetUILanguage();
    }
    // Lets f->X reach the frame, the same as f.frame->X.
    CMainFrame* operator->() { return frame.get(); }
    std::unique_ptr<CMainFrame> frame;
    unsigned short saved;
};

QStringList MenuTitles(QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions())
        out << a->text();
    return out;
}

// The index counts top-level menu bar entries, for example 0 for File and 8 for Window in the
// document menu.
QMenu* MenuAt(QMenuBar* bar, int index) {
    return bar->actions().at(index)->menu();
}

// Items of a menu: "id|text", separators "---".
QStringList Items(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("---")
                                 : QStringLiteral("%1|%2").arg(a->data().toInt()).arg(a->text()));
    return out;
}

// Reads a resource such as ":/menus/context.it.txt" and returns the command ids of the parsed
// entries. A failed open or parse is reported, but the test goes on with whatever was parsed.
std::vector<int> MenuIds(const char* name, const char* lang) {
    QFile f(QStringLiteral(":/menus/%1.%2.txt").arg(QLatin1String(name), QLatin1String(lang)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    std::vector<MenuEntry> menu;
    std::string error;
    EXPECT_TRUE(
        ParseMenu(std::string_view(data.constData(), std::size_t(data.size())), menu, &error))
        << error;
    return MenuCommandIds(menu);
}

} // namespace

TEST(MainFrameMenus, EnglishMenusAsTheyStand) {
    FrameIn f;
    QMenuBar* bar = f->menuBar();
    EXPECT_EQ(MenuTitles(bar),
              QStringList({"&File", "&Edit", "Project", "Palette", "&View", "&Help"}));
    const QStringList file = Items(MenuAt(bar, 0));
    EXPECT_EQ(file.first(), QStringLiteral("57601|&Open File...\tCtrl+A"));
    EXPECT_EQ(file.at(1), QStringLiteral("---"));
    EXPECT_EQ(file.at(5), QStringLiteral("30961|&Close Project\tCtrl+C"));
    EXPECT_EQ(file.last(), QStringLiteral("57665|Exit"));
    EXPECT_EQ(Items(MenuAt(bar, 2)).at(3), QStringLiteral("31014|Batch"));
    EXPECT_EQ(Items(MenuAt(bar, 4)).last(), QStringLiteral("31092|Center Window"));

    // Switches to the ten-menu bar used while a document is open; passing false below brings back
    // the six-menu bar.
    f->UseDocumentMenu(true);
    EXPECT_EQ(MenuTitles(bar),
              QStringList({"&File", "&Edit", "Project", "Convert IR Img", "Process", "Palette",
                           "Select", "&View", "&Window", "&Help"}));
    const QStringList docFile = Items(MenuAt(bar, 0));
    EXPECT_EQ(docFile.at(0), QStringLiteral("57601|&Open...\tCtrl+O"));
    EXPECT_EQ(docFile.at(2), QStringLiteral("57604|Save&As..."));
    EXPECT_EQ(docFile.at(5), QStringLiteral("31132|Export to Word..."));
    EXPECT_TRUE(Items(MenuAt(bar, 3))
                    .contains(QStringLiteral("31391|Image (1.5:1)  with scale, ROI e visible")));
    const QStringList window = Items(MenuAt(bar, 8));
    // The English Window menu has an Icon entry (57649); the Italian one at the end of the next
    // test has no such entry.
    EXPECT_EQ(window, QStringList({"57650|&Cascade", "57651|&Tile", "57652|&Tile vert",
                                   "57649|Icon", "---", "30791|Close all"}));
    const QStringList view = Items(MenuAt(bar, 7));
    EXPECT_EQ(view.at(0), QStringLiteral("59392|Toolbar"));
    EXPECT_TRUE(view.contains(QStringLiteral("30786|Zoom In\t+")));
    EXPECT_EQ(view.last(), QStringLiteral("30925|Double Scale(2:1)"));
    f->UseDocumentMenu(false);
    EXPECT_EQ(MenuTitles(bar).size(), 6);
}

TEST(MainFrameMenus, ItalianMenusAsTheyStand) {
    FrameIn f(kLangItalian);
    QMenuBar* bar = f->menuBar();
    EXPECT_EQ(MenuTitles(bar),
              QStringList({"&File", "&Modifica", "Progetto", "Palette", "&Visualizza", "&Help"}));
    EXPECT_EQ(Items(MenuAt(bar, 0)).first(), QStringLiteral("57601|&Apri File...\tCtrl+A"));
    EXPECT_EQ(Items(MenuAt(bar, 4)).at(1), QStringLiteral("59393|&Barra di stato"));

    f->UseDocumentMenu(true);
    EXPECT_EQ(MenuTitles(bar),
              QStringList({"&File", "&Modifica", "Progetto", "Converti IR Img", "Elabora",
                           "Palette", "Selezione", "&Visualizza", "&Finestra", "&Help"}));
    const QStringList file = Items(MenuAt(bar, 0));
    EXPECT_EQ(file.at(0), QStringLiteral("57601|&Apri...\tCtrl+A"));
    EXPECT_EQ(file.at(5), QStringLiteral("31019|Esporta su Word..."));
    EXPECT_EQ(Items(MenuAt(bar, 1)).first(), QStringLiteral("57643|&Annulla azione\tCtrl+Z"));
    EXPECT_EQ(Items(MenuAt(bar, 4)).at(2), QStringLiteral("31055|Disomogeneità"));
    EXPECT_EQ(Items(MenuAt(bar, 8)),
              QStringList({"57650|&Sovrapponi", "57651|&Affianca orizzontale",
                           "57652|&Affianca verticale", "---", "30791|Chiudi tutto"}));
    // The project bar's title follows the interface language as well.
    EXPECT_EQ(f->ProjectBar()->windowTitle(), QStringLiteral("Progetto"));
}

TEST(MainFrameMenus, EveryMenuToolbarAndKeyCommandHasAHandlerOrAStandIn) {
    FrameIn f;
    std::set<int> ids;
    // Collects ids from the English and Italian files of three menus, six files in all.
    for (const char* name : {"main", "document", "context"})
        for (const char* lang : {"en", "it"})
            for (int id : MenuIds(name, lang))
                ids.insert(id);
    // Both languages of the view's context menu offer the same commands.
    EXPECT_EQ(MenuIds("context", "en"), MenuIds("context", "it"));
    // Toolbar ids exclude separators (0) and the scale box, which is a widget and not a command.
    for (int id : kMainToolbar)
        if (id != 0 && id != cmd::ZoomCombo)
            ids.insert(id);
    // Adds the ids of the frame's keyboard actions.
    for (QAction* a : f->actions())
        ids.insert(a->data().toInt());
    for (int id : ids)
        EXPECT_TRUE(f->Commands().HasHandler(id) || f->Commands().IsStandIn(id)) << id;
    // The frame's own commands really run here.
    for (int id : {30877, 30958, 30929, 31089, 31100, 31369, 31364, 31071, 31064, 31005, 31092,
                   31131, 59392, 59393, 57650, 57651, 57652, 57649, 57665})
        EXPECT_TRUE(f->Commands().HasHandler(id)) << id;
    EXPECT_EQ(f->Commands().StandInOwner(57601), "application");
}

TEST(MainFrameMenus, AcceleratorsAreTheKeyTable) {
    FrameIn f;
    auto keysOf = [&](int id) {
        QStringList keys;
        for (QAction* a : f->actions())
            if (a->data().toInt() == id)
                keys << a->shortcut().toString(QKeySequence::PortableText);
        return keys;
    };
    EXPECT_EQ(keysOf(57601), QStringList({"Ctrl+O"}));
    // One command can have several keys; each key becomes its own action carrying the same id.
    EXPECT_EQ(keysOf(57634), QStringList({"Ctrl+C", "Ctrl+Ins"}));
    EXPECT_EQ(keysOf(57643), QStringList({"Ctrl+Z", "Alt+Backspace"}));
    // The View menu's "+" and "-": the numeric pad's and the main keyboard's.
    EXPECT_EQ(keysOf(30786), QStringList({"Num++", "+"}));
    EXPECT_EQ(keysOf(30787), QStringList({"Num+-", "-"}));
    EXPECT_EQ(keysOf(57681), QStringList({"Shift+F6"}));
    // The whole key table is 21 actions.
    EXPECT_EQ(f->actions().size(), 21);
}

TEST(MainFrameMenus, AnAmpersandInATextIsShownAndOnlyMarksKeysBeforeLetters) {
    // A single "&" marks the next character as the item's key: in every menu
    // file it stands before a letter or a digit, or doubled for a shown "&".
    for (const char* name : {"main", "document", "context", "processing", "project"})
        for (const char* lang : {"en", "it"}) {
            QFile file(
                QStringLiteral(":/menus/%1.%2.txt").arg(QLatin1String(name), QLatin1String(lang)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            // "&&" is skipped as a pair, and a lone '&' must be followed by a letter or digit. The
            // context printed on failure is the 20 characters around the ampersand.
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] != QLatin1Char('&'))
                    continue;
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                    ++i;
                    continue;
                }
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1].isLetterOrNumber())
                    << name << "." << lang << ": " << text.mid(i - 10, 20).toStdString();
            }
        }
    for (unsigned short lang : {kLangEnglish, kLangItalian}) {
        FrameIn f(lang);
        f->UseDocumentMenu(true);
        QAction* mirrorGray = nullptr;
        for (QAction* top : f->menuBar()->actions())
            for (QAction* a : top->menu()->actions())
                if (a->data().toInt() == 31073)
                    mirrorGray = a;
        ASSERT_NE(mirrorGray, nullptr);
        // The scan above requires the file to write this text as "Mirror && Gray", and iconText
        // shows that pair as a single "&".
        EXPECT_EQ(mirrorGray->iconText(), QStringLiteral("Mirror & Gray"));
    }
}

TEST(MainFrame, ToolbarButtonsInOrderWithTheScaleBox) {
    FrameIn f;
    std::vector<int> ids;
    for (QAction* a : f->MainToolBar()->actions())
        ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    // Separators appear as 0. The list begins with 57601, 57603 and a separator.
    const std::vector<int> expected = {
        57601, 57603, 0,     30935, 30936, 0,     57635, 57634, 57637, 0,     30786, 30788, 30925,
        30787, 0,     31076, 31080, 0,     30671, 30869, 0,     30874, 0,     31048, 31352, 30940,
        30941, 30871, 30959, 30916, 31062, 31082, 0,     30958, 30929, 31071, 30877, 31089, 31100,
        31364, 31369, 31099, 0,     31092, 0,     57650, 57651, 57652, 0,     31005, 31003};
    EXPECT_EQ(ids, expected);
    // Position 16 of the action list holds the scale box as a QWidgetAction.
    auto* holder = qobject_cast<QWidgetAction*>(f->MainToolBar()->actions().at(16));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->defaultWidget(), f->ZoomCombo());
    // Every command button needs an icon; separators and the scale box holder are the only actions
    // left out.
    for (QAction* a : f->MainToolBar()->actions())
        if (!a->isSeparator() && a != holder) {
            EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        }
    EXPECT_EQ(f->toolBarArea(f->MainToolBar()), Qt::TopToolBarArea);
}

TEST(MainFrame, ScaleBoxListAndZoomScale) {
    FrameIn f;
    CSmartComboBox* combo = f->ZoomCombo();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, QStringList({"1:10", "1:20", "1:25", "1:50", "1:75", "1:100", "1:125", "1:150",
                                  "1:175", "1:200"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("1:50"));
    // The number after the colon is the scale: "1:50" gives 50, and a plain "25" gives 25.
    EXPECT_DOUBLE_EQ(f->GetZoomScale(), 50.0);
    combo->setEditText(QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(f->GetZoomScale(), 25.0);
    // After the toolbar toggle the scale reads 0, although the box still shows "25" (checked at
    // the end).
    f->Commands().Execute(cmd::ViewToolbar);
    EXPECT_DOUBLE_EQ(f->GetZoomScale(), 0.0);

    // A new entry goes to the front and the list stays at 10, so "1:200" drops off the end.
    EXPECT_EQ(combo->AddToMRU(QStringLiteral("1:33")), 0);
    EXPECT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("1:33"));
    EXPECT_EQ(combo->itemText(9), QStringLiteral("1:175"));
    // An entry already in the list moves to the front instead of being added twice; an empty text
    // is refused with -1.
    EXPECT_EQ(combo->AddToMRU(QStringLiteral("1:100")), 0);
    EXPECT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("1:100"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("1:33"));
    EXPECT_EQ(combo->AddToMRU(QString()), -1);
    // Adding to the list never changes the text being edited.
    EXPECT_EQ(combo->currentText(), QStringLiteral("25"));
}

TEST(MainFrame, ZoomScaleReadsLikeAtof) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1:50", 50}, {"25", 25},    {"1:12.5", 12.5}, {"1: 20", 20},
                 {"1:abc", 0}, {"", 0},       {"2:1:5", 1},     {"1:30x", 30},
                 {"1:-5", -5}, {"1:+40", 40}, {"1:+-4", 0},     {"1:\t8", 8}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseZoomScale(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(MainFrame, NineStatusPanes) {
    FrameIn f;
    // The first pane has indicator id 0, and panes 6 to 8 hold the key-state indicators.
    const int ids[9] = {0, 31342, 31343, 31344, 31345, 31346, 59137, 59138, 59139};
    for (int i = 0; i < 9; ++i) {
        auto* pane = f->GetStatusBar()->findChild<QLabel*>(QStringLiteral("pane%1").arg(i));
        ASSERT_NE(pane, nullptr) << i;
        EXPECT_EQ(pane->property("indicatorId").toInt(), ids[i]);
    }
    EXPECT_EQ(f->PaneText(6), QStringLiteral("CAP"));
    EXPECT_EQ(f->PaneText(8), QStringLiteral("SCRL"));
    f->SetPaneText(2, QStringLiteral("Time (s): 0.125"));
    EXPECT_EQ(f->PaneText(2), QStringLiteral("Time (s): 0.125"));
    // Exactly nine labels are named pane*, so no pane is created twice.
    EXPECT_EQ(f->GetStatusBar()->findChildren<QLabel*>(QRegularExpression("^pane")).size(), 9);
}

// The status bar keeps one line, and the document panes are empty while no
// document window is active (after the last one closed or an open failed).
TEST(MainFrame, StatusPanesKeepOneLineAndEmptyWithoutADocument) {
    FrameIn f;
    f->show();
    const int height = f->GetStatusBar()->sizeHint().height();
    // A newline between items becomes ", ", and one just before "]" is dropped, so the text stays
    // on one line and the bar's height does not change.
    f->SetPaneText(0, QStringLiteral("x: 1 ROI SEL[1 RECT\n2 LINE Wall\n]  Pt SEL[ 0]"));
    EXPECT_EQ(f->PaneText(0), QStringLiteral("x: 1 ROI SEL[1 RECT, 2 LINE Wall]  Pt SEL[ 0]"));
    EXPECT_EQ(f->GetStatusBar()->sizeHint().height(), height);

    const QString texts[4] = {QStringLiteral("Time (s): 0.125"), QStringLiteral("FFF"),
                              QStringLiteral("(0x0x0)"), QStringLiteral("Zoom: 100 %")};
    auto* child = new CChildFrame;
    child->setWidget(new QLabel(QStringLiteral("image")));
    f->MdiArea()->addSubWindow(child);
    child->show();
    f->MdiArea()->setActiveSubWindow(child);
    for (int pane = 2; pane <= 5; ++pane)
        f->SetPaneText(pane, texts[pane - 2]);
    // While a document window is active, a command update keeps panes 2 to 5 as they were set.
    f->UpdateCommandUI();
    for (int pane = 2; pane <= 5; ++pane)
        EXPECT_EQ(f->PaneText(pane), texts[pane - 2]);
    child->close();
    // Lets the close take effect before the update, which then sees no active document window.
    QApplication::processEvents();
    f->UpdateCommandUI();
    for (int pane = 2; pane <= 5; ++pane)
        EXPECT_TRUE(f->PaneText(pane).isEmpty()) << pane;
}

TEST(MainFrame, DockedBarsAndPaletteBarCheck) {
    FrameIn f;
    // At the start the palette bar is docked right and hidden, and the project bar is docked left
    // and shown.
    EXPECT_EQ(f->dockWidgetArea(f->PaletteBar()), Qt::RightDockWidgetArea);
    EXPECT_TRUE(f->PaletteBar()->isHidden());
    EXPECT_EQ(f->dockWidgetArea(f->ProjectBar()), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(f->ProjectBar()->isHidden());
    EXPECT_EQ(f->PaletteBar()->BarId(), 30877);
    EXPECT_EQ(f->ProjectBar()->objectName(), QStringLiteral("bar30958"));

    CommandRegistry& r = f->Commands();
    EXPECT_TRUE(r.Execute(30877));
    EXPECT_FALSE(f->PaletteBar()->isHidden());
    EXPECT_TRUE(r.Query(30877).checked);
    f->ToggleWindow(CMainFrame::Wnd::SliderLimits);
    f->ToggleWindow(CMainFrame::Wnd::Isotherm);
    ASSERT_EQ(f->ShownFlag(CMainFrame::Wnd::Isotherm), 1);
    // Hiding the palette bar also hides the slider limits and isotherm windows and clears their
    // flags.
    EXPECT_TRUE(r.Execute(30877));
    EXPECT_TRUE(f->PaletteBar()->isHidden());
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::SliderLimits), 0);
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::Isotherm), 0);
    EXPECT_TRUE(f->Window(CMainFrame::Wnd::Isotherm)->isHidden());

    // The project bar starts shown, so one toggle hides it and unchecks its command.
    EXPECT_TRUE(r.Execute(30958));
    EXPECT_TRUE(f->ProjectBar()->isHidden());
    EXPECT_FALSE(r.Query(30958).checked);
}

TEST(MainFrame, WindowTogglesAreThreeWay) {
    FrameIn f;
    int redraws = 0, updates = 0, roiTools = 0;
    FakeMainFrameApp app(*f.frame);
    // Each lambda counts one kind of call the frame makes to the application while it toggles
    // windows.
    app.redrawActiveFrame = [&] { ++redraws; };
    app.updateAllDocViews = [&] { ++updates; };
    app.enableRoiTools = [&](QWidget*) { ++roiTools; };
    CommandRegistry& r = f->Commands();
    // The tool window is not built until its command first runs.
    EXPECT_EQ(f->Window(CMainFrame::Wnd::Tool), nullptr);
    r.Execute(30929);
    QWidget* tool = f->Window(CMainFrame::Wnd::Tool);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->windowTitle(), QStringLiteral("Tools"));
    EXPECT_FALSE(tool->isHidden());
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::Tool), 1);
    f->UpdateCommandUI();
    EXPECT_TRUE(r.Actions(30929).front()->isChecked());
    r.Execute(30929);
    EXPECT_TRUE(tool->isHidden());
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::Tool), 0);
    f->UpdateCommandUI();
    EXPECT_FALSE(r.Actions(30929).front()->isChecked());
    r.Execute(30929);
    EXPECT_EQ(f->Window(CMainFrame::Wnd::Tool), tool); // created once
    EXPECT_FALSE(tool->isHidden());
    // Three toggles (show, hide, show) give 3 redraws and 3 view updates, but ROI tools are
    // enabled only on the 2 shows.
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(roiTools, 2);

    // The note window repaints nothing else; its close box clears its flag.
    r.Execute(31100);
    EXPECT_EQ(redraws, 3);
    f->Window(CMainFrame::Wnd::Note)->close();
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::Note), 0);
    r.Execute(31100);
    EXPECT_FALSE(f->Window(CMainFrame::Wnd::Note)->isHidden());
    // Rejecting the dialog, as Esc does, clears the flag just as the close box does.
    qobject_cast<QDialog*>(f->Window(CMainFrame::Wnd::Note))->reject(); // Esc
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::Note), 0);

    // A later layer's window takes the stand-in's place before first use.
    QWidget* own = nullptr;
    f->SetWindowFactory(CMainFrame::Wnd::Video, [&](QWidget* parent) {
        own = new QWidget(parent, Qt::Tool);
        return own;
    });
    int videoUpdates = 0;
    app.updateVideoControls = [&](QWidget*) { ++videoUpdates; };
    r.Execute(31364);
    r.Execute(31364);
    r.Execute(31364);
    EXPECT_EQ(f->Window(CMainFrame::Wnd::Video), own);
    // Three toggles (show, hide, show) update the video controls only once.
    EXPECT_EQ(videoUpdates, 1);
}

TEST(MainFrame, EnergyAuditAndProjectRules) {
    FrameIn f;
    CommandRegistry& r = f->Commands();
    // With no application calls replaced, the energy-audit command is disabled and does nothing,
    // and toggling its window creates none.
    EXPECT_FALSE(r.Query(31071).enabled);
    EXPECT_FALSE(r.Execute(31071));
    f->ToggleWindow(CMainFrame::Wnd::OrxDB);
    EXPECT_EQ(f->Window(CMainFrame::Wnd::OrxDB), nullptr);
    EXPECT_EQ(f->ShownFlag(CMainFrame::Wnd::OrxDB), 0);

    bool db = true, areas = false;
    int files = 0;
    FakeMainFrameApp app(*f.frame);
    app.orxDbOpen = [&] { return db; };
    app.projectFileCount = [&] { return files; };
    app.orxResults = [&] { return areas; };
    // A database that is open is not enough: with no project files, both commands stay disabled.
    EXPECT_FALSE(r.Query(31071).enabled);
    EXPECT_FALSE(r.Query(31064).enabled);
    files = 2;
    EXPECT_TRUE(r.Query(31064).enabled);
    EXPECT_TRUE(r.Execute(31071));
    EXPECT_EQ(f->Window(CMainFrame::Wnd::OrxDB)->windowTitle(),
              QStringLiteral("Calcolo Trasmittanza"));
    EXPECT_TRUE(r.Query(31071).checked);
    files = 0; // an emptied project unchecks and disables it
    EXPECT_FALSE(r.Query(31071).enabled);
    EXPECT_FALSE(r.Query(31071).checked);

    // 31066 waits for results; once areas is true, 31070 is enabled.
    EXPECT_FALSE(r.Query(31066).enabled);
    areas = true;
    EXPECT_TRUE(r.Query(31070).enabled);
    // These stay disabled even with results and project files present.
    for (int id : {30953, 31027, 31029, 31032, 31035})
        EXPECT_FALSE(r.Query(id).enabled) << id;
    EXPECT_TRUE(r.Query(31092).enabled);
    EXPECT_FALSE(r.Query(57601).enabled); // a stand-in until the application commands come

    // Batch and the reports: once their handlers come, enabled only with project files.
    for (int id : {31014, 31023, 31025}) {
        r.SetHandler(id, [] {});
        EXPECT_FALSE(r.Query(id).enabled) << id;
    }
    files = 1;
    // With one project file, all three are enabled.
    for (int id : {31014, 31023, 31025})
        EXPECT_TRUE(r.Query(id).enabled) << id;
}

TEST(MainFrame, CentreWindowsMovesHiddenWindowsWithoutShowingThem) {
    FrameIn f;
    f->setGeometry(100, 100, 800, 600);
    // Toggled twice so the tool window exists but is hidden.
    f->ToggleWindow(CMainFrame::Wnd::Tool);
    f->ToggleWindow(CMainFrame::Wnd::Tool);
    QWidget* tool = f->Window(CMainFrame::Wnd::Tool);
    tool->move(0, 0);
    f->Commands().Execute(31092);
    EXPECT_TRUE(tool->isHidden());
    // Centring moves the window onto the frame's centre, within 2 pixels, without showing it.
    EXPECT_LE((tool->geometry().center() - f->geometry().center()).manhattanLength(), 2);
}

TEST(MainFrame, FullScreenTwiceRestoresTheFrame) {
    FrameIn f;
    f->show();
    f->Commands().Execute(30872);
    EXPECT_TRUE(f->m_bFullScreen);
    // Full screen hides the toolbar and status bar but leaves the project bar shown; a second run
    // brings everything back.
    EXPECT_TRUE(f->MainToolBar()->isHidden());
    EXPECT_TRUE(f->GetStatusBar()->isHidden());
    EXPECT_TRUE(f->isFullScreen());
    EXPECT_FALSE(f->ProjectBar()->isHidden());
    f->Commands().Execute(30872);
    EXPECT_FALSE(f->m_bFullScreen);
    EXPECT_FALSE(f->MainToolBar()->isHidden());
    EXPECT_FALSE(f->GetStatusBar()->isHidden());
    EXPECT_FALSE(f->isFullScreen());
}

TEST(MainFrame, PostedCommandsRunFromTheEventLoop) {
    FrameIn f;
    int zoomIn = 0, zoomOut = 0;
    f->Commands().SetHandler(30786, [&] { ++zoomIn; });
    f->Commands().SetHandler(30787, [&] { ++zoomOut; });
    EXPECT_FALSE(f->Commands().IsStandIn(30786));
    // Post queues commands; nothing runs until the event loop is run below.
    f->Commands().Post(30786);
    f->Commands().Post(30787);
    f->Commands().Post(30872);
    f->Commands().Post(57603); // a stand-in: disabled, nothing runs
    EXPECT_EQ(zoomIn, 0);
    EXPECT_FALSE(f->m_bFullScreen);
    QApplication::processEvents();
    EXPECT_EQ(zoomIn, 1);
    EXPECT_EQ(zoomOut, 1);
    EXPECT_TRUE(f->m_bFullScreen);
}

TEST(MainFrame, DocumentMenuFollowsTheDocumentWindows) {
    FrameIn f;
    f->ApplyTitle(QStringLiteral("ORX (1.999T7)"));
    f->show();
    auto* child = new CChildFrame;
    child->setWidget(new QLabel(QStringLiteral("image")));
    child->setWindowTitle(QStringLiteral("wall.jpg"));
    f->MdiArea()->addSubWindow(child);
    child->show();
    f->MdiArea()->setActiveSubWindow(child);
    EXPECT_TRUE(f->DocumentMenuShown());
    EXPECT_EQ(f->menuBar()->actions().size(), 10);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ORX (1.999T7) - wall.jpg"));
    child->close();
    // The document menu and title switch back only after the close has been processed.
    QApplication::processEvents();
    EXPECT_FALSE(f->DocumentMenuShown());
    EXPECT_EQ(f->menuBar()->actions().size(), 6);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ORX (1.999T7)"));
}

TEST(MainFrame, CloseRefusedWhileRealTimeRunsThenShutsDownInOrder) {
    FrameIn f;
    std::vector<std::string> steps;
    FakeMainFrameApp app(*f.frame);
    bool answered = true;
    app.askBeforeExit = [&] {
        steps.push_back("questions");
        return answered;
    };
    app.closeDocumentsForExit = [&] { steps.push_back("documents"); };
    app.closeProject = [&] { steps.push_back("project"); };
    app.releaseTwain = [&] { steps.push_back("twain"); };
    app.saveConfig = [&] { steps.push_back("config"); };
    app.closeDatabases = [&] { steps.push_back("databases"); };
    f->show();
    // QPointer becomes null if the window is deleted, so a later check can tell deleted from
    // merely hidden.
    QPointer<QMdiSubWindow> other = f->MdiArea()->addSubWindow(new QLabel(QStringLiteral("graph")));
    other->show();
    {
        MessageBoxRecorder boxes;
        f->m_bRealTimeOn = 1;
        // While real time runs, closing is refused with a single message and no shutdown step
        // runs.
        EXPECT_FALSE(f->close());
        EXPECT_EQ(boxes.texts,
                  std::vector<std::string>{"Wait until the real-time window is closed."});
        EXPECT_TRUE(steps.empty());
    }
    f->m_bRealTimeOn = 0;
    // A cancel at any question, or a save that failed, closes nothing: every
    // window and the scanner stay and nothing is stored.
    answered = false;
    EXPECT_FALSE(f->close());
    QApplication::processEvents();
    // A refused question stops the shutdown before the document step.
    EXPECT_EQ(steps, std::vector<std::string>{"questions"});
    EXPECT_TRUE(f->isVisible());
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isVisible());
    steps.clear();
    answered = true;
    EXPECT_TRUE(f->Commands().Execute(57665));
    // Exit runs the steps in this order: questions, documents, project, scanner, settings,
    // databases.
    EXPECT_EQ(steps, (std::vector<std::string>{"questions", "documents", "project", "twain",
                                               "config", "databases"}));
    EXPECT_FALSE(f->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(!other || !other->isVisible());
}

TEST(MainFrame, DesktopAlertRemembersWhereItWasLeft) {
    FrameIn f;
    // (-1, -1) means no alert has been placed yet.
    EXPECT_EQ(f->AlertPosition(), QPoint(-1, -1));
    f->ShowDesktopAlert(QStringLiteral("Nuova versione disponibile"), 5);
    auto alerts = f->findChildren<CDesktopAlert*>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->windowTitle(), QStringLiteral("Messaggio"));
    EXPECT_EQ(alerts[0]->Text(), QStringLiteral("Nuova versione disponibile"));
    alerts[0]->move(123, 45);
    alerts[0]->close();
    QApplication::processEvents();
    EXPECT_EQ(f->AlertPosition(), QPoint(123, 45));
    f->ShowDesktopAlert(QStringLiteral("again"), 5);
    // Deletes the closed alert, so exactly one alert is found.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    alerts = f->findChildren<CDesktopAlert*>();
    ASSERT_EQ(alerts.size(), 1);
    // The new alert opens at the position the first one was left.
    EXPECT_EQ(alerts[0]->pos(), QPoint(123, 45));
}

TEST(MainFrame, LogoBackgroundIsBuiltButNeverAttached) {
    FrameIn f;
    // The logo widget is built with no parent and is never shown.
    EXPECT_EQ(f->LogoMdi().parentWidget(), nullptr);
    EXPECT_FALSE(f->LogoMdi().isVisible());
    // It still paints when asked to.
    CLogoMdi logo;
    logo.resize(200, 100);
    EXPECT_FALSE(logo.grab().isNull());
}

TEST(MainFrame, SplashShowsTheReleaseAndClosesItself) {
    TestApp();
    QPointer<QSplashScreen> splash = ShowStartupSplash(QStringLiteral("1.999T7"), 0);
    ASSERT_FALSE(splash.isNull());
    // The message is a newline, two spaces and then the release text.
    EXPECT_EQ(splash->message(), QStringLiteral("\n  1.999T7"));
    const QImage picture = splash->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    // The drawn picture, a thermal gradient from dark blue to pale yellow.
    EXPECT_LT(picture.pixelColor(3, picture.height() - 3).lightness(), 60);
    EXPECT_GT(picture.pixelColor(picture.width() - 3, 3).lightness(), 200);
    // Up to ten rounds of events and deferred deletes; the QPointer turns null once the splash has
    // deleted itself.
    for (int i = 0; i < 10 && splash; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(splash.isNull());
}

TEST(MainFrame, DroppedFilesAreOpenedAsDocuments) {
    FrameIn f;
    EXPECT_TRUE(f->acceptDrops());
    f->show();
    std::vector<std::string> opened;
    FakeMainFrameApp app(*f.frame);
    app.openDocument = [&](const std::string& path) { opened.push_back(path); };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/img/a b.jpg")),
                  QUrl(QStringLiteral("https://x.org/c.jpg")),
                  QUrl::fromLocalFile(QStringLiteral("/prj/job.prj"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &enter);
    // The drag must be accepted on entry, or no drop would follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &drop);
    // Only local files are opened, in drop order; the https address is skipped.
    EXPECT_EQ(opened, (std::vector<std::string>{"/img/a b.jpg", "/prj/job.prj"}));
}

// The offscreen screen is small (800 x 600): a stored window wider than it
// comes back inside it, and a first start centres the window on it.
TEST(FrameStartup, SmallScreenTakesTheWindowWholeInsideItsFreeArea) {
    TestApp();
    QWidget frame;
    const std::vector<WindowRect> areas = SessionScreenAreas();
    ASSERT_FALSE(areas.empty());
    const QRect area = QRectFromWindowRect(areas.front());
    EXPECT_EQ(area, QGuiApplication::primaryScreen()->availableGeometry());
    // On a first start (true), the default window is centred on the free area and its size is
    // bounded by it. On the 800 by 600 screen that gives 700 by 500.
    PlaceFrame(frame, kDefaultWindowRect, true, areas);
    EXPECT_EQ(frame.size(), QSize(700, 500).boundedTo(area.size()));
    EXPECT_EQ(frame.geometry().center(), area.center());
    // A rectangle far off every screen comes back wholly inside the area and centred.
    PlaceFrame(frame, WindowRect{-90000, -90000, -89000, -89500}, false, areas);
    EXPECT_TRUE(area.contains(frame.geometry()));
    EXPECT_EQ(frame.geometry().center(), area.center());
    // The margins are left 4, top 30, right 4 and bottom 4. The stored width of 1086 does not fit,
    // so the inner width becomes the area's width minus 8, for example 792 on an 800-wide area.
    const FrameMargins margins{4, 30, 4, 4};
    PlaceFrame(frame, WindowRect{area.left() + 300, area.top(), area.left() + 1386, 700}, false,
               areas, margins);
    EXPECT_TRUE(area.contains(frame.geometry().adjusted(-4, -30, 4, 4)));
    EXPECT_EQ(frame.width(), area.width() - 8);
}

TEST(FrameStartup, RectanglesCarryOverToQtAndBack) {
    // Edges become a size: 800 - 100 = 700 and 600 - 100 = 500. Converting back, -300 + 400 gives
    // a right edge of 100.
    EXPECT_EQ(QRectFromWindowRect({100, 100, 800, 600}), QRect(100, 100, 700, 500));
    EXPECT_EQ(WindowRectFromQRect(QRect(-300, -200, 400, 300)), (WindowRect{-300, -200, 100, 100}));
    // Edges no window system takes are held, never wrapped into negative sizes.
    const QRect huge =
        QRectFromWindowRect({-2147483647LL - 1, -2147483647LL - 1, 2147483647, 2147483647});
    EXPECT_GT(huge.width(), 0);
    EXPECT_GT(huge.height(), 0);
    EXPECT_TRUE(huge.contains(QPoint(0, 0)));
}
