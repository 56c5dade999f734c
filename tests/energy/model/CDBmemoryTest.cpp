/*
 * Exercises CDBmemory against real SQLite files built from the shipped scripts. It covers round
 * trips of project, technician, wall and window records, the width each text is cut to, reads of
 * the reference tables, the checks made when opening, and the compaction done on close. Most tests
 * derive from ArchiveTest, which opens a fresh archive per test and records every text passed to
 * the error hook, so a test can assert what was reported. Compaction is observed by swapping in
 * FileOps whose remove, keep and rename calls either fail on demand or log their arguments.
 */
#include "energy/model/CDBmemory.h"

#include "AuditDatabaseFixture.h"

#include <cmath>

namespace {
using namespace audit_test;

// A forty-character project key used by most tests.
const std::string kId = "0123456789abcdef0123456789abcdef01234567";

// n copies of an accented letter: two bytes each in UTF-8.
std::string Accented(std::size_t n) {
    // Widths are checked in letters, not bytes, so Accented(200) is 400 bytes.
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += "\xC3\xA8";
    return s;
}

// What a database reported through its error hook.
struct Errors {
    // The hook is installed in the constructor, so an Errors built right after the database sees
    // every report from the first call on.
    explicit Errors(CDBmemory& db) {
        db.SetErrorHook([this](const std::string& text) { texts.push_back(text); });
    }
    std::vector<std::string> texts;
};

// Each test gets its own archive built from the shipped script and opened with the archive table
// set; SetUp stops the test unless opening returns 1.
class ArchiveTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = dir / "archive.mdb";
        MakeShipped(path, "archive");
        ASSERT_EQ(db.OpenDBFile(path.string(), CDBmemory::kArchiveTables), 1);
    }
    // Counts rows straight from the file through a separate connection, bypassing CDBmemory.
    std::string Count(const std::string& table) {
        return Query(path, "SELECT count(*) FROM " + table + ";");
    }
    fs::path path;
    CDBmemory db;
    // Declared after db so that db is already constructed when its hook is installed.
    Errors errors{db};
};

