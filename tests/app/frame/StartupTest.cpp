/*
 * Runs whole program starts and exits inside the Startup fixture. SetUp readies the application,
 * saves two grey palettes and points the profile at the test home; TearDown closes any program
 * still running. Each test writes settings into ORX.conf with Store before calling Start, answers
 * message boxes through a MessageBoxRecorder and file dialogs through a replaced FileDialogRunner.
 * It then checks the frame, the application object theApp, the profile read back with Stored and
 * the log read back with LogLines. Tests that start more than once reset m_orx or call
 * CloseProgram between starts, and each replaced runner is set back before the test ends.
 */
#include "FrameTestSupport.h"
#include "ProgramHome.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CChildFrame.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/DlgConfig.h"
#include "browser/DlgProject.h"

#include "app/frame/FrameCommands.h"
#include "app/frame/OrxApplication.h"
#include "app/frame/PaletteWiring.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "energy/model/AuditDatabaseFixture.h"
#include "palette/DlgPalette.h"
#include "platform/thalix/CxImage.h"
#include "support/CameraFiles.h"
#include "support/PrivateHome.h"
#include "support/RunProgram.h"
#include "view/CquvaView.h"
#include <QLineEdit>
#include <QTreeWidget>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// A first start in a home of its own: data, documents and profile in a
// temporary folder, a palette where the installer puts it.
class Startup : public ::testing::Test, protected ProgramHome {
protected:
    // Both palettes are saved before any start, because the first test expects exactly these two
    // names in the palette bar; ASSERT stops the test at once if either save fails.
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(SaveGreyPalette("palette_01"));
        ASSERT_TRUE(SaveGreyPalette("iron"));
        UseOwnProfile();
    }
    void TearDown() override { CloseProgram(); }
    // Each call opens its own QSettings on the profile file, so the value is written out when the
    // object goes out of scope, before Start reads the profile.
    void Store(const QString& key, const QVariant& value) {
        QSettings profile(QString::fromStdString(Path("ORX.conf")), QSettings::IniFormat);
        profile.setValue(key, value);
    }
    // Reads through a fresh QSettings, so it sees what the program wrote on exit; an absent key
    // gives an invalid QVariant, which the shutdown test uses to show that nothing was stored.
    QVariant Stored(const QString& key) {
        QSettings profile(QString::fromStdString(Path("ORX.conf")), QSettings::IniFormat);
        return profile.value(key);
    }

    // A project file with one image that exists, written as the program writes it.
    std::string WriteProjectWithOneImage(const std::string& name) {
        // The image is a four-byte text file, not a real picture: it only has to exist for AddFile
        // to accept it, and opening it as an image fails, which the command-tail test relies on.
        const std::string image = Path("wall.jpg");
        std::ofstream(image) << "jpeg";
        Project prj;
        prj.New();
        prj.SetName("Site");
        EXPECT_TRUE(prj.AddFile(image));
        // A 256-entry palette named iron, one of the two SetUp saves, so a loaded project's
        // palette name can be told apart from the default palette_01.
        std::array<RGBQUAD, 256> colours{};
        prj.SetPalette(colours.data(), 256);
        prj.SetPaletteName("iron");
        EXPECT_TRUE(prj.Save(Path(name)));
        return Path(name);
    }

    // Drops the first two space-separated fields of each line: for "A B rest" the inner find gives
    // the first space, the outer one the second, and substr keeps "rest". With fewer than two
    // spaces a find returns npos, npos + 1 wraps to 0, and the line is kept whole.
    std::vector<std::string> LogLines() {
        std::ifstream in(Path("data/ORX/ORX.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1)); // no stamp
        return lines;
    }
};

// Returns the menu bar's top-level action texts in their order, ampersand mnemonics included, so a
// change of language shows as a different second title.
QStringList MenuTitles(CMainFrame& frame) {
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        titles << a->text();
    return titles;
}

// With an empty profile and no databases: the English menus, the centred window, the empty
// project, the database warning and the first lines of the log.
TEST_F(Startup, FirstStartIsEnglishWithAnEmptyProjectAndTheDatabaseMessage) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    EXPECT_EQ(MenuTitles(frame),
              (QStringList{"&File", "&Edit", "Project", "Palette", "&View", "&Help"}));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ORX (1.999T7)"));
    // Message boxes and file dialogs take the program's icon from here.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // The geometry expected below, and in the next test, implies a 1920 x 1080 screen: 610 + 700 +
    // 610 = 1920 and 290 + 500 + 290 = 1080.
    EXPECT_TRUE(frame.isVisible());
    // Nothing stored: the window opens in the middle of the screen.
    EXPECT_EQ(frame.geometry(), QRect(610, 290, 700, 500));
    ASSERT_NE(theApp.m_pDocTemplate, nullptr);
    EXPECT_EQ(theApp.m_pDocTemplate->GetResourceId(), 85);

    // The empty project with its palette settled from the configured one.
    ASSERT_TRUE(theApp.m_project);
    EXPECT_EQ(theApp.m_project->GetName(), "nuovo");
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
    EXPECT_EQ(theApp.m_project->GetPaletteCount(), 256);
    EXPECT_EQ(theApp.m_project->GetPaletteName(), "palette_01");
    EXPECT_EQ(frame.ProjectBar()->NameEdit()->text(), QStringLiteral("nuovo"));
    // The palette bar lists the two palettes SetUp saved, sorted by name, and stays hidden until
    // it is asked for.
    EXPECT_EQ(frame.PaletteBar()->Lines(), (QStringList{"iron", "palette_01"}));
    EXPECT_TRUE(frame.PaletteBar()->isHidden());

    // Without databases the audit is off, and the user is told at every start.
    EXPECT_FALSE(theApp.m_bOrxDB);
    // The recorder collects every message box text. Here the database warning is the only box, and
    // it quotes AppDataPath, which the next check pins to the test home's data folder.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{
                               "Errore nella lettura del DataBase da: [" + theApp.AppDataPath +
                               "]\nIl Calcolo Trasmittanza è stato disattivato"});
    EXPECT_EQ(theApp.AppDataPath, Path("data/ORX/"));

    // Only indices 0, 1 and 3 are fixed, so the version line is searched for anywhere; ASSERT_GE
    // keeps log[3] in range.
    const auto log = LogLines();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0], "CBaseApp::InitInstance() Startup ORX Rel: 1.999T7");
    EXPECT_EQ(log[1], "CBaseApp::InitInstance()AppDataPath: " + theApp.AppDataPath);
    EXPECT_EQ(log[3], "CBaseApp::InitInstance()DocPath: " + Path("Documents/ORX/"));
    EXPECT_NE(std::find(log.begin(), log.end(), "CBaseApp::InitInstance() VER: ORX"), log.end());
}

