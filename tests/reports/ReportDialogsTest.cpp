/*
 * Drives the Word and Excel report dialogs through their controls, found by numeric id, and checks
 * what each page shows, how the file grid counts checked rows, the run's last status and the
 * message boxes raised. ReportDialogs gives every test a fresh project and an export folder inside
 * its own temporary directory, saving the application's project, export folder and ROI_NOTE
 * setting first and writing them back afterwards. CameraFileReports adds three camera files with
 * ROIs and opens the dialogs through the report openers, where a DialogAnswerer callback works
 * each dialog while it is open. Boxes objects collect the message-box texts the tests compare.
 */
#include "reports/DlgExcel.h"
#include "reports/DlgWord.h"
#include "reports/ReportFileGrid.h"
#include "reports/ReportOpeners.h"
#include "reports/WordReportDialog.h"

#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "document/Project.h"
#include "platform/thalix/roi/RoiElem.h"
#include "support/DialogAnswerer.h"
#include "support/FakeDesktop.h"
#include "support/MessageBoxes.h"
#include "support/OfficeFixtures.h"
#include "support/QtApp.h"
#include "support/ReportWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ReportDialogs : public ::testing::Test {
protected:
    // The folder name joins the process id and the running test's name, so parallel test processes
    // and the tests of one run never share a directory.
    void SetUp() override {
        TestApp();
        m_dir = fs::temp_directory_path() /
                ("orx_reportdlg_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // The three saved values are what TearDown writes back, so a test may change theApp
        // freely; the new export folder is the test's own directory.
        m_savedProject = theApp.m_project;
        m_savedExport = theApp.m_expFolder;
        m_savedRoiNote = theApp.ROI_NOTE;
        theApp.m_project = std::make_shared<Project>();
        theApp.m_expFolder = m_dir.string();
    }
    // theApp is restored before the directory it pointed at is deleted.
    void TearDown() override {
        theApp.m_project = m_savedProject;
        theApp.m_expFolder = m_savedExport;
        theApp.ROI_NOTE = m_savedRoiNote;
        fs::remove_all(m_dir);
    }
    // Each name becomes a real file holding the single byte "x", so it exists but is no valid
    // image; its full path joins the project in the order given.
    void AddToProject(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            // The unnamed stream closes at the end of this statement, so the file is complete
            // before AddFile sees it.
            std::ofstream(m_dir / n) << "x";
            theApp.m_project->AddFile((m_dir / n).string());
        }
    }
    fs::path m_dir;
    std::shared_ptr<Project> m_savedProject;
    std::string m_savedExport;
    int m_savedRoiNote = 0;
};

// One character per id, in order: 'x' for a control not hidden, '.' for a hidden one; for {1051,
// 1060, 1062} with only 1060 hidden the result is "x.x". isHidden reads the widget's own hidden
// state, so this works on a dialog that was never shown.
std::string Shown(const DlgWord& d, std::initializer_list<int> ids) {
    std::string out;
    for (int id : ids)
        out += d.Control(id)->isHidden() ? '.' : 'x';
    return out;
}