TEST_F(ArchiveTest, ProgettoRoundTripCutsEachTextToItsWidth) {
    // Pairs a text member with the number of letters the archive keeps for it.
    struct Column {
        std::string Progetto::*field;
        std::size_t cut;
    };
    const std::vector<Column> columns = {
        {&Progetto::nome, 100},
        {&Progetto::progetto, 100},
        {&Progetto::ubi_indirizzo, 200},
        {&Progetto::ubi_cap, 50},
        {&Progetto::ubi_comune, 200},
        {&Progetto::ubi_provincia, 2},
        {&Progetto::com_zonaclima, 1},
        {&Progetto::edi_anno, 50},
        {&Progetto::edi_dest_uso, 200},
        {&Progetto::edi_tipo_costruzione, 200},
        {&Progetto::edi_tipo_edilizia, 200},
        {&Progetto::cli_qualifica, 50},
        {&Progetto::cli_nominativo, 200},
        {&Progetto::cli_indirizzo, 200},
        {&Progetto::cli_cap, 10},
        {&Progetto::cli_comune, 200},
        {&Progetto::cli_provincia, 2},
        {&Progetto::cli_cf_piva, 50},
    };
    Progetto p;
    p.id = kId;
    // Every text is 250 letters, longer than any width, so each read shows its own cut.
    for (const Column& c : columns)
        p.*c.field = Accented(250);
    p.com_gradigiorno = 2404.5;
    p.edi_volume = 812.25;
    p.edi_supdisperde = 410;
    p.edi_supcalpesta = 96.5;
    p.edi_rapp_sv = 0.505;
    p.Ug = 1.5; // in memory only
    ASSERT_EQ(db.WriteProgetto(p), 1);
    // Writing must not shorten the caller's record; only the stored copy is cut.
    EXPECT_EQ(p.nome, Accented(250)) << "the record keeps its full texts";

    Progetto back;
    back.id = kId;
    ASSERT_EQ(db.ReadProgetto(back), 1);
    for (const Column& c : columns)
        EXPECT_EQ(back.*c.field, Accented(c.cut)) << "cut " << c.cut;
    EXPECT_EQ(back.com_gradigiorno, 2404.5);
    EXPECT_EQ(back.edi_volume, 812.25);
    EXPECT_EQ(back.edi_supdisperde, 410);
    EXPECT_EQ(back.edi_supcalpesta, 96.5);
    EXPECT_EQ(back.edi_rapp_sv, 0.505);
    EXPECT_EQ(back.Ug, 0) << "summary results are not stored";

    // A second write updates the row instead of adding one.
    p.nome = "Villa";
    ASSERT_EQ(db.WriteProgetto(p), 1);
    EXPECT_EQ(Count("Progetto"), "1");
    ASSERT_EQ(db.ReadProgetto(back), 1);
    EXPECT_EQ(back.nome, "Villa");
    // Neither the cuts nor the update reported anything through the hook.
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(ArchiveTest, TecnicoRoundTripWithCuts) {
    Tecnico t;
    t.id = "1";
    // Over-long texts are cut the same way here: 60 letters of qualifica come back as 50, the
    // 12-digit cap as 10 digits, and MIL as MI.
    t.tec_qualifica = Accented(60);
    t.tec_nascita = "1970-01-02";
    t.tec_nominativo = Accented(210);
    t.tec_indirizzo = "Via Roma 1";
    t.tec_cap = "123456789012";
    t.tec_comune = Accented(120);
    t.tec_provincia = "MIL";
    t.tec_cf_piva = "RSSMRA70A01F205X";
    t.tec_iscrizione = "A-1234";
    ASSERT_EQ(db.WriteTecnico(t), 1);

    Tecnico back;
    // The stale value shows that reading overwrites fields rather than only filling empty ones.
    back.tec_nascita = "stale";
    ASSERT_EQ(db.ReadTecnico("1", back), 1);
    EXPECT_EQ(back.id, "1");
    EXPECT_EQ(back.tec_qualifica, Accented(50));
    EXPECT_EQ(back.tec_nascita, "1970-01-02");
    EXPECT_EQ(back.tec_nominativo, Accented(200));
    EXPECT_EQ(back.tec_indirizzo, "Via Roma 1");
    EXPECT_EQ(back.tec_cap, "1234567890");
    EXPECT_EQ(back.tec_comune, Accented(100));
    EXPECT_EQ(back.tec_provincia, "MI");
    EXPECT_EQ(back.tec_cf_piva, "RSSMRA70A01F205X");
    EXPECT_EQ(back.tec_iscrizione, "A-1234");
}

TEST_F(ArchiveTest, MissingRowOrIdReadsNothingAndKeepsTheRecord) {
    Progetto p;
    p.id = kId;
    p.nome = "kept";
    // With no stored row, the read returns 0 and leaves every field as it was.
    EXPECT_EQ(db.ReadProgetto(p), 0);
    EXPECT_EQ(p.nome, "kept");
    p.id.clear();
    EXPECT_EQ(db.ReadProgetto(p), 0);
    // An empty key is refused for writing too, and no row is added.
    EXPECT_EQ(db.WriteProgetto(p), 0);
    EXPECT_EQ(Count("Progetto"), "0");

    std::vector<ParetiRecord> walls(2);
    EXPECT_EQ(db.ReadPareti(kId, walls), 0);
    EXPECT_TRUE(walls.empty()) << "the list is emptied before anything else";
    walls.resize(1);
    EXPECT_EQ(db.ReadPareti("", walls), 0);
    EXPECT_TRUE(walls.empty());
    EXPECT_EQ(db.WritePareti("", {ParetiRecord{}}), 0);
    // For a valid key, an empty list counts as success with nothing written.
    EXPECT_EQ(db.WritePareti(kId, {}), 1);
    EXPECT_EQ(db.DeletePareti(""), 0);
    EXPECT_EQ(Count("Pareti"), "0");
    // These refusals are silent: nothing reaches the error hook.
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(ArchiveTest, SeveralRowsOfOneKeyReadAsTheLast) {
    // Inserting directly skips WriteProgetto's update, which leaves two rows with one id; the read
    // must return the later one.
    RunSql(path, "INSERT INTO Progetto (id, nome) VALUES ('" + kId +
                     "', 'first');"
                     "INSERT INTO Progetto (id, nome) VALUES ('" +
                     kId + "', 'last');");
    Progetto p;
    p.id = kId;
    ASSERT_EQ(db.ReadProgetto(p), 1);
    EXPECT_EQ(p.nome, "last");
}

TEST_F(ArchiveTest, WallsAndWindowsRoundTripInListOrderAndUpdateByKey) {
    std::vector<ParetiRecord> walls(3);
    for (int i = 0; i < 3; ++i) {
        // Numbers run 3, 2, 1, so the read can show list order rather than numeric order.
        walls[i].id_parete = 3 - i;
        walls[i].tipologia = "Muratura " + std::to_string(i);
        // 201 and 51 letters are one over the widths of 200 and 50.
        walls[i].materiale = Accented(201);
        walls[i].descrizione = "Parete nord";
        walls[i].confina_con = Accented(51);
        walls[i].trasmittanza = 1.25 + i;
        walls[i].superficie = 12.5;
        walls[i].orx_U = 0.4706;
        walls[i].orx_numTA = i;
    }
    ASSERT_EQ(db.WritePareti(kId, walls), 1);
    std::vector<FinestreRecord> windows(2);
    // Fields in order: number, tipologia, descrizione, trasmittanza, superficie, as the checks
    // below read them back.
    windows[0] = {1, "Legno", "Finestra soggiorno", 2.7, 1.8};
    windows[1] = {2, Accented(300), Accented(300), 1.4, 0.9};
    ASSERT_EQ(db.WriteFinestre(kId, windows), 1);
    // Another project's rows stay apart.
    ASSERT_EQ(db.WritePareti("other", {walls[0]}), 1);

    std::vector<ParetiRecord> wb;
    ASSERT_EQ(db.ReadPareti(kId, wb), 1);
    ASSERT_EQ(wb.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wb[i].id_parete, 3 - i);
        EXPECT_EQ(wb[i].tipologia, walls[i].tipologia);
        EXPECT_EQ(wb[i].materiale, Accented(200));
        EXPECT_EQ(wb[i].descrizione, "Parete nord");
        EXPECT_EQ(wb[i].confina_con, Accented(50));
        EXPECT_EQ(wb[i].trasmittanza, 1.25 + i);
        EXPECT_EQ(wb[i].superficie, 12.5);
        EXPECT_EQ(wb[i].orx_U, 0.4706);
        EXPECT_EQ(wb[i].orx_numTA, i);
    }
    std::vector<FinestreRecord> fb;
    ASSERT_EQ(db.ReadFinestre(kId, fb), 1);
    ASSERT_EQ(fb.size(), 2u);
    EXPECT_EQ(fb[0].tipologia, "Legno");
    EXPECT_EQ(fb[0].descrizione, "Finestra soggiorno");
    EXPECT_EQ(fb[0].trasmittanza, 2.7);
    EXPECT_EQ(fb[0].superficie, 1.8);
    EXPECT_EQ(fb[1].id_finestra, 2);
    EXPECT_EQ(fb[1].tipologia, Accented(200));

    // Rewriting updates by (project, number); deleting removes only this project.
    walls[1].descrizione = "changed";
    ASSERT_EQ(db.WritePareti(kId, walls), 1);
    // Four rows: this project's three, updated in place, plus the one stored under other.
    EXPECT_EQ(Count("Pareti"), "4");
    ASSERT_EQ(db.ReadPareti(kId, wb), 1);
    EXPECT_EQ(wb[1].descrizione, "changed");
    EXPECT_EQ(db.DeletePareti(kId), 1);
    EXPECT_EQ(db.DeleteFinestre(kId), 1);
    // Only the row stored under other remains.
    EXPECT_EQ(Count("Pareti"), "1");
    EXPECT_EQ(Count("Finestre"), "0");
}

TEST_F(ArchiveTest, WallNumbersAreStoredAsSixteenBitsAndFindTheirRowAgain) {
    ParetiRecord w;
    w.id_parete = 70000; // 70000 - 65536
    ASSERT_EQ(db.WritePareti(kId, {w}), 1);
    // The second write finds the row by the same wrapped number, so the count stays at one.
    ASSERT_EQ(db.WritePareti(kId, {w}), 1);
    EXPECT_EQ(Count("Pareti"), "1");
    EXPECT_EQ(Query(path, "SELECT id_parete FROM Pareti;"), "4464");
}

TEST_F(ArchiveTest, QuotesAndSqlInTextsAreStoredVerbatim) {
    // Key and text carry quotes and SQL, which must be stored as plain values.
    const std::string id = "x'; DROP TABLE Pareti; --";
    const std::string text = "l'ingresso \"nord\" ' OR '1'='1; DELETE FROM Progetto;";
    Progetto p;
    p.id = id;
    p.nome = text;
    ASSERT_EQ(db.WriteProgetto(p), 1);
    ParetiRecord w;
    w.id_parete = 1;
    w.descrizione = text;
    ASSERT_EQ(db.WritePareti(id, {w}), 1);

    Progetto back;
    back.id = id;
    ASSERT_EQ(db.ReadProgetto(back), 1);
    EXPECT_EQ(back.nome, text);
    std::vector<ParetiRecord> walls;
    ASSERT_EQ(db.ReadPareti(id, walls), 1);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].descrizione, text);
    EXPECT_EQ(db.DeletePareti(id), 1);
    EXPECT_EQ(Count("Pareti"), "0");
    // Deleting this key's walls leaves its project row in place.
    EXPECT_EQ(Count("Progetto"), "1");
    // A wildcard-looking id matches only itself.
    back.id = "%";
    EXPECT_EQ(db.ReadProgetto(back), 0);
}