// Each case writes a language and a window rectangle as left, top, right and bottom, starts the
// program, and checks the Edit menu's title and where the window was placed.
TEST_F(Startup, StoredLanguageAndWindowAreApplied) {
    // Stored rectangles are corners, shown ones are position and size: {50, 60, 950, 760} becomes
    // QRect(50, 60, 900, 700), since 950 - 50 = 900 and 760 - 60 = 700. The second case keeps its
    // 800 x 600 and is shifted to end at the screen's edge: 1120 + 800 = 1920 and 480 + 600 =
    // 1080.
    const struct {
        const char* language;
        WindowRect stored;
        int maximized;
        QString editMenu;
        QRect expected;
    } cases[] = {
        {"Italian", {50, 60, 950, 760}, 0, "&Modifica", QRect(50, 60, 900, 700)},
        // partly off the screen: moved in whole
        {"English", {1500, 900, 2300, 1500}, 0, "&Edit", QRect(1120, 480, 800, 600)},
        // wholly off the screen: the same size, centred
        {"Italian", {5000, 5000, 5700, 5500}, 0, "&Modifica", QRect(610, 290, 700, 500)},
        {"English", {100, 100, 800, 600}, 1, "&Edit", QRect()},
    };
    for (const auto& c : cases) {
        // The trace names a case by language and stored left edge, such as Italian50, since
        // languages repeat across cases.
        SCOPED_TRACE(c.language + std::to_string(c.stored.left));
        Store("ORX_Config/m_lngName", c.language);
        Store("Screen/left", int(c.stored.left));
        Store("Screen/top", int(c.stored.top));
        Store("Screen/right", int(c.stored.right));
        Store("Screen/bottom", int(c.stored.bottom));
        Store("Screen/maximized", c.maximized);
        MessageBoxRecorder boxes;
        CMainFrame& frame = Start();
        // value(1) gives an empty string instead of failing when the menu bar has fewer than two
        // titles.
        EXPECT_EQ(MenuTitles(frame).value(1), c.editMenu);
        // For the maximized case only the window state is checked; its expected QRect is not
        // compared.
        if (c.maximized)
            EXPECT_TRUE(frame.windowState() & Qt::WindowMaximized);
        else
            EXPECT_EQ(frame.geometry(), c.expected);
        // The program is ended and its log closed, so the next case's Start runs a new program on
        // the profile just stored.
        m_orx.reset();
        theApp.CloseLog();
    }
}

