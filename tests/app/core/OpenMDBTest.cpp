/*
 * Checks how CBaseApp::OpenMDB opens an archive database and a data database in the app's folder,
 * what it logs at each step, and when it shows a message. It also checks that CloseMDB compacts
 * the archive only while both are open. Each case builds a folder with the files it needs, runs a
 * fresh app with logging on, and compares the log's lines, stripped of their time stamps, with the
 * expected ones. The cases show that the data file is tried only after the archive opens, and that
 * m_bOrxDB is true only when both open.
 */
#include "app/core/BaseApp.h"

#include "energy/model/AuditDatabaseFixture.h"
#include "support/MessageBoxes.h"

#include <regex>

namespace {
using namespace audit_test;

// The log's lines without their time stamps.
std::vector<std::string> LogLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() > 20 ? line.substr(20) : line);
    return lines;
}

TEST_F(TempDirTest, OpenMDBOpensWhatIsThereAndLogsEachStep) {
    struct Case {
        const char* name;
        bool archive;
        const char* dataContent; // nullptr: no file; "" the shipped database
        bool orxDB;
        bool archiveOpen;
        std::vector<std::string> log; // {a} and {d} stand for the two paths
    };
    const std::vector<Case> cases = {
        {"both",
         true,
         "",
         true,
         true,
         {"CBaseApp::OpenMDB()", "CBaseApp::OpenMDB() DBmem.OpenDBFile: {a} >> ret=1",
          "CBaseApp::OpenMDB() DBtab.OpenDBFile: {d} >> ret=1"}},
        {"archive only",
         true,
         nullptr,
         false,
         true,
         {"CBaseApp::OpenMDB()", "CBaseApp::OpenMDB() DBmem.OpenDBFile: {a} >> ret=1",
          "CBaseApp::OpenMDB() OpenDBFile: {d} NOT FOUND"}},
        {"data not a database",
         true,
         "not a database at all",
         false,
         true,
         {"CBaseApp::OpenMDB()", "CBaseApp::OpenMDB() DBmem.OpenDBFile: {a} >> ret=1",
          "CBaseApp::OpenMDB() OpenDBFile: {d} NOT FOUND"}},
        {"neither",
         false,
         nullptr,
         false,
         false,
         {"CBaseApp::OpenMDB()", "CBaseApp::OpenMDB() OpenDBFile: {a} NOT FOUND"}},
        {"data only",
         false,
         "",
         false,
         false,
         {"CBaseApp::OpenMDB()", "CBaseApp::OpenMDB() OpenDBFile: {a} NOT FOUND"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directories(folder);
        const std::string a = (folder / "archive.mdb").string();
        const std::string d = (folder / "data.mdb").string();
        if (c.archive)
            MakeShipped(a, "archive");
        // An empty text asks for the shipped data database; any other text is written as the
        // file's contents, so that file is not a database.
        if (c.dataContent && !*c.dataContent)
            MakeShipped(d, "data");
        else if (c.dataContent)
            std::ofstream(d) << c.dataContent;
        Boxes boxes;
        {
            CBaseApp app;
            app.AppDataPath = folder.string() + "/";
            app.m_strAppName = "T";
            app.EnableLog(true);
            // The result and m_bOrxDB must agree, and DBtab is open in exactly the cases where
            // both files opened.
            EXPECT_EQ(app.OpenMDB(), c.orxDB);
            EXPECT_EQ(app.m_bOrxDB, c.orxDB);
            EXPECT_EQ(app.DBmem->IsOpen(), c.archiveOpen);
            EXPECT_EQ(app.DBtab->IsOpen(), c.orxDB);
            // The log is closed here, before its file is read below.
            app.CloseLog();
        }
        std::vector<std::string> expected;
        for (std::string line : c.log) {
            line = std::regex_replace(line, std::regex("\\{a\\}"), a);
            expected.push_back(std::regex_replace(line, std::regex("\\{d\\}"), d));
        }
        EXPECT_EQ(LogLines(folder / "T.log"), expected);
        // Where a case supplies no archive, the archive path must still not exist after OpenMDB.
        EXPECT_FALSE(c.archive ? false : fs::exists(a)) << "the program creates no database";
        // Only a file that is there but cannot be opened is worth a message.
        EXPECT_EQ(boxes.texts.size(), c.dataContent && *c.dataContent ? 1u : 0u);
    }
}

TEST_F(TempDirTest, CloseMDBCompactsTheArchiveOnlyWhileBothAreOpen) {
    MakeShipped(dir / "archive.mdb", "archive");
    MakeShipped(dir / "data.mdb", "data");
    CBaseApp app;
    app.AppDataPath = dir.string() + "/";
    ASSERT_TRUE(app.OpenMDB());
    app.CloseMDB();
    EXPECT_FALSE(app.m_bOrxDB);
    EXPECT_FALSE(app.DBmem->IsOpen());
    EXPECT_FALSE(app.DBtab->IsOpen());
    // Closing with both open leaves archive_old.mdb beside the archive; no such file appears for
    // the data database.
    EXPECT_TRUE(fs::exists(dir / "archive_old.mdb"));
    EXPECT_FALSE(fs::exists(dir / "data_old.mdb")) << "the reference data are not compacted";

    fs::remove(dir / "data.mdb");
    // The first close's archive_old.mdb is removed so the check below sees only what the second
    // close does. With data.mdb gone, OpenMDB fails, and that close must leave no archive_old.mdb.
    fs::remove(dir / "archive_old.mdb");
    ASSERT_FALSE(app.OpenMDB());
    app.CloseMDB();
    EXPECT_FALSE(fs::exists(dir / "archive_old.mdb"));
}
} // namespace
