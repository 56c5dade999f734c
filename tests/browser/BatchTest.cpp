#include "BrowserTestSupport.h"
#include "app/controls/CGridCtrl.h"
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "browser/BatchRun.h"
#include "browser/DlgBatch.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/IrLib.h"

#include "support/CameraFiles.h"
#include "support/FakeAppWindows.h"
#include "support/QtApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>

using namespace browsertest;

namespace {

// A thermogram from 10 to 10 + w - 1 degrees left to right.
void WriteRampThermal(const std::string& path, std::uint32_t w = 40, std::uint32_t h = 30) {
    CxImage img;
    ASSERT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, 10.0 + x);
    img.MakeThermalGain(0, false);
    ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
}

class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        theApp.m_project = std::make_shared<Project>();
        std::array<RGBQUAD, 256> grey{};
        for (int i = 0; i < 256; ++i)
            grey[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        theApp.m_project->SetPalette(grey.data(), 256);
        theApp.m_palFolder = dir / "no-palettes/";
        m_savedType = theApp.BatchImg;
        m_savedExport = theApp.m_nExportType;
        m_savedUnit = dllVar.unit;
        m_previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previousBox);
        theApp.BatchImg = m_savedType;
        dllVar.unit = m_savedUnit;
        theApp.m_project = std::make_shared<Project>();
    }
    void Add(const std::string& name) { ASSERT_TRUE(theApp.m_project->AddFile(dir / name)); }
    // Opens the dialog, lets set choose and runs it once.
    std::string Run(const std::function<void(DlgBatch&)>& set, int workers = 0) {
        DlgBatch dlg;
        dlg.OnInitDialog();
        if (workers > 0)
            dlg.SetWorkers(workers);
        set(dlg);
        dlg.OnRun();
        // The log window shows the log as it grew, line ends without CR.
        std::string shown = dlg.LogText();
        std::erase(shown, '\r');
        EXPECT_EQ(dlg.m_log->toPlainText().toStdString(), shown);
        return dlg.LogText();
    }

    TempFolder dir;
    std::vector<std::string> boxes;
    int m_savedType = 6, m_savedExport = 6, m_savedUnit = 0;
    MessageBoxHandler m_previousBox;
};

} // namespace

TEST_F(Batch, OutputNamesByTaskAndFormatAndTwinsShareAWorker) {
    struct Case {
        BatchTask task;
        int type;
        const char* suffix;
    };
    for (const Case& c : std::vector<Case>{{BatchTask::Visible, 4, "_Vis.jpg"},
                                           {BatchTask::Visible, 7, "_Vis.jpg"},
                                           {BatchTask::Palette, 6, "_Ir.jpg"},
                                           {BatchTask::Palette, 4, "_Ir.bmp"},
                                           {BatchTask::Palette, 7, "_Ir.tif"},
                                           {BatchTask::PaletteScale, 6, "_S.jpg"},
                                           {BatchTask::PaletteScale, 4, "_S.bmp"},
                                           {BatchTask::PaletteScale, 7, "_S.tif"}})
        EXPECT_EQ(BatchSuffix(c.task, c.type), c.suffix) << c.type;
    // a.sit and a.eir both write a_Ir.jpg: one worker, in list order.
    EXPECT_EQ(BatchGroups({"/d/a.sit", "/d/b.sit", "/d/a.eir", "/e/a.sit", "/d/b.six"}),
              (std::vector<std::vector<std::size_t>>{{0, 2}, {1, 4}, {3}}));
}