TEST_F(ArchiveTest, ListWriterStopsAtTheFailingElementKeepingTheOnesBefore) {
    // The trigger aborts only the insert of wall 3, which makes the writer fail partway through
    // the list.
    RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON Pareti WHEN NEW.id_parete = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'wall 3 refused'); END;");
    std::vector<ParetiRecord> walls(4);
    for (int i = 0; i < 4; ++i)
        walls[i].id_parete = i + 1;
    EXPECT_EQ(db.WritePareti(kId, walls), 0);
    // Walls 1 and 2 stay stored and wall 4 is never written, so the writer keeps earlier rows and
    // stops at the failure.
    EXPECT_EQ(Query(path, "SELECT group_concat(id_parete) FROM Pareti;"), "1,2");
    // The error's text, then the connection's last error.
    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_NE(errors.texts[0].find("wall 3 refused"), std::string::npos);
    EXPECT_NE(errors.texts[1].find("wall 3 refused"), std::string::npos);
}

TEST_F(ArchiveTest, ReaderErrorIsShownAndReadsAsZero) {
    // Dropping the table makes the reader's query fail.
    RunSql(path, "DROP TABLE Finestre;");
    std::vector<FinestreRecord> windows(1);
    EXPECT_EQ(db.ReadFinestre(kId, windows), 0);
    EXPECT_TRUE(windows.empty());
    ASSERT_EQ(errors.texts.size(), 1u);
    // The reported text names the missing table.
    EXPECT_NE(errors.texts[0].find("Finestre"), std::string::npos) << errors.texts[0];
}

