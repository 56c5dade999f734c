/*
 * Drives the energy audit window CDlgOrxDB through its tabs as a user would, and checks what
 * reaches the archive, the analysis files, the log and the message box. AuditWindow saves the
 * fixture project beside two databases. It opens the archive through a CountingArchive, so a test
 * can see whether a tab change or a close wrote records. It routes every message box into messages
 * and answers OK. Tests change tabs through m_Tab, press buttons by control id through Click, and
 * read stored values back with SQL on archive.mdb. AuditWalls adds grid and stored-id helpers for
 * the wall and window tabs.
 */
#include "energy/CDlgOrxDB.h"

#include "AuditFixture.h"
#include "AuditWindows.h"
#include "app/controls/FileDialogs.h"
#include "app/core/MessageBox.h"
#include "app/imaging/AtomicFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ImageToQImage.h"
#include "energy/DlgOrxTASelect.h"
#include "model/AuditDatabaseFixture.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"
#include "platform/thalix/zyk/ZykFile.h"
#include "support/FakeAppWindows.h"
#include "support/FakeDesktop.h"
#include "support/QtApp.h"
#include "view/CImagePreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

namespace {
using namespace audit_run_test;

// A 30 by 15 rectangle whose top-left corner is at (x, y), used as a test area's bounds: At(5, 5)
// gives {5, 5, 35, 20}.
RECT At(long x, long y) {
    return RECT{x, y, x + 30, y + 15};
}

// An archive that counts what is written to it.
class CountingArchive : public CDBmemory {
public:
    // Each override bumps its own counter before passing the record on to CDBmemory, so a write is
    // counted even when the base write then fails.
    int WriteProgetto(const Progetto& r) override {
        ++progetto;
        return CDBmemory::WriteProgetto(r);
    }
    int WriteTecnico(const Tecnico& r) override {
        ++tecnico;
        return CDBmemory::WriteTecnico(r);
    }
    int WritePareti(const std::string& id, const std::vector<ParetiRecord>& w) override {
        ++pareti;
        return CDBmemory::WritePareti(id, w);
    }
    int WriteFinestre(const std::string& id, const std::vector<FinestreRecord>& w) override {
        ++finestre;
        return CDBmemory::WriteFinestre(id, w);
    }
    // Sum of the four counters. Tests take it before and after an action and compare the two, so
    // only the difference matters.
    int Total() const { return progetto + tecnico + pareti + finestre; }
    // Public, so a test can reset one counter, as the close test sets progetto to 0 before
    // closing.
    int progetto = 0, tecnico = 0, pareti = 0, finestre = 0;
};

// The audit fixture's project, saved as house.prj, with both databases open.
class AuditWindow : public AuditRun {
protected:
    // TestApp runs before the base SetUp. The archive is opened through the counting instance and
    // handed to theApp.DBmem, so the window's writes through DBmem are counted. Each OpenDBFile
    // must return 1, or the test stops.
    void SetUp() override {
        TestApp();
        AuditRun::SetUp();
        // Both database files are made from their shipped templates in the fixture folder before
        // either is opened.
        audit_test::MakeShipped(dir / "archive.mdb", "archive");
        audit_test::MakeShipped(dir / "data.mdb", "data");
        archive = std::make_shared<CountingArchive>();
        ASSERT_EQ(archive->OpenDBFile((dir / "archive.mdb").string(), CDBmemory::kArchiveTables),
                  1);
        theApp.DBmem = archive;
        theApp.DBtab = std::make_shared<CDBmemory>();
        ASSERT_EQ(theApp.DBtab->OpenDBFile((dir / "data.mdb").string(), CDBmemory::kDataTables), 1);
        theApp.m_bOrxDB = true;
        theApp.m_Tecnico = Tecnico{};
        // The project gets an id and a name and is saved before m_Progetto.id is copied from it.
        // The archive rows the tests query are keyed by that id.
        theApp.m_project->MakeId();
        theApp.m_project->SetName("House Rossi");
        ASSERT_TRUE(theApp.m_project->Save((dir / "house.prj").string()));
        theApp.m_Progetto.id = theApp.m_project->GetId();
        // Messages from setup are dropped. The handler then records each text and answers OK, so
        // no box waits for a user and a test can count exactly what the window said.
        messages.clear();
        previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return int(IDOK);
        });
    }
    // Undoes SetUp's global changes before the base TearDown. It puts back the saved message
    // handler, removes the file dialog runner and the reset hook, turns ORX database mode off and
    // installs empty databases, so the counting archive does not outlive the test.
    void TearDown() override {
        SetMessageBoxHandler(previousBox);
        SetFileDialogRunner(nullptr);
        FakeWindows().resetOrxProjectData = nullptr;
        theApp.m_bOrxDB = false;
        theApp.DBmem = std::make_shared<CDBmemory>();
        theApp.DBtab = std::make_shared<CDBmemory>();
        AuditRun::TearDown();
    }
    // Queries the archive file directly rather than through DBmem, so a test sees only what has
    // been written to the file.
    std::string Archive(const std::string& sql) {
        return audit_test::Query(dir / "archive.mdb", sql);
    }
    // Visibility relative to the dialog, so a control on the current tab counts as shown even when
    // the dialog itself has never been shown.
    static bool Shown(CDlgOrxDB& dlg, int id) { return dlg.Control(id)->isVisibleTo(&dlg); }
    // setCurrentIndex alone does not emit activated. Emitting it too reaches the handlers that
    // react to a user's choice.
    static void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // Precondition: id names a QToolButton, since qobject_cast returns null for any other widget.
    static void Click(CDlgOrxDB& dlg, int id) {
        qobject_cast<QToolButton*>(dlg.Control(id))->click();
    }
    std::shared_ptr<CountingArchive> archive;
    // The text of every message box since SetUp cleared the list, in order.
    std::vector<std::string> messages;
    // The handler in place before SetUp, put back by TearDown.
    MessageBoxHandler previousBox;
};

