/*
 * Tests that listing a folder with DlgGetFile starts external converter programs in a fixed order,
 * one for each kind of file found. They also check that the image folder is written into a
 * converter's settings file only when that file already has the matching section. The fixture
 * points the app's program path and profile at temporary folders and fills the program folder with
 * shell scripts that append their own name to ran.txt. It also swaps in a message box handler that
 * collects texts, and a converter starter. List clears ran.txt, lists the images folder and
 * returns what the scripts wrote, and TearDown restores the saved handlers and paths.
 */
#include "BrowserTestSupport.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/Utilities.h"
#include "browser/DlgGetFile.h"
#include "browser/FolderListing.h"

#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace browsertest;

namespace {

// An unopened file gives an empty string, so List returns "" when no script ran.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder of stand-in converters, each noting its name when run,
// and a settings folder beside the program's own.
class Converters : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        m_savedAppPath = theApp.GlobAppPath;
        m_savedProfile = theApp.GetProfilePath();
        theApp.GlobAppPath = programs.Folder();
        theApp.SetProfilePath(settings / "ORX.conf");
        // GRISTEL gets no script, so its run reports a converter that was not started.
        for (const char* name : {"BALSTRO", "KELDRAN", "PENWARD", "MORVESK"}) { // no GRISTEL
            const std::string path = programs / name;
            // Each script appends one line, so the order of lines in ran.txt is the order of
            // starts.
            programs.Touch(name, "#!/bin/sh\necho " + std::string(name) + " >> '" +
                                     (programs / "ran.txt") + "'\n");
            // Without the execute bit the script could not be started.
            fs::permissions(path, fs::perms::owner_all);
        }
        // Answers IDOK at once so no box waits for a user.
        m_previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        m_previousStarter = DlgGetFile::SetConverterStarter(StartConverter);
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previousBox);
        DlgGetFile::SetConverterStarter(m_previousStarter);
        theApp.GlobAppPath = m_savedAppPath;
        theApp.SetProfilePath(m_savedProfile);
    }
    std::string List() {
        // Removing ran.txt first means each call reports only the starts of its own listing.
        std::remove((programs / "ran.txt").c_str());
        DlgGetFile dlg;
        dlg.m_strFolder = images.Folder();
        dlg.ListFolder();
        return Read(programs / "ran.txt");
    }

    TempFolder programs, settings, images;
    std::vector<std::string> boxes;
    std::string m_savedAppPath, m_savedProfile;
    MessageBoxHandler m_previousBox;
    DlgGetFile::ConverterStarter m_previousStarter;
};

} // namespace

TEST_F(Converters, StartInOrderAndHandOverOnlyIntoAnExistingSection) {
    for (const char* name : {"h.jpeg", "DJI_0001.jpg", "v.IRI", "t.bmt", "f.is2"})
        images.Touch(name);
    // Only imgFolder under TESTODIR is replaced; the one under OTHER and the later x=1 must stay
    // as they are.
    settings.Touch("KELDRAN.conf", "[OTHER]\nimgFolder=/keep/\n[TESTODIR]\nimgFolder=/old/\nx=1\n");
    // No matching section here, so the file must stay unchanged.
    settings.Touch("BALSTRO.conf", "[OTHER]\nx=1\n");
    settings.Touch("PENWARD.conf", "[DJIDIR]\n");
    EXPECT_EQ(List(), "BALSTRO\nKELDRAN\nPENWARD\nMORVESK\n");
    // The missing one is said, and the listing went on to the next.
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Modulo [" + (programs / "GRISTEL") + "] non avviato"});
    EXPECT_EQ(Read(settings / "KELDRAN.conf"),
              "[OTHER]\nimgFolder=/keep/\n[TESTODIR]\nimgFolder=" + images.Folder() + "\nx=1\n");
    EXPECT_EQ(Read(settings / "BALSTRO.conf"), "[OTHER]\nx=1\n");
    EXPECT_EQ(Read(settings / "PENWARD.conf"), "[DJIDIR]\nimgFolder=" + images.Folder() + "\n");
    EXPECT_FALSE(settings.Has("MORVESK.conf"));
    EXPECT_FALSE(settings.Has("GRISTEL.conf"));
    EXPECT_EQ(images.Folder().back(), '/');
}