TEST_F(TempDirTest, ShippedReferenceDataReadThroughEveryReader) {
    const fs::path path = dir / "data.mdb";
    // The reference database is opened with the data table set, not the archive one.
    MakeShipped(path, "data");
    CDBmemory db;
    Errors errors(db);
    ASSERT_EQ(db.OpenDBFile(path.string(), CDBmemory::kDataTables), 1);

    std::vector<tipi_Parete> types(1);
    // types starts with one element. The id checks below would fail if the reader appended instead
    // of replacing the list.
    ASSERT_EQ(db.ReadTipiParete(types), 1);
    ASSERT_FALSE(types.empty());
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].id, int(i) + 1) << "type ids run 1..n";
        EXPECT_FALSE(types[i].descrizione.empty());
        // Every type has walls, every wall thicknesses with a falling U.
        std::vector<tipi_Parete> walls;
        // Each type's walls must come back in ascending id order.
        ASSERT_EQ(db.ReadParetiTab(walls, types[i].id), 1) << types[i].descrizione;
        for (std::size_t k = 0; k < walls.size(); ++k) {
            if (k > 0) {
                EXPECT_LT(walls[k - 1].id, walls[k].id);
            }
            std::vector<U_parete> us;
            ASSERT_EQ(db.ReadUParete(us, walls[k].id), 1) << walls[k].descrizione;
            for (std::size_t j = 1; j < us.size(); ++j) {
                EXPECT_LT(us[j - 1].spessore, us[j].spessore);
                EXPECT_GT(us[j - 1].U, us[j].U);
            }
            for (const U_parete& u : us)
                EXPECT_TRUE(u.U > 0.1 && u.U < 6) << u.U;
        }
    }
    std::vector<tipi_Parete> none(1);
    // An unknown type returns 0 and still empties the list.
    EXPECT_EQ(db.ReadParetiTab(none, 999), 0);
    EXPECT_TRUE(none.empty());

    // Documented example: 1.5 cm plasters (0.70, 0.90) around 25 cm of solid
    // brick (0.72), Rsi 0.13, Rse 0.04.
    std::vector<U_parete> brick;
    ASSERT_EQ(db.ReadUParete(brick, 1), 1);
    // 1 / (0.13 + 0.0214 + 0.3472 + 0.0167 + 0.04) = 1 / 0.5553, about 1.801. The second thickness
    // of wall 1 is 1.5 + 25 + 1.5 = 28 cm.
    const double u = 1 / (0.13 + 0.015 / 0.70 + 0.25 / 0.72 + 0.015 / 0.90 + 0.04);
    EXPECT_NEAR(brick[1].U, u, 0.0005);
    EXPECT_EQ(brick[1].spessore, 28);

    std::vector<FinestreTab> windows;
    ASSERT_EQ(db.ReadFinestreTab(windows), 1);
    ASSERT_GE(windows.size(), 2u);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].id, int(i) + 1);
        // A better frame makes a better window; the glass sets the floor.
        EXPECT_LT(windows[i].plastica, windows[i].met_con);
        EXPECT_LT(windows[i].met_con, windows[i].met_senza);
        EXPECT_GT(windows[i].g, 0);
        EXPECT_GT(windows[i].Uv, 0);
    }

    std::vector<ConfiniRecord> bounds;
    // Bounds for id 1 must come back sorted by ambiente.
    ASSERT_EQ(db.ReadConfini(bounds, 1), 1);
    ASSERT_GE(bounds.size(), 2u);
    for (std::size_t i = 1; i < bounds.size(); ++i)
        EXPECT_LT(bounds[i - 1].ambiente, bounds[i].ambiente);
    EXPECT_TRUE(errors.texts.empty()) << errors.texts.front();
}