TEST_F(ReportDialogs, WordPagesShowTheirControls) {
    AddToProject({"a.eir", "b.png"});
    // With the setting at 1, the ROI tab's box 1051 starts checked; the fixture restores the old
    // value.
    theApp.ROI_NOTE = 1;
    DlgWord d;
    // A project dialog starts on the file page; the dialog named single below leaves m_bProject
    // unset and starts on the format page.
    d.m_bProject = 1;
    d.OnInitDialog();
    // File page: grid, All, Clear, caption, status, Next; no format controls.
    const auto ids = {1120, 1441, 1450, 1345, 1320, 1310, 1343, 1342, 2, 1338, 1163, 1051, 1060};
    EXPECT_EQ(Shown(d, ids), "xxxxxx.......");
    // Moving on hides every file-page control except the status 1320 and shows 1343, 1342, 2, 1338
    // and 1060.
    d.OnNext();
    EXPECT_EQ(Shown(d, ids), "....x.xxxx..x");
    EXPECT_EQ(Shown(d, {1364, 1091, 1166, 1347, 1050, 1177, 1114, 1116, 1061}), "xxxxxxxx.");
    // The ROI tab alone shows the ROI-number option, checked from the setting.
    d.SetCurrentTab(WordReport::Roi);
    EXPECT_EQ(Shown(d, {1051, 1060, 1062}), "x.x");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(d.Control(1051))->isChecked());
    // Switching a section off changes its flag at once.
    auto* active = qobject_cast<QCheckBox*>(d.Control(1050));
    // The click goes through the check box as a user's would, and the report's m_bROI drops to 0
    // at once, before any export.
    active->click();
    EXPECT_EQ(d.Report().m_bROI, 0);
    // Page 3 hides 1338 and shows 1163 and 2.
    d.ShowPage(3);
    EXPECT_EQ(Shown(d, {1338, 1163, 2}), ".xx");

    DlgWord single;
    single.OnInitDialog();
    // The pattern differs from the project dialog's format page only at 1338, which stays hidden
    // here.
    EXPECT_EQ(Shown(single, ids), "....x.xxx...x") << "no file page to go back to";
    // Without an image only the cover can be switched.
    EXPECT_TRUE(single.Control(1050)->isEnabled());
    single.SetCurrentTab(WordReport::Image);
    EXPECT_FALSE(single.Control(1050)->isEnabled());
}

// Video files, .SVX in capitals too, give no row to check: both dialogs must show a single empty
// row and refuse to go on.
TEST_F(ReportDialogs, AProjectOfVideosOffersNoFile) {
    AddToProject({"a.avi", "b.svt", "c.SVX"});
    for (bool word : {true, false}) {
        // Built inside the loop, so each dialog's boxes are counted on their own.
        Boxes boxes;
        // owner deletes the dialog at the end of each pass; grid and status point into it and are
        // used only before then.
        std::unique_ptr<QDialog> owner;
        QTableWidget* grid = nullptr;
        QLabel* status = nullptr;
        if (word) {
            auto* d = new DlgWord;
            d->m_bProject = 1;
            d->OnInitDialog();
            grid = qobject_cast<QTableWidget*>(d->Control(1120));
            status = qobject_cast<QLabel*>(d->Control(1320));
            // With nothing checked, this step raises the one "Select a file" box checked below.
            d->OnNext();
            owner.reset(d);
        } else {
            auto* d = new DlgExcel;
            d->m_bProject = true;
            d->OnInitDialog();
            grid = qobject_cast<QTableWidget*>(d->Control(1120));
            status = qobject_cast<QLabel*>(d->Control(1320));
            d->OnNext();
            owner.reset(d);
        }
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 1), nullptr) << "the empty row has no check box";
        EXPECT_EQ(status->text().toStdString(), "No file selected");
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Select a file"});
    }
}

// A long status at the end of a run (a deep export folder) leaves the window
// as it was and on an 800 x 600 screen; the status shows whole in its tip.
TEST_F(ReportDialogs, ALongStatusKeepsTheWindowItsSizeOnTheScreen) {
    FitTextsOnShow();
    AddToProject({"a.eir"});
    // The 250 'd' characters make the status far wider than an 800-pixel screen.
    const std::string deep =
        "Workbooks in /home/user/Documents/ORX/Export/" + std::string(250, 'd') + "/2026/";
    for (bool word : {true, false}) {
        std::unique_ptr<ReportDialog> d;
        if (word) {
            auto* w = new DlgWord;
            w->m_bProject = 1;
            d.reset(w);
        } else {
            auto* x = new DlgExcel;
            x->m_bProject = true;
            d.reset(x);
        }
        d->OnInitDialog();
        d->show();
        // Events are run so the window is shown and laid out before its opening size and minimum
        // size are taken as the reference.
        QApplication::processEvents();
        const QSize opened = d->size(), minimum = d->minimumSize();
        d->ShowPage(3);
        d->ShowRunStatus(deep);
        QApplication::processEvents();
        const QRect area = d->screen()->availableGeometry();
        // frameGeometry includes the window frame, so the whole window must lie within the
        // screen's available area; the message gives the dialog kind and its width.
        EXPECT_TRUE(area.contains(d->frameGeometry())) << word << " " << d->width();
        EXPECT_EQ(d->size(), opened) << word;
        EXPECT_EQ(d->minimumSize(), minimum) << word;
        const auto* status = qobject_cast<QLabel*>(d->Control(1320));
        // The label's tool tip keeps the whole status, while the window's size and minimum stay as
        // first shown.
        EXPECT_EQ(status->toolTip().toStdString(), deep);
        d->ShowRunStatus("Done");
        QApplication::processEvents();
        EXPECT_EQ(d->size(), opened) << word;
        EXPECT_EQ(status->text(), QStringLiteral("Done"));
    }
}