// For each tab, every watched control must be shown exactly when its id is in that tab's visible
// set. Ids from 2330 up must also be enabled exactly when they are listed in enabledButtons.
TEST_F(AuditWindow, EachTabShowsItsControlsAndButtons) {
    struct Expect {
        std::set<int> visible;
        std::set<int> enabledButtons;
    };
    // Ids outside this set are not checked on any tab.
    const std::set<int> watched = {1120, 1320, 1206, 1167, 1008, 1608, 1637, 1391, 1393, 1194,
                                   1192, 1200, 1195, 1201, 1203, 1196, 1215, 1643, 1640, 1050,
                                   1061, 1062, 1063, 1064, 1091, 1092, 1093, 1094, 1168, 1171,
                                   1041, 1042, 1220, 1222, 2330, 2331, 2332, 2333, 2334, 2335};
    // Tab 5 shows an image without audit data: the side fields stay hidden.
    const Expect tabs[8] = {
        {{1120, 1320}, {}},
        {{1120, 1320}, {}},
        {{1120, 1320}, {}},
        {{1120, 1167, 1008, 1061, 1062, 1063, 1091, 1092, 1093, 1168, 1171, 1041, 1042, 2330, 2331},
         {}},
        {{1120, 1167, 1008, 1061, 1062, 1091, 1092, 1168, 1171, 1041, 1042, 2330, 2331}, {}},
        {{1320, 1608, 1637, 1391, 1393, 1203, 1220, 2332, 2333}, {2332, 2333}},
        {{1320, 1215, 1643, 1640, 1220, 1222, 2332}, {2332}},
        {{1206, 1050, 2330, 2331, 2332, 2333, 2334, 2335}, {2330, 2333, 2334, 2335}},
    };
    // The project's only image, with no test areas. The image tab lists it.
    Shot plain{"plain.eir", 0, 0, 0, 20.0, {}};
    Add(plain);
    CDlgOrxDB dlg;
    // From the wall tab straight to the test areas, then every tab in turn.
    for (int t : {3, 6, 0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(t);
        // Setting the index is enough: CurrentTab must follow it, and every check below relies on
        // that.
        dlg.m_Tab->setCurrentIndex(t);
        ASSERT_EQ(dlg.CurrentTab(), t);
        for (int id : watched) {
            EXPECT_EQ(Shown(dlg, id), tabs[t].visible.count(id) == 1) << id;
            // Only the ids from 2330 up are buttons checked for their enabled state. The rest are
            // checked for visibility alone.
            if (id >= 2330) {
                EXPECT_EQ(dlg.Control(id)->isEnabled(), tabs[t].enabledButtons.count(id) == 1)
                    << id;
            }
        }
    }
    // Checked once after the loop: the detail button's caption, and the label of tab index 4,
    // which is numbered as the fifth tab.
    EXPECT_EQ(dlg.m_btnDetail->text().toStdString(), "Detail result");
    EXPECT_EQ(dlg.m_Tab->tabText(4).toStdString(), "5 - Window");
}

// Closing from the first tab stores its fields with one Progetto write. Closing from tabs 5, 6 or
// 7 writes nothing.
TEST_F(AuditWindow, ClosingStoresTheOpenFieldTabOnly) {
    CDlgOrxDB dlg;
    dlg.show();
    ASSERT_EQ(dlg.CurrentTab(), 0);
    // Row 1 holds the project's name, taken from the saved project, and the user cannot edit it.
    EXPECT_EQ(dlg.m_Grid->GetItemText(1, 1).toStdString(), "House Rossi");
    EXPECT_TRUE(dlg.m_Grid->IsItemReadOnly(1, 1));
    dlg.m_Grid->SetItemText(2, 1, QStringLiteral("Via Roma 1"));
    dlg.m_Grid->SetItemText(12, 1, QStringLiteral("200"));
    dlg.m_Grid->SetItemText(13, 1, QStringLiteral("150"));
    // A cell still being edited goes into the grid before the tab is stored.
    dlg.m_Grid->setCurrentCell(2, 1);
    dlg.m_Grid->editItem(dlg.m_Grid->currentItem());
    // The open editor is found through the current index's widget. If editing did not start there
    // is none, and the test stops.
    auto* editor = qobject_cast<QLineEdit*>(dlg.m_Grid->indexWidget(dlg.m_Grid->currentIndex()));
    ASSERT_NE(editor, nullptr);
    // Only the editor holds 00100, not the grid item. The stored ubi_cap therefore shows that
    // closing commits the pending edit, and the kept leading zero shows the value is stored as
    // text.
    editor->setText(QStringLiteral("00100"));
    // Counted from zero here, so the check below sees only the writes made by the close.
    archive->progetto = 0;
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    // One close, exactly one Progetto write.
    EXPECT_EQ(archive->progetto, 1);
    const std::string where = " FROM Progetto WHERE id='" + theApp.m_Progetto.id + "';";
    EXPECT_EQ(Archive("SELECT ubi_indirizzo" + where), "Via Roma 1");
    EXPECT_EQ(Archive("SELECT ubi_cap" + where), "00100");
    EXPECT_EQ(Archive("SELECT Progetto" + where), "House Rossi");
    // Read as a number, so the check does not depend on how the real value is formatted as text.
    EXPECT_DOUBLE_EQ(std::stod(Archive("SELECT edi_rapp_sv" + where)), 0.75);

    // On these tabs closing must leave all four counters unchanged.
    for (int t : {5, 6, 7}) {
        SCOPED_TRACE(t);
        // Shown again, because the previous close hid the dialog.
        dlg.show();
        dlg.m_Tab->setCurrentIndex(t);
        const int before = archive->Total();
        dlg.close();
        EXPECT_EQ(archive->Total(), before);
    }
}

TEST_F(AuditWindow, StartRunsTheProcessingAndEnablesTheExports) {
    // One wall, plus an outside and an inside image that share test area A1. The inside image
    // names wall 1, so the processing has a pair to work on.
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
    Add(OutsideWall("o.eir", {{"A1", At(0, 0)}}));
    Add(InsideWall("i.eir", 1, {{"A1", At(5, 5)}}));
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(7);
    // Before any run, button 2331 is disabled. One start enables 2331 and 2332 and sets
    // m_bOrxResults.
    EXPECT_FALSE(dlg.Control(2331)->isEnabled());
    Click(dlg, 2330);
    EXPECT_TRUE(theApp.m_bOrxResults);
    EXPECT_TRUE(dlg.Control(2331)->isEnabled());
    EXPECT_TRUE(dlg.Control(2332)->isEnabled());
    const QString shown = dlg.m_Log->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Valid process")));
    // The log widget shows exactly the plain text the dialog's Log holds.
    EXPECT_EQ(shown.toStdString(), dlg.Log().PlainText());
    // A second run goes below the first.
    Click(dlg, 2330);
    // Runs append: after two runs the marker appears twice, not once.
    EXPECT_EQ(dlg.m_Log->toPlainText().count(QStringLiteral("Valid process")), 2);
    // Button 2333 empties the shown log.
    Click(dlg, 2333);
    EXPECT_TRUE(dlg.m_Log->toPlainText().isEmpty());
    // A new project's records come without the old results.
    dlg.ResetProjectData();
    EXPECT_FALSE(theApp.m_bOrxResults);
    EXPECT_FALSE(dlg.Control(2331)->isEnabled());
}

// The processing tab's Excel button, after a run started there on camera
// files: the audit's one workbook with the results, nothing per image.
TEST_F(AuditWindow, AuditExcelWindowFromItsButtonWritesTheResults) {
    FakeDesktop desktop(""); // nothing registered: no viewer is started
    // Report folders under the fixture directory. Export() and Data() are checked below.
    ReportFolders folders(dir);
    AddCameraShots(dir);
    // Wall 1, for the two frames that AddCameraShots marks as wall 1's outside and inside shots.
    theApp.m_Pareti = {Wall(1, "north", 0.5, 20)};
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(7);
    Click(dlg, 2330);
    // The export button must be on before the report window is opened through it.
    ASSERT_TRUE(dlg.Control(2331)->isEnabled());
    // PressExport answers the report dialog when it appears, ticking kAuditSheets, and seen
    // collects its status.
    const ReportWindowRun seen = RunAuditExcelWindow([&] { Click(dlg, 2331); });
    // 3/3 counts the three project files: the two marked frames and the photo.
    EXPECT_EQ(seen.status, "Export complete 3/3");
    // No per-image workbook goes to the export folder. The single workbook goes to the data folder
    // as orx.xlsx.
    EXPECT_EQ(ReportFolders::Files(folders.Export(), ".xlsx"), std::vector<std::string>{});
    // A Python script reads the workbook back. Its text is compared with ExpectedAuditBook, which
    // takes the result rows from theApp.m_orxGrids as the run left them.
    EXPECT_EQ(RunPython(kReadWorkbook, {(folders.Data() / "orx.xlsx").string()}),
              ExpectedAuditBook());
}

TEST_F(AuditWindow, ResetAndProjectSwitchStoreNothingOld) {
    theApp.m_Tecnico.tec_nominativo = "Bianchi";
    theApp.m_Progetto.cli_nominativo = "Old customer";
    // An older customer name is stored under the current id before the window opens, so the test
    // can check that it survives.
    ASSERT_EQ(archive->WriteProgetto(theApp.m_Progetto), 1);
    CDlgOrxDB dlg;
    // Routes the fake windows' project-reset hook to this dialog's ResetProjectData.
    FakeWindows().resetOrxProjectData = [&] { dlg.ResetProjectData(); };
    dlg.m_Tab->setCurrentIndex(1);
    // Typed on the customer tab and never stored. The reset must drop this text rather than store
    // it when the tab is left.
    dlg.m_Grid->SetItemText(2, 1, QStringLiteral("Typed, never stored"));
    const std::string oldId = theApp.m_Progetto.id;

    // The reset clears the project record but keeps the technician. It leaves no current tab (-1),
    // so the next tab change has nothing to store.
    dlg.ResetProjectData();
    EXPECT_EQ(theApp.m_Progetto.id, "");
    EXPECT_EQ(theApp.m_Progetto.cli_nominativo, "");
    EXPECT_EQ(theApp.m_Tecnico.tec_nominativo, "Bianchi");
    EXPECT_EQ(dlg.CurrentTab(), -1);
    // Showing tab 0 after the reset writes no record.
    const int before = archive->Total();
    dlg.m_Tab->setCurrentIndex(0);
    EXPECT_EQ(archive->Total(), before);
    // The old id's archive row keeps its customer.
    EXPECT_EQ(Archive("SELECT cli_nominativo FROM Progetto WHERE id='" + oldId + "';"),
              "Old customer");

    // Another project is read while the customer tab shows the old one.
    theApp.m_Progetto.id = oldId;
    theApp.m_Progetto.cli_nominativo = "Old customer";
    dlg.m_Tab->setCurrentIndex(1);
    dlg.m_Grid->SetItemText(2, 1, QStringLiteral("Typed for the old project"));
    auto other = std::make_shared<Project>();
    other->MakeId();
    ASSERT_TRUE(other->Save((dir / "other.prj").string()));
    // Loads another project while the customer tab still shows text typed for the old one.
    theApp.LoadProject((dir / "other.prj").string());
    // The new project has a new id and an empty customer.
    ASSERT_NE(theApp.m_Progetto.id, oldId);
    EXPECT_EQ(theApp.m_Progetto.cli_nominativo, "");
    // Leaving the customer tab now must neither store the old text under the new id nor overwrite
    // the old row. The two queries check both.
    dlg.m_Tab->setCurrentIndex(0);
    const std::string newRow = " FROM Progetto WHERE id='" + theApp.m_Progetto.id + "';";
    EXPECT_EQ(Archive("SELECT cli_nominativo" + newRow), "");
    EXPECT_EQ(Archive("SELECT cli_nominativo FROM Progetto WHERE id='" + oldId + "';"),
              "Old customer");
    EXPECT_EQ(theApp.m_Tecnico.tec_nominativo, "Bianchi");
}

class AuditWalls : public AuditWindow {
protected:
    // Takes the id in column 0 of every row below the header row, skipping rows whose column 0 is
    // empty.
    std::vector<int> GridIds(CDlgOrxDB& dlg) {
        std::vector<int> ids;
        for (int r = 1; r < dlg.m_Grid->GetRowCount(); ++r)
            if (!dlg.m_Grid->GetItemText(r, 0).isEmpty())
                ids.push_back(dlg.m_Grid->GetItemText(r, 0).toInt());
        return ids;
    }
    // The project's stored wall ids, joined by commas in the subquery's ascending order, for
    // example "1,3".
    std::string StoredIds() {
        return Archive("SELECT group_concat(id_parete) FROM (SELECT id_parete FROM Pareti "
                       "WHERE id='" +
                       theApp.m_Progetto.id + "' ORDER BY id_parete);");
    }
    // Selects a whole row, from column 0 to the last column.
    void SelectRow(CDlgOrxDB& dlg, int row) {
        dlg.m_Grid->SetSelectedRange({row, 0, row, dlg.m_Grid->GetColumnCount() - 1});
    }
};

TEST_F(AuditWalls, DeletingKeepsTheIdsImagesNameWallsBy) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10), Wall(2, "east", 0.9, 10),
                       Wall(3, "south", 0.9, 10)};
    // The three walls are stored first, so a delete shows in the archive.
    ASSERT_EQ(archive->WritePareti(theApp.m_Progetto.id, theApp.m_Pareti), 1);
    Add(OutsideWall("o.eir", {{"A1", At(0, 0)}}));
    // The inside image names wall 3. The rest of the test relies on that link.
    Add(InsideWall("i.eir", 3, {{"A1", At(5, 5)}}));
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(3);
    // Rows 1 to 3 hold walls 1, 2 and 3, in that order.
    ASSERT_EQ(GridIds(dlg), (std::vector<int>{1, 2, 3}));
    // Row 2 is wall 2. With a row selected, 2331 is enabled, and pressing it deletes that wall
    // from the grid and the archive.
    SelectRow(dlg, 2);
    EXPECT_TRUE(dlg.Control(2331)->isEnabled());
    Click(dlg, 2331);
    // Ids are not renumbered: wall 3 keeps id 3.
    EXPECT_EQ(GridIds(dlg), (std::vector<int>{1, 3}));
    EXPECT_EQ(StoredIds(), "1,3");

    // The pair on the image of wall 3 still averages into wall 3.
    dlg.m_Tab->setCurrentIndex(7);
    // After the run, wall 3, now at index 1, gets the pair's one test area, and wall 1 gets none.
    Click(dlg, 2330);
    ASSERT_EQ(theApp.m_Pareti.size(), 2u);
    EXPECT_EQ(theApp.m_Pareti[1].id_parete, 3);
    EXPECT_EQ(theApp.m_Pareti[1].orx_numTA, 1.0);
    EXPECT_EQ(theApp.m_Pareti[0].orx_numTA, 0.0);

    // Wall 3 goes; a new wall does not take the id the image still names.
    dlg.m_Tab->setCurrentIndex(3);
    // Row 2 is now wall 3.
    SelectRow(dlg, 2);
    Click(dlg, 2331);
    EXPECT_EQ(StoredIds(), "1");
    // The add button 2330 stays off until both a description and a surface are typed.
    EXPECT_FALSE(dlg.Control(2330)->isEnabled());
    dlg.m_edDescr->setText(QStringLiteral("west"));
    EXPECT_FALSE(dlg.Control(2330)->isEnabled());
    dlg.m_edSurface->setText(QStringLiteral("12"));
    ASSERT_TRUE(dlg.Control(2330)->isEnabled());
    Click(dlg, 2330);
    // The new wall gets id 4, not the 3 that the inside image still names.
    EXPECT_EQ(GridIds(dlg), (std::vector<int>{1, 4}));
    dlg.m_Tab->setCurrentIndex(4);
    // Checked after leaving the tab, by which time the new wall is in the archive.
    EXPECT_EQ(StoredIds(), "1,4");
}