TEST_F(TempDirTest, OpenAcceptsOnlyAnExistingDatabaseWithItsTables) {
    MakeShipped(dir / "archive.mdb", "archive");
    MakeShipped(dir / "data.mdb", "data");
    // A text file with the right name is not a database and must be rejected.
    std::ofstream(dir / "text.mdb") << "Standard Jet DB, or so it says\n";
    // Holds only Progetto, so it lacks the rest of the archive tables.
    RunSql(dir / "empty.mdb", "CREATE TABLE Progetto (id TEXT);");
    struct Case {
        const char* file;
        const std::vector<std::string>* tables;
        int result;
    };
    // Success needs an existing SQLite file that contains every table in the given set; the data
    // file fails when asked for archive tables.
    const std::vector<Case> cases = {
        {"archive.mdb", &CDBmemory::kArchiveTables, 1}, {"data.mdb", &CDBmemory::kDataTables, 1},
        {"missing.mdb", &CDBmemory::kArchiveTables, 0}, {"text.mdb", &CDBmemory::kArchiveTables, 0},
        {"empty.mdb", &CDBmemory::kArchiveTables, 0},   {"data.mdb", &CDBmemory::kArchiveTables, 0},
    };
    for (const Case& c : cases) {
        CDBmemory db;
        Errors errors(db);
        const fs::path p = dir / c.file;
        EXPECT_EQ(db.OpenDBFile(p.string(), *c.tables), c.result) << c.file;
        EXPECT_EQ(db.IsOpen(), c.result == 1) << c.file;
        // On failure the path stays empty and exactly one non-empty error text is reported.
        EXPECT_EQ(db.GetPath(), c.result ? p.string() : "") << c.file;
        EXPECT_EQ(errors.texts.size(), c.result ? 0u : 1u) << c.file;
        if (!errors.texts.empty()) {
            EXPECT_FALSE(errors.texts[0].empty());
        }
    }
    EXPECT_FALSE(fs::exists(dir / "missing.mdb")) << "opening never creates a file";
    // The rejected file is left exactly as it was.
    EXPECT_EQ(ReadText(dir / "text.mdb"), "Standard Jet DB, or so it says\n");
}