// Three files give three checked rows: column 0 numbers them, column 1 holds the check box, column
// 2 the name.
TEST_F(ReportDialogs, TheGridChecksRowsAndCounts) {
    AddToProject({"a.eir", "b.eir", "c.png"});
    DlgWord d;
    d.m_bProject = 1;
    d.OnInitDialog();
    auto* grid = qobject_cast<QTableWidget*>(d.Control(1120));
    auto* status = qobject_cast<QLabel*>(d.Control(1320));
    ASSERT_EQ(grid->rowCount(), 3);
    // Row numbers are right-aligned to four characters: row index 1 shows "   2".
    EXPECT_EQ(grid->item(1, 0)->text().toStdString(), "   2");
    EXPECT_EQ(status->text().toStdString(), "Select 3 files");
    grid->item(1, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(status->text().toStdString(), "Select 2 files");
    // An unchecked row's name cell turns white; a checked row's stays (128, 128, 255).
    EXPECT_EQ(grid->item(1, 2)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(grid->item(0, 2)->background().color(), QColor(128, 128, 255));
    // The report keeps one "1" or "0" per row, in grid order, in step with the check boxes.
    EXPECT_EQ(d.Report().m_aFileSel, (std::vector<std::string>{"1", "0", "1"}));
    // The check column's header checks all, or clears all when all are checked.
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(status->text().toStdString(), "Select 3 files");
    emit grid->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(status->text().toStdString(), "No file selected");
    grid->item(2, 1)->setCheckState(Qt::Checked);
    // One checked row gives the singular text.
    EXPECT_EQ(status->text().toStdString(), "Select a file");
}

// A long-named picture and its 3-D snapshot: their shortened names show whole in their tool tips.
TEST_F(ReportDialogs, ShortenedNamesShowWholeInTheirToolTips) {
    // The 150-character stem makes the first two names too long for the name column; "s.png" fits.
    const std::string stem(150, 'n');
    const std::string names[] = {stem + ".png", stem + "_3D.png", "s.png"};
    // Each name is added on its own because the list takes const char*, whose strings must outlive
    // the call.
    for (const std::string& n : names)
        AddToProject({n.c_str()});
    DlgWord d;
    d.m_bProject = 1;
    d.OnInitDialog();
    // The dialog is shown and laid out so the cells have real geometry and the long names are
    // shortened to fit.
    d.show();
    QApplication::processEvents();
    auto* grid = qobject_cast<QTableWidget*>(d.Control(1120));
    ASSERT_EQ(grid->rowCount(), 3);
    // Sends a tool-tip help event to the viewport at the centre of the row's name cell; an
    // accepted event means a tip was shown and its text is returned, otherwise "(none)".
    auto tip = [&](int row) {
        const QRect cell = grid->visualItemRect(grid->item(row, 2));
        QHelpEvent e(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &e);
        return e.isAccepted() ? QToolTip::text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(tip(0), names[0]);
    EXPECT_EQ(tip(1), names[1]);
    EXPECT_EQ(tip(2), "(none)") << "a name shown whole needs no tip";
}

// A template whose first bytes mark a binary format must stop the export with one box before the
// report file is made.
TEST_F(ReportDialogs, ABinaryTemplateIsRefusedBeforeAnythingIsWritten) {
    AddToProject({"a.eir"});
    std::ofstream(m_dir / "cope_old.dot", std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "rest";
    Boxes boxes;
    DlgWord d;
    d.m_bProject = 1;
    // The report path is set before the dialog starts; the file must still not exist after the
    // refusal.
    d.Report().m_strDocFile = (m_dir / "report.docx").string();
    d.OnInitDialog();
    d.OnNext();
    d.OnExport();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("cope_old.dot"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find(".dotx"), std::string::npos) << boxes.texts[0];
    EXPECT_FALSE(fs::exists(d.Report().m_strDocFile));
    EXPECT_TRUE(d.Control(1342)->isEnabled());
}

TEST_F(ReportDialogs, EachOpenerRunsItsDialog) {
    AddToProject({"a.eir"});
    // A true first argument to OpenWordReport, a true second one, or true to OpenExcelExport opens
    // a dialog with the file page; all-false arguments open one without.
    struct Case {
        std::function<void()> open;
        const char* title;
        bool filePage;
    } cases[] = {{[] { report::OpenWordReport(true, false); }, "Export to Word", true},
                 {[] { report::OpenWordReport(false, true); }, "Export to Word", true},
                 {[] { report::OpenWordReport(false, false); }, "Export to Word", false},
                 {[] { report::OpenExcelExport(true); }, "Export to Excel", true},
                 {[] { report::OpenExcelExport(false); }, "Export to Excel", false}};
    for (const Case& c : cases) {
        std::string title;
        bool filePage = false;
        // The callback receives the dialog the opener runs, notes its title and whether control
        // 1120 is shown, then rejects it.
        DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) {
            title = d.windowTitle().toStdString();
            filePage = !d.Control(1120)->isHidden();
            d.reject();
        });
        c.open();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(filePage, c.filePage) << c.title;
    }
}

// The image reports' windows as their commands open them, on a project of
// camera files: two frames with ROIs, one with a profile line, and a
// radiometric JPEG.
class CameraFileReports : public ReportDialogs {
protected:
    // The base SetUp runs first, so m_dir exists and theApp's project is fresh before the camera
    // files are copied in.
    void SetUp() override {
        ReportDialogs::SetUp();
        folders = std::make_unique<ReportFolders>(m_dir);
        // roof.fff gets a rectangle ROI and a line ROI; below, only this file, the one with a
        // line, gets a P1 sheet in its workbook.
        CopyCameraFile("fff/frame_000000_le.fff", m_dir / "roof.fff", [](CxImage& img) {
            ASSERT_GE(img.AddROI(RECT{10, 10, 70, 50}, false, -1.0), 0);
            ROI_ELEM line;
            line.m_kind = ROI_LINE;
            line.m_points = {POINT{20, 100}, POINT{200, 120}};
            ASSERT_GE(img.AddROI(line), 0);
        });
        CopyCameraFile("fff/frame_000000.fff", m_dir / "field.fff", [](CxImage& img) {
            ASSERT_GE(img.AddROI(RECT{100, 100, 300, 200}, true, -1.0), 0);
        });
        CopyCameraFile("flir/FLIR_E40.jpg", m_dir / "e40.jpg", [](CxImage& img) {
            ASSERT_GE(img.AddROI(RECT{5, 5, 60, 40}, false, -1.0), 0);
        });
        for (const char* name : {"roof.fff", "field.fff", "e40.jpg"})
            ASSERT_TRUE(theApp.m_project->AddFile((m_dir / name).string()));
    }
    void TearDown() override {
        // ReportFolders is dropped before the base TearDown deletes m_dir.
        folders.reset();
        ReportDialogs::TearDown();
    }
    FakeDesktop desktop{""}; // nothing registered: no viewer is started
    std::unique_ptr<ReportFolders> folders;
    Boxes boxes;
};

// The workbooks' folder is long: the last status shortens the folder and
// keeps the name of the file left out whole.
TEST_F(CameraFileReports, TheLastStatusShortensTheFolderNotTheLeftOutName) {
    // A one-byte camera file that cannot be read, added after the other three: four files, three
    // exported.
    std::ofstream(m_dir / "broken_IR_0002.fff") << "x";
    ASSERT_TRUE(theApp.m_project->AddFile((m_dir / "broken_IR_0002.fff").string()));
    // A 150-character folder level under the export folder makes the last status too long to show
    // whole.
    const fs::path deep = folders->Export() / std::string(150, 'd') / "2026";
    fs::create_directories(deep);
    theApp.m_expFolder = deep.string();
    ReportWindowRun seen;
    DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) {
        PressExport(d, {{1050, true}, {1051, true}, {1055, true}}, seen);
    });
    report::OpenExcelExport(true);
    // The full status names the folder whole; the text shown may shorten only after "Workbooks in
    // /", so the left-out file's name survives.
    EXPECT_EQ(seen.status, "Export complete 3/4 - 1 file left out: broken_IR_0002.fff - "
                           "Workbooks in " +
                               deep.string());
    EXPECT_TRUE(seen.shownFits) << seen.shown;
    EXPECT_TRUE(seen.shown.starts_with(
        "Export complete 3/4 - 1 file left out: broken_IR_0002.fff - Workbooks in /"))
        << seen.shown;
    // Shorter than the full status, so part of the folder was cut.
    EXPECT_LT(seen.shown.size(), seen.status.size());
}