TEST_F(Batch, WritesThePicturesWithTheSameLogFromOneWorkerOrAll) {
    WriteRampThermal(dir / "a.sit");
    CxImage photo;
    ASSERT_TRUE(photo.Create(100, 120, 24));
    ASSERT_TRUE(photo.Save(dir / "a.jpg", kFormatJpg));
    WriteRampThermal(dir / "b.sit", 20, 16);
    Add("a.sit");
    Add("a.jpg"); // not thermal: not listed
    Add("b.sit");
    auto choose = [](DlgBatch& dlg) {
        ASSERT_EQ(dlg.m_paths.size(), 2u);
        dlg.m_tasks[1]->setChecked(true);
        dlg.m_tasks[2]->setChecked(true);
        dlg.m_formatCombo->setCurrentIndex(1);
        dlg.OnSelchangeFormat();
        dlg.m_scale2->setChecked(true);
    };
    const std::string all = Run(choose);
    const std::string golden = "1/2 Extract visible from: a.sit >> [a_Vis.jpg] OK\r\n"
                               "Apply palette from: a.sit >> [a_Ir.bmp] OK\r\n"
                               "Apply palette and scale from: a.sit >> [a_S.bmp] OK\r\n"
                               "2/2 Extract visible from: b.sit not executed\r\n"
                               "Apply palette from: b.sit >> [b_Ir.bmp] OK\r\n"
                               "Apply palette and scale from: b.sit >> [b_S.bmp] OK\r\n";
    EXPECT_EQ(all, golden);
    EXPECT_EQ(Run(choose, 1), golden);
    EXPECT_EQ(theApp.m_nExportType, m_savedExport); // the batch has its own type

    CxImage back;
    ASSERT_TRUE(back.Load(dir / "a_Vis.jpg"));
    EXPECT_EQ(back.GetWidth(), 100u); // the photograph at its own size
    EXPECT_EQ(back.GetHeight(), 120u);
    ASSERT_TRUE(back.Load(dir / "a_Ir.bmp"));
    EXPECT_EQ(back.GetWidth(), 80u); // 2:1
    EXPECT_EQ(back.GetHeight(), 60u);
    ASSERT_TRUE(back.Load(dir / "b_S.bmp"));
    EXPECT_EQ(back.GetHeight(), 32u);
    EXPECT_TRUE(dir.Has("b_Ir.bmp"));

    // The format is kept for the next opening.
    DlgBatch again;
    again.OnInitDialog();
    EXPECT_EQ(again.m_formatCombo->currentText(), QStringLiteral("BMP"));
    EXPECT_EQ(theApp.BatchImg, 4);
}

// A camera's radiometric JPEG is a thermal file whatever its name says: it is
// listed and its palette picture made; a plain photograph is not listed.
TEST_F(Batch, CameraJpegReportTakesACameraJpegAsThermal) {
    fs::copy_file(fs::path(ORX_TESTDATA_DIR) / "thermal/flir/test_image.jpg", dir / "cam.jpg");
    CxImage photo;
    ASSERT_TRUE(photo.Create(100, 120, 24));
    ASSERT_TRUE(photo.Save(dir / "photo.jpg", kFormatJpg));
    Add("photo.jpg");
    Add("cam.jpg");
    const std::string log = Run([](DlgBatch& dlg) {
        ASSERT_EQ(dlg.m_paths.size(), 1u);
        EXPECT_EQ(dlg.m_grid->GetItemText(1, 2).toStdString(), "cam.jpg");
        dlg.m_tasks[0]->setChecked(false);
        dlg.m_tasks[1]->setChecked(true);
        dlg.m_formatCombo->setCurrentIndex(1);
        dlg.OnSelchangeFormat();
    });
    EXPECT_EQ(log, "1/1 Apply palette from: cam.jpg >> [cam_Ir.bmp] OK\r\n");
    CxImage back;
    ASSERT_TRUE(back.Load(dir / "cam_Ir.bmp"));
    EXPECT_EQ(back.GetWidth(), 160u);
    EXPECT_EQ(back.GetHeight(), 120u);
}

// Two long names alike but for their end: each shortened name shows whole in its tool tip.
TEST_F(Batch, ShortenedNamesShowWholeInTheirToolTips) {
    const std::string stem(150, 'n');
    for (const std::string& name : {stem + ".sit", stem + "_3D.sit", std::string("s.sit")}) {
        WriteRampThermal(dir / name, 8, 6);
        Add(name);
    }
    DlgBatch dlg;
    dlg.OnInitDialog();
    dlg.show();
    QApplication::processEvents();
    CGridCtrl& grid = *dlg.m_grid;
    auto tip = [&](int row) {
        const QRect cell = grid.visualItemRect(grid.item(row - 1, 2));
        QHelpEvent e(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid.viewport(), &e);
        return e.isAccepted() ? QToolTip::text().toStdString() : std::string("(none)");
    };
    EXPECT_EQ(tip(1), stem + ".sit");
    EXPECT_EQ(tip(2), stem + "_3D.sit");
    EXPECT_EQ(tip(3), "(none)") << "a name shown whole needs no tip";
}

