#include "app/imaging/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orx_atomic_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Put(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static mode_t Mode(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename().string());
        return names;
    }

    fs::path dir;
};

// Writers that fill the temporary file the way the programs' writers do.
bool Fill(const std::string& temp, const std::string& text) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}
// Some libraries write a file of their own and rename it over the name given.
bool Recreate(const std::string& temp, const std::string& text) {
    ::unlink(temp.c_str());
    const std::string own = temp + ".own";
    return Fill(own, text) && ::rename(own.c_str(), temp.c_str()) == 0;
}

TEST_F(AtomicFileTest, ReplacingKeepsTheOldModeAndNewFilesFollowTheUmask) {
    const mode_t oldMask = ::umask(027);
    struct Case {
        const char* how;
        std::function<bool(const std::string&, const std::string&)> write;
    };
    const Case cases[] = {
        {"bytes", [](const std::string& path,
                     const std::string& text) { return WriteFileAtomically(path, text); }},
        {"writer by name",
         [](const std::string& path, const std::string& text) {
             std::string error;
             return WriteFileAtomicallyVia(
                 path, [&](const std::string& temp, std::string&) { return Fill(temp, text); },
                 error);
         }},
        {"writer making its own file",
         [](const std::string& path, const std::string& text) {
             std::string error;
             return WriteFileAtomicallyVia(
                 path, [&](const std::string& temp, std::string&) { return Recreate(temp, text); },
                 error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string kept = Put("kept.txt", "old", 0604);
        ASSERT_TRUE(c.write(kept, "new"));
        EXPECT_EQ(Read(kept), "new");
        EXPECT_EQ(Mode(kept), mode_t{0604});

        const std::string made = (dir / "made.txt").string();
        ASSERT_TRUE(c.write(made, "made"));
        EXPECT_EQ(Read(made), "made");
        EXPECT_EQ(Mode(made), mode_t{0640});
        EXPECT_EQ(Names(), (std::set<std::string>{"kept.txt", "made.txt"}));
        fs::remove(made);
    }
    ::umask(oldMask);
}

TEST_F(AtomicFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* how;
        std::function<bool(const std::string& temp, std::string& error)> write;
        const char* error; // what the caller is told, when the writer says it
    };
    const Case cases[] = {
        {"writer fails after writing half",
         [](const std::string& temp, std::string& error) {
             Fill(temp, "ha");
             error = "disk full";
             return false;
         },
         "disk full"},
        {"writer fails silently", [](const std::string&, std::string&) { return false; }, nullptr},
        {"temporary file gone before the rename",
         [](const std::string& temp, std::string&) { return ::unlink(temp.c_str()) == 0; },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string path = Put("report.docx", "old", 0600);
        std::string error;
        EXPECT_FALSE(WriteFileAtomicallyVia(path, c.write, error));
        EXPECT_FALSE(error.empty());
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(Mode(path), mode_t{0600});
        EXPECT_EQ(Names(), std::set<std::string>{"report.docx"});
    }
}

TEST_F(AtomicFileTest, ATargetThatIsNoFileIsRefusedBeforeAnythingIsWritten) {
    fs::create_directory(dir / "folder");
    bool called = false;
    std::string error;
    EXPECT_FALSE(WriteFileAtomicallyVia(
        (dir / "folder").string(), [&](const std::string&, std::string&) { return called = true; },
        error));
    EXPECT_FALSE(called);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(WriteFileAtomically("", "x", &error));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(Names(), std::set<std::string>{"folder"});
}

TEST_F(AtomicFileTest, ATemporaryFileNotCommittedIsRemoved) {
    const std::string path = Put("movie.avi", "old", 0644);
    std::string temp;
    {
        AtomicFileTemp file(path);
        ASSERT_TRUE(file.Ok()) << file.Error();
        temp = file.TempPath();
        EXPECT_EQ(fs::path(temp).parent_path(), dir)
            << "beside the target, so the rename stays in one file system";
        ASSERT_TRUE(Fill(temp, "half"));
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(Read(path), "old");
}

TEST_F(AtomicFileTest, ASetIsReplacedOnlyWhenEveryFileWasWritten) {
    const std::string a = Put("a.txt", "old a", 0644);
    fs::create_directory(dir / "b.txt");
    const AtomicFilePart parts[] = {{a, "new a"}, {(dir / "b.txt").string(), "new b"}};
    std::string error;
    EXPECT_FALSE(WriteFilesAtomically(parts, error));
    EXPECT_EQ(Read(a), "old a");
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt"}));

    fs::remove(dir / "b.txt");
    ASSERT_TRUE(WriteFilesAtomically(parts, error)) << error;
    EXPECT_EQ(Read(a), "new a");
    EXPECT_EQ(Read((dir / "b.txt").string()), "new b");
    EXPECT_EQ(Mode((dir / "b.txt").string()) & 0200, mode_t{0200});
}

// A file a library wrote beside the target under a name of its own.
TEST_F(AtomicFileTest, AFileWrittenBesideIsMovedIntoPlaceTheSameWay) {
    const std::string path = Put("archive.mdb", "old", 0600);
    const std::string copy = Put("archive_back.mdb", "compacted", 0644);
    std::string error;
    ASSERT_TRUE(MoveFileIntoPlace(copy, path, error)) << error;
    EXPECT_EQ(Read(path), "compacted");
    EXPECT_EQ(Mode(path), mode_t{0600});
    EXPECT_EQ(Names(), std::set<std::string>{"archive.mdb"});

    fs::create_directory(dir / "taken.mdb");
    Put("taken_back.mdb", "compacted", 0644);
    EXPECT_FALSE(
        MoveFileIntoPlace((dir / "taken_back.mdb").string(), (dir / "taken.mdb").string(), error));
    EXPECT_EQ(Names(), (std::set<std::string>{"archive.mdb", "taken.mdb"}));
}

} // namespace