TEST_F(AuditWalls, AFailingDeleteKeepsTheRowsAndEditsReachTheArchive) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10), Wall(2, "east", 0.9, 10)};
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(3);
    // Column 5 of wall 2's row, stored as superficie once the tab is left.
    dlg.m_Grid->SetItemText(2, 5, QStringLiteral("33.5"));
    dlg.m_Tab->setCurrentIndex(4); // the edit is stored on leaving
    EXPECT_EQ(Archive("SELECT superficie FROM Pareti WHERE id_parete=2;"), "33.5");
    EXPECT_EQ(StoredIds(), "1,2");

    dlg.m_Tab->setCurrentIndex(3);
    // Another connection holds the file: the delete cannot be written.
    sqlite3* other = nullptr;
    // A second connection holding an exclusive transaction keeps the window from writing the
    // archive, so the delete's write fails.
    ASSERT_EQ(sqlite3_open((dir / "archive.mdb").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    SelectRow(dlg, 1);
    Click(dlg, 2331);
    // Released right after the click, so the queries below can read the file.
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the failed write, the wall stays in memory, in the grid and in the archive.
    EXPECT_EQ(theApp.m_Pareti.size(), 2u);
    EXPECT_EQ(GridIds(dlg), (std::vector<int>{1, 2}));
    EXPECT_EQ(StoredIds(), "1,2");
}

TEST_F(AuditWalls, WindowEntryAndCatalogues) {
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(4);
    // The window tab's first catalogue box has four entries. Entry 1 is PVC, as noted beside the
    // choice.
    ASSERT_EQ(dlg.m_cbEntry1->count(), 4);
    ASSERT_GT(dlg.m_cbEntry2->count(), 1);
    Choose(dlg.m_cbEntry1, 1); // PVC
    Choose(dlg.m_cbEntry2, 1);
    // Choosing a frame and then a glazing fills U with three decimals.
    EXPECT_EQ(dlg.m_edU->text().toStdString(), "2.650");
    dlg.m_edDescr->setText(QStringLiteral("kitchen"));
    dlg.m_edSurface->setText(QStringLiteral("1.5"));
    ASSERT_TRUE(dlg.Control(2330)->isEnabled());
    // The added window gets id 1, as the first window, and a type text made from both chosen
    // entries.
    Click(dlg, 2330);
    ASSERT_EQ(theApp.m_Finestre.size(), 1u);
    EXPECT_EQ(theApp.m_Finestre[0].tipologia, "Telaio in PVC Doppio vetro 4-12-4 aria");
    EXPECT_EQ(theApp.m_Finestre[0].id_finestra, 1);

    dlg.m_Tab->setCurrentIndex(3);
    // On the wall tab the same boxes serve the wall catalogue, with three levels.
    Choose(dlg.m_cbEntry1, 0);
    ASSERT_GT(dlg.m_cbEntry2->count(), 0);
    // Index -1 clears the third box, and the U field with it.
    Choose(dlg.m_cbEntry3, -1);
    EXPECT_TRUE(dlg.m_edU->text().isEmpty());
    Choose(dlg.m_cbEntry2, 0);
    ASSERT_GT(dlg.m_cbEntry3->count(), 0);
    Choose(dlg.m_cbEntry3, 0);
    EXPECT_EQ(dlg.m_edU->text().size(), 4); // "%.2f" of a U below 10
}

// Every number box of the window takes a number and refuses any other text
// on its own save path (leaving the tab, or the add): a message naming the
// field, the text left in its box, nothing of that save stored.
TEST_F(AuditWalls, NumberBoxesTakeANumberOrRefuseTheSave) {
    using Stored = std::optional<double>;
    const std::string id = theApp.m_Progetto.id;
    // Reads one stored value: empty text gives no value, and any other text is parsed as a double.
    auto number = [this](const std::string& sql) -> Stored {
        const std::string text = Archive(sql);
        return text.empty() ? Stored() : Stored(std::stod(text));
    };
    // A new record's U and surface in one number.
    auto added = [](const auto& list, const char* description) -> Stored {
        // Returns the first record whose description matches. superficie + 1000 * trasmittanza
        // packs both values into one number, so surface 12 with U 0.5 gives 512.
        for (const auto& r : list)
            if (r.descrizione == description)
                return r.superficie + 1000 * r.trasmittanza;
        return {};
    };
    // One number box under test: where it is, how text is typed into it, how its save is
    // triggered, and how to read back what that save kept.
    struct Box {
        const char* what;
        int tab;
        const char* field;
        std::function<void(CDlgOrxDB&, const QString&)> type; // the text, and a good edit beside
        std::function<void(CDlgOrxDB&)> save;
        std::function<QString(CDlgOrxDB&)> shown;
        std::function<Stored(double)> stored; // what the save keeps for a number typed
        std::function<Stored()> kept;         // what is stored when nothing is
        std::string besideSql;                // the good edit, stored with the save or not
        bool blankIsAdded = true;             // an empty surface leaves the add disabled
        int row = 0, column = 0;              // a grid cell's, made current when refused
    };
    // Types text into the cell under test and "Via Nuova" into a text cell beside it. The test can
    // then tell whether the rest of the same save was stored.
    auto cell = [](int row, int column, int besideRow, int besideColumn) {
        return [=](CDlgOrxDB& dlg, const QString& text) {
            dlg.m_Grid->SetItemText(row, column, text);
            dlg.m_Grid->SetItemText(besideRow, besideColumn, QStringLiteral("Via Nuova"));
        };
    };
    // For the add entries: a description and a good value in the other box, so only the typed text
    // decides whether the add goes through.
    auto entry = [](const char* description, QLineEdit* CDlgOrxDB::*box,
                    QLineEdit* CDlgOrxDB::*other, const char* otherText) {
        return [=](CDlgOrxDB& dlg, const QString& text) {
            dlg.m_edDescr->setText(QString::fromUtf8(description));
            (dlg.*other)->setText(QString::fromUtf8(otherText));
            (dlg.*box)->setText(text);
        };
    };
    // Saves by switching to another tab, which stores the tab being left.
    auto leaveFor = [](int tab) {
        return [tab](CDlgOrxDB& dlg) { dlg.m_Tab->setCurrentIndex(tab); };
    };
    auto add = [](CDlgOrxDB& dlg) { Click(dlg, 2330); };
    const std::string progetto = " FROM Progetto WHERE id='" + id + "'";
    const std::string wall2 = " FROM Pareti WHERE id='" + id + "' AND id_parete=2";
    const std::string window2 = " FROM Finestre WHERE id='" + id + "' AND id_finestra=2";
    // Three grid cells, saved by leaving their tab, and two add entries, saved by the add button.
    // For the new wall, a number v typed as U is kept with surface 12 as 12 + 1000 * v.
    const Box boxes[] = {
        {"building volume", 0, "Building - Global Volume (mc)", cell(12, 1, 2, 1), leaveFor(1),
         [](CDlgOrxDB& d) { return d.m_Grid->GetItemText(12, 1); },
         [](double v) { return Stored(v); }, [&] { return number("SELECT edi_volume" + progetto); },
         "SELECT ubi_indirizzo" + progetto, true, 12, 1},
        {"wall U in the list", 3, "Trasm. (U)", cell(2, 4, 1, 3), leaveFor(4),
         [](CDlgOrxDB& d) { return d.m_Grid->GetItemText(2, 4); },
         [](double v) { return Stored(v); }, [&] { return number("SELECT trasmittanza" + wall2); },
         "SELECT descrizione FROM Pareti WHERE id='" + id + "' AND id_parete=1", true, 2, 4},
        {"window surface in the list", 4, "Surface (mq)", cell(2, 4, 1, 2), leaveFor(3),
         [](CDlgOrxDB& d) { return d.m_Grid->GetItemText(2, 4); },
         [](double v) { return Stored(v); }, [&] { return number("SELECT superficie" + window2); },
         "SELECT descrizione FROM Finestre WHERE id='" + id + "' AND id_finestra=1", true, 2, 4},
        {"U of a new wall",
         3,
         "U (Wm2K)",
         entry("west", &CDlgOrxDB::m_edU, &CDlgOrxDB::m_edSurface, "12"),
         add,
         [](CDlgOrxDB& d) { return d.m_edU->text(); },
         [](double v) { return Stored(12 + 1000 * v); },
         [&] { return added(theApp.m_Pareti, "west"); },
         {}},
        {"surface of a new window",
         4,
         "Surf. (mq)",
         entry("hall", &CDlgOrxDB::m_edSurface, &CDlgOrxDB::m_edU, "1.5"),
         add,
         [](CDlgOrxDB& d) { return d.m_edSurface->text(); },
         [](double v) { return Stored(v + 1500); },
         [&] { return added(theApp.m_Finestre, "hall"); },
         {},
         false},
    };
    struct Typed {
        const char* text;
        Stored number; // none: refused
    };
    // Taken: a decimal point, a number with spaces around it (stored as 3), and empty text as 0.
    // Refused: a decimal comma, letters, and a number followed by text.
    const Typed texts[] = {{"12.5", 12.5}, {" 3 ", 3.0}, {"", 0.0},
                           {"1,5", {}},    {"abc", {}},  {"1,2x", {}}};
    for (const Box& box : boxes) {
        for (const Typed& typed : texts) {
            SCOPED_TRACE(std::string(box.what) + " [" + typed.text + "]");
            // Every case starts from the same stored state: volume 7, address Via Vecchia, walls 1
            // and 2, and two windows of surface 2.
            theApp.m_Progetto.edi_volume = 7;
            theApp.m_Progetto.ubi_indirizzo = "Via Vecchia";
            ASSERT_EQ(archive->WriteProgetto(theApp.m_Progetto), 1);
            theApp.m_Pareti = {Wall(1, "Via Vecchia", 0.9, 10), Wall(2, "east", 0.7, 8)};
            ASSERT_EQ(audit_tabs::RewriteWalls(*archive, id, theApp.m_Pareti), 1);
            theApp.m_Finestre.assign(2, FinestreRecord{});
            for (int w : {0, 1}) {
                theApp.m_Finestre[std::size_t(w)].id_finestra = w + 1;
                theApp.m_Finestre[std::size_t(w)].descrizione = "Via Vecchia";
                theApp.m_Finestre[std::size_t(w)].superficie = 2;
            }
            ASSERT_EQ(audit_tabs::RewriteWindows(*archive, id, theApp.m_Finestre), 1);
            // The value before typing, so the test can check that a refused save leaves it as it
            // was.
            const Stored before = box.kept();
            messages.clear();

            // A fresh dialog for each case, so nothing typed in the previous case remains.
            CDlgOrxDB dlg;
            dlg.m_Tab->setCurrentIndex(box.tab);
            box.type(dlg, QString::fromUtf8(typed.text));
            box.save(dlg);
            const bool blank = std::string(typed.text).empty();
            // Taken: any number, except empty text in a box whose add stays disabled when blank.
            // Then there is no message, the expected value is stored, and the beside edit is
            // stored with it.
            if (typed.number && (!blank || box.blankIsAdded)) {
                EXPECT_EQ(messages, std::vector<std::string>{});
                // For the new wall, 12.5 typed is expected as 12 + 1000 * 12.5 = 12512.
                EXPECT_EQ(box.kept(), box.stored(*typed.number));
                if (!box.besideSql.empty())
                    EXPECT_EQ(Archive(box.besideSql), "Via Nuova");
                continue;
            }
            // A blank box whose add stays off says nothing. Any other refusal gives one message
            // that names the field and quotes the text in brackets.
            if (blank) {
                EXPECT_EQ(messages, std::vector<std::string>{});
            } else {
                ASSERT_EQ(messages.size(), 1u);
                const std::string& told = messages[0];
                EXPECT_NE(told.find(box.field), std::string::npos) << told;
                EXPECT_NE(told.find(std::string("[") + typed.text + "] is not a number"),
                          std::string::npos)
                    << told;
            }
            // A refused save keeps the dialog on the box's tab and leaves the text in its box. For
            // a grid cell that is not blank, the refused cell is selected.
            EXPECT_EQ(dlg.m_Tab->currentIndex(), box.tab);
            EXPECT_EQ(dlg.CurrentTab(), box.tab);
            EXPECT_EQ(box.shown(dlg).toStdString(), typed.text);
            if (box.row && !blank)
                EXPECT_TRUE(dlg.m_Grid->IsCellSelected(box.row, box.column));
            // Nothing of the refused save is stored: the value and the beside text keep their old
            // contents.
            EXPECT_EQ(box.kept(), before);
            if (!box.besideSql.empty())
                EXPECT_EQ(Archive(box.besideSql), "Via Vecchia");
        }
    }
}

// A refused cell holds the delete and the window's close until it is mended.
TEST_F(AuditWalls, ARefusedCellHoldsTheDeleteAndTheClose) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10), Wall(2, "east", 0.9, 10)};
    ASSERT_EQ(archive->WritePareti(theApp.m_Progetto.id, theApp.m_Pareti), 1);
    CDlgOrxDB dlg;
    dlg.show();
    dlg.m_Tab->setCurrentIndex(3);
    // With "abc" in wall 1's column 5, deleting row 2 gives one message and deletes nothing.
    dlg.m_Grid->SetItemText(1, 5, QStringLiteral("abc"));
    SelectRow(dlg, 2);
    Click(dlg, 2331);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(StoredIds(), "1,2");
    EXPECT_EQ(theApp.m_Pareti.size(), 2u);

    // Closing is refused too: the dialog stays visible, a second message is shown, and the text
    // stays in its cell.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(dlg.m_Grid->GetItemText(1, 5).toStdString(), "abc");

    // Once the cell is mended, the close goes through and stores it. The stored real reads back as
    // 15.0.
    dlg.m_Grid->SetItemText(1, 5, QStringLiteral("15"));
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(Archive("SELECT superficie FROM Pareti WHERE id_parete=1;"), "15.0");
}