TEST_F(Batch, ManualRangeIsTypedInTheDisplayUnitAndRendersThePixels) {
    WriteRampThermal(dir / "m.sit");
    Add("m.sit");
    dllVar.unit = 1; // Fahrenheit
    Run([](DlgBatch& dlg) {
        dlg.m_tasks[0]->setChecked(false);
        dlg.m_tasks[1]->setChecked(true);
        dlg.m_formatCombo->setCurrentIndex(1);
        dlg.OnSelchangeFormat();
        EXPECT_FALSE(dlg.m_maxEdit->isEnabled());
        dlg.m_rangeCombo->setCurrentIndex(4);
        dlg.OnSelchangeRange();
        EXPECT_TRUE(dlg.m_maxEdit->isEnabled());
        dlg.m_minEdit->setText("68"); // 20 C
        dlg.m_maxEdit->setText("95"); // 35 C
    });
    CxImage back;
    ASSERT_TRUE(back.Load(dir / "m_Ir.bmp"));
    auto grey = [&](std::uint32_t x) { return int(back.GetPixelColor(x, 5).rgbGreen); };
    EXPECT_EQ(grey(5), 0);          // 15 C
    EXPECT_EQ(grey(10), 0);         // 20 C
    EXPECT_EQ(grey(25), 255);       // 35 C
    EXPECT_EQ(grey(35), 255);       // 45 C
    EXPECT_NEAR(grey(17), 128, 20); // 27 C
}

// A project file with a long name leaves the window its size on an 800 x 600
// screen, and each range choice shows whole when chosen.
TEST_F(Batch, LongFileNamesKeepTheWindowAndRangeChoicesShowWhole) {
    FitTextsOnShow();
    const std::string name = std::string(200, 'n') + ".sit";
    WriteRampThermal(dir / name, 8, 6);
    Add(name);
    const auto before = theApp.m_wLangId;
    for (const auto language : {kLangEnglish, kLangItalian}) {
        theApp.m_wLangId = language;
        theApp.SetUILanguage();
        DlgBatch dlg;
        dlg.OnInitDialog();
        dlg.show();
        QApplication::processEvents();
        EXPECT_TRUE(dlg.screen()->availableGeometry().contains(dlg.frameGeometry()));
        QComboBox& range = *dlg.m_rangeCombo;
        QStyleOptionComboBox option;
        option.initFrom(&range);
        const int room =
            range.style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &range)
                .width();
        for (int i = 0; i < range.count(); ++i)
            EXPECT_LE(range.fontMetrics().horizontalAdvance(range.itemText(i)), room)
                << range.itemText(i).toStdString();
    }
    theApp.m_wLangId = before;
    theApp.SetUILanguage();
}

namespace {

// Images set up in their windows as a user does, for the batch to draw.
class BatchOfShownImages : public Batch {
protected:
    void SetUp() override {
        Batch::SetUp();
        theApp.SetProfilePath(dir / "ORX.conf");
        theApp.m_pDocTemplate = &m_windows;
        FakeWindows() = {};
    }
    void TearDown() override {
        while (!m_windows.GetDocuments().empty())
            m_windows.RemoveDocument(m_windows.GetDocuments().back());
        FakeWindows() = {};
        theApp.m_pDocTemplate = nullptr;
        theApp.SetProfilePath({});
        Batch::TearDown();
    }
    CQuvaDoc* Open(const std::string& name) {
        CQuvaDoc* doc = m_windows.OpenDocumentFile(dir / name, false);
        EXPECT_NE(doc, nullptr) << name;
        return doc;
    }
    CMultiDocTemplate m_windows{85};
};

// What the palette bar does with a palette chosen in it.
void ShowIn(CQuvaDoc& doc, const ThermPal& pal) {
    doc.GetImage()->SetChosenThermPal(pal);
    ASSERT_TRUE(doc.GetImage()->MakeThermalGain(1, true));
}

} // namespace

