/*
 * Tests how TestAreaProcessing pairs outside and inside test areas by name across the project's
 * shots, computes a U value for each pair and sums the results up per wall and for the building.
 * Run processes the areas first and then the summary, because the summary reads the wall results
 * that processing writes. Results are checked in theApp's grid records, walls and project
 * counters, in the log's plain or dumped text, and in the analysis files written back next to the
 * images. A fixed clock keeps any time in the log stable, so the log can be compared with golden
 * files.
 */
#include "energy/TestAreaProcessing.h"

#include "AuditFixture.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "energy/model/orxGrid.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
using namespace audit_run_test;

// Returns the same broken-down time on every call, so the log's time stamp never changes between
// runs.
std::tm FixedClock() {
    std::tm t{};
    t.tm_mday = 3;
    t.tm_mon = 1;
    t.tm_year = 126;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Test area of 30 x 15 pixels: 2 x 1 cells at 100 pixels per metre.
RECT At(long x, long y) {
    return RECT{x, y, x + 30, y + 15};
}

// Outside shots always get wall id 0, and inside shots take the id of the wall their pair's result
// is credited to.
Shot Outside(const std::string& file, std::vector<Area> areas) {
    return Shot{file, 2, 0, 2.0, 5.0, std::move(areas)};
}
Shot Inside(const std::string& file, int wallId, std::vector<Area> areas) {
    return Shot{file, 1, wallId, 20.0, 17.0, std::move(areas)};
}

// Reads the whole file as raw bytes; a missing file yields an empty string.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's runs as text, each introduced by its bold flag and colour.
std::string Dump(const AuditLog& log) {
    std::string out;
    for (const AuditLog::Run& r : log.Runs())
        out += FormatPrintf("<<%s %06X>>", r.bold ? "B" : "-", r.color) + r.text;
    return out;
}

class Processing : public AuditRun {
protected:
    // The order matters: ProcessSummary reports the walls' orx_U and orx_numTA that
    // ProcessTestAreas has just set.
    void Run(bool detail = true) {
        TestAreaProcessing run(&log);
        run.SetClock(FixedClock);
        run.ProcessTestAreas();
        run.ProcessSummary(detail);
    }
    // at() throws when the record is missing, which fails the test instead of reading out of
    // range.
    const orxGridData& Grid(std::size_t i) const { return theApp.m_orxGrids.at(i).m_data; }
    AuditLog log;
};

TEST_F(Processing, PairsByNameAcrossTheProject) {
    struct Expected {
        std::string name;
        int sides;
        std::int16_t status;
    };
    struct Case {
        const char* what;
        std::vector<Shot> shots;
        std::vector<Expected> records;
        int valid;
        std::vector<const char*> logged;
    };
    // Each case gives the grid records in order with their Sides flag and status, the project's
    // valid count and text the log must contain; in the last case the inside shot's wall id 0
    // matches no wall, so the pair is computed and valid but is not counted.
    const std::vector<Case> cases = {
        {"a pair and an outside-only area",
         {Outside("o.eir", {{"A1", At(0, 0)}, {"A2", At(0, 20)}}),
          Inside("i.eir", 1, {{"A1", At(5, 5)}})},
         {{"A1", 3, orxGrid::kValid}, {"A2", 1, orxGrid::kNotProcessed}},
         1,
         {"Flag [1] --> TA missing on inside wall\n\n", "Valid process\n"}},
        {"unnamed outside area kept, unnamed inside ignored",
         {Outside("o.eir", {{"", At(0, 0)}}), Inside("i.eir", 1, {{"", At(0, 0)}})},
         {{"", 1, orxGrid::kNotProcessed}},
         0,
         {"ERROR: No Test Area with valid result\n"}},
        {"two inside areas of one name",
         {Outside("o.eir", {{"A1", At(0, 0)}}), Inside("i.eir", 1, {{"A1", At(0, 0)}}),
          Inside("j.eir", 1, {{"A1", At(5, 5)}})},
         {{"A1", 5, orxGrid::kValid}},
         0,
         {"Flag [5] --> TA with too much ID\n\n"}},
        {"two outside areas of one name both pair",
         {Outside("o.eir", {{"A1", At(0, 0)}, {"A1", At(5, 20)}}),
          Inside("i.eir", 1, {{"A1", At(0, 0)}})},
         {{"A1", 3, orxGrid::kValid}, {"A1", 3, orxGrid::kValid}},
         2,
         {}},
        {"wall id 0 computed, not counted",
         {Outside("o.eir", {{"A1", At(0, 0)}}), Inside("i.eir", 0, {{"A1", At(0, 0)}})},
         {{"A1", 3, orxGrid::kValid}},
         0,
         {"media Um [0.471]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calling SetUp again gives each case a fresh project, because the cases share one test.
        SetUp();
        // A single wall with id 1, so only inside shots with wall id 1 can add to the valid count.
        theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
        for (const Shot& s : c.shots)
            Add(s);
        // Clearing the log means the searches below see only this case's run.
        log.Clear();
        Run();
        ASSERT_EQ(theApp.m_orxGrids.size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Grid(i).TAName, c.records[i].name);
            EXPECT_EQ(Grid(i).Sides, c.records[i].sides);
            EXPECT_EQ(Grid(i).Status, c.records[i].status);
        }
        EXPECT_EQ(theApp.m_Progetto.ValidTACount, c.valid);
        // The results flag is expected to be set exactly when at least one area was counted as
        // valid.
        EXPECT_EQ(theApp.m_bOrxResults, c.valid > 0);
        for (const char* text : c.logged)
            EXPECT_NE(log.PlainText().find(text), std::string::npos) << text << "\n"
                                                                     << log.PlainText();
    }
}

// Two pairs land on wall 1: its orx_U must be the plain mean of the two pairs' Um and its
// orx_numTA 2, while wall 2 gets no area.
TEST_F(Processing, ThePairsResultsReachTheWallTheLogAndTheAnalysisFiles) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10), Wall(2, "south", 0.8, 5)};
    Add(Outside("o.eir", {{"A1", At(0, 0)}, {"B1", At(0, 20)}}));
    Add(Inside("i.eir", 1, {{"A1", At(5, 5)}}));
    // A second pair on the same wall, warmer outside: a lower U.
    Shot warmer = Inside("k.eir", 1, {{"B1", At(0, 0)}});
    // This changes one temperature of the second inside shot, so its Um differs from the first
    // pair's.
    warmer.wall = 18.0;
    Add(warmer);
    Run();
    ASSERT_EQ(theApp.m_orxGrids.size(), 2u);
    const double u1 = Grid(0).Um, u2 = Grid(1).Um;
    // The log prints this value rounded to three places, as "0.471".
    EXPECT_NEAR(u1, 0.4706, 5e-5);
    EXPECT_NE(u1, u2);
    EXPECT_NEAR(theApp.m_Pareti[0].orx_U, (u1 + u2) / 2, 1e-12);
    EXPECT_EQ(theApp.m_Pareti[0].orx_numTA, 2);
    EXPECT_EQ(theApp.m_Pareti[1].orx_numTA, 0);
    EXPECT_TRUE(theApp.m_bOrxResults);
    const std::string text = log.PlainText();
    EXPECT_NE(text.find("H inside (Corr.) [1.88]"), std::string::npos);
    EXPECT_NE(text.find("media Um [0.471]"), std::string::npos);
    EXPECT_NE(text.find("Grid :(2 x 1) cell"), std::string::npos);
    EXPECT_NE(text.find("1,1: [17.0, 5.0] 2,1: [17.0, 5.0] \n"), std::string::npos);

    // The results are in the test areas of both analysis files.
    CxImage out, in;
    // Each shot is loaded as an image and then its analysis data, where the test-area results are
    // stored.
    ASSERT_TRUE(out.Load((dir / "o.eir").string(), kFormatIr));
    ASSERT_TRUE(out.LoadZYK((dir / "o.eir").string()));
    ASSERT_TRUE(in.Load((dir / "i.eir").string(), kFormatIr));
    ASSERT_TRUE(in.LoadZYK((dir / "i.eir").string()));
    const ROI_ELEM* o = out.GetROI(0, ROI_TAREA);
    const ROI_ELEM* i = in.GetROI(0, ROI_TAREA);
    ASSERT_TRUE(o && i);
    // The outside area keeps status 0 and stores the outside shot's 2.0, while the inside area
    // gets the valid status, the wall id, list index 0, Um and hc.
    EXPECT_EQ(o->m_status, 0);
    EXPECT_DOUBLE_EQ(o->m_tae, 2.0);
    EXPECT_EQ(i->m_status, orxGrid::kValid);
    EXPECT_EQ(i->m_wallId, 1);
    EXPECT_EQ(i->m_listIndex, 0);
    EXPECT_NEAR(i->m_um, 0.4706, 5e-5);
    EXPECT_NEAR(i->m_hc, 1.8825, 5e-5);
}