TEST_F(AuditWindow, ImageTabSavesTheSideIntoTheAnalysisFile) {
    theApp.m_Pareti = {Wall(4, "north", 0.9, 10)};
    Add(InsideWall("in.eir", 4, {{"A1", At(0, 0)}}));
    Add(OutsideWall("out.eir", {{"A1", At(0, 0)}}));
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(5);
    // Both images are listed. The one shown first has side 1, with wall 4 shown as "4 north".
    ASSERT_EQ(dlg.m_cbImage->count(), 2);
    EXPECT_EQ(dlg.ImageData().side, 1);
    // Control 1196 is shown for side 1 and hidden once side index 2 is chosen.
    EXPECT_TRUE(Shown(dlg, 1196));
    EXPECT_EQ(dlg.m_cbWallId->currentText().toStdString(), "4 north");

    Choose(dlg.m_cbSide, 2);
    EXPECT_FALSE(Shown(dlg, 1196));
    dlg.m_edAirTemp->setText(QStringLiteral("3.5"));
    // Nothing is written before the save button.
    CxImage check;
    const std::string path = (dir / "in.eir").string();
    // The image and its analysis data must both load before the side can be read back.
    ASSERT_TRUE(check.Load(path, kFormatIr));
    ASSERT_TRUE(check.LoadZYK(path, true, true));
    EXPECT_EQ(check.GetQUVAData()->GetWallSide(), 1);
    // Button 2332 writes the new side and air temperature. The wall id 4 and the height 2.7 stay
    // as the file held them.
    Click(dlg, 2332);
    CxImage saved;
    ASSERT_TRUE(saved.Load(path, kFormatIr));
    ASSERT_TRUE(saved.LoadZYK(path, true, true));
    EXPECT_EQ(saved.GetQUVAData()->GetWallSide(), 2);
    EXPECT_DOUBLE_EQ(saved.GetQUVAData()->GetAirTemp(), 3.5);
    EXPECT_EQ(saved.GetQUVAData()->GetWallId(), 4);
    EXPECT_DOUBLE_EQ(saved.GetQUVAData()->GetWallHeight(), 2.7);
    // The tab's data follows the saved file.
    EXPECT_EQ(dlg.ImageData().side, 2);

    // An analysis file that cannot be read stays as it is.
    const std::string zyk = ZykPathFor((dir / "out.eir").string());
    // Replaces the analysis file with unreadable bytes. The save on the second image must leave
    // them alone, and one message names the file.
    std::ofstream(zyk, std::ios::binary | std::ios::trunc) << "garbage";
    dlg.m_cbImage->setCurrentIndex(1);
    Choose(dlg.m_cbSide, 0);
    Click(dlg, 2332);
    EXPECT_EQ(audit_test::ReadText(zyk), "garbage");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(zyk), std::string::npos);
}