// Each picture is the batch's colours with the reverse and isotherms of the
// image's analysis file as it is now, for a camera file as for a derived
// copy, whose own file keeps the settings it was made with.
TEST_F(BatchOfShownImages, PalettePicturesTakeReverseAndIsothermsFromEachAnalysisFile) {
    std::array<RGBQUAD, 256> shownColours{}, batchColours{};
    for (int i = 0; i < 256; ++i) {
        const auto up = std::uint8_t(i), down = std::uint8_t(255 - i);
        shownColours[std::size_t(i)] = RGBQUAD{128, down, up, 0};
        batchColours[std::size_t(i)] = RGBQUAD{up, 40, down, 0}; // never white
    }
    fs::create_directories(dir.Path() / "palettes");
    ASSERT_TRUE(SavePaletteRiff(dir / "palettes/batch.pal", 256, batchColours));
    theApp.m_palFolder = dir / "palettes/";
    const ThermZone band{true, 0, 20.0f, 30.0f, RGBQUAD{255, 255, 255, 0}};

    // A camera JPEG shown reversed; two flipped copies made meanwhile carry
    // the reverse in their own files.
    dir.CopyFlir("test_image.jpg", "cam.jpg");
    CQuvaDoc* cam = Open("cam.jpg");
    ASSERT_NE(cam, nullptr);
    ThermPal pal = cam->GetImage()->GetThermPal();
    pal.SetPalette(shownColours);
    pal.SetPaletteName("rainbow");
    pal.SetReverseOn(true);
    ShowIn(*cam, pal);
    CQuvaDoc* flipX = cam->OnFlipXCopy();
    CQuvaDoc* flipY = cam->OnFlipYCopy();
    ASSERT_NE(flipX, nullptr);
    ASSERT_NE(flipY, nullptr);
    cam->OnCloseDocument();
    // The reverse released in one copy, which writes its analysis file; the
    // other stays open and has none.
    pal = flipX->GetImage()->GetThermPal();
    ASSERT_TRUE(pal.IsReverseOn());
    pal.SetReverseOn(false);
    ShowIn(*flipX, pal);
    flipX->OnCloseDocument();
    ASSERT_TRUE(flipY->GetImage()->GetThermPal().IsReverseOn());
    ASSERT_FALSE(dir.Has("cam_FlipY.zyk"));
    // A thermogram with an isotherm band, not reversed.
    WriteRampThermal(dir / "iso.sit");
    CQuvaDoc* iso = Open("iso.sit");
    ASSERT_NE(iso, nullptr);
    pal = iso->GetImage()->GetThermPal();
    pal.SetPalette(shownColours);
    pal.SetIsoOn(true);
    pal.SetMode(ThermPal::kModeCustom);
    pal.SetZone(0, band);
    pal.SetNumSeg(1);
    ShowIn(*iso, pal);
    iso->OnCloseDocument();
    // An analysis file made for a 40 x 30 ramp.sit, reversed with the band
    // and another emissivity, left beside the 36 x 30 picture that replaced
    // it: the window does not read it.
    {
        WriteRampThermal(dir / "ramp.sit");
        CxImage made;
        ASSERT_TRUE(made.Load(dir / "ramp.sit"));
        made.GetQUVAData()->SetEmissivity(0.5);
        pal = made.GetThermPal();
        pal.SetReverseOn(true);
        pal.SetIsoOn(true);
        pal.SetMode(ThermPal::kModeCustom);
        pal.SetZone(0, band);
        pal.SetNumSeg(1);
        made.SetThermPal(pal);
        ASSERT_TRUE(made.SaveZYK(dir / "ramp.sit")) << made.GetLastError();
        WriteRampThermal(dir / "ramp.sit", 36, 30);
    }

    const struct {
        const char* name;
        bool reverse;
        bool isotherms;
        bool analysis; // else the image has no analysis file
    } rows[] = {{"cam.jpg", true, false, true},
                {"cam_FlipX.eir", false, false, true},
                {"iso.sit", false, true, true},
                {"cam_FlipY.eir", false, false, false},
                {"ramp.sit", false, false, true}};
    for (const auto& row : rows)
        Add(row.name);
    boxes.clear();
    const std::string log = Run([](DlgBatch& dlg) {
        dlg.m_tasks[0]->setChecked(false);
        dlg.m_tasks[2]->setChecked(true);
        dlg.m_tasks[3]->setChecked(true);
        dlg.m_formatCombo->setCurrentIndex(1);
        dlg.OnSelchangeFormat();
    });
    EXPECT_EQ(log.find("not executed"), std::string::npos) << log;
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir / row.name;
        ASSERT_EQ(dir.Has(CxFileName(path).GetFileTitle() + ".zyk"), row.analysis);
        // The batch's colours drawn with the row's settings over the
        // temperatures the analysis file gives.
        CxImage want;
        ASSERT_TRUE(want.Load(path));
        const bool read = want.LoadZYK(path, false, true);
        EXPECT_EQ(read, row.analysis && std::string(row.name) != "ramp.sit");
        // Its temperatures as the window shows them.
        const std::string base = CxFileName(path).GetPathName_WOExt();
        ASSERT_TRUE(want.ExportThermo(base + "_want.txt", 2));
        EXPECT_EQ(ReadAll(base + "_LAB.TXT"), ReadAll(base + "_want.txt"));
        ThermPal drawn;
        drawn.SetPalette(batchColours);
        drawn.SetReverseOn(row.reverse);
        drawn.SetIsoOn(row.isotherms);
        if (row.isotherms) {
            drawn.SetMode(ThermPal::kModeCustom);
            drawn.SetZone(0, band);
            drawn.SetNumSeg(1);
        }
        want.SetThermPal(drawn);
        ASSERT_TRUE(want.MakeThermalGain(1, true));
        CxImage got;
        ASSERT_TRUE(got.Load(CxFileName(path).GetPathName_WOExt() + "_S.bmp"));
        ASSERT_EQ(got.GetHeight(), want.GetHeight());
        ASSERT_GT(got.GetWidth(), want.GetWidth()); // the scale at the side
        long differing = 0;
        for (std::uint32_t y = 0; y < want.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < want.GetWidth(); ++x) {
                const RGBQUAD a = got.GetPixelColor(long(x), long(y)),
                              b = want.GetPixelColor(long(x), long(y));
                differing +=
                    a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue;
            }
        EXPECT_EQ(differing, 0);
        // The window the image opens in again shows the same settings.
        if (row.analysis) {
            CQuvaDoc* again = Open(row.name);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetImage()->GetThermPal().IsReverseOn(), row.reverse);
            EXPECT_EQ(again->GetImage()->GetThermPal().IsIsoOn(), row.isotherms);
            again->OnCloseDocument();
        }
    }
}