TEST_F(CameraFileReports, ExcelWindowWritesAWorkbookPerFile) {
    ReportWindowRun seen;
    DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) {
        PressExport(
            d,
            {{1050, true}, {1051, true}, {1052, false}, {1053, true}, {1054, true}, {1055, true}},
            seen);
    });
    report::OpenExcelExport(true);
    EXPECT_EQ(seen.status, "Export complete 3/3 - Workbooks in " + folders->Export().string());
    EXPECT_FALSE(seen.exportStaysOn);
    // One workbook per file, named after the file's stem.
    EXPECT_EQ(ReportFolders::Files(folders->Export(), ".xlsx"),
              (std::vector<std::string>{"e40.xlsx", "field.xlsx", "roof.xlsx"}));
    // Sheets last made first; the data sheet (a row per column of pixels, a
    // column per row) last. The radiometric JPEG is a thermal file like the others.
    auto book = [&](const char* name) {
        return RunPython(kReadWorkbook, {(folders->Export() / name).string()});
    };
    // Its ROI sheet counts both of roof's ROIs.
    EXPECT_EQ(book("roof.xlsx"), "roof_P1 Export by ORX 2\n"
                                 "roof_ROI Export by ORX 1\n"
                                 "  ROIs 2\n"
                                 "roof_S Export by ORX 1\n"
                                 "roof Export by ORX 1\n"
                                 "roof_Dati x\\y 0\n"
                                 "  cells 321 241\n");
    EXPECT_EQ(book("field.xlsx"), "field_ROI Export by ORX 1\n"
                                  "  ROIs 1\n"
                                  "field_S Export by ORX 1\n"
                                  "field Export by ORX 1\n"
                                  "field_Dati x\\y 0\n"
                                  "  cells 641 513\n");
    EXPECT_EQ(book("e40.xlsx"), "e40_ROI Export by ORX 1\n"
                                "  ROIs 1\n"
                                "e40_S Export by ORX 1\n"
                                "e40 Export by ORX 1\n"
                                "e40_Dati x\\y 0\n"
                                "  cells 161 121\n");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
}