class CompactionTest : public ArchiveTest {
protected:
    // Stores one project so the compacted archive can be checked for it.
    void StoreRow() {
        Progetto p;
        p.id = kId;
        p.nome = "kept";
        ASSERT_EQ(db.WriteProgetto(p), 1);
    }
    // The archive is a whole database holding the stored row.
    void ExpectArchiveWhole(const fs::path& file) {
        // A separate instance reopens the file, showing it is a complete archive with its data and
        // not just a file on disk.
        CDBmemory again;
        ASSERT_EQ(again.OpenDBFile(file.string(), CDBmemory::kArchiveTables), 1);
        Progetto p;
        p.id = kId;
        ASSERT_EQ(again.ReadProgetto(p), 1);
        EXPECT_EQ(p.nome, "kept");
    }
};

TEST_F(CompactionTest, CompactsIntoPlaceAndKeepsThePreviousFileAsOld) {
    StoreRow();
    // A copy left by an earlier failed close is no obstacle.
    std::ofstream(dir / "archive_back.mdb") << "stale";
    // An older _old file is replaced by the archive as it was before compaction.
    std::ofstream(dir / "archive_old.mdb") << "older";
    const auto before = fs::file_size(path);
    // The compacted archive keeps the mode the user gave the file.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(path, mode);
    // Closing with compaction writes a copy beside the archive, keeps the previous file as _old
    // and renames the copy into place, in the order logged by the companion-name test.
    EXPECT_EQ(db.CloseDBFile(1), 1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode);
    EXPECT_FALSE(fs::exists(dir / "archive_back.mdb"));
    ASSERT_TRUE(fs::exists(dir / "archive_old.mdb"));
    // The size is the same as before closing, so _old is the uncompacted previous file.
    EXPECT_EQ(fs::file_size(dir / "archive_old.mdb"), before);
    ExpectArchiveWhole(path);
    ExpectArchiveWhole(dir / "archive_old.mdb");
    EXPECT_TRUE(errors.texts.empty());
}

TEST_F(CompactionTest, CloseWithoutCompactionTouchesNoFile) {
    StoreRow();
    EXPECT_EQ(db.CloseDBFile(0), 1);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(fs::exists(dir / "archive_back.mdb"));
    EXPECT_FALSE(fs::exists(dir / "archive_old.mdb"));
    ExpectArchiveWhole(path);
}