namespace {
// A rename that fails on every call and sets errno to EIO, so the write of the analysis file
// cannot be completed.
int FailRename(const char*, const char*) {
    errno = EIO;
    return -1;
}
} // namespace

// The tab's write of an image's side and wall goes into its analysis file;
// a write that fails is told with the image, the file and the reason.
TEST_F(AuditWindow, WriteImageDataWritesTheSideAndWallOrSaysWhyNot) {
    theApp.m_Pareti = {Wall(4, "north", 0.9, 10)};
    Add(OutsideWall("out.eir", {{"A1", At(0, 0)}}));
    CDlgOrxDB dlg;
    const std::string path = (dir / "out.eir").string();
    // The fields are side, wall id, air temperature and height, in the order of the reads below.
    dlg.WriteImageData(path, {1, 4, 19.5, 3.1});
    EXPECT_EQ(messages, std::vector<std::string>{});
    CxImage saved;
    ASSERT_TRUE(saved.Load(path, kFormatIr));
    ASSERT_TRUE(saved.LoadZYK(path, true, true));
    EXPECT_EQ(saved.GetQUVAData()->GetWallSide(), 1);
    EXPECT_EQ(saved.GetQUVAData()->GetWallId(), 4);
    EXPECT_DOUBLE_EQ(saved.GetQUVAData()->GetAirTemp(), 19.5);
    EXPECT_DOUBLE_EQ(saved.GetQUVAData()->GetWallHeight(), 3.1);

    const std::string zyk = ZykPathFor(path);
    // The file's contents before the failing write, to show that the file is left whole.
    const std::string before = audit_test::ReadText(zyk);
    // Swaps the rename used by the file write and puts it back right after the call, so later
    // writes work.
    const RenameCall previous = SetRenameCall(&FailRename);
    dlg.WriteImageData(path, {2, 4, 5, 3.1});
    SetRenameCall(previous);
    EXPECT_EQ(audit_test::ReadText(zyk), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(path), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find(zyk), std::string::npos) << messages[0];
    // The message must name the image, the analysis file and the EIO text from strerror.
    EXPECT_NE(messages[0].find(std::strerror(EIO)), std::string::npos) << messages[0];
}

