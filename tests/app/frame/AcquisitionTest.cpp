/*
 * Tests the main frame's acquisition commands in a fully started program: the real-time
 * acquisition program, pasting from the clipboard, and scanning through SANE's test backend. A
 * global environment writes a SANE configuration and sets SANE_CONFIG_DIR before any test runs.
 * The fixture gives each test a private home through HOME and the XDG variables, puts a palette
 * file and a profile there, starts the program and points its program folder at home/program.
 * TearDown undoes these settings in reverse. The scripts written by Program() report to the frame
 * through RT_OpenFile.txt in AppDataPath, and a FIFO can hold one running until the test writes to
 * it.
 */
#include "FrameTestSupport.h"
#include "WholeProgram.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"
#include "app/frame/OrxApplication.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/sane/SaneScanner.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Returning false lets each event, paints included, still reach the frame; the filter only
    // counts them.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Scanners: SANE's test backend alone. SANE reads where its configuration
// lies once in a process, at the first frame any test starts, so it is set
// before every test of the binary.
class SaneTestBackend : public ::testing::Environment {
public:
    void SetUp() override {
        // The process id in the name keeps concurrent test binaries from sharing one configuration
        // folder.
        const auto dir = std::filesystem::path(::testing::TempDir()) /
                         ("orx_frame_sane_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "dll.conf") << "test\n";
        // Two devices, which the scanner test expects as "test:0" and "test:1".
        std::ofstream(dir / "test.conf") << "number_of_devices 2\n";
        // The last argument, 1, overwrites any value already in the environment.
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        // The backend keeps a few buffers it never frees; held loaded, its leaks
        // keep their module name for the sanitizer's list of system leaks.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
};
// The variable exists only to register the environment during static initialisation; gtest owns
// and deletes the object.
[[maybe_unused]] ::testing::Environment* const kSaneTestBackend =
    ::testing::AddGlobalTestEnvironment(new SaneTestBackend);

class Acquisition : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(m_home.isValid());
        // The saved values are written back in TearDown.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_savedEnv[name] = qgetenv(name);
        // The variables are set before StartWholeProgram so the program reads and writes only
        // inside the private home.
        qputenv("HOME", Home().toUtf8());
        qputenv("XDG_DATA_HOME", (Home() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (Home() + "/config").toUtf8());
        QDir().mkpath(Home() + "/Documents/ORX/Palette");
        QDir().mkpath(Home() + "/program");
        std::array<RGBQUAD, 256> grey{};
        // The palette folder holds a palette file before the program starts.
        ASSERT_TRUE(SavePaletteRiff(Path("Documents/ORX/Palette/palette_01.pal"), 256, grey));
        theApp.SetProfilePath(Path("ORX.conf"));
        theApp.AutoLoadPrj = 0;
        theApp.m_project.reset();
        m_orx = StartWholeProgram();
        ASSERT_NE(m_orx, nullptr);
        // The old folder is kept so TearDown can restore it; the new one ends in "/" and is the
        // folder Program() writes its scripts into.
        m_savedProgramFolder = theApp.GlobAppPath;
        theApp.GlobAppPath = Path("program/");
        // Messages shown while the program started are cleared, so each test counts only its own.
        boxes.texts.clear();
    }
    void TearDown() override {
        theApp.GlobAppPath = m_savedProgramFolder;
        // The program folder is restored first, then the project is cleared, and the frame is
        // closed before the program object is destroyed.
        theApp.m_project->New();
        m_orx->MainFrame()->close();
        m_orx.reset();
        theApp.CloseLog();
        theApp.EnableLog(false);
        theApp.SetProfilePath({});
        for (const auto& [name, value] : m_savedEnv)
            qputenv(name.c_str(), value);
    }
    QString Home() const { return m_home.path(); }
    std::string Path(const std::string& relative) const {
        return (Home() + "/").toStdString() + relative;
    }
    std::string Image(const std::string& name) {
        // EXPECT rather than ASSERT: the helper still returns the path, so the calling test goes
        // on.
        CxImage image;
        EXPECT_TRUE(image.Create(8, 6, 24));
        EXPECT_TRUE(image.Save(Path(name), kFormatPng));
        return Path(name);
    }
    // The acquisition program: a script that writes its list and ends, or
    // with a hold (a pipe) ends only once the test writes a line into it.
    void Program(const std::string& name, const std::string& list, const std::string& hold = {}) {
        const std::string path = Path("program/" + name);
        std::ofstream script(path);
        // The quoted 'END' delimiter keeps the shell from expanding anything in the list, so paths
        // reach the file exactly as written.
        script << "#!/bin/sh\ncat > '" << theApp.AppDataPath << "RT_OpenFile.txt'"
               << " <<'END'\n"
               << list << "END\n";
        if (!hold.empty())
            script << "read line < '" << hold << "'\n";
        script.close();
        // owner_all includes execute, so the frame can run the script.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    CMainFrame& Frame() { return *m_orx->MainFrame(); }
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (CQuvaDoc* doc : m_orx->DocTemplate()->GetDocuments())
            titles.push_back(doc->GetTitle());
        return titles;
    }
    bool Enabled(int id) {
        // The command states are refreshed first, so the answer reflects the current program
        // folder and clipboard.
        Frame().UpdateCommandUI();
        const auto actions = Frame().Commands().Actions(id);
        // A command with no action counts as disabled.
        return !actions.empty() && actions.front()->isEnabled();
    }

    MessageBoxRecorder boxes;
    QTemporaryDir m_home;
    std::map<std::string, QByteArray> m_savedEnv;
    std::unique_ptr<OrxApplication> m_orx;
    std::string m_savedProgramFolder;
};

TEST_F(Acquisition, RealTimeOpensAndAddsWhatTheProgramListed) {
    EXPECT_FALSE(Enabled(cmd::RealTime)) << "no acquisition program in the program folder";
    const std::string a = Image("a.png"), b = Image("b b.png");
    theApp.m_project->SetName("Site");
    // The project file is saved and then deleted; its reappearance at the end shows that RealTime
    // saved the project.
    ASSERT_TRUE(theApp.m_project->Save(Path("site.prj")));
    std::filesystem::remove(Path("site.prj"));
    // The older name is there too; the newer one is run.
    Program("quva_RT.exe", "O A " + a + "\n");
    // Only "O A" with a real file is both opened and added to the project; "O X" only opens it.
    // The missing file, the 300-character name and the bare "O A" open nothing, while CRLF line
    // ends and trailing spaces still let b open.
    Program("orx_RT.exe", "O A " + a + "\r\nO X " + b + "  \r\nX A " + Path("missing.png") +
                              "\nO A " + std::string(300, 'x') + "\nO A");
    ASSERT_TRUE(Enabled(cmd::RealTime));
    EXPECT_TRUE(Frame().Commands().Execute(cmd::RealTime));

    EXPECT_EQ(Titles().size(), 2u) << "a and b opened, the rest not";
    std::vector<std::string> files;
    std::string path, name;
    for (int i = 0; i < theApp.m_project->GetFileCount(); ++i)
        if (theApp.m_project->GetFileAt(i, path, name))
            files.push_back(path);
    EXPECT_EQ(files, std::vector<std::string>{a}) << "only a was for the project";
    EXPECT_TRUE(std::filesystem::exists(Path("site.prj"))) << "the project was saved";
    EXPECT_EQ(Frame().m_bRealTimeOn, 0);
    EXPECT_TRUE(std::filesystem::exists(theApp.AppDataPath + "RT_OpenFile.txt"))
        << "the list is left in place";
}

TEST_F(Acquisition, TheFrameRepaintsAndRefusesToCloseWhileTheProgramRuns) {
    const std::string hold = Path("hold");
    ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
    // The empty list plus the FIFO keeps the program running until releaseOncePainted writes to
    // it.
    Program("orx_RT.exe", "", hold);
    PaintCounter counter;
    Frame().installEventFilter(&counter);
    QPushButton button(QStringLiteral("other"));
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    bool checkedWhileRunning = false;
    // The program runs until the frame has repainted during the wait.
    std::function<void()> releaseOncePainted = [&] {
        if (counter.paints == 0) {
            QTimer::singleShot(0, releaseOncePainted);
            return;
        }
        std::ofstream(hold) << "go\n";
    };
    std::function<void()> whileRunning = [&] {
        // The timer can fire before the frame starts waiting, so this lambda reschedules itself
        // until the real-time flag is set.
        if (!Frame().m_bRealTimeOn) { // not waiting for the program yet
            QTimer::singleShot(0, whileRunning);
            return;
        }
        Frame().UpdateCommandUI();
        checkedWhileRunning = Frame().Commands().Actions(cmd::RealTime).front()->isChecked();
        // Only paints after this point count, so the later check proves repainting during the
        // wait.
        counter.paints = 0;
        Frame().update();
        button.click(); // a programmatic click is no user input: it counts
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Mouse events sent during the wait are expected to be dropped: only the programmatic
        // click above is counted.
        QApplication::sendEvent(&button, &press);
        QApplication::sendEvent(&button, &release);
        // The close attempt shows one message and is refused; the later checks expect the frame to
        // stay visible.
        Frame().close();
        releaseOncePainted();
    };
    // The timer is set before Execute because Execute does not return until the program ends, and
    // its wait loop is what fires the timer.
    QTimer::singleShot(0, whileRunning);
    Frame().Commands().Execute(cmd::RealTime);
    // The counter is a local object, so the filter is removed before it goes out of scope.
    Frame().removeEventFilter(&counter);

    EXPECT_TRUE(checkedWhileRunning);
    EXPECT_GT(counter.paints, 0) << "the frame repainted during the wait";
    EXPECT_EQ(clicks, 1) << "the mouse click made during the wait was dropped";
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Wait until the real-time window is closed.");
    EXPECT_TRUE(Frame().isVisible()) << "the close was refused, not held back";
    // Processing pending events shows that no deferred close takes the frame down later.
    QApplication::processEvents();
    EXPECT_TRUE(Frame().isVisible());
}

TEST_F(Acquisition, PastesAndScansAreNumberedNewDocuments) {
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(Enabled(cmd::Paste));
    // Every new document, including one with no picture, takes the next number from this counter.
    const int n = theApp.m_nDocCounter;
    Frame().Commands().Execute(cmd::Paste);
    Frame().Commands().Execute(cmd::Paste);
    // A null picture from the scanner still opens a numbered "Image" document, with no image.
    Frame().OnTwainImage(QImage()); // a picture that could not be made
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Enabled(cmd::Paste));
    // Called directly because the command is disabled; it still makes an empty, numbered document.
    Frame().OnEditPaste(); // run anyway: an empty document, still numbered