// With nothing stored the program runs in English, and says and keeps so:
// the configuration dialog shows English and the exit stores it.
TEST_F(Startup, AFreshProfileStaysEnglishFromOneStartToTheNext) {
    // The same checks run twice: the second start reads the profile the first exit wrote, so it
    // shows English was stored and read back, not only defaulted.
    for (const char* run : {"first start", "second start"}) {
        SCOPED_TRACE(run);
        MessageBoxRecorder boxes;
        CMainFrame& frame = Start();
        EXPECT_EQ(theApp.m_wLangId, kLangEnglish);
        EXPECT_EQ(MenuTitles(frame).value(1), QStringLiteral("&Edit"));
        // The runner answers the configuration dialog in place of a user: it checks the shown
        // language and an empty warning, presses OK and returns the dialog's result.
        DlgConfig::SetModalRunner([](DlgConfig& dlg) {
            EXPECT_EQ(dlg.m_language->currentText(), QStringLiteral("English"));
            EXPECT_TRUE(dlg.m_languageWarning->text().isEmpty());
            dlg.m_ok->click();
            return dlg.result();
        });
        RunConfigDialog(&frame);
        // Cleared so the answer does not reach any later configuration dialog.
        DlgConfig::SetModalRunner({});
        // With the exit accepted, the stored language is read back from the profile file.
        EXPECT_TRUE(frame.close());
        EXPECT_EQ(Stored("ORX_Config/m_lngName").toString(), QStringLiteral("English"));
        // Ends this run, so the second pass of the loop starts a new program.
        CloseProgram();
    }
}

// A project path on the command tail loads that project; an image path is opened as an image; any
// other extension is ignored.
TEST_F(Startup, CommandTailOpensAProjectOrAnImage) {
    const std::string project = WriteProjectWithOneImage("my site.prj");
    {
        MessageBoxRecorder boxes;
        // The path contains a space, so it is wrapped in quotes to reach the program as one
        // argument.
        CMainFrame& frame = Start("\"" + project + "\"");
        EXPECT_EQ(theApp.m_project->GetPath(), project);
        EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
        EXPECT_EQ(theApp.m_project->GetPaletteName(), "iron");
        // The opened project also becomes m_lastProject, the path stored at exit for an automatic
        // reopen.
        EXPECT_EQ(theApp.m_lastProject, project);
        EXPECT_EQ(frame.ProjectBar()->NameEdit()->text(), QStringLiteral("Site"));
        // The project tree's first top-level item holds one child per file of the project, named
        // by file name only.
        ASSERT_EQ(frame.ProjectBar()->Tree()->topLevelItem(0)->childCount(), 1);
        EXPECT_EQ(frame.ProjectBar()->Tree()->topLevelItem(0)->child(0)->text(0),
                  QStringLiteral("wall.jpg"));
        m_orx.reset();
    }
    // An image name is opened as an image (this one is no picture, so it
    // fails with the open error); an unknown extension is ignored.
    for (const auto& [tail, boxCount] :
         {std::pair{Path("wall.jpg"), 2u}, std::pair{Path("notes.xyz"), 1u}}) {
        // boxCount counts the database warning shown at every start, plus one open error for
        // wall.jpg, whose four bytes are no picture; notes.xyz adds no box. Either way the project
        // stays the default nuovo.
        SCOPED_TRACE(tail);
        MessageBoxRecorder boxes;
        Start(tail);
        EXPECT_EQ(theApp.m_project->GetName(), "nuovo");
        ASSERT_EQ(boxes.texts.size(), boxCount);
        if (boxCount == 2u) {
            // rfind with a start of 0 tests that the first box text begins with the open error, so
            // that error comes before the database warning.
            EXPECT_EQ(boxes.texts[0].rfind("Error opening file: [" + tail + "]", 0), 0u);
        }
        m_orx.reset();
    }
}

