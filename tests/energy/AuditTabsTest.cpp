/*
 * Tests the audit tabs: how typed numbers are read, how field rows for building, customer and
 * technician are built and stored back, the wall and window list cells and add-button rules, and
 * wall id allocation. It also covers rewriting walls through the database, saving image audit data
 * into a shot's analysis file, and the test-area tree's item data. Label checks depend on the
 * thread UI language, so the tests set English first and restore it after switching. The
 * open-document test sets the application's profile path and document template and clears both at
 * the end.
 */
#include "energy/AuditTabs.h"

#include "AuditFixture.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "energy/model/CDBmemory.h"
#include "model/AuditDatabaseFixture.h"
#include "platform/thalix/zyk/ZykFile.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using namespace audit_tabs;
using namespace audit_run_test;

// Collects each row's value in row order, so a test can overwrite cells by index and hand the list
// back to a Store function as the grid would.
std::vector<std::string> Values(const std::vector<FieldRow>& rows) {
    std::vector<std::string> v;
    for (const FieldRow& r : rows)
        v.push_back(r.value);
    return v;
}

// Run in the user's locale too: a typed number is read the same whatever it is.
TEST(AuditFieldTabs, ATypedNumberIsOneNumberWithADecimalPoint) {
    // An empty optional means the text is refused. Blank text (empty or only whitespace) reads as
    // 0 under Blank::Zero and is refused under Blank::Refused; every other text gets the same
    // result in both modes. For example "1,5" is refused in both because only a decimal point is
    // accepted.
    struct Case {
        const char* typed;
        std::optional<double> blankZero, blankRefused;
    };
    const std::optional<double> none;
    const Case cases[] = {
        {"12.5", 12.5, 12.5}, {" -3 ", -3.0, -3.0},  {"+2", 2.0, 2.0},    {"1e3", 1000.0, 1000.0},
        {"", 0.0, none},      {" \t", 0.0, none},    {"1,5", none, none}, {"abc", none, none},
        {"1,2x", none, none}, {"12abc", none, none}, {"+-1", none, none}, {"inf", none, none},
        {"nan", none, none},  {"1 2", none, none},
    };
    for (const Case& c : cases) {
        // The brackets make leading and trailing whitespace visible in a failure message.
        SCOPED_TRACE(std::string("[") + c.typed + "]");
        EXPECT_EQ(TypedNumber(c.typed, Blank::Zero), c.blankZero);
        EXPECT_EQ(TypedNumber(c.typed, Blank::Refused), c.blankRefused);
    }
}

TEST(AuditFieldTabs, BuildingStoresNumbersAndRecomputesTheRatio) {
    SetThreadUiLanguage(kLangEnglish);
    struct Case {
        const char* what;
        const char* degreeDays;
        const char* volume;
        const char* surface;
        const char* typedRatio;
        // The stored ratio is recomputed and the typed ratio ignored: 150/200 gives 0.75 although
        // "9" was typed; with a volume of 0 or empty, the ratio stored is 1.0.
        double ratio;
        const char* shownRatio;
        const char* shownDegreeDays;
        const char* refusedField; // null: taken
        // The cell text as it was typed, echoed back in the refusal.
        const char* refusedText;
    };
    const Case cases[] = {
        {"volume and surface", "2100", "200", "150", "9", 0.75, "0.8", "2100", nullptr, nullptr},
        {"no volume", "0", "0", "150", "0.2", 1.0, "1.0", "0", nullptr, nullptr},
        {"an empty volume", "", "", "150", "", 1.0, "1.0", "0", nullptr, nullptr},
        {"a volume that is not a number", "0", "abc", "150", "", 0, "", "",
         "Building - Global Volume (mc)", "abc"},
        {"a decimal comma", "1500,5", "200", "100", "", 0, "", "", "Zone - Degree/day", "1500,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Progetto p;
        // The old volume and address are set so a refused case can show they were left untouched.
        p.edi_volume = 40;
        p.ubi_indirizzo = "Via Vecchia";
        // The indexes used are 0 for the name, 1 for the address, 6 for degree days, 11 for
        // volume, 12 for surface and 14 for the ratio.
        std::vector<std::string> values = Values(BuildingRows(p, "old.prj"));
        ASSERT_EQ(values.size(), 15u);
        // Row 0 is read-only. What is typed there is dropped, and the project name comes from the
        // file argument, "house.prj".
        values[0] = "typed over the name";
        values[1] = "Via Nuova";
        values[6] = c.degreeDays;
        values[11] = c.volume;
        values[12] = c.surface;
        values[14] = c.typedRatio;
        const std::optional<RefusedText> refused = StoreBuildingRows(p, values, "house.prj");
        // The refusal names the field by its label and quotes the bad text. A decimal comma in
        // degree days is refused just like letters in the volume.
        if (c.refusedField) {
            // Nothing of the record changes, the address typed beside it neither.
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->field, c.refusedField);
            EXPECT_EQ(refused->text, c.refusedText);
            EXPECT_EQ(p.ubi_indirizzo, "Via Vecchia");
            EXPECT_EQ(p.edi_volume, 40.0);
            EXPECT_EQ(p.progetto, "old.prj");
            continue;
        }
        // The streamed message is evaluated only when the assertion fails, that is when a refusal
        // is present, so dereferencing it is defined.
        ASSERT_FALSE(refused) << refused->field;
        EXPECT_EQ(p.ubi_indirizzo, "Via Nuova");
        EXPECT_DOUBLE_EQ(p.edi_rapp_sv, c.ratio);
        EXPECT_EQ(p.progetto, "house.prj");
        // Building the rows again shows the stored values formatted: 0.75 appears as "0.8", and
        // empty degree days appear as "0".
        const std::vector<FieldRow> again = BuildingRows(p, "house.prj");
        EXPECT_EQ(again[14].value, c.shownRatio);
        EXPECT_EQ(again[6].value, c.shownDegreeDays);
    }
}