TEST_F(Converters, AMissingConverterIsSaidOnceASessionThenOnlyLogged) {
    images.Touch("v.IRI");
    const std::string saved = theApp.AppDataPath;
    // The log is written under AppDataPath, so it can be read back from the settings folder.
    theApp.AppDataPath = settings.Folder() + "/";
    theApp.EnableLog(true);
    const std::string said = "Modulo [" + (programs / "GRISTEL") + "] non avviato";
    for (int listing = 0; listing < 3; ++listing)
        List();
    // Another folder of the same kind says nothing more.
    TempFolder other;
    other.Touch("w.IRI");
    DlgGetFile dlg;
    dlg.m_strFolder = other.Folder();
    dlg.ListFolder();
    theApp.CloseLog();
    theApp.EnableLog(false);
    theApp.AppDataPath = saved;
    EXPECT_EQ(boxes, std::vector<std::string>{said});
    const std::string log = Read(settings / (theApp.m_strAppName + ".log"));
    std::size_t lines = 0;
    // Restarting each search at at + 1 counts every occurrence exactly once.
    for (std::size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u) << log;
    // An installed converter still starts at every listing.
    images.Touch("t.bmt");
    // KELDRAN starts again on each listing, even after GRISTEL's message has been silenced.
    EXPECT_EQ(List(), "KELDRAN\n");
    EXPECT_EQ(List(), "KELDRAN\n");
}

TEST_F(Converters, CompanionsAndMarkersDecideWhetherAConverterStarts) {
    settings.Touch("BALSTRO.conf", "[FLUKEDIR]\n");
    images.Touch("a.is2");
    images.Touch("a.eir");
    // a.is2 with a.eir beside it starts nothing; the later b.is2, which has none, starts BALSTRO.
    EXPECT_EQ(List(), "");
    images.Touch("b.is2");
    EXPECT_EQ(List(), "BALSTRO\n");
    EXPECT_EQ(Read(settings / "BALSTRO.conf"), "[FLUKEDIR]\nimgFolder=" + images.Folder() + "\n");

    // A HIK file with its marker and no companion: traced, not converted.
    images.Touch("b.eir");
    images.Touch("x.jpeg");
    images.Touch("x.hk2orx.txt");
    SetDebugTraceEnabled(true);
    testing::internal::CaptureStderr();
    const std::string ran = List();
    const std::string trace = testing::internal::GetCapturedStderr();
    SetDebugTraceEnabled(false);
    EXPECT_EQ(ran, "");
    // Tracing shows the HIK check ran on x.eir and returned 0, so no converter was started.
    EXPECT_EQ(trace,
              "BatchHikConvert() START\nBatchHikConvert() CHECK x.eir\nBatchHikConvert() 0\n");
}

TEST(ConverterHandOver, AFolderThatWouldBreakTheFileIsNotWritten) {
    TempFolder settings;
    settings.Touch("KELDRAN.conf", "[TESTODIR]\n");
    // Entry 1 of ConverterRuns is the one whose settings file is KELDRAN.conf with a TESTODIR
    // section.
    const ConverterRun& testo = ConverterRuns()[1];
    // A newline in the folder would write a new section header into the file, so nothing is
    // written.
    EXPECT_FALSE(HandOverFolder(testo, settings.Folder(), "/tmp/a\n[OTHER]\nimgFolder=/x"));
    EXPECT_EQ(Read(settings / "KELDRAN.conf"), "[TESTODIR]\n");
    // A space is kept as it is, and a trailing '/' is added.
    EXPECT_TRUE(HandOverFolder(testo, settings.Folder(), "/tmp/a b"));
    EXPECT_EQ(Read(settings / "KELDRAN.conf"), "[TESTODIR]\nimgFolder=/tmp/a b/\n");
}