// The images open in windows: a run after a run asks nothing, and closing the
// untouched windows afterwards keeps the results the runs wrote.
TEST_F(Processing, OneKeeperTwoRunsInARowAskNothing) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
    Add(Outside("o.eir", {{"A1", At(0, 0)}}));
    Add(Inside("i.eir", 1, {{"A1", At(5, 5)}}));
    theApp.SetProfilePath((dir / "ORX.conf").string());
    CMultiDocTemplate docs{85};
    theApp.m_pDocTemplate = &docs;
    {
        Boxes opening;
        for (const char* file : {"o.eir", "i.eir"})
            ASSERT_NE(docs.OpenDocumentFile((dir / file).string()), nullptr) << file;
    }
    Boxes boxes;
    Run();
    Run();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(theApp.m_Progetto.ValidTACount, 1);
    // The documents were not edited, so closing them must neither ask anything nor undo the
    // results the runs saved to disk.
    for (CQuvaDoc* doc : docs.GetDocuments())
        doc->OnCloseDocument();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    CxImage in;
    ASSERT_TRUE(in.Load((dir / "i.eir").string(), kFormatIr));
    ASSERT_TRUE(in.LoadZYK((dir / "i.eir").string()));
    const ROI_ELEM* area = in.GetROI(0, ROI_TAREA);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_status, orxGrid::kValid);
    EXPECT_NEAR(area->m_um, 0.4706, 5e-5);
    // Resets the app globals, because the template they point to is local to this test.
    theApp.m_pDocTemplate = nullptr;
    theApp.SetProfilePath({});
}