// What the image tab's editable boxes say is what the save takes: a typed
// wall id as if chosen from the list, a text that names no wall or is no
// number refused with a message, nothing written and the text left to mend.
TEST_F(AuditWindow, ImageTabTakesTypedTextsOrRefusesThem) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10), Wall(2, "W1", 0.5, 8), Wall(10, "roof", 0.4, 20)};
    Add(InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
    const std::string path = (dir / "in.eir").string();
    struct Case {
        const char* what;
        const char* wall; // typed; null: the list's entry chosen
        int chosen;       // the entry chosen when nothing is typed
        const char* air;
        const char* height;
        int storedWall; // 0: refused, the file keeps wall 1, 20 and 2.7
        double storedAir, storedHeight;
    };
    // Entry 1 of the wall list stores wall 10. An id alone, or an id with a leading space and its
    // description, is taken. An unknown id, a description alone, an id joined to text, a
    // non-number temperature, a decimal comma or an empty height is refused.
    const Case cases[] = {
        {"a typed id", "2", -1, "21.5", "3", 2, 21.5, 3.0},
        {"a typed id and description", " 10 roof", -1, "19", "2.5", 10, 19.0, 2.5},
        {"an entry chosen", nullptr, 1, "18", "2.8", 10, 18.0, 2.8},
        {"an id of no wall", "7", -1, "21", "3", 0, 0, 0},
        {"a description alone", "W1", -1, "21", "3", 0, 0, 0},
        {"an id run into text", "2W1", -1, "21", "3", 0, 0, 0},
        {"a temperature that is no number", "2", -1, "abc", "3", 0, 0, 0},
        {"a decimal comma", "2", -1, "21", "3,2", 0, 0, 0},
        {"an empty height", "2", -1, "21", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a freshly written shot.
        WriteShot(dir, InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
        messages.clear();
        CDlgOrxDB dlg;
        dlg.m_Tab->setCurrentIndex(5);
        ASSERT_EQ(dlg.m_cbImage->count(), 1);
        // setEditText types into the editable combo. Otherwise Choose picks the entry as a user
        // would.
        if (c.wall)
            dlg.m_cbWallId->setEditText(QString::fromUtf8(c.wall));
        else
            Choose(dlg.m_cbWallId, c.chosen);
        dlg.m_edAirTemp->setText(QString::fromUtf8(c.air));
        dlg.m_edHeight->setText(QString::fromUtf8(c.height));
        Click(dlg, 2332);
        CxImage saved;
        ASSERT_TRUE(saved.Load(path, kFormatIr));
        ASSERT_TRUE(saved.LoadZYK(path, true, true));
        const QUVA_DATA& q = *saved.GetQUVAData();
        // Taken: no message, all three values stored, and the tab rereads the new wall id.
        if (c.storedWall) {
            EXPECT_EQ(messages, std::vector<std::string>{});
            EXPECT_EQ(q.GetWallId(), c.storedWall);
            EXPECT_DOUBLE_EQ(q.GetAirTemp(), c.storedAir);
            EXPECT_DOUBLE_EQ(q.GetWallHeight(), c.storedHeight);
            // The tab shows what the file now holds.
            EXPECT_EQ(dlg.ImageData().wallId, c.storedWall);
            continue;
        }
        // Refused: one message saying "not saved", the file unchanged and the typed texts left in
        // their boxes.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("not saved"), std::string::npos) << messages[0];
        EXPECT_EQ(q.GetWallId(), 1);
        EXPECT_DOUBLE_EQ(q.GetAirTemp(), 20.0);
        EXPECT_DOUBLE_EQ(q.GetWallHeight(), 2.7);
        // The refused texts stay to be mended.
        EXPECT_EQ(dlg.m_cbWallId->currentText().toStdString(), c.wall);
        EXPECT_EQ(dlg.m_edHeight->text().toStdString(), c.height);
    }
}

// The image tab follows an open image (a metre scale set from the menu shows
// before anything is saved); on a taller window the captions keep their line
// beside the pictures and the two test-area pictures keep one size.
TEST_F(AuditWindow, ImageTabShowsTheOpenImageAndKeepsItsPicturesApartFromTheirCaptions) {
    Add(InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
    Add(OutsideWall("out.eir", {{"A1", At(0, 0)}}));
    const std::string path = (dir / "in.eir").string();
    // A document template, so an image can be open as a document while the dialog reads it.
    CMultiDocTemplate docs(85);
    theApp.m_pDocTemplate = &docs;
    CQuvaDoc* doc = docs.CreateNewDocument();
    auto image = std::make_unique<CxImage>();
    ASSERT_TRUE(image->Load(path, kFormatIr));
    ASSERT_TRUE(image->LoadZYK(path, true, true));
    // The metre scale is set only on the open document's image and is not saved. The tab must
    // still show it.
    image->GetQUVAData()->SetMeterScale(1);
    doc->SetImage(std::move(image));
    doc->SetPathName(path, false);
    {
        // The dialog lives in its own scope and is destroyed before the documents are removed
        // below.
        CDlgOrxDB dlg;
        dlg.show();
        dlg.m_Tab->setCurrentIndex(5);
        dlg.m_cbImage->setCurrentIndex(0);
        EXPECT_EQ(dlg.ImageData().metreScale, 1);
        // With the metre scale set, the unit note is resource string 700 followed by a newline.
        EXPECT_EQ(dlg.m_stUnitNote->text().toStdString(), theApp.LoadResString(700) + "\n");

        dlg.m_Tab->setCurrentIndex(6);
        // Clicks the first leaf under the root's first child before any geometry is measured.
        dlg.OnTreeClick(dlg.m_Tree->topLevelItem(0)->child(0));
        const QRect captionBefore = dlg.Control(1220)->geometry();
        // An odd widening: the two pictures share it by halves.
        dlg.resize(dlg.width() + 121, dlg.height() + 150);
        QApplication::processEvents();
        // After the resize, each caption keeps its height and stays above its picture.
        for (auto [caption, picture] : {std::pair{1220, 1643}, std::pair{1222, 1640}}) {
            EXPECT_EQ(dlg.Control(caption)->height(), captionBefore.height()) << caption;
            EXPECT_LE(dlg.Control(caption)->geometry().bottom(),
                      dlg.Control(picture)->geometry().top())
                << caption;
        }
        // The two test-area pictures have one size and do not overlap.
        EXPECT_EQ(dlg.Control(1643)->size(), dlg.Control(1640)->size());
        EXPECT_FALSE(dlg.Control(1643)->geometry().intersects(dlg.Control(1640)->geometry()));
        // Two images of one size are drawn at one scale.
        dlg.m_prevInside->grab();
        dlg.m_prevOutside->grab();
        EXPECT_GT(dlg.m_prevInside->GetScale(), 0);
        EXPECT_EQ(dlg.m_prevInside->GetScale(), dlg.m_prevOutside->GetScale());

        // On the image tab the side caption stays off both drawn pictures.
        dlg.m_Tab->setCurrentIndex(5);
        QApplication::processEvents();
        for (CImagePreview* preview : {dlg.m_prevThermal, dlg.m_prevVisible}) {
            preview->grab();
            // The image rect is treated as exclusive at right and bottom, so 1 is taken off for
            // QRect's inclusive corner. The result is then moved by the preview's position into
            // dialog coordinates.
            const RECT r = preview->Model().m_imageRect;
            const QRect drawn =
                QRect(QPoint(int(r.left), int(r.top)), QPoint(int(r.right) - 1, int(r.bottom) - 1))
                    .translated(preview->pos());
            EXPECT_FALSE(dlg.Control(1220)->geometry().intersects(drawn))
                << preview->objectName().toStdString();
        }

        // Saved into the open image, the new side shows in its window's title.
        Choose(dlg.m_cbSide, 2);
        Click(dlg, 2332);
        EXPECT_EQ(doc->GetImage()->GetQUVAData()->GetWallSide(), 2);
        // After side 2 is saved into the open image, its document title starts with "[E ".
        EXPECT_EQ(doc->GetTitle().substr(0, 3), "[E ") << doc->GetTitle();
    }
    // Removes the documents last first, then clears theApp's pointer before the template goes out
    // of scope.
    while (!docs.GetDocuments().empty())
        docs.RemoveDocument(docs.GetDocuments().back());
    theApp.m_pDocTemplate = nullptr;
}

// The analysis file of a thermal image gets a palette of reds of its own.
void GiveAnalysisReds(const std::string& path) {
    CxImage image;
    ASSERT_TRUE(image.Load(path, kFormatIr));
    ASSERT_TRUE(image.LoadZYK(path, true, true));
    std::array<RGBQUAD, 256> reds;
    // RGBQUAD stores blue, green, red and a reserved byte, so {0, 0, 255, 0} is pure red in all
    // 256 entries.
    reds.fill(RGBQUAD{0, 0, 255, 0});
    image.GetQUVAData()->SetPalette(reds);
    image.GetQUVAData()->SetPaletteName("reds");
    // Saved only into the analysis file through SaveZYK. The image file's own palette is left as
    // it was.
    ASSERT_TRUE(image.SaveZYK(path));
}

// A converted camera file holds a grey palette of its own; the colours its
// analysis data carry are the ones the tab previews, every time it redraws.
TEST_F(AuditWindow, ImageTabPreviewsTheColoursOfTheAnalysisData) {
    Add(InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
    const std::string path = (dir / "in.eir").string();
    GiveAnalysisReds(path);
    CDlgOrxDB dlg;
    dlg.show();
    dlg.m_Tab->setCurrentIndex(5);
    dlg.m_cbImage->setCurrentIndex(0);
    // Grabbed twice: the second paint must show red as well, so a redraw does not fall back to the
    // file's own palette.
    for (int paint = 0; paint < 2; ++paint) {
        const QImage shot = dlg.m_prevThermal->grab().toImage();
        const RECT r = dlg.m_prevThermal->Model().m_imageRect;
        ASSERT_LT(r.left, r.right);
        // Samples the centre of the drawn image rect. #ff0000 there means the analysis palette was
        // used.
        const QPoint centre(int(r.left + r.right) / 2, int(r.top + r.bottom) / 2);
        EXPECT_EQ(shot.pixelColor(centre).name().toStdString(), "#ff0000") << paint;
    }
}

// What every tab, list and preview of the audit takes from the project's
// analysis files.
struct AuditSeen {
    // Each defaults to -1, which differs from every value the test expects.
    int side = -1, wallId = -1;
    double air = -1, height = -1;
    QImage picture;   // the image tab's preview
    QImage areaDrawn; // the preview with its first test area
    std::vector<std::string> tree, choices;
    std::vector<int> wallIds;
};

// An inside image whose picture was replaced by one of another size: its
// window refuses the analysis file made for the old one, and so does the
// audit, with that window open or closed: it shows what it shows without the
// file, which stays as it is. Pictures of one size show the file's data.
TEST_F(AuditWindow, AnAnalysisFileTheImagesWindowRefusesLendsTheAuditNothing) {
    // A profile path in the fixture directory, cleared again at the end.
    theApp.SetProfilePath((dir / "ORX.conf").string());
    CMultiDocTemplate docs(85);
    theApp.m_pDocTemplate = &docs;
    const std::string in = (dir / "in.eir").string(), zyk = ZykPathFor(in);
    // Gathers everything the audit takes from the files. It reads the image tab's data and
    // picture, a separate preview of test area 0, the test-area tree, the selection dialog's
    // choices and the project's image wall ids.
    auto seen = [&] {
        AuditSeen s;
        CDlgOrxDB dlg;
        dlg.m_Tab->setCurrentIndex(5);
        // Entry 1 is in.eir, the second image added.
        EXPECT_EQ(dlg.m_cbImage->itemText(1).toStdString(), "in.eir");
        dlg.m_cbImage->setCurrentIndex(1);
        const audit_tabs::ImageAudit& tab = dlg.ImageData();
        s.side = tab.side;
        s.wallId = tab.wallId;
        s.air = tab.airTemp;
        s.height = tab.wallHeight;
        s.picture = ImageToQImage(*dlg.m_prevThermal->BuildPicture());
        CImagePreview preview;
        preview.SetThermalFile(in, 0);
        s.areaDrawn = ImageToQImage(*preview.BuildPicture());
        dlg.m_Tab->setCurrentIndex(6);
        for (QTreeWidgetItemIterator it(dlg.m_Tree); *it; ++it)
            s.tree.push_back((*it)->text(0).toStdString());
        DlgOrxTASelect choice;
        choice.OnInitDialog();
        for (int i = 0; i < choice.m_combo->count(); ++i)
            s.choices.push_back(choice.m_combo->itemText(i).toStdString());
        s.wallIds = audit_tabs::ImageWallIds(*theApp.m_project);
        return s;
    };
    const Shot inside = InsideWall("in.eir", 1, {{"A1", At(0, 0)}, {"B", At(0, 20)}});
    Add(OutsideWall("out.eir", {{"A1", At(0, 0)}}));
    Add(inside);
    // Runs once with the picture unchanged and once with it replaced by a 40 by 30 image of
    // another size.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another size" : "the same size");
        WriteShot(dir, inside);
        GiveAnalysisReds(in); // for its preview to show
        if (replaced) {
            // The new picture carries no audit record of its own.
            CxImage picture;
            // The replacement is filled with 17.0 everywhere and saved over the image file,
            // leaving the analysis file made for the old picture.
            ASSERT_TRUE(picture.Create(40, 30, 8, kFormatIr));
            for (long y = 0; y < 30; ++y)
                for (long x = 0; x < 40; ++x)
                    ASSERT_TRUE(picture.SetThermalValue(x, y, 17.0));
            ASSERT_TRUE(picture.MakeTDib(16, 18, false));
            ASSERT_TRUE(picture.Save(in, kFormatIr)) << picture.GetLastError();
        }
        // The analysis file's contents, so the test can check that nothing rewrote it.
        const std::string bytes = audit_test::ReadText(zyk);
        // Moved aside to record what the audit shows with no analysis file at all, then moved
        // back.
        fs::rename(zyk, dir / "in.kept");
        const AuditSeen without = seen();
        fs::rename(dir / "in.kept", zyk);

        for (const bool open : {false, true}) {
            SCOPED_TRACE(open ? "its window open" : "its window closed");
            CQuvaDoc* doc = nullptr;
            if (open) {
                // Opening the image as a document: the old picture reads its 2 test areas from the
                // file, the replaced one reads none.
                doc = docs.OpenDocumentFile(in);
                ASSERT_NE(doc, nullptr);
                ASSERT_EQ(doc->GetImage()->GetNumROI(ROI_TAREA), replaced ? 0 : 2);
            }
            const AuditSeen with = seen();
            // Replaced: everything must match what was seen with no analysis file.
            if (replaced) {
                EXPECT_EQ(with.side, without.side);
                EXPECT_EQ(with.wallId, without.wallId);
                EXPECT_EQ(with.air, without.air);
                EXPECT_EQ(with.height, without.height);
                EXPECT_TRUE(with.picture == without.picture);
                EXPECT_TRUE(with.areaDrawn == without.areaDrawn);
                EXPECT_EQ(with.tree, without.tree);
                EXPECT_EQ(with.choices, without.choices);
                EXPECT_EQ(with.wallIds, without.wallIds);
            } else {
                EXPECT_EQ(with.side, 1);
                EXPECT_EQ(with.wallId, 1);
                EXPECT_DOUBLE_EQ(with.air, 20.0);
                EXPECT_DOUBLE_EQ(with.height, 2.7);
                EXPECT_FALSE(with.picture == without.picture);
                EXPECT_EQ(with.picture.pixelColor(32, 24).name().toStdString(), "#ff0000");
                EXPECT_FALSE(with.areaDrawn == without.areaDrawn);
                EXPECT_EQ(with.tree, (std::vector<std::string>{"Test Area", "A1", "in.eir",
                                                               "out.eir", "B", "in.eir", ""}));
                EXPECT_EQ(with.choices, std::vector<std::string>{"B - in.eir"});
                EXPECT_EQ(with.wallIds, std::vector<int>{1});
            }
            if (doc)
                doc->OnCloseDocument();
            // In every case the analysis file is byte for byte as it was.
            EXPECT_EQ(audit_test::ReadText(zyk), bytes);
        }
    }
    theApp.m_pDocTemplate = nullptr;
    theApp.SetProfilePath({});
}

// A project opened again while the window is hidden or shown: the image tab
// shows what the project's files hold now, as a window opened afresh does,
// not what it read before.
TEST_F(AuditWindow, TheOpenTabShowsTheProjectAnewAfterAProjectIsOpened) {
    const std::string in = (dir / "in.eir").string();
    Add(InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
    // What a dialog opened afresh shows for the first image: its data and its height text.
    const auto fresh = [] {
        CDlgOrxDB dlg;
        dlg.m_Tab->setCurrentIndex(5);
        dlg.m_cbImage->setCurrentIndex(0);
        return std::pair(dlg.ImageData(), dlg.m_edHeight->text().toStdString());
    };
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden meanwhile" : "left open");
        WriteShot(dir, InsideWall("in.eir", 1, {{"A1", At(0, 0)}}));
        CDlgOrxDB dlg;
        dlg.show();
        dlg.m_Tab->setCurrentIndex(5);
        dlg.m_cbImage->setCurrentIndex(0);
        ASSERT_EQ(dlg.ImageData().side, 1);
        ASSERT_EQ(dlg.m_edHeight->text().toStdString(), "2.7");
        // The picture replaced by one of another size: its analysis file,
        // made for the old one, is refused.
        CxImage picture;
        // The 40 by 30 picture replaces the old one, so the analysis file made for the old one is
        // refused.
        ASSERT_TRUE(picture.Create(40, 30, 8, kFormatIr));
        ASSERT_TRUE(picture.Save(in, kFormatIr)) << picture.GetLastError();
        // Hidden case: the reset happens while the dialog is hidden, and it is shown afterwards.
        // Open case: the reset happens while it is shown.
        if (hidden)
            dlg.hide();
        dlg.ResetProjectData(); // as opening a project does
        if (hidden)
            dlg.show();
        // Lets queued events run before the dialog is compared with a fresh one.
        QApplication::processEvents();
        const auto [data, height] = fresh();
        EXPECT_NE(data.side, 1); // the file's side is not the picture's
        // The reset keeps the current tab at 5, and the tab rereads the files.
        EXPECT_EQ(dlg.CurrentTab(), 5);
        EXPECT_EQ(dlg.ImageData().side, data.side);
        EXPECT_EQ(dlg.ImageData().wallId, data.wallId);
        EXPECT_EQ(dlg.ImageData().airTemp, data.airTemp);
        EXPECT_EQ(dlg.ImageData().wallHeight, data.wallHeight);
        EXPECT_EQ(dlg.m_edHeight->text().toStdString(), height);
    }
}

TEST_F(AuditWindow, TestAreaTreeShowsPairsAndOpensFiles) {
    Add(OutsideWall("out.eir", {{"A1", At(0, 0)}}));
    Add(InsideWall("in.eir", 1, {{"A1", At(0, 0)}, {"B", At(0, 20)}}));
    CDlgOrxDB dlg;
    std::vector<std::string> opened;
    dlg.openDocument = [&](const std::string& p) { opened.push_back(p); };
    dlg.m_Tab->setCurrentIndex(6);
    QTreeWidgetItem* root = dlg.m_Tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Two test areas, A1 and B.
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* b = root->child(1);
    EXPECT_EQ(b->text(0).toStdString(), "B");
    ASSERT_EQ(b->childCount(), 2);
    EXPECT_EQ(b->child(0)->text(0).toStdString(), "in.eir");
    // B's second leaf is blank because B has no outside image.
    EXPECT_EQ(b->child(1)->text(0).toStdString(), "");
    // Leaves carry the project position + 1000, under an opened node; the
    // root is selected once the tree is built.
    EXPECT_EQ(b->child(0)->data(0, Qt::UserRole).toInt(), 1001);
    EXPECT_EQ(b->child(1)->data(0, Qt::UserRole).toInt(), 999);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_EQ(dlg.m_Tree->currentItem(), root);

    dlg.OnTreeClick(b->child(1));
    // Clicking a leaf of B gives link 1. Clicking the root below gives -1.
    EXPECT_EQ(dlg.SelectedLink(), 1);
    // Double clicks on the root, on a test-area node or on a blank leaf open nothing. A1's outside
    // leaf opens out.eir through openDocument.
    dlg.OnTreeDblClk(root);
    dlg.OnTreeDblClk(b);
    dlg.OnTreeDblClk(b->child(1));
    EXPECT_TRUE(opened.empty());
    dlg.OnTreeDblClk(root->child(0)->child(1));
    EXPECT_EQ(opened, (std::vector<std::string>{(dir / "out.eir").string()}));
    dlg.OnTreeClick(root);
    EXPECT_EQ(dlg.SelectedLink(), -1);
}

TEST_F(AuditWindow, LogFilesThroughTheButtons) {
    CDlgOrxDB dlg;
    dlg.m_Tab->setCurrentIndex(7);
    const std::string rtf = (dir / "in.rtf").string();
    // A small RTF: "Bad" in red and bold, then " ok" in plain text.
    std::ofstream(rtf, std::ios::binary)
        << "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1\\b Bad\\b0\\cf0  ok\\par}";
    std::string answer = rtf;
    FileDialogRequest asked;
    // Answers every file dialog with the current answer and records the request.
    SetFileDialogRunner([&](const FileDialogRequest& r) {
        asked = r;
        return FileDialogAnswer{true, answer, 1};
    });
    // Text already in the log. The loaded file replaces it, as the expected text shows.
    dlg.LogPrintf("stays? %s\n");
    // Button 2335 loads the file with two filters offered. The log keeps the RTF's formatting:
    // position 1 is bold and red, position 5 is normal.
    Click(dlg, 2335);
    EXPECT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(dlg.m_Log->toPlainText().toStdString(), "Bad ok\n");
    QTextCursor cursor(dlg.m_Log->document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    cursor.setPosition(5);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);

    answer = (dir / "LogORX.txt").string();
    // Button 2334 saves the log. It proposes LogORX.txt in a save dialog, and the file gets the
    // log's plain text.
    Click(dlg, 2334);
    EXPECT_EQ(asked.fileName, "LogORX.txt");
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(audit_test::ReadText(dir / "LogORX.txt"), "Bad ok\n");

    // Loading a missing file empties the log and shows one message.
    answer = (dir / "missing.txt").string();
    Click(dlg, 2335);
    EXPECT_TRUE(dlg.m_Log->toPlainText().isEmpty());
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