TEST_F(Batch, AsksForATaskAndAFileAndShowsWholeProgress) {
    // A project without a thermal file: the list says so, with no check box
    // belonging to no file, and so does Start.
    std::ofstream(dir / "movie.avi") << "RIFF";
    Add("movie.avi");
    const std::string none = "The project holds no thermal file to process.";
    Run([&](DlgBatch& dlg) {
        EXPECT_EQ(dlg.m_grid->GetRowCount(), 2);
        EXPECT_EQ(dlg.m_grid->GetCellType(1, 1), CGridCtrl::CellType::Text);
        EXPECT_EQ(dlg.m_grid->GetItemText(1, 2).toStdString(), none);
        dlg.OnCheckHeaderClick();
        EXPECT_EQ(dlg.m_grid->GetCellType(1, 1), CGridCtrl::CellType::Text);
    });
    EXPECT_EQ(boxes, std::vector<std::string>{none});

    for (const char* name : {"p.sit", "q.sit", "r.sit"}) {
        WriteRampThermal(dir / name, 8, 6);
        Add(name);
    }
    boxes.clear();
    Run([](DlgBatch& dlg) { dlg.m_tasks[0]->setChecked(false); });
    Run([](DlgBatch& dlg) { dlg.SetAllChecks(false); });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Select command", "Select a file"}));

    // The header of the check column: all when any is clear, else none.
    DlgBatch dlg;
    dlg.OnInitDialog();
    dlg.m_grid->SetCheck(2, 1, false);
    dlg.OnCheckHeaderClick();
    EXPECT_EQ(dlg.ReadChecks(), 3);
    dlg.OnCheckHeaderClick();
    EXPECT_EQ(dlg.ReadChecks(), 0);
    dlg.SetAllChecks(true);

    std::vector<int> progress;
    QObject::connect(dlg.m_progress, &QProgressBar::valueChanged,
                     [&](int v) { progress.push_back(v); });
    dlg.m_tasks[3]->setChecked(true);
    bool refused = false;
    dlg.show();
    // Esc and the close box while the run goes on.
    QTimer::singleShot(0, &dlg, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &esc);
        dlg.close();
        refused = dlg.IsRunning() && dlg.isVisible();
    });
    dlg.OnRun();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(progress, (std::vector<int>{33, 66, 100}));
    EXPECT_TRUE(dir.Has("q_LAB.TXT"));
    EXPECT_TRUE(dir.Has("r_PAR.TXT"));
    EXPECT_TRUE(dlg.m_start->isEnabled());
}

namespace {
std::atomic<int> g_folderFlushes{0};
int CountFolderFlush(int) {
    ++g_folderFlushes;
    return 0;
}
} // namespace

