#include "app/imaging/AtomicFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    static struct stat Stat(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st;
    }
    static mode_t Mode(const std::string& path) { return Stat(path).st_mode & 07777; }
    std::set<std::string> Names(const fs::path& folder = {}) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.empty() ? dir : folder))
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

// The ways the programs write a whole file, for tests that hold for each.
struct Writer {
    const char* how;
    std::function<bool(const std::string& path, const std::string& text)> write;
};
const Writer kWriters[] = {
    {"bytes", [](const std::string& path,
                 const std::string& text) { return WriteFileAtomically(path, text); }},
    {"writer by name",
     [](const std::string& path, const std::string& text) {
         std::string error;
         return WriteFileAtomicallyVia(
             path, [&](const std::string& temp, std::string&) { return Fill(temp, text); }, error);
     }},
    {"set of files",
     [](const std::string& path, const std::string& text) {
         const AtomicFilePart parts[] = {{path, text}};
         std::string error;
         return WriteFilesAtomically(parts, error);
     }},
    // Not flushed to the disk, but replaced whole all the same.
    {"scratch file",
     [](const std::string& path, const std::string& text) {
         std::string error;
         return WriteScratchFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size(), error);
     }},
};

TEST_F(AtomicFileTest, ReplacingKeepsTheOldModeAndNewFilesFollowTheUmask) {
    const mode_t oldMask = ::umask(027);
    std::vector<Writer> cases(std::begin(kWriters), std::end(kWriters));
    cases.push_back(
        {"writer making its own file", [](const std::string& path, const std::string& text) {
             std::string error;
             return WriteFileAtomicallyVia(
                 path, [&](const std::string& temp, std::string&) { return Recreate(temp, text); },
                 error);
         }});
    for (const Writer& c : cases) {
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

// A set whose second rename fails (a target that became a mount point, a
// share that went away) is left as it was: a camera copy and its analysis go
// in together or not at all.
TEST_F(AtomicFileTest, ASetWhoseSecondTargetCannotBeReplacedKeepsTheOldOnes) {
    static std::string refused;
    struct RenameRefusing {
        RenameCall before = SetRenameCall([](const char* from, const char* to) {
            if (refused == to) {
                errno = EBUSY;
                return -1;
            }
            return ::rename(from, to);
        });
        ~RenameRefusing() { SetRenameCall(before); }
    } seam;
    const std::string jpg = (dir / "copy.jpg").string();
    const std::string zyk = (dir / "copy.zyk").string();
    refused = zyk;
    const AtomicFilePart parts[] = {{jpg, "new jpg"}, {zyk, "new zyk"}};
    for (const bool firstExists : {true, false}) {
        SCOPED_TRACE(firstExists ? "first file replaced" : "first file new");
        fs::remove(jpg);
        if (firstExists)
            Put("copy.jpg", "old jpg", 0640);
        const ino_t inode = Stat(jpg).st_ino;
        Put("copy.zyk", "old zyk", 0644);
        std::string error;
        EXPECT_FALSE(WriteFilesAtomically(parts, error));
        EXPECT_NE(error.find(zyk + ": " + std::strerror(EBUSY)), std::string::npos) << error;
        if (firstExists) {
            EXPECT_EQ(Read(jpg), "old jpg");
            EXPECT_EQ(Stat(jpg).st_ino, inode) << "the same file back, not a copy";
            EXPECT_EQ(Mode(jpg), mode_t{0640});
        }
        EXPECT_EQ(fs::exists(jpg), firstExists);
        EXPECT_EQ(Read(zyk), "old zyk");
        const std::set<std::string> left = firstExists
                                               ? std::set<std::string>{"copy.jpg", "copy.zyk"}
                                               : std::set<std::string>{"copy.zyk"};
        EXPECT_EQ(Names(), left);
    }
    refused.clear();
    std::string error;
    ASSERT_TRUE(WriteFilesAtomically(parts, error)) << error;
    EXPECT_EQ(Read(jpg), "new jpg");
    EXPECT_EQ(Read(zyk), "new zyk");
    EXPECT_EQ(Names(), (std::set<std::string>{"copy.jpg", "copy.zyk"}));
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

// A project kept in a shared or synced folder and reached through a link:
// the file the link names gets the new content, in its own folder, and the
// link stays a link.
TEST_F(AtomicFileTest, ALinkedFileIsReplacedWhereItIsAndTheLinkStays) {
    fs::create_directories(dir / "synced");
    fs::create_directories(dir / "work");
    const std::string synced = (dir / "synced" / "site.prj").string();
    const std::string link = (dir / "work" / "site.prj").string();
    const std::string chained = (dir / "work" / "again.prj").string();
    struct Case {
        const char* how;
        std::string path;     // what the program is asked to write
        std::string siteLink; // where work/site.prj points
        std::string pathLink; // where the path points, kept as it was
    };
    const Case cases[] = {
        {"relative link", link, "../synced/site.prj", "../synced/site.prj"},
        {"absolute link", link, synced, synced},
        {"link to a link", chained, "../synced/site.prj", "site.prj"},
    };
    for (const Writer& w : kWriters)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.how) + ", " + c.how);
            fs::remove(link);
            fs::remove(chained);
            Put("synced/site.prj", "old", 0640);
            fs::create_symlink(c.siteLink, link);
            fs::create_symlink("site.prj", chained);
            ASSERT_TRUE(w.write(c.path, "new"));
            EXPECT_EQ(Read(synced), "new");
            EXPECT_EQ(Mode(synced), mode_t{0640});
            ASSERT_TRUE(fs::is_symlink(c.path));
            EXPECT_EQ(fs::read_symlink(c.path).string(), c.pathLink);
            EXPECT_EQ(Names(dir / "synced"), std::set<std::string>{"site.prj"});
            EXPECT_EQ(Names(dir / "work"), (std::set<std::string>{"again.prj", "site.prj"}));
        }

    // The temporary file is made beside the file replaced, so the rename
    // stays in that file system; a failure leaves both as they were.
    {
        AtomicFileTemp file(link);
        ASSERT_TRUE(file.Ok()) << file.Error();
        EXPECT_TRUE(fs::equivalent(fs::path(file.TempPath()).parent_path(), dir / "synced"))
            << file.TempPath();
        EXPECT_EQ(file.Path(), link);
    }
    std::string error;
    EXPECT_FALSE(WriteFileAtomicallyVia(
        link, [](const std::string&, std::string& why) { return why = "disk full", false; },
        error));
    EXPECT_EQ(error, "disk full");
    EXPECT_EQ(Read(synced), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(dir / "synced"), std::set<std::string>{"site.prj"});

    // A link to a file not there yet makes that file; one that leads only to
    // links, or to a folder, is refused.
    fs::remove(synced);
    ASSERT_TRUE(WriteFileAtomically(link, "made"));
    EXPECT_EQ(Read(synced), "made");
    EXPECT_TRUE(fs::is_symlink(link));
    fs::create_symlink("loop_b", dir / "loop_a");
    fs::create_symlink("loop_a", dir / "loop_b");
    EXPECT_FALSE(WriteFileAtomically((dir / "loop_a").string(), "x", &error));
    EXPECT_NE(error.find(std::strerror(ELOOP)), std::string::npos) << error;
    fs::create_symlink("synced", dir / "folder_link");
    EXPECT_FALSE(WriteFileAtomically((dir / "folder_link").string(), "x", &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "synced"));
}

