/*
 * Tests for the app's project commands (loading, opening, saving under a name, closing, leaving)
 * and for CloseAllDocuments, run against fake windows and scripted message boxes. Each
 * ProjectCommands test gets its own temp folder with a "pal" subfolder, a fresh Project on theApp
 * and cleared FakeWindows callbacks. The dialog callbacks on FakeWindows stand in for the
 * file-name prompt. Boxes objects supply the answers in order and record each box's text and
 * flags. Most tests run a table of cases in a loop, and SCOPED_TRACE names the case that failed.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/Project.h"
#include "support/FakeAppWindows.h"
#include "support/KeptAppConfig.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

// A ClosingDocument whose title, modified flag and save outcome are fixed at construction; it
// counts save attempts and records whether it was closed, so a test can tell a skipped save from a
// failed one.
struct FakeDocument : ClosingDocument {
    FakeDocument(std::string name, bool changed, bool saved = true)
        : title(std::move(name)), modified(changed), saves(saved) {}
    std::string GetTitle() const override { return title; }
    bool IsModified() const override { return modified; }
    bool DoFileSave() override {
        ++saveCalls;
        return saves;
    }
    void OnCloseDocument() override { closed = true; }
    std::string title;
    bool modified, saves;
    int saveCalls = 0;
    bool closed = false;
};

// a.jpg is unmodified and is never asked about, while b.jpg and d.jpg are. For example, "cancel at
// the second" answers Yes for b (one save), then Cancel for d (no save), so the result is false
// and nothing closes. "a save that fails" answers No, then Yes, and d's save returns false, which
// also leaves all three open.
TEST(CloseAllDocuments, AsksOnceForEachModifiedImageBeforeClosingAny) {
    const struct {
        const char* what;
        std::vector<int> answers; // for b.jpg, then d.jpg
        bool dSaves;
        bool result;
        int bSaves, dSavesCalled;
        std::size_t questions;
    } cases[] = {
        {"save both", {IDYES, IDYES}, true, true, 1, 1, 2},
        {"discard both", {IDNO, IDNO}, true, true, 0, 0, 2},
        {"cancel at the first", {IDCANCEL}, true, false, 0, 0, 1},
        {"cancel at the second", {IDYES, IDCANCEL}, true, false, 1, 0, 2},
        {"a save that fails keeps all open", {IDNO, IDYES}, false, false, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument a("a.jpg", false), b("b.jpg", true), d("d.jpg", true, c.dSaves);
        ClosingDocument* docs[] = {&a, &b, &d};
        Boxes boxes(c.answers);
        EXPECT_EQ(CloseAllDocuments(docs), c.result);
        ASSERT_EQ(boxes.texts.size(), c.questions);
        // The first question is always about b.jpg, because a.jpg comes first but is unmodified
        // and is skipped.
        EXPECT_EQ(boxes.texts[0], "Save changes to b.jpg?");
        EXPECT_EQ(b.saveCalls, c.bSaves);
        EXPECT_EQ(d.saveCalls, c.dSavesCalled);
        // Every document, the unmodified one included, is closed exactly when the whole call
        // succeeds, so no document closes until all answers and saves are done.
        for (const FakeDocument* doc : {&a, &b, &d})
            EXPECT_EQ(doc->closed, c.result) << doc->title;
    }
    // Nothing open: nothing asked.
    Boxes boxes;
    // An empty list succeeds without showing any box.
    EXPECT_TRUE(CloseAllDocuments({}));
    EXPECT_TRUE(boxes.texts.empty());
}

class ProjectCommands : public ::testing::Test {
protected:
    // The folder is named after the running test so tests never share files, and it is wiped first
    // so leftovers from an earlier run cannot change results.
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_prj_cmd_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "pal");
        theApp.m_project = std::make_shared<Project>();
        theApp.m_palFolder = (dir / "pal").string() + "/";
        theApp.m_palNumColors = 256;
        theApp.m_palName = "palette_01";
        // The trailing slash is kept because this string is what the save dialog is offered as a
        // starting path (checked in the save-as test).
        theApp.m_prjFolder = dir.string() + "/";
        theApp.m_project->New();
        // Clears callbacks that an earlier test may have installed on the shared fake windows.
        FakeWindows() = {};
    }
    void TearDown() override {
        FakeWindows() = {};
        theApp.m_project.reset();
        // Restores English because one test switches the thread to Italian and later tests compare
        // English texts.
        SetThreadUiLanguage(kLangEnglish);
    }
    // Creates a one-byte file in the test folder so the path exists when added to a project, and
    // returns its full path.
    std::string Touch(const std::string& name) {
        const std::string p = (dir / name).string();
        std::ofstream(p) << "x";
        return p;
    }
    KeptAppConfig m_kept;
    fs::path dir;
};

// Each case saves a project with one kept file plus some files deleted before loading. For
// example, 3 missing files with a 255-colour palette give the palette message first, then the
// count. In every case the loaded project ends with 1 file and 256 colours.
TEST_F(ProjectCommands, LoadingDropsMissingFilesAndMendsThePaletteWithMessages) {
    const struct {
        int missing;
        int paletteCount;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 256, {}},
        {1, 256, {"File not found, removed from Project"}},
        {3, 255, {"Setting Project with default Palette", "Removed 3 file not found from Project"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        Project prj;
        prj.New();
        prj.AddFile(Touch("kept.jpg"));
        for (int i = 0; i < c.missing; ++i)
            ASSERT_TRUE(prj.AddFile(Touch("gone" + std::to_string(i) + ".jpg")));
        // The colours are zeroed; only the count passed with them varies between cases.
        std::array<RGBQUAD, 256> colours{};
        prj.SetPalette(colours.data(), c.paletteCount);
        prj.SetPaletteName("iron");
        const std::string path = (dir / "site.prj").string();
        ASSERT_TRUE(prj.Save(path));
        // The files are deleted only after the save, so they are stored in the project but missing
        // when it loads.
        for (int i = 0; i < c.missing; ++i)
            fs::remove(dir / ("gone" + std::to_string(i) + ".jpg"));
        int refreshed = 0;
        // The project pane must be refreshed exactly once per load.
        FakeWindows().refreshProjectPane = [&] { ++refreshed; };
        Boxes boxes;
        theApp.LoadProject(path);
        EXPECT_EQ(boxes.texts, c.expected);
        EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
        EXPECT_EQ(theApp.m_project->GetPaletteCount(), 256);
        EXPECT_EQ(theApp.m_lastProject, path);
        EXPECT_EQ(refreshed, 1);
        FakeWindows().refreshProjectPane = nullptr;
    }
    // A file that is no project leaves the open one as it was.
    const std::string junk = Touch("junk.prj");
    Boxes boxes;
    theApp.LoadProject(junk);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    EXPECT_EQ(theApp.m_project->GetPath(), (dir / "site.prj").string());
}

// File > Open Project: a file that is no project is said with its path and
// stays out of the recent list; only a project that loaded goes in.
TEST_F(ProjectCommands, OpenProjectSaysAnUnreadableFileAndListsOnlyWhatLoaded) {
    CMultiDocTemplate docs(85);
    // OnProjectOpen records into this template's recent-file list; the pointer is cleared at the
    // end because the template is local to this test.
    theApp.m_pDocTemplate = &docs;
    Project good;
    good.New();
    std::array<RGBQUAD, 256> colours{};
    good.SetPalette(colours.data(), 256);
    good.SetPaletteName("iron");
    good.AddFile(Touch("wall.jpg"));
    const std::string goodPath = (dir / "good.prj").string();
    ASSERT_TRUE(good.Save(goodPath));
    // A zero-length file is one of the unreadable cases, alongside the one-byte junk file.
    const std::string empty = (dir / "x.prj").string();
    std::ofstream(empty).close();

    const struct {
        std::string path;
        bool loads;
    } cases[] = {{empty, false}, {Touch("junk.prj"), false}, {goodPath, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string lastBefore = theApp.m_lastProject;
        // The fake checks that it was asked for a file to open and answers with this case's path.
        FakeWindows().promptProjectFileName = [&](std::string& path, bool open) {
            EXPECT_TRUE(open);
            path = c.path;
            return true;
        };
        Boxes boxes;
        theApp.OnProjectOpen();
        const auto& recent = docs.RecentFiles().Entries();
        const bool listed = std::find(recent.begin(), recent.end(), c.path) != recent.end();
        EXPECT_EQ(listed, c.loads);
        if (c.loads) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(theApp.m_project->GetPath(), c.path);
            EXPECT_EQ(theApp.m_lastProject, c.path);
        } else {
            ASSERT_EQ(boxes.texts.size(), 1u);
            // rfind with position 0 is a starts-with check; the box may add more text after the
            // path.
            EXPECT_EQ(boxes.texts[0].rfind("Error opening file: [" + c.path + "]", 0), 0u);
            EXPECT_EQ(theApp.m_lastProject, lastBefore);
        }
    }
    theApp.m_pDocTemplate = nullptr;
}

// The first save has no path, so the dialog is asked and offered m_prjFolder. Saving again to the
// same path keeps the id. Saving to ONE.prj, which differs only in case, counts as another name
// and gets a new 40-character id.
TEST_F(ProjectCommands, SavingUnderAnotherNameGivesANewIdAndAFailedWriteIsSaid) {
    Project& prj = *theApp.m_project;
    prj.AddFile(Touch("a.jpg"));
    const std::string first = (dir / "one.prj").string();
    std::vector<std::string> proposed;
    std::string answer = first;
    FakeWindows().promptProjectFileName = [&](std::string& path, bool open) {
        EXPECT_FALSE(open);
        proposed.push_back(path);
        path = answer;
        // An empty answer makes the fake dialog report a cancel.
        return !answer.empty();
    };
    Boxes boxes;
    ASSERT_TRUE(theApp.DoSaveProject({}));
    const std::string id = prj.GetId();
    EXPECT_EQ(proposed, std::vector<std::string>{dir.string() + "/"});
    ASSERT_TRUE(theApp.DoSaveProject(first));
    EXPECT_EQ(prj.GetId(), id);
    ASSERT_TRUE(theApp.DoSaveProject((dir / "ONE.prj").string()));
    EXPECT_NE(prj.GetId(), id);
    EXPECT_EQ(prj.GetId().size(), 40u);

    answer.clear(); // cancelled: nothing changes
    // A cancelled dialog returns false without any message.
    EXPECT_FALSE(theApp.DoSaveProject({}));
    EXPECT_TRUE(boxes.texts.empty());

    // The folder does not exist, so the write fails with ENOENT. The box starts with the path on
    // its own line and contains the system error text.
    const std::string unwritable = (dir / "no such folder" / "x.prj").string();
    EXPECT_FALSE(theApp.DoSaveProject(unwritable));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error saving File: " + unwritable + "\n", 0), 0u);
    EXPECT_NE(boxes.texts[0].find(std::strerror(ENOENT)), std::string::npos) << boxes.texts[0];
}

// Both closes run with a dialog that would count any prompt, so asked staying 0 shows neither case
// asks for a name.
TEST_F(ProjectCommands, ClosingSavesWhatIsWorthSavingThenEmptiesTheProject) {
    int asked = 0;
    FakeWindows().promptProjectFileName = [&](std::string&, bool) {
        ++asked;
        return false;
    };
    Boxes boxes;
    // Unnamed and empty: nothing written, nothing asked.
    theApp.OnProjectClose();
    EXPECT_EQ(asked, 0);
    // Named, even empty: written back, nothing asked.
    const std::string path = (dir / "named.prj").string();
    ASSERT_TRUE(theApp.m_project->Save(path));
    theApp.m_project->SetNotes("walls");
    EXPECT_TRUE(theApp.OnProjectClose());
    EXPECT_EQ(asked, 0);
    // Reloading from disk proves the notes set after the first save were written back on close.
    Project back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_EQ(back.GetNotes(), "walls");
    // After closing, the app's project has no path.
    EXPECT_TRUE(theApp.m_project->GetPath().empty());
    EXPECT_TRUE(boxes.texts.empty());
}

// A project on a read-only share or a CD: unchanged, it is left without a
// write (the file keeps its inode and time) and without a word; changed, a
// write that fails (here its folder is gone, which holds as root too) says
// the file and the reason and lets the user go on without it or cancel.
TEST_F(ProjectCommands, ReadOnlyProjectIsLeftUnwrittenOrWithTheUsersLeave) {
    Project other;
    other.New();
    const std::string otherPath = (dir / "other.prj").string();
    ASSERT_TRUE(other.Save(otherPath));
    // Open dialogs always answer other.prj; save dialogs are always cancelled.
    FakeWindows().promptProjectFileName = [&](std::string& p, bool open) {
        p = otherPath;
        return open;
    };
    fs::create_directories(dir / "share");
    const std::string path = (dir / "share" / "site.prj").string();
    const struct {
        const char* what;
        std::function<bool()> leave;
        bool opens;
    } commands[] = {
        {"Close Project", [] { return theApp.OnProjectClose(); }, false},
        {"Exit", [] { return theApp.SaveProjectBeforeLeaving(); }, false},
        {"Open Project",
         [&] {
             theApp.OnProjectOpen();
             return theApp.m_project->GetPath() == otherPath;
         },
         true},
        {"recent list", [&] { return theApp.LoadProject(otherPath); }, true},
    };
    // Recreates the share folder removed by the previous round, then saves and reloads site.prj so
    // that each round starts from an unchanged, named project.
    auto openSite = [&] {
        fs::create_directories(dir / "share");
        theApp.m_project->New();
        theApp.m_project->SetName("site");
        ASSERT_TRUE(theApp.m_project->AddFile(Touch("wall.jpg")));
        ASSERT_TRUE(theApp.DoSaveProject(path));
        ASSERT_TRUE(theApp.LoadProject(path));
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        openSite();
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        Boxes boxes;
        EXPECT_TRUE(c.leave());
        EXPECT_TRUE(boxes.texts.empty());
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // The same inode and nanosecond modification time show that the file was neither replaced
        // nor rewritten.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

        // Enter keeps the project: Cancel is the default button.
        for (const int answer : {int(IDCANCEL), int(IDOK), Boxes::kEnter}) {
            SCOPED_TRACE(answer == IDOK       ? "go on without it"
                         : answer == IDCANCEL ? "cancel"
                                              : "Enter");
            openSite();
            theApp.m_project->SetNotes("changed");
            // Removing the folder makes the forced write fail with ENOENT.
            fs::remove_all(dir / "share");
            Boxes failed({answer});
            // Only OK lets the command go on, so leave returns true just for IDOK.
            EXPECT_EQ(c.leave(), answer == IDOK);
            ASSERT_EQ(failed.texts.size(), 1u);
            EXPECT_EQ(failed.flags[0], MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            const std::string& text = failed.texts[0];
            EXPECT_EQ(text.rfind("Error saving File: " + path + "\nCannot write " + path + ": " +
                                     std::strerror(ENOENT),
                                 0),
                      0u)
                << text;
            EXPECT_TRUE(text.ends_with("\n\nGo on without saving the project?")) << text;
            const Project& now = *theApp.m_project;
            // On Cancel or Enter the project stays as it was, path and unsaved notes included. On
            // OK only the commands that open another project are checked, for having loaded
            // other.prj.
            if (answer != IDOK) {
                EXPECT_EQ(now.GetPath(), path);
                EXPECT_EQ(now.GetNotes(), "changed");
            } else if (c.opens) {
                EXPECT_EQ(now.GetPath(), otherPath);
            }
        }
    }
}

// Whatever replaces or closes an unnamed project holding files asks first,
// naming it: Yes saves under a name, No drops it, and Cancel, at the question
// or in the name dialog, ends the command with the project as it was.
TEST_F(ProjectCommands, AnUnsavedProjectIsOfferedForSavingAndCancelKeepsIt) {
    // Every command is crossed with every answer, starting each time from an unnamed project with
    // one file and a name.
    Project other;
    other.New();
    other.SetNotes("other");
    const std::string otherPath = (dir / "other.prj").string();
    ASSERT_TRUE(other.Save(otherPath));
    const std::string savedPath = (dir / "saved.prj").string();

    std::string saveName; // what the name dialog answers; empty: cancel
    int nameAsked = 0;
    // Open dialogs answer other.prj; save dialogs are counted and answer saveName.
    FakeWindows().promptProjectFileName = [&](std::string& p, bool open) {
        if (open) {
            p = otherPath;
            return true;
        }
        ++nameAsked;
        p = saveName;
        return !saveName.empty();
    };
    const struct {
        const char* what;
        std::function<void()> run;
        bool opens; // replaces the project by other.prj, else empties it
    } commands[] = {
        {"New Project and Close Project", [] { theApp.OnProjectClose(); }, false},
        {"Open Project", [] { theApp.OnProjectOpen(); }, true},
        {"recent list, command line, drop", [&] { theApp.LoadProject(otherPath); }, true},
        {"a project opened as a document",
         [&] {
             CQuvaDoc doc;
             // Opening a .prj as a document returns false, yet the project is replaced as with the
             // other opening commands.
             EXPECT_FALSE(doc.OnOpenDocument(otherPath));
         },
         true},
    };
    const struct {
        const char* what;
        int answer;
        std::string name;
        // kept means the same unnamed project stays; saved means saved.prj must exist afterwards.
        bool kept, saved;
    } answers[] = {
        {"cancel", IDCANCEL, "", true, false},
        {"yes, then cancel in the name dialog", IDYES, "", true, false},
        {"no", IDNO, "", false, false},
        {"yes with a name", IDYES, savedPath, false, true},
    };
    for (const auto& c : commands) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(c.what) + ": " + a.what);
            // Deleting saved.prj first lets fs::exists show whether this round wrote it.
            fs::remove(savedPath);
            theApp.m_project->New();
            theApp.m_project->SetName("roof survey");
            ASSERT_TRUE(theApp.m_project->AddFile(Touch("a.jpg")));
            // The id is kept to prove that a kept project is the same one and not a new one.
            const std::string id = theApp.m_project->GetId();
            saveName = a.name;
            nameAsked = 0;
            Boxes boxes({a.answer});
            c.run();
            // Each command asks exactly once and quotes the project's name.
            EXPECT_EQ(boxes.texts, std::vector<std::string>{
                                       "The project \"roof survey\" has not been saved. Save it?"});
            // The name dialog appears only after Yes, including when it is then cancelled.
            EXPECT_EQ(nameAsked, a.answer == IDYES ? 1 : 0);
            EXPECT_EQ(fs::exists(savedPath), a.saved);
            const Project& now = *theApp.m_project;
            if (a.kept) {
                EXPECT_EQ(now.GetFileCount(), 1);
                EXPECT_TRUE(now.GetPath().empty());
                EXPECT_EQ(now.GetId(), id);
            } else if (c.opens) {
                EXPECT_EQ(now.GetPath(), otherPath);
                EXPECT_EQ(now.GetNotes(), "other");
            } else {
                EXPECT_EQ(now.GetFileCount(), 0);
                EXPECT_TRUE(now.GetPath().empty());
            }
        }
    }
    // The project's own name the question shows in Italian too.
    SetThreadUiLanguage(kLangItalian);
    // New runs after the language switch, so the name it gives is the one quoted in the Italian
    // question.
    theApp.m_project->New();
    ASSERT_TRUE(theApp.m_project->AddFile(Touch("a.jpg")));
    Boxes boxes({IDCANCEL});
    // Cancel makes OnProjectClose return false and leaves the file in the project.
    EXPECT_FALSE(theApp.OnProjectClose());
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"Il progetto \"nuovo\" non è stato salvato. Salvarlo?"});
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
}

} // namespace