    EXPECT_EQ(Titles(), (std::vector<std::string>{"Image Clipboard " + std::to_string(n),
                                                  "Image Clipboard " + std::to_string(n + 1),
                                                  "Image " + std::to_string(n + 2),
                                                  "Image Clipboard " + std::to_string(n + 3)}));
    const auto docs = m_orx->DocTemplate()->GetDocuments();
    ASSERT_EQ(docs.size(), 4u);
    ASSERT_NE(docs[0]->GetImage(), nullptr);
    EXPECT_EQ(docs[0]->GetImage()->GetWidth(), 12u);
    EXPECT_EQ(docs[0]->GetImage()->GetHeight(), 7u);
    RGBQUAD c = docs[0]->GetImage()->GetPixelColor(3, 3);
    EXPECT_EQ(c.rgbGreen, 200);
    EXPECT_EQ(docs[2]->GetImage(), nullptr);
    EXPECT_EQ(docs[3]->GetImage(), nullptr);
}

TEST_F(Acquisition, ScannedPagesBecomeDocumentsFeedersToTheirEnd) {
    ASSERT_TRUE(Enabled(cmd::TwainSelect));
    std::vector<std::string> offered;
    // The chooser gets the device names and returns the index to use, here the second.
    Frame().m_chooseSource = [&](const std::vector<std::string>& devices) {
        offered = devices;
        return 1;
    };
    Frame().Commands().Execute(cmd::TwainSelect);
    EXPECT_EQ(offered, (std::vector<std::string>{"test:0", "test:1"}));
    EXPECT_EQ(Frame().m_scanDevice, "test:1");

    const SaneScanner::Options common = {
        {"resolution", "50"}, {"br-x", "30"}, {"br-y", "20"}, {"three-pass", "no"}};
    Frame().m_scanOptions = common;
    Frame().m_scanOptions.insert(Frame().m_scanOptions.end(),
                                 {{"mode", "Color"}, {"source", "Flatbed"}});
    const int n = theApp.m_nDocCounter;
    // The flatbed gives one page, and its size comes from the resolution and scan-area options.
    Frame().Commands().Execute(cmd::TwainAcquire);
    ASSERT_EQ(Titles(), std::vector<std::string>{"Image " + std::to_string(n)});
    const CxImage* page = m_orx->DocTemplate()->GetDocuments()[0]->GetImage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), 59u);
    EXPECT_EQ(page->GetHeight(), 39u);

    Frame().m_scanOptions = common;
    Frame().m_scanOptions.insert(Frame().m_scanOptions.end(),
                                 {{"mode", "Gray"}, {"source", "Automatic Document Feeder"}});
    Frame().Commands().Execute(cmd::TwainAcquire);
    // The test backend's feeder yields ten pages and then reports that it is empty, which ends the
    // scan without an error.
    EXPECT_EQ(Titles().size(), 11u) << "ten pages from the feeder, then its normal end";
    EXPECT_EQ(Titles().back(), "Image " + std::to_string(n + 10));
    EXPECT_TRUE(boxes.texts.empty()) << "an empty feeder is no error";

    // With the scanner released there is nothing to acquire from, so the command turns off.
    Frame().ReleaseScanner();
    EXPECT_FALSE(Enabled(cmd::TwainAcquire));
}

} // namespace