// With AutoLoadPrj set and a last project stored, a start with no command tail reopens that
// project.
TEST_F(Startup, LastProjectIsReopenedWhenAsked) {
    const std::string project = WriteProjectWithOneImage("last.prj");
    Store("Options/AutoLoadPrj", 1);
    Store("ORX_Config/m_lastProject", QString::fromStdString(project));
    MessageBoxRecorder boxes;
    Start();
    EXPECT_EQ(theApp.m_project->GetPath(), project);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
}

// The exit path: the save prompt for an unnamed project with a file, its two ways of being
// cancelled, saving under a chosen name, then ExitInstance writing the window and the last project
// to the profile and ending the log.
TEST_F(Startup, CleanShutdownSavesTheProjectWritesTheProfileAndEndsTheLog) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    std::ofstream(Path("wall.jpg")) << "jpeg";
    ASSERT_TRUE(theApp.m_project->AddFile(Path("wall.jpg")));
    // This rectangle is what the profile must hold after exit: left 120 and bottom 130 + 480 =
    // 610.
    frame.setGeometry(QRect(120, 130, 640, 480));
    std::vector<FileDialogRequest> asked;
    std::string name; // the name dialog's answer; empty: cancel
    // Records each request and answers with name, captured by reference, so the same runner
    // cancels while name is empty and saves once it is set.
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return name.empty() ? FileDialogAnswer{} : FileDialogAnswer{true, name, 1};
    });
    // The unnamed project with a file is offered for saving; Cancel there, or
    // in the name dialog, keeps the program and the project open.
    for (const int answer : {int(IDCANCEL), int(IDYES)}) {
        // IDCANCEL refuses the save prompt; IDYES accepts it but reaches the name dialog, whose
        // empty answer cancels too. In both passes close() is refused and the project keeps its
        // file.
        MessageBoxRecorder cancel(answer);
        EXPECT_FALSE(frame.close());
        EXPECT_EQ(cancel.texts,
                  std::vector<std::string>{"The project \"nuovo\" has not been saved. Save it?"});
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    }
    // Only the IDYES pass got as far as the name dialog.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(Stored("Screen/left").isValid()) << "nothing stored on a cancelled exit";
    // Emptied so the checks below see only the request made by the accepted exit.
    asked.clear();
    // A name without extension: the project is found afterwards as saved.prj.
    name = Path("saved");
    MessageBoxRecorder yes(IDYES);
    EXPECT_TRUE(frame.close());
    SetFileDialogRunner(previous);
    ASSERT_EQ(asked.size(), 1u);
    // open false marks a save dialog, and it starts in the project folder under the test's
    // documents.
    EXPECT_FALSE(asked[0].open);
    EXPECT_EQ(asked[0].folder, Path("Documents/ORX/Prj/"));

    Project saved;
    ASSERT_TRUE(saved.Load(Path("saved.prj")));
    EXPECT_EQ(saved.GetFileCount(), 1);
    // The saved copy holds the file, while the running project still carries the name nuovo.
    EXPECT_EQ(theApp.m_project->GetName(), "nuovo");

    // ExitInstance is called directly after the frame's close; the profile and log checks below
    // read what it wrote.
    m_orx->ExitInstance();
    // With its frame gone the application reaches no window: nothing is
    // active and every request does nothing.
    EXPECT_EQ(theApp.GetActiveDoc(), nullptr);
    EXPECT_FALSE(theApp.IsSliderLimitsOn());
    theApp.RefreshAllPanes();
    theApp.RefreshTitle();
    theApp.CloseLog();
    // Bottom is stored as top plus height, 130 + 480 = 610, not as QRect::bottom(), which would be
    // 609.
    EXPECT_EQ(Stored("Screen/left").toInt(), 120);
    EXPECT_EQ(Stored("Screen/bottom").toInt(), 610);
    EXPECT_EQ(Stored("Screen/maximized").toInt(), 0);
    EXPECT_EQ(Stored("ORX_Config/m_lastProject").toString().toStdString(), Path("saved.prj"));
    const auto log = LogLines();
    ASSERT_FALSE(log.empty());
    // The log's last line, stamp removed, is the exit marker with its trailing space.
    EXPECT_EQ(log.back(), "CBaseApp::ExitInstance() ");
}