TEST_F(Processing, SummaryJudgesTheBuildingAgainstItsZone) {
    struct Case {
        const char* zone;
        const char* used;
        bool warned;
    };
    // A lowercase zone is used as its uppercase letter; an unknown or empty zone falls back to the
    // limits of zone A with a warning.
    for (const Case& c : {Case{"c", "C", false}, Case{"E", "E", false}, Case{"G", "A", true},
                          Case{"", "A", true}}) {
        SCOPED_TRACE(c.zone);
        log.Clear();
        theApp.m_Progetto.com_zonaclima = c.zone;
        // ProcessSummary is called alone here, so the wall's result and the valid count are set
        // directly.
        theApp.m_Progetto.ValidTACount = 1;
        theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
        theApp.m_Pareti[0].orx_U = 0.5;
        theApp.m_Pareti[0].orx_numTA = 1;
        FinestreRecord w;
        w.id_finestra = 4;
        w.descrizione = "bay";
        w.trasmittanza = 2.0;
        w.superficie = 2.0;
        theApp.m_Finestre = {w};
        TestAreaProcessing run(&log);
        run.ProcessSummary(false);
        const std::string text = log.PlainText();
        EXPECT_EQ(text.find("ATTENTION: Climatic zone not set") != std::string::npos, c.warned);
        EXPECT_NE(text.find(std::string("Limit value zone (") + c.used + ")"), std::string::npos);
        EXPECT_NE(text.find("ID: 1 north \tTrasm.ce (U) - Set: 0.900 Calc: 0.500 (su 1 TA) "),
                  std::string::npos);
        // The summary copies the computed U into the wall's set transmittance.
        EXPECT_DOUBLE_EQ(theApp.m_Pareti[0].trasmittanza, 0.5);
        if (std::string(c.used) == "E") {
            // Area-weighted mean of the wall and the window: (0.5 x 10 + 2.0 x 2) / (10 + 2) = 9 /
            // 12 = 0.75.
            EXPECT_NEAR(theApp.m_Progetto.Ug, 0.75, 1e-12);
            EXPECT_NEAR(theApp.m_Progetto.Uglim, 0.725, 1e-12);
            EXPECT_NE(text.find("Ug: [0.750] Limit value zone (E) Uglim: [0.725]"),
                      std::string::npos);
            EXPECT_NE(text.find("Correction value Ug/Uglim : [1.0]"), std::string::npos);
        }
        // 10 square metres of wall plus 2 of window.
        EXPECT_DOUBLE_EQ(theApp.m_Progetto.TotalSurface, 12.0);
    }

    // No wall: the windows are still totalled.
    log.Clear();
    theApp.m_Pareti.clear();
    theApp.m_Progetto.com_zonaclima = "E";
    TestAreaProcessing(&log).ProcessSummary(false);
    EXPECT_NE(log.PlainText().find("ERROR: No Wall defined in DB"), std::string::npos);
    EXPECT_NE(log.PlainText().find("Trasmittance Ug: [2.000]"), std::string::npos);

    // Neither walls nor windows: no total and no zone warning.
    log.Clear();
    theApp.m_Finestre.clear();
    theApp.m_Progetto.com_zonaclima = "";
    TestAreaProcessing(&log).ProcessSummary(false);
    EXPECT_EQ(log.PlainText().find("GLOBAL BUILDING"), std::string::npos);
    EXPECT_EQ(log.PlainText().find("ATTENTION"), std::string::npos);
}