// Members of a shared project's group keep their write access: the new file
// has the old one's group and owner as well as its mode.
TEST_F(AtomicFileTest, ReplacingKeepsTheOldOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user and group";
    const uid_t owner = 4321;
    const gid_t group = 8765;
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.how);
        const std::string path = Put("team.prj", "old", 0664);
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 02664), 0) << "the set-group bit too";
        ASSERT_TRUE(w.write(path, "new"));
        EXPECT_EQ(Read(path), "new");
        const struct stat st = Stat(path);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, mode_t{02664});
        fs::remove(path);
    }
    // A new file is the writer's own.
    ASSERT_TRUE(WriteFileAtomically((dir / "new.prj").string(), "made"));
    EXPECT_EQ(Stat((dir / "new.prj").string()).st_uid, ::geteuid());
    EXPECT_EQ(Stat((dir / "new.prj").string()).st_gid, ::getegid());
}

// The temporary name fits in the folder however long the target's name is,
// up to the longest a file system allows, and never cuts a character.
TEST_F(AtomicFileTest, FilesWithTheLongestNamesAreSaved) {
    std::string accented;
    for (int i = 0; i < 125; ++i)
        accented += "\xC3\xA8"; // e grave, two bytes
    const std::string names[] = {std::string(246, 'a') + ".prj", std::string(255, 'b'), accented,
                                 "x" + accented};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string path = Put(name, "old", 0644);
        ASSERT_EQ(Read(path), "old") << "the name itself must fit";
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(w.how);
            ASSERT_TRUE(w.write(path, w.how));
            EXPECT_EQ(Read(path), w.how);
        }
        AtomicFileTemp file(path);
        ASSERT_TRUE(file.Ok()) << file.Error();
        const std::string temp = fs::path(file.TempPath()).filename().string();
        EXPECT_LE(temp.size(), 255u);
        const std::string kept = temp.substr(0, temp.size() - 7);
        EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << "named after the target";
        EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80)
            << "cut at a character's start";
        file.Discard();
        EXPECT_EQ(Names(), std::set<std::string>{name});
        fs::remove(path);
    }
}

} // namespace