TEST_F(CameraFileReports, WordWindowWritesTheReport) {
    ReportWindowRun seen;
    // No control is changed: the dialog's defaults make the report.
    DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) { PressExport(d, {}, seen); });
    report::OpenWordReport(true, false);
    // Word's final status has no folder suffix, unlike Excel's.
    EXPECT_EQ(seen.status, "Export complete 3/3");
    EXPECT_FALSE(seen.exportStaysOn);
    // Every placeholder filled, every file in it with all its pages: the
    // radiometric JPEG's image, ROI and summary pictures too.
    const std::string doc = (folders->Data() / "quva.docx").string();
    EXPECT_EQ(RunPythonOnReport(kReadDocument, {doc, "roof", "field", "e40"}),
              "11 []\nroof 6\nfield 5\ne40 5\n");
    // Nothing can show it here: the user is told where it is.
    EXPECT_EQ(boxes.texts,
              std::vector<std::string>{"No program on this computer is registered to open the "
                                       "file. It is saved as:\n" +
                                       doc});
}

// An AVI, a PNG and a broken camera file in the project: the video is not
// offered, the picture has its attachment page or, without one, is left out,
// the broken file is left out. The last status of each window's run says
// how many were left out and names the first; a run that left nothing out
// ends as before.
TEST_F(CameraFileReports, TheLastStatusNamesWhatWasLeftOut) {
    // A real 64 x 48 PNG, unlike the one-byte movie and broken camera file below.
    CxImage picture;
    ASSERT_TRUE(picture.Create(64, 48, 24));
    ASSERT_TRUE(picture.Save((m_dir / "photo.png").string(), kFormatPng));
    std::ofstream(m_dir / "movie.avi") << "x";
    std::ofstream(m_dir / "broken.fff") << "x";
    for (const char* name : {"movie.avi", "photo.png", "broken.fff"})
        ASSERT_TRUE(theApp.m_project->AddFile((m_dir / name).string()));

    struct Case {
        const char* what;
        bool word;
        bool attachments; // Word's attachment section on
        bool broken;      // the broken file checked
        std::string status;
    };
    const std::string workbooks = " - Workbooks in " + folders->Export().string();
    // One file left out is named; with two or more only the first is named and the log is pointed
    // to; Excel's statuses add the workbooks' folder, and there the picture counts as exported.
    const Case cases[] = {
        {"Word with attachment pages", true, true, false, "Export complete 4/4"},
        {"Word without", true, false, false, "Export complete 3/4 - 1 file left out: photo.png"},
        {"Word without, the broken file too", true, false, true,
         "Export complete 3/5 - 2 files left out, the first: photo.png (the log names them "
         "all)"},
        {"Excel", false, true, false, "Export complete 4/4" + workbooks},
        {"Excel, the broken file too", false, true, true,
         "Export complete 4/5 - 1 file left out: broken.fff" + workbooks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportWindowRun seen;
        DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) {
            auto* grid = qobject_cast<QTableWidget*>(d.Control(report::kFileGrid));
            // Grid rows follow the project: the three camera files, the photo, and the broken file
            // in row 4; the movie has no row.
            ASSERT_EQ(grid->rowCount(), 5); // the video is not offered
            // The broken file is unchecked unless the case counts it.
            if (!c.broken)
                grid->item(4, 1)->setCheckState(Qt::Unchecked);
            qobject_cast<QAbstractButton*>(d.Control(report::kNextPage))->click();
            if (!c.attachments) {
                // Only Word cases have attachments off, so the cast to WordReportDialog never
                // meets the Excel dialog.
                dynamic_cast<WordReportDialog&>(d).SetCurrentTab(WordReport::Attach);
                auto* on = qobject_cast<QCheckBox*>(d.Control(report::kSectionOn));
                // The attachment section starts on, so one click switches it off.
                ASSERT_TRUE(on->isChecked());
                on->click();
            }
            // The Excel window's sheets as a user ticks them: image, scale and data.
            if (c.word)
                PressExport(d, {}, seen);
            else
                PressExport(d, {{1050, true}, {1051, true}, {1055, true}}, seen);
        });
        // The answerer made in this pass handles the dialog this opener runs.
        if (c.word)
            report::OpenWordReport(true, false);
        else
            report::OpenExcelExport(true);
        EXPECT_EQ(seen.status, c.status);
    }
}

} // namespace
