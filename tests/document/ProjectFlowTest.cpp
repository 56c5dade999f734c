/*
 * Drives the project commands of the global theApp against real files in a temporary folder for
 * each test. It covers writing, saving and opening project files, the recent-file list and
 * last-project path, the archive records keyed by the project id, and the pairing of named test
 * areas between inside and outside thermal images. The ProjectFlow fixture resets the shared
 * theApp state before and after each test, so no project, window, template or database carries
 * over. File prompts go through FakeWindows callbacks and shown messages are read from Boxes, so
 * each test can check what the user would be asked or told.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CMultiDocTemplate.h"
#include "document/Project.h"
#include "energy/model/AuditDatabaseFixture.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiList.h"
#include "platform/thalix/zyk/ZykFile.h"
#include "support/FakeAppWindows.h"
#include "support/KeptAppConfig.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Records the archive calls in order, finding no row.
struct RecordingDB : CDBmemory {
    // Returning 0 reports that no row exists, so LoadProject goes on to write the project row, as
    // the expected call list in ArchiveRowsFollowTheProjectIdOnLoadAndOnSave shows.
    int ReadProgetto(Progetto& r) override {
        calls.push_back("ReadProgetto " + r.id);
        return 0;
    }
    // Every write reports success so the save flow runs through all four tables; each call is
    // logged with the id it received so the test can match it against the project id.
    int WriteProgetto(const Progetto& r) override {
        calls.push_back("WriteProgetto " + r.id);
        return true;
    }
    int WriteTecnico(const Tecnico&) override {
        calls.push_back("WriteTecnico");
        return true;
    }
    int ReadPareti(const std::string& id, std::vector<ParetiRecord>&) override {
        calls.push_back("ReadPareti " + id);
        return true;
    }
    int ReadFinestre(const std::string& id, std::vector<FinestreRecord>&) override {
        calls.push_back("ReadFinestre " + id);
        return true;
    }
    int WritePareti(const std::string& id, const std::vector<ParetiRecord>&) override {
        calls.push_back("WritePareti " + id);
        return true;
    }
    int WriteFinestre(const std::string& id, const std::vector<FinestreRecord>&) override {
        calls.push_back("WriteFinestre " + id);
        return true;
    }
    // Calls in the order the app made them; tests clear it between phases.
    std::vector<std::string> calls;
};

class ProjectFlow : public ::testing::Test {
protected:
    // Each test gets a folder named after itself, wiped first so files left by an earlier run
    // can't make AddFile or Load pass on their own.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_prj_flow_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // theApp is global, so every field the tests read is reset here; otherwise one test's
        // project, recent list, windows or archive would leak into the next.
        theApp.m_project = std::make_shared<Project>();
        theApp.m_project->New();
        theApp.m_palNumColors = 256;
        theApp.m_palName = "palette_01";
        // The trailing slash matters: the open test expects m_prjFolder in this same
        // folder-plus-slash form after a load.
        theApp.m_prjFolder = dir.string() + "/";
        theApp.m_lastProject.clear();
        FakeWindows() = {};
        theApp.m_pDocTemplate = &m_template;
        theApp.m_bOrxDB = false;
        // The archive starts off and empty; only the archive tests switch it on with their own
        // CDBmemory.
        theApp.DBmem.reset();
        theApp.m_TestAreaLinks.clear();
    }
    void TearDown() override {
        // m_pDocTemplate points at m_template, which is destroyed with the fixture, so the global
        // pointer is cleared here.
        FakeWindows() = {};
        theApp.m_pDocTemplate = nullptr;
        theApp.m_project.reset();
        theApp.m_bOrxDB = false;
        theApp.DBmem.reset();
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Writes one byte so the file exists; AddFile refuses paths that don't exist.
    std::string Touch(const std::string& name) {
        std::ofstream(Path(name)) << "x";
        return Path(name);
    }
    // A thermal entry of the project (a 320 x 240 picture) with its analysis
    // file: wall side and named test areas (each a small rectangle starting
    // at x = 10 * index).
    void AddThermal(const std::string& name, int wallSide, const std::vector<std::string>& areas,
                    double pixelsPerMetre = 50.0) {
        const std::string path = Path(name);
        CxImage picture;
        // 8 bits per pixel in the IR format; the picture is saved first and SaveZYK then writes
        // the analysis data to the same path.
        ASSERT_TRUE(picture.Create(320, 240, 8, kFormatIr));
        ASSERT_TRUE(picture.Save(path, kFormatIr)) << picture.GetLastError();
        QUVA_DATA quva;
        quva.SetEmissivity(0.95);
        quva.SetAmbientTemp(20.0);
        // In the pairing cases side 1 marks an inside image, 2 an outside one and 0 an unmarked
        // one that is skipped.
        quva.SetWallSide(wallSide);
        quva.SetMeterScale(1);
        // This becomes the record's insideScale or outsideScale, e.g. 40 and 25 in
        // TestAreaRecordsCarryRectanglesScalesAndFileNames.
        quva.SetPixelsPerMetre(pixelsPerMetre);
        RoiList rois;
        // A plain rectangle first: only test areas count, with their own index.
        rois.AddROI(RECT{0, 0, 3, 3}, false, -1.0);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const long x = 10 * static_cast<long>(i);
            // Area i spans x = 10*i to 10*i + 5 and y = 1 to 6, so area i = 1 has left 10 and
            // bottom 6, the values checked for the outside "north" area.
            const long at = rois.AddROI(RECT{x, 1, x + 5, 6}, false, ROI_TAREA, -1.0);
            ASSERT_GE(at, 0);
            // An empty name is stored as is; the pairing cases expect unnamed inside areas to be
            // skipped.
            rois.GetROI(at)->m_text.SetText(areas[i]);
        }
        ZykTarget target;
        target.width = 320;
        target.height = 240;
        // target holds pointers to the locals quva and rois, so SaveZYK must run while they are
        // alive.
        target.quva = &quva;
        target.rois = &rois;
        std::string error;
        ASSERT_TRUE(SaveZYK(path, target, error)) << error;
        ASSERT_TRUE(theApp.m_project->AddFile(path));
    }
    // Declared first, so it is constructed before and destroyed after the other members, around
    // SetUp and TearDown.
    KeptAppConfig m_kept;
    fs::path dir;
    CMultiDocTemplate m_template{85};
};

TEST_F(ProjectFlow, AFailedWriteLeavesRecentListAndLastProjectAlone) {
    Boxes boxes;
    theApp.m_project->AddFile(Touch("a.jpg"));
    const std::string good = Path("good.prj");
    // A successful write records the path both as the last project and as the single recent-file
    // entry.
    ASSERT_TRUE(theApp.WriteProjectFile(good));
    EXPECT_EQ(theApp.m_lastProject, good);
    ASSERT_EQ(m_template.RecentFiles().Entries().size(), 1u);

    // The folder "missing" doesn't exist, so opening the file fails with ENOENT.
    const std::string bad = Path("missing/bad.prj");
    // The failed write must leave the last-project path and the recent list exactly as the good
    // write left them.
    EXPECT_FALSE(theApp.WriteProjectFile(bad));
    EXPECT_EQ(theApp.m_lastProject, good);
    EXPECT_EQ(m_template.RecentFiles().Entries(), std::vector<std::string>{good});
    // Saved through the commands, the failure is also said.
    EXPECT_FALSE(theApp.DoSaveProject(bad));
    EXPECT_EQ(theApp.m_lastProject, good);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // rfind from position 0 is a prefix check: the message starts with the fixed text, the path
    // and a newline, and the system error text follows somewhere after.
    EXPECT_EQ(boxes.texts[0].rfind("Error saving File: " + bad + "\n", 0), 0u);
    EXPECT_NE(boxes.texts[0].find(std::strerror(ENOENT)), std::string::npos) << boxes.texts[0];
}

TEST_F(ProjectFlow, SaveProjectWritesOnlyANamedProjectAndSaysWhenItCannot) {
    Boxes boxes;
    theApp.m_project->AddFile(Touch("a.jpg"));
    int asked = 0;
    // Counts prompts and cancels any, so an unexpected prompt would show in asked and save
    // nothing.
    FakeWindows().promptProjectFileName = [&](std::string&, bool) {
        ++asked;
        return false;
    };
    EXPECT_TRUE(theApp.SaveProject()); // unnamed: nothing written, nothing asked
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(fs::is_empty(dir / "a.jpg") == false);
    // Writing once names the project, so the later SaveProject writes to p.prj without asking.
    ASSERT_TRUE(theApp.WriteProjectFile(Path("p.prj")));
    theApp.m_project->AddFile(Touch("b.jpg"));
    EXPECT_TRUE(theApp.SaveProject());
    Project back;
    ASSERT_TRUE(back.Load(Path("p.prj")));
    // Two entries show that the second save went to p.prj and included b.jpg.
    EXPECT_EQ(back.GetFileCount(), 2);
    EXPECT_TRUE(boxes.texts.empty());

    fs::remove_all(dir / "sub");
    fs::create_directories(dir / "sub");
    // Written while sub exists, then sub is removed, so the next save to the same named path fails
    // with ENOENT.
    ASSERT_TRUE(theApp.WriteProjectFile(Path("sub/q.prj")));
    fs::remove_all(dir / "sub");
    EXPECT_FALSE(theApp.SaveProject());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error saving File: " + Path("sub/q.prj") + "\n", 0), 0u);
    EXPECT_NE(boxes.texts[0].find(std::strerror(ENOENT)), std::string::npos) << boxes.texts[0];
}

TEST_F(ProjectFlow, OpenProjectLoadsTheChosenFileAndCancelChangesNothing) {
    Project stored;
    stored.New();
    stored.AddFile(Touch("a.jpg"));
    stored.SetNotes("roof");
    const std::string path = Path("site.prj");
    // Saved through Project alone, so the app has no recent entry or last project for it before
    // the open.
    ASSERT_TRUE(stored.Save(path));

    std::string answer;
    std::vector<std::string> proposed;
    // Records the proposed folder and replies with answer; an empty answer stands for the user
    // cancelling.
    FakeWindows().promptProjectFileName = [&](std::string& p, bool open) {
        EXPECT_TRUE(open);
        proposed.push_back(p);
        p = answer;
        return !answer.empty();
    };
    // Both fields hold values a real open changes, so the cancelled open can show that nothing
    // moved.
    theApp.m_bOrxResults = true;
    theApp.m_prjFolder = "/elsewhere/";
    theApp.OnProjectOpen(); // cancelled
    EXPECT_EQ(theApp.m_prjFolder, "/elsewhere/");
    EXPECT_TRUE(theApp.m_bOrxResults);
    EXPECT_TRUE(theApp.m_project->GetNotes().empty());

    answer = path;
    Boxes boxes;
    theApp.OnProjectOpen();
    // Both prompts proposed the same folder because the cancelled open left m_prjFolder alone.
    EXPECT_EQ(proposed, (std::vector<std::string>{"/elsewhere/", "/elsewhere/"}));
    EXPECT_EQ(theApp.m_project->GetNotes(), "roof");
    // After the load the project folder is the loaded file's folder with a trailing slash.
    EXPECT_EQ(theApp.m_prjFolder, dir.string() + "/");
    EXPECT_EQ(theApp.m_lastProject, path);
    EXPECT_FALSE(theApp.m_bOrxResults);
    EXPECT_EQ(m_template.RecentFiles().Entries(), std::vector<std::string>{path});
}

TEST_F(ProjectFlow, ArchiveRowsFollowTheProjectIdOnLoadAndOnSave) {
    auto db = std::make_shared<RecordingDB>();
    theApp.DBmem = db;
    theApp.m_bOrxDB = true;
    theApp.m_project->AddFile(Touch("a.jpg"));
    const std::string first = Path("one.prj");
    // A save writes the project row, the technician row, then walls and windows, each table but
    // the technician keyed by the project id.
    ASSERT_TRUE(theApp.DoSaveProject(first));
    const std::string id = theApp.m_project->GetId();
    EXPECT_EQ(db->calls, (std::vector<std::string>{"WriteProgetto " + id, "WriteTecnico",
                                                   "WritePareti " + id, "WriteFinestre " + id}));
    db->calls.clear();
    Boxes boxes;
    // Loading reads the project row; RecordingDB finds none, so the row is written before walls
    // and windows are read.
    theApp.LoadProject(first);
    EXPECT_EQ(db->calls, (std::vector<std::string>{"ReadProgetto " + id, "WriteProgetto " + id,
                                                   "ReadPareti " + id, "ReadFinestre " + id}));
    // A write that fails touches no row.
    db->calls.clear();
    // The folder "gone" doesn't exist, so the file write fails and the call log must stay empty.
    EXPECT_FALSE(theApp.DoSaveProject(Path("gone/x.prj")));
    EXPECT_TRUE(db->calls.empty());
}

TEST_F(ProjectFlow, AuditRecordsTravelWithTheProjectThroughTheArchive) {
    // A real archive file built by the audit fixture; the test expects OpenDBFile to return 1 when
    // opening it with the archive tables.
    audit_test::MakeShipped(dir / "archive.mdb", "archive");
    theApp.DBmem = std::make_shared<CDBmemory>();
    ASSERT_EQ(theApp.DBmem->OpenDBFile(Path("archive.mdb"), CDBmemory::kArchiveTables), 1);
    theApp.m_bOrxDB = true;
    theApp.m_project->AddFile(Touch("a.jpg"));
    // The record globals are reset first so only the values set below can reach the archive.
    theApp.m_Progetto = {};
    theApp.m_Progetto.nome = "Casa Rossi";
    theApp.m_Tecnico = {};
    theApp.m_Tecnico.id = "1";
    theApp.m_Tecnico.tec_nominativo = "Ing. Bianchi";
    theApp.m_Pareti.assign(2, ParetiRecord{});
    theApp.m_Pareti[0].id_parete = 1;
    theApp.m_Pareti[1].id_parete = 2;
    theApp.m_Pareti[1].descrizione = "Parete nord";
    theApp.m_Finestre.assign(1, FinestreRecord{7, "Legno", "Bagno", 2.6, 0.8});
    // Saving fills m_Progetto.id with the project id, the key of the project's rows.
    ASSERT_TRUE(theApp.DoSaveProject(Path("one.prj")));
    const std::string id = theApp.m_project->GetId();
    EXPECT_EQ(theApp.m_Progetto.id, id);

    // With the globals cleared, the values checked after LoadProject can only have come back from
    // the archive.
    theApp.m_Progetto = {};
    theApp.m_Pareti.clear();
    theApp.m_Finestre.clear();
    Boxes boxes;
    theApp.LoadProject(Path("one.prj"));
    EXPECT_EQ(theApp.m_Progetto.id, id);
    EXPECT_EQ(theApp.m_Progetto.nome, "Casa Rossi");
    ASSERT_EQ(theApp.m_Pareti.size(), 2u);
    EXPECT_EQ(theApp.m_Pareti[1].descrizione, "Parete nord");
    ASSERT_EQ(theApp.m_Finestre.size(), 1u);
    EXPECT_EQ(theApp.m_Finestre[0].id_finestra, 7);
    Tecnico t;
    // Technician rows are keyed by their own id, "1", not by the project id.
    ASSERT_EQ(theApp.DBmem->ReadTecnico("1", t), 1);
    EXPECT_EQ(t.tec_nominativo, "Ing. Bianchi");

    // A project the archive has never seen gets its row when opened.
    Project other;
    // Saved through Project alone, so the archive has no row for its id until LoadProject writes
    // one.
    other.New();
    other.AddFile(Path("a.jpg"));
    ASSERT_TRUE(other.Save(Path("two.prj")));
    theApp.LoadProject(Path("two.prj"));
    EXPECT_EQ(theApp.m_Progetto.id, other.GetId());
    // The new project has no wall rows, so the previous project's walls are replaced, not kept.
    EXPECT_TRUE(theApp.m_Pareti.empty());
    // One row per project: the first one and this one.
    EXPECT_EQ(audit_test::Query(dir / "archive.mdb", "SELECT count(*) FROM Progetto;"), "2");
    theApp.DBmem->CloseDBFile(0);
}

TEST_F(ProjectFlow, TestAreasPairByNameAcrossInsideAndOutsideImages) {
    using K = TestAreaLink::Kind;
    // File indices count every project entry; area indices count only test areas, from 0; -1 marks
    // the side a record doesn't have.
    struct Expected {
        std::string name;
        int kind;
        int insideFile, insideArea, outsideFile, outsideArea;
    };
    struct Image {
        std::string file;
        int side;
        std::vector<std::string> areas;
    };
    // Records come in inside order first, each inside area as a pair or inside-only, then outside
    // areas no inside area took, in outside order: in the fourth case "north" pairs before the
    // outside-only "south" though "south" is the first outside area.
    const struct {
        const char* what;
        std::vector<Image> images;
        std::vector<Expected> expected;
    } cases[] = {
        {"pair",
         {{"in.sit", 1, {"north"}}, {"out.sit", 2, {"north"}}},
         {{"north", K::Pair, 0, 0, 1, 0}}},
        {"inside only, unnamed inside areas skipped",
         {{"in.sit", 1, {"", "north"}}, {"out.sit", 2, {}}},
         {{"north", K::InsideOnly, 0, 1, -1, -1}}},
        {"outside only: no list at all", {{"in.sit", 1, {}}, {"out.sit", 2, {"north"}}}, {}},
        {"outside area named like no inside area",
         {{"in.sit", 1, {"north"}}, {"out.sit", 2, {"south", "north"}}},
         {{"north", K::Pair, 0, 0, 1, 1}, {"south", K::OutsideOnly, -1, -1, 1, 0}}},
        {"duplicate inside names: one outside area pairs with both",
         {{"a.sit", 1, {"north"}}, {"b.sit", 1, {"north"}}, {"out.sit", 2, {"north"}}},
         {{"north", K::Pair, 0, 0, 2, 0}, {"north", K::Pair, 1, 0, 2, 0}}},
        {"duplicate outside names: the second outside-only area stays on its own",
         {{"in.sit", 1, {"north"}}, {"o1.sit", 2, {"east"}}, {"o2.sit", 2, {"east"}}},
         {{"north", K::InsideOnly, 0, 0, -1, -1},
          {"east", K::OutsideOnly, -1, -1, 1, 0},
          {"east", K::OutsideOnly, -1, -1, 2, 0}}},
        {"unmarked images and other files are skipped",
         {{"plain.jpg", 0, {}}, {"none.sit", 0, {"north"}}, {"in.sit", 1, {"north"}}},
         {{"north", K::InsideOnly, 2, 0, -1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New() empties the project so each case starts with no entries; file names repeat across
        // cases.
        theApp.m_project->New();
        for (const Image& im : c.images) {
            // Plain pictures are only touched; every other name gets a thermal picture with
            // analysis data.
            if (im.file.ends_with(".jpg"))
                ASSERT_TRUE(theApp.m_project->AddFile(Touch(im.file)));
            else
                AddThermal(im.file, im.side, im.areas);
        }
        theApp.BuildTestAreaList();
        const auto& links = theApp.m_TestAreaLinks;
        // The sizes are checked first so the loop below never indexes past either list.
        ASSERT_EQ(links.size(), c.expected.size());
        for (std::size_t i = 0; i < links.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.expected[i];
            EXPECT_EQ(links[i].name, e.name);
            EXPECT_EQ(links[i].kind, e.kind);
            EXPECT_EQ(links[i].insideFileIndex, e.insideFile);
            EXPECT_EQ(links[i].insideAreaIndex, e.insideArea);
            EXPECT_EQ(links[i].outsideFileIndex, e.outsideFile);
            EXPECT_EQ(links[i].outsideAreaIndex, e.outsideArea);
            // A file name field is filled exactly when its index is set.
            EXPECT_EQ(links[i].insideFile.empty(), e.insideFile < 0);
            EXPECT_EQ(links[i].outsideFile.empty(), e.outsideFile < 0);
        }
    }
}

TEST_F(ProjectFlow, TestAreaRecordsCarryRectanglesScalesAndFileNames) {
    // Different scales on each side show which image each scale is taken from.
    AddThermal("in.sit", 1, {"north"}, 40.0);
    // Outside areas: "x" at index 0 (left 0), "north" at 1 (left 10), "west" at 2 (left 20).
    AddThermal("out.sit", 2, {"x", "north", "west"}, 25.0);
    theApp.BuildTestAreaList();
    const auto& links = theApp.m_TestAreaLinks;
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].insideFile, "in.sit");
    EXPECT_EQ(links[0].outsideFile, "out.sit");
    EXPECT_EQ(links[0].insideRect.left, 0);
    EXPECT_EQ(links[0].outsideRect.left, 10);
    EXPECT_EQ(links[0].outsideRect.bottom, 6);
    EXPECT_DOUBLE_EQ(links[0].insideScale, 40.0);
    EXPECT_DOUBLE_EQ(links[0].outsideScale, 25.0);
    // An outside-only record keeps its area in the inside fields.
    EXPECT_EQ(links[1].name, "x");
    EXPECT_EQ(links[1].kind, TestAreaLink::OutsideOnly);
    EXPECT_EQ(links[1].insideRect.left, 0);
    EXPECT_DOUBLE_EQ(links[1].insideScale, 25.0);
    // The outside-only "west" is outside area 2, so its left edge is 10 * 2 = 20.
    EXPECT_EQ(links[2].insideRect.left, 20);
    // The list is rebuilt, not appended to.
    theApp.BuildTestAreaList();
    EXPECT_EQ(theApp.GetTestAreaCount(), 3);
}

} // namespace