// With both database files present the audit starts enabled and shows no warning; closing saves
// the audit data into the archive, leaving archive_old.mdb but no archive_back.mdb.
TEST_F(Startup, WithBothDatabasesTheAuditIsOnAndClosingCompactsTheArchive) {
    // The data folder must exist before the shipped databases are made in it.
    QDir().mkpath(Home() + "/data/ORX");
    audit_test::MakeShipped(Path("data/ORX/archive.mdb"), "archive");
    audit_test::MakeShipped(Path("data/ORX/data.mdb"), "data");
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    EXPECT_TRUE(theApp.m_bOrxDB);
    EXPECT_TRUE(boxes.texts.empty());

    std::ofstream(Path("wall.jpg")) << "jpeg";
    ASSERT_TRUE(theApp.m_project->AddFile(Path("wall.jpg")));
    // This name is what must be found afterwards in the archive's Progetto table.
    theApp.m_Progetto.nome = "Scuola";
    // Every file dialog on this exit is answered with the name audit.
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest&) {
        return FileDialogAnswer{true, Path("audit"), 1};
    });
    MessageBoxRecorder yes(IDYES);
    EXPECT_TRUE(frame.close());
    SetFileDialogRunner(previous);
    // After close the audit is off and the in-memory database is closed.
    EXPECT_FALSE(theApp.m_bOrxDB);
    EXPECT_FALSE(theApp.DBmem->IsOpen());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("data/ORX/archive_old.mdb"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("data/ORX/archive_back.mdb"))));
    EXPECT_EQ(audit_test::Query(Path("data/ORX/archive.mdb"), "SELECT nome FROM Progetto;"),
              "Scuola");
}

// An unnamed project with no files closes with no prompt and no dialog; a project loaded from a
// file is written back to its own path on close, again without a dialog.
TEST_F(Startup, ClosingAnEmptyUnnamedProjectAsksNothingAndANamedOneIsWrittenBack) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    int asked = 0;
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest&) {
        ++asked;
        return FileDialogAnswer{};
    });
    // asked stays 0: no file dialog was requested.
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(asked, 0);
    m_orx.reset();

    const std::string project = WriteProjectWithOneImage("named.prj");
    // Unquoted here, since this path holds no space.
    CMainFrame& again = Start(project);
    // The customer set here is read back from the file below, showing that the close wrote the
    // project back.
    theApp.m_project->SetCustomer("Rossi");
    EXPECT_TRUE(again.close());
    SetFileDialogRunner(previous);
    EXPECT_EQ(asked, 0);
    Project saved;
    ASSERT_TRUE(saved.Load(project));
    EXPECT_EQ(saved.GetCustomer(), "Rossi");
}