TEST(AuditFieldTabs, RowsCarryLabelsAndReadOnlyFlags) {
    SetThreadUiLanguage(kLangEnglish);
    Progetto p;
    p.cli_nominativo = "Rossi";
    const std::vector<FieldRow> building = BuildingRows(p, "a.prj");
    EXPECT_EQ(building[0].label, "Project name");
    EXPECT_EQ(building[0].value, "a.prj");
    EXPECT_TRUE(building[0].readOnly);
    // Row 14, the ratio, is read-only because it is always recomputed.
    EXPECT_TRUE(building[14].readOnly);
    EXPECT_FALSE(building[1].readOnly);
    const std::vector<FieldRow> customer = CustomerRows(p);
    ASSERT_EQ(customer.size(), 7u);
    EXPECT_EQ(customer[1].value, "Rossi");
    Tecnico t;
    const std::vector<FieldRow> tech = TechnicianRows(t);
    ASSERT_EQ(tech.size(), 8u);
    // Only three values are given for the eight technician rows. Index 0 lands in the name and
    // index 2 in the registration.
    StoreTechnicianRows(t, {"Bianchi", "1970", "42"});
    EXPECT_EQ(t.tec_nominativo, "Bianchi");
    EXPECT_EQ(t.tec_iscrizione, "42");
    // Leaving the customer tab with every cell empty empties the fields.
    StoreCustomerRows(p, std::vector<std::string>(7));
    EXPECT_EQ(p.cli_nominativo, "");
    // Labels are looked up per call in the current language, so switching to Italian changes them
    // at once. English is restored so later tests see English labels.
    SetThreadUiLanguage(kLangItalian);
    EXPECT_EQ(BuildingRows(p, "")[14].label, "Edificio - Rapporto S/V");
    SetThreadUiLanguage(kLangEnglish);
}

TEST(AuditListTabs, CellsAndCatalogueTexts) {
    ParetiRecord wall;
    wall.id_parete = 7;
    wall.superficie = 12.25;
    // Column 4 is U and column 5 the surface, shown with one decimal: 12.25 appears as "12.2".
    EXPECT_EQ(WallCells(wall)[4], ""); // U 0 shows nothing
    EXPECT_EQ(WallCells(wall)[5], "12.2");
    // The store comes back false here: the id cell "99" is skipped, the empty U cell reads as 0,
    // and the surface reads as 3.
    EXPECT_FALSE(StoreWallCells(wall, {"99", "t", "m", "d", "", "3"}));
    EXPECT_EQ(wall.id_parete, 7); // the id column is not read
    EXPECT_EQ(wall.trasmittanza, 0.0);
    EXPECT_EQ(wall.superficie, 3.0);
    FinestreRecord window;
    EXPECT_EQ(WindowCells(window)[3], "0.00");
    // The window id comes from the third argument (3), not from the id cell "5".
    EXPECT_FALSE(StoreWindowCells(window, {"5", "t", "d", "1.5", "2"}, 3));
    EXPECT_EQ(window.id_finestra, 3);

    // Thickness is shown as a whole number (30.4 gives "30") and wall U with two decimals (1.234
    // gives "1.23").
    EXPECT_EQ(ThicknessText(U_parete{30.4, 1.234}), "30");
    EXPECT_EQ(WallUText(U_parete{30.4, 1.234}), "1.23");
    FinestreTab glazing;
    glazing.plastica = 1.4;
    // Frame kind 1 picks the glazing table's plastica value, shown with three decimals.
    EXPECT_EQ(WindowUText(glazing, 1), "1.400");
    EXPECT_EQ(std::string(kFrameKinds[1]), "Telaio in PVC");
    FinestreRecord added;
    // The window type is the frame kind, a space, then the typed text; the surface comes from the
    // last argument.
    EXPECT_FALSE(MakeWindow(added, 4, kFrameKinds[0], "G", "d", "2.5", "1.5"));
    EXPECT_EQ(added.tipologia, "Telaio in legno G");
    EXPECT_EQ(added.superficie, 1.5);
}

