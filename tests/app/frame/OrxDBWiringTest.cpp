#include "app/frame/OrxDBWiring.h"
#include "FrameTestSupport.h"
#include "ProgramHome.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/FrameWindows.h"
#include "energy/AuditWindows.h"
#include "energy/CDlgOrxDB.h"
#include "support/FakeDesktop.h"
#include "support/FakeMainFrameApp.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// The audit state of the application, put back afterwards.
struct AuditState {
    AuditState() {
        TestApp();
        theApp.m_bOrxDB = true;
        theApp.m_Progetto = Progetto{};
        theApp.m_Progetto.cli_nominativo = "Rossi";
        theApp.m_Tecnico.tec_nominativo = "Bianchi";
        theApp.m_Pareti = {ParetiRecord{}};
        theApp.m_Finestre = {FinestreRecord{}};
        theApp.m_bOrxResults = true;
    }
    ~AuditState() {
        theApp.m_bOrxDB = false;
        theApp.m_Progetto = Progetto{};
        theApp.m_Tecnico = Tecnico{};
        theApp.m_Pareti.clear();
        theApp.m_Finestre.clear();
        theApp.m_bOrxResults = false;
    }
    void ExpectEmptied() const {
        EXPECT_EQ(theApp.m_Progetto.cli_nominativo, "");
        EXPECT_TRUE(theApp.m_Pareti.empty());
        EXPECT_TRUE(theApp.m_Finestre.empty());
        EXPECT_FALSE(theApp.m_bOrxResults);
        EXPECT_EQ(theApp.m_Tecnico.tec_nominativo, "Bianchi");
    }
};

TEST(OrxDBWiring, TheAuditWindowTakesTheSlotAndTheProjectReset) {
    AuditState state;
    CMainFrame frame;
    ConnectOrxDBWindow(frame);
    FrameWindows windows(frame);
    FakeMainFrameApp app(frame);
    app.orxDbOpen = [] { return true; };

    // A new project empties the records though the window was never made.
    windows.ResetOrxProjectData();
    state.ExpectEmptied();

    frame.ToggleWindow(CMainFrame::Wnd::OrxDB);
    auto* dlg = qobject_cast<CDlgOrxDB*>(frame.Window(CMainFrame::Wnd::OrxDB));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle().toStdString(), theApp.LoadResString(695));
    EXPECT_EQ(frame.ShownFlag(CMainFrame::Wnd::OrxDB), 1);
    EXPECT_EQ(dlg->CurrentTab(), 0);

    theApp.m_Progetto.cli_nominativo = "Verdi";
    theApp.m_Pareti = {ParetiRecord{}};
    windows.ResetOrxProjectData();
    state.ExpectEmptied();
    EXPECT_EQ(dlg->CurrentTab(), -1);

    // The refresh of the panes reaches the image tab while it is open.
    dlg->m_Tab->setCurrentIndex(5);
    windows.RunPaneAction(AppPane::OrxDBDlg, PaneAction::UpdateImageTab, {});
    EXPECT_TRUE(dlg->Images().empty());

    // Its close box hides it and clears the frame's flag.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(frame.ShownFlag(CMainFrame::Wnd::OrxDB), 0);
}

// The running program, its audit records put back afterwards.
class AuditMenu : public ::testing::Test, protected ProgramHome {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(SaveGreyPalette("palette_01"));
        UseOwnProfile();
    }
    void TearDown() override {
        theApp.m_Pareti.clear();
        theApp.m_orxGrids.clear();
        theApp.m_bOrxResults = false;
        CloseProgram();
    }
};

// Project > Export calc to Excel after a processing run on camera files: the
// audit's one workbook with the results, each file opened as the program's document.
TEST_F(AuditMenu, AuditExcelWindowFromTheMenuWritesTheResults) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    const std::filesystem::path site = Path("site");
    std::filesystem::create_directories(site);
    FakeDesktop desktop(""); // nothing registered: no viewer is started
    ReportFolders folders(site);
    audit_run_test::AddCameraShots(site);
    ParetiRecord wall;
    wall.id_parete = 1;
    wall.trasmittanza = 0.5;
    wall.superficie = 20;
    theApp.m_Pareti = {wall};
    AuditLog log;
    TestAreaProcessing(&log).ProcessTestAreas();
    ASSERT_TRUE(frame.Commands().Query(cmd::ExportCalcExcel).enabled);
    const ReportWindowRun seen = audit_run_test::RunAuditExcelWindow(
        [&] { EXPECT_TRUE(frame.Commands().Execute(cmd::ExportCalcExcel)); });
    EXPECT_EQ(seen.title, "Export risultati su Excel");
    EXPECT_EQ(seen.status, "Export complete 3/3");
    EXPECT_EQ(ReportFolders::Files(folders.Export(), ".xlsx"), std::vector<std::string>{});
    EXPECT_EQ(RunPython(kReadWorkbook, {(folders.Data() / "orx.xlsx").string()}),
              audit_run_test::ExpectedAuditBook());
}

} // namespace