TEST_F(CompactionTest, EveryFailingFileStepLeavesTheArchiveInPlace) {
    StoreRow();
    // Closed first so that each case can reopen the archive itself.
    db.CloseDBFile(0);
    struct Case {
        const char* name;
        const char* failingStep; // "remove:<file>", "keep" or "rename"
    };
    const std::vector<Case> cases = {
        {"stale copy cannot be removed", "remove:archive_back.mdb"},
        {"old file cannot be removed", "remove:archive_old.mdb"},
        {"previous file cannot be kept", "keep"},
        {"copy cannot be renamed into place", "rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreated every round so the remove step has an _old file to act on.
        std::ofstream(dir / "archive_old.mdb") << "older";
        ASSERT_EQ(db.OpenDBFile(path.string(), CDBmemory::kArchiveTables), 1);
        CDBmemory::FileOps ops = CDBmemory::DefaultFileOps();
        const CDBmemory::FileOps real = ops;
        const std::string step = c.failingStep;
        // Each fake fails only its own step and otherwise calls the real operation.
        ops.remove = [&](const std::string& p) {
            if (step == "remove:" + fs::path(p).filename().string())
                return false;
            return real.remove(p);
        };
        ops.keep = [&](const std::string& a, const std::string& b) {
            return step != "keep" && real.keep(a, b);
        };
        ops.rename = [&](const std::string& a, const std::string& b) {
            return step != "rename" && real.rename(a, b);
        };
        db.SetFileOps(ops);
        EXPECT_EQ(db.CloseDBFile(1), 0);
        EXPECT_FALSE(db.IsOpen());
        // Whichever step fails, the archive still opens and holds its row.
        ExpectArchiveWhole(path);
        // In the remove:archive_back.mdb case the fake refuses that removal, so the copy's absence
        // is not checked.
        if (step != "remove:archive_back.mdb") {
            EXPECT_FALSE(fs::exists(dir / "archive_back.mdb")) << "no copy is left behind";
        }
        // The fakes refer to this round's step and real, so the real operations are put back
        // before those locals end.
        db.SetFileOps(real);
    }
    EXPECT_TRUE(errors.texts.empty()) << "a failed compaction shows nothing";
}

TEST_F(TempDirTest, CompanionNamesComeFromTheFileNameOnly) {
    struct Case {
        const char* file;
        const char* back;
        const char* old;
    };
    // Companion names take the file's stem, add _back or _old, and end in .mdb even for store.db,
    // in the file's own directory. The dot in v1.2 is not taken for an extension.
    const std::vector<Case> cases = {
        {"archive.mdb", "archive_back.mdb", "archive_old.mdb"},
        {"archive", "archive_back.mdb", "archive_old.mdb"},
        {"v1.2/archive", "v1.2/archive_back.mdb", "v1.2/archive_old.mdb"},
        {"v1.2/store.db", "v1.2/store_back.mdb", "v1.2/store_old.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        fs::create_directories(file.parent_path());
        MakeShipped(file, "archive");
        std::vector<std::string> names;
        CDBmemory::FileOps ops = CDBmemory::DefaultFileOps();
        const CDBmemory::FileOps real = ops;
        ops.remove = [&](const std::string& p) {
            names.push_back("remove " + p);
            return real.remove(p);
        };
        ops.keep = [&](const std::string& a, const std::string& b) {
            names.push_back("keep " + a + " " + b);
            return real.keep(a, b);
        };
        ops.rename = [&](const std::string& a, const std::string& b) {
            names.push_back("rename " + a + " " + b);
            return real.rename(a, b);
        };
        CDBmemory db;
        ASSERT_EQ(db.OpenDBFile(file.string(), CDBmemory::kArchiveTables), 1);
        db.SetFileOps(ops);
        ASSERT_EQ(db.CloseDBFile(1), 1);
        const std::string back = (dir / c.back).string(), old = (dir / c.old).string();
        // Expected order: clear a stale copy, clear the old file, keep the archive as old, then
        // rename the compacted copy over the archive.
        EXPECT_EQ(names, (std::vector<std::string>{"remove " + back, "remove " + old,
                                                   "keep " + file.string() + " " + old,
                                                   "rename " + back + " " + file.string()}));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(fs::exists(old));
    }
}
} // namespace