// A wall needs a description and a surface above 0, while its U may be empty or 0. A window also
// needs a U that is neither empty nor 0. The images tab never enables the add button.
TEST(AuditListTabs, AddButtonRules) {
    struct Case {
        int tab;
        const char* description;
        const char* u;
        const char* surface;
        bool enabled;
    };
    const Case cases[] = {
        {kWalls, "north", "", "10", true},
        {kWalls, "north", "0", "10", true},
        {kWalls, "", "1", "10", false},
        {kWalls, "north", "1", "0", false},
        {kWalls, "north", "1", "", false},
        {kWindows, "w", "1.2", "2", true},
        {kWindows, "w", "0", "2", false},
        {kWindows, "w", "", "2", false},
        {kWindows, "", "1.2", "2", false},
        {kImages, "w", "1.2", "2", false},
        // A box that holds no number leaves the add to say so.
        {kWalls, "north", "1", "x", true},
        {kWindows, "w", "1,2", "2", true},
        {kWindows, "w", "1", "2m", true},
    };
    // The message prints each case's fields so the failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(AddEnabled(c.tab, c.description, c.u, c.surface), c.enabled)
            << c.tab << " [" << c.description << "] [" << c.u << "] [" << c.surface << "]";
}

// The new id is one past the highest id found in the walls and in the ids the images name. An
// empty input gives 1, and {1} with images {2, 0} gives 3.
TEST(AuditListTabs, NewWallIdsPassEveryIdInUse) {
    auto walls = [](std::initializer_list<int> ids) {
        std::vector<ParetiRecord> list;
        for (int id : ids) {
            ParetiRecord w;
            w.id_parete = id;
            list.push_back(w);
        }
        return list;
    };
    EXPECT_EQ(NextWallId({}, {}), 1);
    EXPECT_EQ(NextWallId(walls({1, 3}), {}), 4);
    // The last wall was deleted but an image still names it.
    EXPECT_EQ(NextWallId(walls({1}), {2, 0}), 3);
    EXPECT_EQ(NextWallId({}, {5}), 6);
}

// A wall writer that fails after its first row, as a full disk would.
class FailingArchive : public CDBmemory {
public:
    // When failing, a write of more than one wall stores only the first and reports 0. Writes of
    // one wall or none pass through.
    int WritePareti(const std::string& id, const std::vector<ParetiRecord>& walls) override {
        if (walls.size() > 1 && failing) {
            CDBmemory::WritePareti(id, {walls[0]});
            return 0;
        }
        return CDBmemory::WritePareti(id, walls);
    }
    bool failing = false;
};

// Each test gets a fresh temporary directory in `dir`.
class AuditRewrite : public audit_test::TempDirTest {};

TEST_F(AuditRewrite, AFailingRewriteKeepsTheStoredRows) {
    const fs::path file = dir / "archive.mdb";
    audit_test::MakeShipped(file, "archive");
    FailingArchive db;
    ASSERT_EQ(db.OpenDBFile(file.string(), CDBmemory::kArchiveTables), 1);
    std::vector<ParetiRecord> walls;
    for (int id : {1, 2, 3}) {
        ParetiRecord w;
        w.id_parete = id;
        w.descrizione = "wall " + std::to_string(id);
        w.superficie = 10;
        walls.push_back(w);
    }
    ASSERT_EQ(db.WritePareti("P", walls), 1);
    auto count = [&] {
        return audit_test::Query(file, "SELECT COUNT(*) FROM Pareti WHERE id='P';");
    };

    db.failing = true;
    std::vector<ParetiRecord> kept = {walls[0], walls[2]};
    // The writer fails part way, yet the three stored rows remain: a failed rewrite leaves what
    // was there before.
    EXPECT_EQ(RewriteWalls(db, "P", kept), 0);
    EXPECT_EQ(count(), "3");

    db.failing = false;
    EXPECT_EQ(RewriteWalls(db, "P", kept), 1);
    EXPECT_EQ(count(), "2");
    // The kept walls keep their own ids (1 and 3) and are not renumbered.
    EXPECT_EQ(audit_test::Query(file, "SELECT MAX(id_parete) FROM Pareti WHERE id='P';"), "3");
    // An empty list removes every row of the project.
    EXPECT_EQ(RewriteWalls(db, "P", {}), 1);
    EXPECT_EQ(count(), "0");
}