// The first run's summary wrote 0.471 into the wall's transmittance, so the second run shows it as
// the set value next to the same computed one.
TEST_F(Processing, ASecondRunShowsTheFirstRunsResultAsSet) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
    Add(Outside("o.eir", {{"A1", At(0, 0)}}));
    Add(Inside("i.eir", 1, {{"A1", At(0, 0)}}));
    Run();
    log.Clear();
    Run();
    EXPECT_NE(log.PlainText().find("Set: 0.471 Calc: 0.471 (su 1 TA)"), std::string::npos);
}

// Stale wall results, counters and the results flag from before must be reset when there is no
// outside image.
TEST_F(Processing, WithoutOutsideAreasEarlierResultsAreCleared) {
    theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
    theApp.m_Pareti[0].orx_U = 0.3;
    theApp.m_Pareti[0].orx_numTA = 2;
    theApp.m_Progetto.ValidTACount = 2;
    theApp.m_bOrxResults = true;
    Add(Inside("i.eir", 1, {{"A1", At(0, 0)}}));
    Run();
    EXPECT_NE(log.PlainText().find("ERROR: No image setting as Outside wall\n"), std::string::npos);
    EXPECT_NE(log.PlainText().find("ERROR: No Test Area with valid result\n"), std::string::npos);
    EXPECT_EQ(theApp.m_Progetto.ValidTACount, 0);
    EXPECT_EQ(theApp.m_Pareti[0].orx_U, 0);
    EXPECT_FALSE(theApp.m_bOrxResults);
}

// bad.eir has an unreadable analysis file and broken.eir is not an image; both are logged as
// SKIPPED with their full path, and the bad file is left byte for byte as it was.
TEST_F(Processing, UnreadableFilesAreSkippedAndNeverOverwritten) {
    Add(Outside("o.eir", {{"A1", At(0, 0)}}));
    Add(Inside("i.eir", 1, {{"A1", At(0, 0)}}));
    // An analysis file that cannot be read, and an image that is not one.
    Add(Outside("bad.eir", {{"A1", At(0, 0)}}));
    { std::ofstream(dir / "bad.zyk", std::ios::binary) << "not an analysis file"; }
    Add(Outside("broken.eir", {{"A1", At(0, 0)}}));
    { std::ofstream(dir / "broken.eir", std::ios::binary) << "not an image"; }
    Run();
    const std::string text = Dump(log);
    EXPECT_NE(text.find("SKIPPED [" + (dir / "bad.eir").string() + "]"), std::string::npos) << text;
    EXPECT_NE(text.find("SKIPPED [" + (dir / "broken.eir").string() + "]"), std::string::npos);
    EXPECT_EQ(ReadText(dir / "bad.zyk"), "not an analysis file");
    // Only the good pair produces a record.
    ASSERT_EQ(theApp.m_orxGrids.size(), 1u);
    EXPECT_EQ(theApp.m_Progetto.ValidTACount, 1);
    EXPECT_EQ(Grid(0).Status, orxGrid::kValid);
}

// The whole log of a run in both languages, colours and weights included.
TEST_F(Processing, LogMatchesTheGoldenFiles) {
    // SetUp runs again for each language so the second run starts from a clean project and log.
    for (const auto& [lang, file] :
         {std::pair{kLangEnglish, "run_en.txt"}, std::pair{kLangItalian, "run_it.txt"}}) {
        SCOPED_TRACE(file);
        SetUp();
        SetThreadUiLanguage(lang);
        theApp.m_Progetto.com_zonaclima = "e";
        theApp.m_Pareti = {Wall(1, "north", 0.9, 10)};
        FinestreRecord w;
        w.id_finestra = 4;
        w.descrizione = "bay";
        w.trasmittanza = 2.0;
        w.superficie = 2.0;
        theApp.m_Finestre = {w};
        Add(Outside("o.eir", {{"A1", At(0, 0)}, {"A2", At(0, 20)}}));
        Add(Inside("i.eir", 1, {{"A1", At(5, 5)}}));
        // The second pair's inside shot has its height changed, so its part of the log differs
        // from the first pair's.
        Shot low = Inside("low.eir", 1, {{"A2", At(0, 0)}});
        low.height = 0.8;
        Add(low);
        log.Clear();
        Run();
        const fs::path golden = fs::path(ORX_SOURCE_DIR) / "tests/energy/golden" / file;
        const std::string got = Dump(log);
        // With this variable set, the golden file is rewritten from this run, so the comparison
        // below only checks that the file was written.
        if (std::getenv("ORX_UPDATE_GOLDEN"))
            std::ofstream(golden, std::ios::binary) << got;
        EXPECT_EQ(got, ReadText(golden));
    }
}

} // namespace