// A file's "OK" reaches the log only once its output's folder is flushed, so
// a power cut never undoes what the log says is done; the folder is flushed
// every few files or seconds (the test's own clock), not only at the end.
TEST_F(Batch, AFileIsLoggedOnlyOnceItsFolderIsFlushed) {
    constexpr std::size_t kCount = BatchRunner::kFlushFiles + 4;
    std::vector<std::string> paths, names;
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::string name = "f" + std::to_string(100 + i) + ".sit";
        WriteRampThermal(dir / name, 8, 6);
        paths.push_back(dir / name);
        names.push_back(name);
    }
    BatchChoices choices;
    choices.palette = true;
    for (int i = 0; i < 256; ++i)
        choices.colours[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), 0, 0};

    struct Case {
        const char* what;
        std::chrono::seconds step; // how far the clock moves at each reading
        // Flushes done before file k can be logged, and in all.
        std::function<int(std::size_t)> needed;
        int total;
    };
    const Case cases[] = {
        {"a quick run: every few files", std::chrono::seconds(0),
         [](std::size_t k) { return int(k / BatchRunner::kFlushFiles) + 1; }, 2},
        {"a slow run: every few seconds", BatchRunner::kFlushEvery,
         [](std::size_t k) { return int(k) + 1; }, int(kCount)},
    };
    const FolderFlushCall previous = SetFolderFlushCall(&CountFolderFlush);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_folderFlushes = 0;
        std::atomic<std::int64_t> ticks{0};
        BatchRunner runner;
        runner.SetClock([&] { return std::chrono::steady_clock::time_point(c.step * ticks++); });
        runner.Start(paths, names, choices, BatchTexts::Load(), 1);
        std::size_t seen = 0;
        while (!runner.Finished()) {
            runner.WaitForEnd(std::chrono::milliseconds(5));
            for (const auto& [k, text] : runner.TakeReady()) {
                EXPECT_GE(g_folderFlushes.load(), c.needed(k)) << k;
                EXPECT_NE(text.find("OK"), std::string::npos) << text;
                EXPECT_EQ(k, seen++);
            }
        }
        runner.Join();
        EXPECT_EQ(seen, kCount);
        EXPECT_EQ(g_folderFlushes.load(), c.total);
    }
    SetFolderFlushCall(previous);
}

namespace {
// A file that stays in its run until the test lets it go: the rename of its
// picture waits there.
struct HeldFile {
    std::mutex mutex;
    std::condition_variable letGo;
    std::string target;
    std::atomic<bool> inside{false};
    bool released = false;
    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        letGo.notify_all();
    }
};
HeldFile g_held;

int HoldingRename(const char* from, const char* to) {
    if (g_held.target == to) {
        std::unique_lock lock(g_held.mutex);
        g_held.inside = true;
        // Bounded only so that a run that never logs the others cannot hang the test.
        g_held.letGo.wait_for(lock, std::chrono::seconds(60), [] { return g_held.released; });
    }
    return ::rename(from, to);
}
} // namespace

// The files finished before a long one are flushed and logged while it runs,
// once the bound has passed, not held until it ends.
TEST_F(Batch, FilesFinishedBeforeALongOneAreLoggedWhileItRuns) {
    const std::vector<std::string> names = {"f100.sit", "f101.sit", "f102.sit", "long.sit"};
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        WriteRampThermal(dir / name, 8, 6);
        paths.push_back(dir / name);
    }
    BatchChoices choices;
    choices.palette = true;
    g_held.target = dir / "long_Ir.jpg";
    g_held.inside = false;
    g_held.released = false;
    g_folderFlushes = 0;
    const FolderFlushCall previousFlush = SetFolderFlushCall(&CountFolderFlush);
    const RenameCall previousRename = SetRenameCall(&HoldingRename);
    {
        BatchRunner runner;
        // The clock stands still until the long file is inside its run, then
        // shows the bound passed.
        runner.SetClock([] {
            return std::chrono::steady_clock::time_point(g_held.inside ? BatchRunner::kFlushEvery
                                                                       : std::chrono::seconds(0));
        });
        runner.Start(paths, names, choices, BatchTexts::Load(), 1);
        std::size_t seen = 0;
        bool loggedWhileHeld = false;
        while (!runner.Finished()) {
            runner.WaitForEnd(std::chrono::milliseconds(5));
            seen += runner.TakeReady().size();
            if (seen == names.size() - 1 && !loggedWhileHeld) {
                loggedWhileHeld = g_held.inside;
                EXPECT_GE(g_folderFlushes.load(), 1);
                g_held.Release();
            }
        }
        g_held.Release();
        runner.Join();
        EXPECT_TRUE(loggedWhileHeld);
        EXPECT_EQ(seen, names.size());
    }
    SetRenameCall(previousRename);
    SetFolderFlushCall(previousFlush);
    EXPECT_TRUE(fs::exists(dir / "long_Ir.jpg"));
}