class AuditImageData : public AuditRun {
protected:
    // Loads the shot as an IR image, then its analysis file, and returns a copy of the stored
    // audit data.
    QUVA_DATA Stored(const std::string& file) {
        CxImage image;
        const std::string path = (dir / file).string();
        EXPECT_TRUE(image.Load(path, kFormatIr));
        EXPECT_TRUE(image.LoadZYK(path, true, true));
        return *image.GetQUVAData();
    }
};

TEST_F(AuditImageData, SavingWritesTheFieldsOfTheSide) {
    struct Case {
        int side;
        int wallId;
        double air;
        double height;
        int storedWall;
        double storedAir;
        double storedHeight;
    };
    // The shot starts with side 1, wall 4, air 20, height 2.7.
    const Case cases[] = {
        {0, 9, 11, 5, 4, 20.0, 2.7},
        {1, 9, 18.5, 3.2, 9, 18.5, 3.2},
        {2, 9, -3.5, 5, 4, -3.5, 2.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Each case writes a fresh shot, so one case's save cannot leak into the next.
        Shot shot = InsideWall("in.eir", 4, {{"A1", RECT{0, 0, 30, 15}}});
        WriteShot(dir, shot);
        ImageAudit audit;
        std::string error;
        EXPECT_EQ(SaveImageAudit((dir / "in.eir").string(), nullptr,
                                 {c.side, c.wallId, c.air, c.height}, audit, error),
                  SaveImageResult::Saved)
            << error;
        const QUVA_DATA q = Stored("in.eir");
        EXPECT_EQ(q.GetWallSide(), c.side);
        EXPECT_EQ(q.GetWallId(), c.storedWall);
        EXPECT_DOUBLE_EQ(q.GetAirTemp(), c.storedAir);
        EXPECT_DOUBLE_EQ(q.GetWallHeight(), c.storedHeight);
        ImageAudit read;
        ASSERT_TRUE(ReadImageAudit((dir / "in.eir").string(), read));
        EXPECT_EQ(read.side, c.side);
        // The metre scale reads back as 1 in every case.
        EXPECT_EQ(read.metreScale, 1);
    }
}

TEST_F(AuditImageData, AnUnreadableAnalysisFileIsLeftAlone) {
    WriteShot(dir, InsideWall("in.eir", 4, {{"A1", RECT{0, 0, 30, 15}}}));
    const std::string zyk = ZykPathFor((dir / "in.eir").string());
    { std::ofstream(zyk, std::ios::binary | std::ios::trunc) << "not an analysis file"; }
    ImageAudit audit;
    std::string error;
    EXPECT_EQ(SaveImageAudit((dir / "in.eir").string(), nullptr, {2, 0, 5, 1}, audit, error),
              SaveImageResult::Unreadable);
    // The save reports Unreadable and leaves the file's bytes exactly as they were.
    EXPECT_EQ(audit_test::ReadText(zyk), "not an analysis file");
}

// With the image open, the tab saves through its window: areas another window
// or program saved since the window read the file stay unless the user says Yes.
TEST_F(AuditImageData, OneKeeperTheTabAsksBeforeReplacingAnotherWindowsAreas) {
    WriteShot(dir, InsideWall("in.eir", 4, {{"A1", RECT{0, 0, 30, 15}}}));
    const std::string path = (dir / "in.eir").string();
    // The profile path is pointed into the temporary directory, so settings written during the
    // test stay there.
    theApp.SetProfilePath((dir / "ORX.conf").string());
    CMultiDocTemplate docs{85};
    theApp.m_pDocTemplate = &docs;
    CQuvaDoc* doc = nullptr;
    {
        // While alive, a Boxes object supplies scripted answers to message boxes and records their
        // texts. Scoping it here keeps any box raised while opening away from the later checks.
        Boxes opening;
        doc = docs.OpenDocumentFile(path);
    }
    ASSERT_NE(doc, nullptr);
    auto areasOnDisk = [&] {
        CxImage image;
        EXPECT_TRUE(image.Load(path, kFormatIr));
        EXPECT_TRUE(image.LoadZYK(path, true, true));
        return image.GetNumROI();
    };
    {
        // A second reader adds an area and saves it, so the disk holds two areas while the open
        // window still holds one.
        CxImage other;
        ASSERT_TRUE(other.Load(path, kFormatIr));
        ASSERT_TRUE(other.LoadZYK(path, true, true));
        ASSERT_GE(other.AddROI(RECT{30, 20, 50, 40}, false, -1.0), 0);
        ASSERT_TRUE(other.SaveZYK(path));
    }
    ASSERT_EQ(areasOnDisk(), 2);
    // No is tried first: declining keeps both areas. Yes then replaces them with the window's
    // single area. Reversing the order would leave nothing to decline.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "replace" : "keep");
        Boxes boxes({answer});
        ImageAudit audit;
        std::string error;
        EXPECT_EQ(SaveImageAudit(path, doc, {2, 0, 5, 1}, audit, error),
                  answer == IDYES ? SaveImageResult::Saved : SaveImageResult::Declined)
            << error;
        ASSERT_EQ(boxes.texts.size(), 1u);
        // The question names both the analysis file's path and the image file.
        EXPECT_NE(boxes.texts[0].find(ZykPathFor(path)), std::string::npos) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find("in.eir"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(areasOnDisk(), answer == IDNO ? 2 : 1);
    }
    // What the window wrote itself is never another's.
    Boxes none;
    ImageAudit audit;
    std::string error;
    EXPECT_EQ(SaveImageAudit(path, doc, {1, 4, 20, 2.7}, audit, error), SaveImageResult::Saved);
    EXPECT_TRUE(none.texts.empty());
    EXPECT_EQ(Stored("in.eir").GetWallSide(), 1);
    // The globals are cleared so other tests start without this template or profile.
    docs.RemoveDocument(doc);
    theApp.m_pDocTemplate = nullptr;
    theApp.SetProfilePath({});
}

// A linked pair gets the both-sides image. An inside-only link gets the one-side image and two
// leaves: the inside file with data 1001 for file index 1, and an empty outside leaf with data
// 999.
TEST(AuditTree, DotsLeavesAndWhatAClickPicks) {
    TestAreaLink pair;
    pair.name = "A1";
    pair.insideFile = "in.eir";
    pair.outsideFile = "out.eir";
    pair.insideFileIndex = 1;
    pair.outsideFileIndex = 0;
    TestAreaLink alone;
    alone.name = "B";
    alone.insideFile = "in.eir";
    alone.insideFileIndex = 1;
    alone.kind = TestAreaLink::InsideOnly;
    const TreeItem root = BuildTestAreaTree({pair, alone});
    EXPECT_EQ(root.text, "Test Area");
    ASSERT_EQ(root.children.size(), 2u);
    const TreeItem& a = root.children[0];
    const TreeItem& b = root.children[1];
    EXPECT_EQ(a.image, TreeItem::kBoth);
    EXPECT_EQ(b.image, TreeItem::kOneSide);
    ASSERT_EQ(b.children.size(), 2u);
    EXPECT_EQ(b.children[0].text, "in.eir");
    EXPECT_EQ(b.children[0].image, TreeItem::kInsideFile);
    EXPECT_EQ(b.children[0].data, 1001);
    EXPECT_EQ(b.children[1].text, "");
    EXPECT_EQ(b.children[1].image, TreeItem::kOutsideFile);
    EXPECT_EQ(b.children[1].data, 999);

    // With these items, the root maps to no link and b maps to link 1. The file-less leaf 999
    // takes its link from its parent, and 1500 under 1200 gives 1199.
    EXPECT_EQ(LinkOfItem(root.data, -1), -1);
    EXPECT_EQ(LinkOfItem(b.data, 0), 1);
    EXPECT_EQ(LinkOfItem(999, b.data), 1);   // a leaf without a file
    EXPECT_EQ(LinkOfItem(1500, 1200), 1199); // a long list's node
    // Of these values, only 1001 yields a file (index 1); 999 and 2 give -1.
    EXPECT_EQ(FileOfItem(1001), 1);
    EXPECT_EQ(FileOfItem(999), -1);
    EXPECT_EQ(FileOfItem(2), -1);
}

} // namespace
