/*
 * Checks the application log, the per-thread interface language and the string tables behind it.
 * The log tests point a CBaseApp's data folder and name at a per-test temporary folder, then read
 * back the file it writes and match each line against a time-stamped pattern. The text tests
 * switch the calling thread's language with SetThreadUiLanguage and compare the texts they look
 * up. That choice outlasts a test on the same thread, so the tests that change it end in English.
 * The StringTable tests give texts to Parse and check both the parsed values and the error naming
 * the faulty line.
 */
#include "app/core/BaseApp.h"
#include "app/core/StringTable.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {
namespace fs = std::filesystem;

// Reads the whole file as text; a file that cannot be opened supplies no characters, so the result
// is an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    // Each test gets its own folder named after the test. It is emptied first so files left by an
    // earlier run cannot satisfy the checks, and TearDown removes it.
    void SetUp() override {
        // Tests run in parallel processes: one folder per test.
        dir = fs::path(::testing::TempDir()) /
              ("orx_log_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The first block shows that lines are dropped while logging is off and written once it is on. The
// second block, a new CBaseApp on the same folder, must leave only its own line, so enabling the
// log on a new run starts the file empty.
TEST_F(LogTest, WritesStampedLinesOnlyWhileOnAndEmptiesOnNewRun) {
    {
        CBaseApp app;
        app.AppDataPath = dir.string() + "/";
        app.m_strAppName = "ORX";
        app.WriteLog("before start-up");
        EXPECT_FALSE(fs::exists(dir / "ORX.log")) << "a line while logging is off creates nothing";
        app.EnableLog(true);
        app.WriteLog("CBaseApp::InitInstance() first run");
        // The date and time matched below take 19 characters, plus one blank, so 20; the text
        // "CBaseApp::InitInstance() first run" is 34; one newline ends it. All 55 bytes must be on
        // disk while the app still exists.
        EXPECT_EQ(ReadAll(dir / "ORX.log").size(), 20u + 34u + 1u) << "flushed at once";
        app.WriteLog("second line");
    }
    {
        CBaseApp app;
        app.AppDataPath = dir.string() + "/";
        app.m_strAppName = "ORX";
        app.EnableLog(true);
        app.WriteLog("CBaseApp::InitInstance() second run");
    }
    // regex_match covers the whole text, so any line kept from the first run makes it fail.
    const std::string log = ReadAll(dir / "ORX.log");
    EXPECT_TRUE(std::regex_match(
        log,
        std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d CBaseApp::InitInstance\(\) second run\n)")))
        << log;
}

// The log's folder does not exist when logging is turned on, so the first line cannot open the
// file; a later line must open it once the folder exists.
TEST_F(LogTest, UnopenableLogIsRetriedByLaterLines) {
    CBaseApp app;
    app.AppDataPath = (dir / "later").string() + "/";
    app.m_strAppName = "ORX";
    app.EnableLog(true);
    app.WriteLog("lost");
    fs::create_directories(dir / "later");
    app.WriteLog("kept");
    EXPECT_NE(ReadAll(dir / "later" / "ORX.log").find(" kept\n"), std::string::npos);
}

// Workers log while the interface thread does: the first lines race to open
// the log, and every line of every thread is kept whole, none twice.
TEST_F(LogTest, ThreadsLoggingAtOnceKeepEveryLineWhole) {
    CBaseApp app;
    app.AppDataPath = dir.string() + "/";
    app.m_strAppName = "ORX";
    app.EnableLog(true);
    constexpr int kThreads = 8, kLines = 50;
    // The latch holds every worker until all eight have arrived, so their first lines reach
    // WriteLog together and race to open the file.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kLines; ++i)
                app.WriteLog("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (std::thread& t : threads)
        t.join();
    std::istringstream log(ReadAll(dir / "ORX.log"));
    std::set<std::string> seen;
    const std::regex line(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d (thread \d+ line \d+))");
    std::smatch m;
    for (std::string text; std::getline(log, text);) {
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        // A line cut short or merged with another fails the whole-line match; a line written twice
        // fails the insert into the set.
        EXPECT_TRUE(seen.insert(m[1]).second) << text;
    }
    // 8 threads times 50 lines give 400 distinct lines, so none was lost.
    EXPECT_EQ(seen.size(), std::size_t(kThreads * kLines));
}

// Setting m_wLangId and calling SetUILanguage switches this thread to Italian, while a thread
// started afterwards still gets English. An id with no text gives an empty string.
TEST(UiText, LanguageIsPerThreadAndMissingIdsAreEmpty) {
    CBaseApp app;
    app.m_wLangId = kLangItalian;
    app.SetUILanguage();
    EXPECT_EQ(app.LoadResString(112), "Apri file immagine");
    EXPECT_EQ(app.LoadResString(107), "Impossibile salvare il File: ");
    std::string other;
    std::thread([&] { other = LoadUiString(112); }).join();
    EXPECT_EQ(other, "Open Image file") << "a new thread starts in English";
    // m_wLangId is still Italian, yet after this call app.LoadResString answers in English, so its
    // lookups follow the calling thread's language.
    SetThreadUiLanguage(kLangEnglish);
    EXPECT_EQ(app.LoadResString(107), "Error saving File: ");
    EXPECT_EQ(app.LoadResString(116), "project file  (*.prj)");
    EXPECT_EQ(app.LoadResString(9999), "");
}

// What the writers below say when a write fails reaches the user in the
// interface's language; the system's reason stays as the system gives it.
TEST(UiText, WriteFailuresAreSaidInTheInterfacesLanguage) {
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_write_failure";
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    // The folder "a: b" is never created, so the write fails with ENOENT. Because the path itself
    // contains ": ", the reason must be found after the path and not at its first ": ".
    const std::string missing = (dir / "a: b" / "c.txt").string(); // a ": " in the path
    const std::string folder = (dir / "folder").string();
    std::string noFolder, notAFile;
    ASSERT_FALSE(WriteFileAtomically(missing, "x", &noFolder));
    ASSERT_FALSE(WriteFileAtomically(folder, "x", &notAFile));
    // said is the whole failure, reason the failure for a text that names the file.
    const struct {
        unsigned short language;
        std::string error, said, reason;
    } cases[] = {
        {kLangEnglish, noFolder, "Cannot write " + missing + ": " + std::strerror(ENOENT),
         std::strerror(ENOENT)},
        {kLangItalian, noFolder, "Impossibile scrivere " + missing + ": " + std::strerror(ENOENT),
         std::strerror(ENOENT)},
        {kLangEnglish, notAFile, "Cannot write " + folder + ": it is not a regular file",
         "it is not a regular file"},
        {kLangItalian, notAFile, "Impossibile scrivere " + folder + ": non è un file normale",
         "non è un file normale"},
        {kLangItalian, "cannot write " + folder, "Impossibile scrivere " + folder,
         "Impossibile scrivere " + folder},
        {kLangItalian, "disk full", "disk full", "disk full"},
    };
    // The first four cases translate a writer's message and keep the system's text. The last two
    // lack the writer's form and come back unchanged from both functions.
    for (const auto& c : cases) {
        SetThreadUiLanguage(c.language);
        EXPECT_EQ(UiWriteError(c.error), c.said) << c.error;
        EXPECT_EQ(UiWriteReason(c.error), c.reason) << c.error;
    }
    // The language stays set on this thread, so English is restored for the tests that follow.
    SetThreadUiLanguage(kLangEnglish);
    fs::remove_all(dir);
}

TEST(UiText, BothLanguagesHaveTheSameIds) {
    const std::string_view en = EmbeddedStringTable(kLangEnglish);
    const std::string_view it = EmbeddedStringTable(kLangItalian);
    StringTable english, italian;
    ASSERT_TRUE(english.Parse(en));
    ASSERT_TRUE(italian.Parse(it));
    EXPECT_EQ(english.Size(), italian.Size());
    // Beyond equal counts, every id from 0 to kMaxId must be present in both tables or in neither.
    for (unsigned id = 0; id <= StringTable::kMaxId; ++id)
        EXPECT_EQ(english.Has(id), italian.Has(id)) << id;
}

TEST(StringTable, ParsesEscapesAndRejectsFaultsWithTheirLine) {
    StringTable t;
    // The text mixes CR LF and LF line ends, a comment line, a blank line and a tab after id 8. It
    // decodes escapes for tab, newline, quote and backslash. The empty text of id 8 still counts
    // as present.
    ASSERT_TRUE(t.Parse("# comment\r\n\n7 \"a\\tb\\n\\\"q\\\" \\\\ \"\r\n8\t\"\"\n"));
    EXPECT_EQ(t.Get(7), "a\tb\n\"q\" \\ ");
    EXPECT_EQ(t.Get(8), "");
    EXPECT_TRUE(t.Has(8));

    // Each faulty text comes with the exact error Parse must report, with lines counted from 1.
    // The 70000 case shows that ids have an upper bound below that value.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"x \"a\"", "line 1: expected an id"},
        {"\n70000 \"a\"", "line 2: id out of range"},
        {"7\"a\"", "line 1: expected a blank after the id"},
        {"7 a", "line 1: expected a quoted text"},
        {"7 \"a", "line 1: unterminated text"},
        {"7 \"a\\", "line 1: unterminated escape"},
        {"7 \"\\q\"", "line 1: unknown escape \\q"},
        {"7 \"a\" b", "line 1: text after the closing quote"},
        {"7 \"a\"\n7 \"b\"", "line 2: id 7 appears twice"},
    };
    // Each table first holds a good entry, so the test shows that a refused Parse leaves the
    // earlier contents in place rather than emptying them.
    for (const auto& c : bad) {
        StringTable keep;
        ASSERT_TRUE(keep.Parse("1 \"kept\""));
        std::string error;
        EXPECT_FALSE(keep.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(keep.Get(1), "kept") << "a refused table leaves the old one";
    }
}
} // namespace