namespace {

// Counts the folders flushed, on any thread.
std::atomic<int> g_foldersFlushed{0};

struct FolderFlushCounting {
    FolderFlushCall before = SetFolderFlushCall([](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            ++g_foldersFlushed;
        return 0;
    });
    ~FolderFlushCounting() { SetFolderFlushCall(before); }
};

} // namespace

// Many files into two folders: each folder is flushed once, when the scope
// ends, and not before; each file is whole and in place as soon as it is
// written. Without a scope every file flushes its folder.
TEST_F(AtomicFileTest, AFolderFlushAtEndFlushesEachFolderOnceWhenItEnds) {
    FolderFlushCounting seam;
    fs::create_directories(dir / "sub");
    g_foldersFlushed = 0;
    {
        FolderFlushAtEnd folders;
        for (int i = 0; i < 5; ++i) {
            for (const fs::path& folder : {dir, dir / "sub"}) {
                const std::string path = (folder / ("f" + std::to_string(i))).string();
                std::string error;
                ASSERT_TRUE(WriteFileAtomically(path, "text " + std::to_string(i), &error))
                    << error;
                EXPECT_EQ(Read(path), "text " + std::to_string(i));
            }
        }
        EXPECT_EQ(g_foldersFlushed, 0);
        {
            // A scope inside another keeps its own folders.
            FolderFlushAtEnd inner;
            std::string error;
            ASSERT_TRUE(WriteFileAtomically((dir / "inner").string(), "x", &error)) << error;
        }
        EXPECT_EQ(g_foldersFlushed, 1);
    }
    EXPECT_EQ(g_foldersFlushed, 3);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((dir / "f0").string(), "again", &error)) << error;
    ASSERT_TRUE(WriteFileAtomically((dir / "sub" / "f0").string(), "again", &error)) << error;
    EXPECT_EQ(g_foldersFlushed, 5);
    EXPECT_EQ(Names(), (std::set<std::string>{"f0", "f1", "f2", "f3", "f4", "inner", "sub"}));
}

namespace {

int OpenFiles() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

} // namespace

// Every way of writing, over an old file and a new one, leaves no file open
// and nothing beside the target.
TEST_F(AtomicFileTest, WritingLeavesNoFileOpenAndNothingBeside) {
    const std::string old = Put("old", "old", 0644);
    const int open = OpenFiles();
    for (const Writer& writer : kWriters) {
        const std::string fresh = (dir / "fresh").string();
        for (const std::string& path : {old, fresh}) {
            ASSERT_TRUE(writer.write(path, writer.how)) << writer.how;
            EXPECT_EQ(Read(path), writer.how);
        }
        EXPECT_EQ(OpenFiles(), open) << writer.how;
        EXPECT_EQ(Names(), (std::set<std::string>{"old", "fresh"})) << writer.how;
        fs::remove(fresh);
    }
}