// The tooltip command flips theApp's flag on each run, so two runs return it to where it started.
TEST_F(Startup, ToolTipTemperatureBelongsToTheApplication) {
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start();
    const bool before = theApp.bToolTipTemperature;
    EXPECT_TRUE(frame.Commands().Execute(cmd::ToolTipTemperature));
    EXPECT_EQ(theApp.bToolTipTemperature, !before);
    EXPECT_TRUE(frame.Commands().Execute(cmd::ToolTipTemperature));
    EXPECT_EQ(theApp.bToolTipTemperature, before);
    // Window > Close all with no documents closes nothing and asks nothing.
    EXPECT_TRUE(frame.Commands().Execute(30791));
    // The one box is the database warning every start shows; the close-all command added none.
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// A thermal image named on the command line shows the project's palette from
// its first paint, although the palette list's first entry (a grey ramp)
// sorts before it: the file opens as it would from the recent list.
TEST_F(Startup, CommandTailImageShowsTheProjectPaletteFromItsFirstPaint) {
    // warm has no grey entry: equal channels would need 255 - i = 40 and i = 40 at once, which no
    // i meets. So any grey pixel in the view can only come from a palette other than palette_01.
    std::array<RGBQUAD, 256> warm{}, grey{};
    for (int i = 0; i < 256; ++i) {
        warm[std::size_t(i)] = RGBQUAD{std::uint8_t(255 - i), 40, std::uint8_t(i), 0};
        grey[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    }
    // palette_01 is rewritten with the warm ramp and grey.pal added beside it; grey sorts before
    // palette_01 by name.
    ASSERT_TRUE(SavePaletteRiff(Path("Documents/ORX/Palette/palette_01.pal"), 256, warm));
    ASSERT_TRUE(SavePaletteRiff(Path("Documents/ORX/Palette/grey.pal"), 256, grey));
    // A thermal frame from the shared test data, passed as the command tail.
    const std::string image = (ThermalDir() / "fff/frame_000000_le.fff").string();

    MessageBoxRecorder boxes;
    CMainFrame& frame = Start(image);
    ASSERT_EQ(theApp.m_project->GetPaletteName(), "palette_01");
    auto* child = qobject_cast<CChildFrame*>(frame.MdiArea()->currentSubWindow());
    ASSERT_NE(child, nullptr);
    CxImage* shown = child->GetActiveDocument()->GetImage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetThermPal().GetPaletteName(), "palette_01");

    // What the view paints: every pixel of the picture is a colour of the
    // palette, and the picture is not grey.
    CquvaView* view = child->GetActiveView();
    // The grab covers only what is painted and visible: the zoomed image size clipped to the
    // viewport.
    const QSize size = view->ZoomedSize().boundedTo(view->viewport()->size());
    ASSERT_GT(size.width(), 20);
    ASSERT_GT(size.height(), 20);
    const QImage painted = view->viewport()->grab(QRect(QPoint(0, 0), size)).toImage();
    int inPalette = 0, greyish = 0, sampled = 0;
    // Every third pixel is sampled, two pixels in from each edge; a pixel counts as in the palette
    // when each channel is within 2 of some warm entry.
    for (int y = 2; y < painted.height() - 2; y += 3)
        for (int x = 2; x < painted.width() - 2; x += 3) {
            const QRgb c = painted.pixel(x, y);
            ++sampled;
            if (qRed(c) == qGreen(c) && qGreen(c) == qBlue(c))
                ++greyish;
            for (const RGBQUAD& q : warm)
                if (std::abs(qRed(c) - q.rgbRed) <= 2 && std::abs(qGreen(c) - q.rgbGreen) <= 2 &&
                    std::abs(qBlue(c) - q.rgbBlue) <= 2) {
                    ++inPalette;
                    break;
                }
        }
    ASSERT_GT(sampled, 100);
    // 95 per cent leaves room for pixels between colours; for 150 samples it needs 142 matches,
    // since 150 * 95 / 100 is 142 in integer division.
    EXPECT_GE(inPalette, sampled * 95 / 100);
    EXPECT_EQ(greyish, 0);
}

// On a new account the installer's step makes every document folder the
// configuration names by default, so nothing at start-up is missing, and the
// image dialogs start in the image folder, not in the working folder.
TEST_F(Startup, InstalledFoldersAreTheConfiguredOnesAndImageDialogsStartThere) {
    // Runs the per-user folder script from the source tree with bash; if it fails, its failure
    // text is printed with the assertion.
    const ProgramRun install =
        RunProgram({"bash", std::string(ORX_SOURCE_DIR) + "/scripts/install-user-folders.sh"});
    ASSERT_TRUE(install.Ok()) << "install-user-folders.sh: " << install.Failure();
    MessageBoxRecorder boxes;
    CMainFrame& frame = Start((ThermalDir() / "fff/frame_000000_le.fff").string());
    EXPECT_TRUE(boxes.texts.empty()); // the databases are there too
    // Each configured document folder must start with the test home's Documents/ORX/ (rfind at 0
    // tests the prefix) and must exist on disk.
    for (const std::string* folder :
         {&theApp.m_palFolder, &theApp.m_prjFolder, &theApp.m_imgFolder, &theApp.m_expFolder,
          &theApp.m_svtFolder, &theApp.m_trdFolder}) {
        SCOPED_TRACE(*folder);
        EXPECT_EQ(folder->rfind(Path("Documents/ORX/"), 0), 0u);
        EXPECT_TRUE(QDir(QString::fromStdString(*folder)).exists());
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(theApp.m_palFolder + "palette_01.pal")));

    std::vector<FileDialogRequest> asked;
    const FileDialogRunner previous = SetFileDialogRunner([&](const FileDialogRequest& r) {
        asked.push_back(r);
        return FileDialogAnswer{};
    });
    EXPECT_TRUE(frame.Commands().Execute(57604)); // File > Save As
    SetFileDialogRunner(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].folder, theApp.m_imgFolder);
}

} // namespace
