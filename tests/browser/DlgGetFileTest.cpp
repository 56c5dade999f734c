#include "browser/DlgGetFile.h"
#include "BrowserTestSupport.h"
#include "app/controls/TextRoom.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/frame/CMainFrame.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "support/SequenceFiles.h"
#include "support/VideoFiles.h"

#include "support/QtApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using namespace browsertest;

namespace {

void Check(DlgGetFile& dlg, int row, bool on = true) {
    dlg.m_grid->item(row, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

class Browser : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        m_previousBox = SetMessageBoxHandler([this](const std::string& text, unsigned flags) {
            boxes.push_back(text);
            return answer == kEnter ? DefaultMessageBoxAnswer(flags) : answer;
        });
        m_previousExtract =
            DlgGetFile::SetCompanionExtractor([](const std::string& source, int kind) {
                return kind == 1 && CMainFrame::ExtractRadiometricFFF(source, "", false);
            });
        theApp.m_imgFolder = dir.Folder();
    }
    void TearDown() override {
        SetMessageBoxHandler(m_previousBox);
        DlgGetFile::SetCompanionExtractor(m_previousExtract);
        DlgGetFile::SetConverterStarter({});
    }

    TempFolder dir;
    std::vector<std::string> boxes;
    // As answer: the box's default button, which Enter presses.
    static constexpr int kEnter = -1;
    int answer = IDOK;
    MessageBoxHandler m_previousBox;
    CompanionExtractor m_previousExtract;
};

} // namespace

TEST_F(Browser, ReturnsTheCheckedFilesOfTheFolder) {
    dir.Picture("a.jpg", kFormatJpg);
    dir.Picture("b.png", kFormatPng);
    dir.Picture("c.bmp", kFormatBmp);
    dir.CopyFlir("FLIR_E40.jpg", "ir.jpg");
    dir.Touch("readme.txt");

    DlgGetFile dlg;
    dlg.m_bShowAddOption = true;
    // Played inside the dialog's own modal loop, as a user would.
    const auto interact = [&] {
        // The thermal tab comes first, with the companion it made.
        EXPECT_EQ(dlg.m_fileNames, (std::vector<std::string>{"ir.flr"}));
        EXPECT_FALSE(dlg.m_ok->isEnabled());
        dlg.SetTypeTab(0);
        ASSERT_EQ(dlg.m_fileNames,
                  (std::vector<std::string>{"a.jpg", "b.png", "c.bmp", "ir.flr", "ir.jpg"}));
        ASSERT_EQ(dlg.m_grid->rowCount(), 5);
        Check(dlg, 0);
        Check(dlg, 2);
        EXPECT_EQ(dlg.m_selectionEdit->text().toStdString(), "a.jpg; c.bmp; ");
        EXPECT_TRUE(dlg.m_ok->isEnabled());
        // The thumbnails arrive and show the same selection.
        EXPECT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 5 && !dlg.ThumbsRunning(); }));
        EXPECT_TRUE(WaitUntil([&] { return dlg.m_status->text() == "Directory with 5 images"; }));
        EXPECT_TRUE(dlg.m_list->item(0)->isSelected());
        EXPECT_FALSE(dlg.m_list->item(1)->isSelected());
        EXPECT_TRUE(dlg.m_list->item(2)->isSelected());
        // Selecting a thumbnail checks its file.
        dlg.m_list->item(4)->setSelected(true);
        EXPECT_EQ(dlg.m_grid->item(4, 1)->checkState(), Qt::Checked);
        dlg.m_addBox->click();
        dlg.m_ok->click();
    };
    QTimer::singleShot(0, &dlg, [&] {
        interact();
        if (dlg.isVisible())
            dlg.reject(); // a failed step must not leave the loop running
    });
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.CountChecked(), 3);
    EXPECT_EQ(dlg.m_strFolder, dir.Folder());
    EXPECT_EQ(dlg.CheckedPaths(),
              (std::vector<std::string>{dir / "a.jpg", dir / "c.bmp", dir / "ir.jpg"}));
    EXPECT_TRUE(dlg.m_bAddToProject);
    EXPECT_FALSE(dlg.ThumbsRunning());
}

TEST_F(Browser, TheFileTypeTabsShowAboveThePreview) {
    DlgGetFile dlg;
    dlg.m_strFolder = dir.Folder();
    dlg.OnInitDialog();
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.m_typeTabs->count(), 7);
    EXPECT_EQ(dlg.m_typeTabs->tabText(2), "SVT/SVX");
    EXPECT_TRUE(dlg.m_typeTabs->isVisible());
    EXPECT_GE(dlg.m_typeTabs->height(), dlg.m_typeTabs->tabRect(0).height());
    EXPECT_GT(dlg.m_typeTabs->tabRect(6).right(), 0);
    EXPECT_TRUE(dlg.m_typeTabs->rect().contains(dlg.m_typeTabs->tabRect(6).center()));
    dlg.hide();
}

TEST_F(Browser, VisibleModeListsPhotographsAndReturnsOne) {
    TempFolder seq;
    theApp.m_svtFolder = seq.Folder();
    seq.Picture("photo.jpg", kFormatJpg);
    seq.Picture("shot.tif", kFormatTif);
    for (const char* name : {"t.eir", "v.svt", "clip.avi"})
        seq.Touch(name);

    DlgGetFile dlg;
    dlg.m_bVisibleMode = true;
    dlg.m_bShowAddOption = true;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_strFolder, seq.Folder());
    EXPECT_EQ(dlg.m_fileNames, (std::vector<std::string>{"photo.jpg", "shot.tif"}));
    EXPECT_EQ(dlg.m_typeTabs->count(), 4);
    EXPECT_EQ(dlg.m_typeTabs->tabText(0), "IMG");
    EXPECT_EQ(dlg.m_viewTabs->count(), 1); // no grid page
    EXPECT_FALSE(dlg.m_addBox->isVisibleTo(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "Open File");
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 2; }));
    dlg.m_list->item(0)->setSelected(true);
    dlg.m_ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.CheckedPaths(), (std::vector<std::string>{seq / "photo.jpg"}));
}

TEST_F(Browser, VisiblePageShowsThePhotographOfTheShot) {
    // A shot in the program's own format with its photograph beside it.
    CxImage shot;
    ASSERT_TRUE(shot.Create(32, 24, 8, kFormatIr));
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 32; ++x)
            shot.SetThermalValue(x, y, 20.0 + x);
    TSETUP_DATA setup;
    setup.SetShotDate("240229");
    setup.SetShotTime("081503");
    shot.SetTSETUPData(setup);
    ASSERT_TRUE(shot.Save(dir / "t.eir", kFormatIr)) << shot.GetLastError();
    dir.Picture("t.jpg", kFormatJpg, 40, 30);

    DlgGetFile dlg;
    QSignalSpy shown(&dlg, &DlgGetFile::previewShown);
    // Each step waits for the preview it asked for.
    const auto waitShown = [&](auto step) {
        const int before = int(shown.count());
        step();
        return WaitUntil([&] { return shown.count() > before; });
    };
    ASSERT_TRUE(waitShown([&] { dlg.OnInitDialog(); }));
    ASSERT_EQ(dlg.m_fileNames, (std::vector<std::string>{"t.eir"}));
    EXPECT_EQ(dlg.m_preview->Image().size(), QSize(32, 24));
    EXPECT_EQ(dlg.InfoText(), "t.eir: 29/02/2024 08:15:03 (32x24) ");
    ASSERT_TRUE(waitShown([&] { dlg.m_viewTabs->setCurrentIndex(1); }));
    ASSERT_EQ(dlg.GetViewTabPage(), 1);
    EXPECT_EQ(dlg.m_preview->Image().size(), QSize(40, 30));
    EXPECT_EQ(dlg.InfoText(), "t.eir: 29/02/2024 08:15:03 (40x30) ");

    // Without a photograph the visible page is empty, and still names the file.
    fs::remove(dir / "t.jpg");
    ASSERT_TRUE(waitShown([&] { dlg.ShowFileInfo(0); }));
    EXPECT_TRUE(dlg.m_preview->Image().isNull());
    EXPECT_EQ(dlg.InfoText(), "t.eir");

    // A radiometric JPEG shows the photograph it carries.
    dir.CopyFlir("flir_example.jpg", "u.jpg");
    dlg.SetTypeTab(0);
    const auto& names = dlg.m_fileNames;
    const auto at = std::find(names.begin(), names.end(), "u.jpg");
    ASSERT_NE(at, names.end());
    ASSERT_TRUE(waitShown([&] { dlg.SetCurrentItem(int(at - names.begin())); }));
    // The visible page stays chosen from one shot to the next.
    ASSERT_EQ(dlg.GetViewTabPage(), 1);
    EXPECT_EQ(dlg.m_preview->Image().size(), QSize(480, 640));
}

TEST_F(Browser, AddingFromAFolderKeepsTheBoxTicked) {
    DlgGetFile dlg;
    dlg.m_bShowAddOption = true;
    dlg.m_bAddToProject = true;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_addBox->isChecked());
    EXPECT_FALSE(dlg.m_addBox->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), "Add File to Project");
}

TEST_F(Browser, AFolderWithNothingToListShowsTheEmptyState) {
    dir.Picture("a.jpg", kFormatJpg);
    DlgGetFile dlg;
    dlg.OnInitDialog();
    dlg.SetTypeTab(0);
    ASSERT_EQ(dlg.m_nFiles, 1);
    Check(dlg, 0);
    dlg.SetTypeTab(1); // thermal: nothing here
    EXPECT_EQ(dlg.m_nFiles, 0);
    EXPECT_TRUE(dlg.m_fileNames.empty());
    EXPECT_EQ(dlg.m_strFolder, "");
    EXPECT_EQ(dlg.m_status->text(), "No image file in directory");
    EXPECT_EQ(dlg.m_grid->rowCount(), 1);
    EXPECT_EQ(dlg.m_grid->item(0, 2)->text(), "");
    EXPECT_FALSE(dlg.m_ok->isEnabled());
    EXPECT_EQ(dlg.CountChecked(), 0);
    EXPECT_TRUE(dlg.CheckedPaths().empty());

    dlg.m_folderEdit->setText(QString::fromStdString(dir / "missing"));
    dlg.OnRefresh();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Directory [" + (dir / "missing") + "] not found");
}

TEST_F(Browser, DeletingCheckedFilesAsksThenRemovesThemWithTheirAnalysisFiles) {
    for (const char* name : {"x.eir", "x.zyk", "y.eir", "y.sit", "y.zyk"})
        dir.Touch(name);
    DlgGetFile dlg;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_fileNames, (std::vector<std::string>{"x.eir", "y.eir", "y.sit"}));
    Check(dlg, 0);
    Check(dlg, 1);

    answer = IDCANCEL;
    dlg.OnDeleteFiles();
    ASSERT_EQ(boxes, (std::vector<std::string>{"Confermi la cancellazione di 2 file ?"}));
    EXPECT_TRUE(dir.Has("x.eir"));
    // Enter deletes nothing either.
    answer = kEnter;
    dlg.OnDeleteFiles();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(dir.Has("x.eir"));
    EXPECT_TRUE(dir.Has("y.eir"));

    answer = IDOK;
    dlg.OnDeleteFiles();
    EXPECT_FALSE(dir.Has("x.eir"));
    EXPECT_FALSE(dir.Has("x.zyk"));
    EXPECT_FALSE(dir.Has("y.eir"));
    EXPECT_TRUE(dir.Has("y.zyk")); // y.sit still uses it
    EXPECT_EQ(dlg.m_fileNames, (std::vector<std::string>{"y.sit"}));
    EXPECT_EQ(dlg.CountChecked(), 0);
}

TEST_F(Browser, ConvertersAreCalledForInOrderBeforeListing) {
    for (const char* name : {"h.jpeg", "DJI_0001.jpg", "v.IRI", "t.bmt", "f.is2", "g.is2", "g.eir"})
        dir.Touch(name);
    std::vector<std::string> started;
    DlgGetFile::SetConverterStarter([&](const ConverterRun& run, const std::string& folder) {
        EXPECT_EQ(folder, dir.Folder());
        started.emplace_back(run.camera);
    });
    DlgGetFile dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(started, (std::vector<std::string>{"Fluke", "Testo", "Avio", "DJI", "HIK"}));
}

namespace {

TEST(BrowserVideo, InformationLineOfAVideo) {
    EXPECT_EQ(DlgGetFile::VideoInfoText("clip.avi", 320, 240, 125, 5),
              "clip.avi: (320 x 240) 00:00:05 F:125 fps:25");
    EXPECT_EQ(DlgGetFile::VideoInfoText("long.avi", 640, 480, 100000, 3723),
              "long.avi: (640 x 480) 01:02:03 F:100000 fps:26");
    // Under a second there are neither frames nor seconds to divide.
    EXPECT_EQ(DlgGetFile::VideoInfoText("s.avi", 320, 240, 0, 0),
              "s.avi: (320 x 240) 00:00:00 F:0 fps:0");
}

TEST_F(Browser, SequencesLoopInThePreviewAndVideosPlayInTheirWindow) {
    seqfix::WriteSvx(dir / "walk.svx", 320, 240, 100, 0, 10);
    ASSERT_TRUE(vidfix::MakeGreyVideo(dir / "clip.avi", 125));
    DlgGetFile dlg;
    dlg.OnInitDialog();
    dlg.SetTypeTab(0);
    const auto& names = dlg.m_fileNames;
    const auto index = [&](const char* name) {
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    };
    ASSERT_LT(index("walk.svx"), dlg.m_nFiles);
    ASSERT_LT(index("clip.avi"), dlg.m_nFiles);

    dlg.SetCurrentItem(index("walk.svx"));
    EXPECT_TRUE(dlg.m_seqTimer.isActive());
    EXPECT_EQ(dlg.m_seqTimer.interval(), 10);
    EXPECT_EQ(dlg.m_viewTabs->tabText(0), "IR Video");
    // The timer moves the picture on by itself.
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_svt.GetCurrentFrame() != 0; }));
    // Each tick shows the next frame, and the last is followed by the first.
    dlg.m_seqTimer.stop();
    dlg.m_svt.SetCurrentFrame(0);
    std::vector<int> seen;
    for (int tick = 0; tick < 11; ++tick) {
        dlg.OnSequenceTimer();
        seen.push_back(dlg.m_svt.GetCurrentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    EXPECT_EQ(dlg.InfoText().left(10), "walk.svx: ");
    EXPECT_TRUE(dlg.InfoText().contains("Rate 10 msec (320x240)"));

    dlg.SetCurrentItem(index("clip.avi"));
    EXPECT_FALSE(dlg.m_seqTimer.isActive());
    EXPECT_EQ(dlg.m_viewTabs->tabText(0), "Video");
    EXPECT_EQ(dlg.InfoText(), "clip.avi: (320 x 240) 00:00:05 F:125 fps:25");
    EXPECT_TRUE(dlg.m_video.IsRunning());
    EXPECT_NEAR(dlg.m_video.OverlayAlpha(), 0.9f, 1e-6);
    // The end of the stream starts it again.
    dlg.m_video.Seek(124);
    dlg.OnVideoEvent(CVideoWindow::kEventComplete);
    EXPECT_EQ(dlg.m_video.GetPosition(), 0);
    EXPECT_TRUE(dlg.m_video.IsRunning());
}

} // namespace

// A picture picked and then a listing where a video or a sequence takes its
// place: the picture, whether still to be read or already handed over, never
// shows under the other file's name.
TEST_F(Browser, APictureOnItsWayNeverShowsUnderTheFileThatTookItsPlace) {
    dir.Picture("a.png", kFormatPng, 64, 48);
    ASSERT_TRUE(vidfix::MakeGreyVideo(dir / "z.avi", 125));
    seqfix::WriteSvx(dir / "walk.svx", 320, 240, 100, 0, 10);
    const struct {
        const char* what;
        int tab;
        const char* name;
        bool handedOver; // the picture is read and waits to be shown
    } cases[] = {
        {"video, picture still to read", 5, "z.avi", false},
        {"video, picture handed over", 5, "z.avi", true},
        {"sequence, picture still to read", 2, "walk.svx", false},
        {"sequence, picture handed over", 2, "walk.svx", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DlgGetFile dlg;
        QSignalSpy shown(&dlg, &DlgGetFile::previewShown);
        dlg.OnInitDialog();
        dlg.m_previewThread.Hold(!c.handedOver);
        dlg.SetTypeTab(0);
        ASSERT_EQ(dlg.m_fileNames.front(), "a.png");
        if (c.handedOver)
            dlg.m_previewThread.WaitIdle(); // its showing is queued, not yet run
        dlg.SetTypeTab(c.tab);
        ASSERT_EQ(dlg.m_fileNames, (std::vector<std::string>{c.name}));
        dlg.m_previewThread.Hold(false);
        dlg.m_previewThread.WaitIdle();
        QApplication::processEvents();

        EXPECT_EQ(shown.count(), 0);
        EXPECT_TRUE(dlg.InfoText().startsWith(QString(c.name) + ": "))
            << dlg.InfoText().toStdString();
        EXPECT_FALSE(dlg.InfoText().contains("(64x48)")) << dlg.InfoText().toStdString();
        if (c.tab == 5) {
            EXPECT_TRUE(dlg.m_videoArea->isVisibleTo(&dlg));
            EXPECT_TRUE(dlg.m_video.IsRunning());
        } else {
            EXPECT_EQ(dlg.m_preview->Image().size(), QSize(320, 240));
        }
    }
}

namespace {

void Solid(const std::string& path, int type, QRgb colour) {
    CxImage image;
    ASSERT_TRUE(image.Create(64, 48, 24));
    for (std::uint32_t y = 0; y < 48; ++y) {
        std::uint8_t* row = image.GetBits(y);
        for (std::uint32_t x = 0; x < 64; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(qBlue(colour));
            row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
            row[3 * x + 2] = static_cast<std::uint8_t>(qRed(colour));
        }
    }
    ASSERT_TRUE(image.Save(path, type)) << image.GetLastError();
}

// The colour at the middle of a picture, as "r g b" for readable failures;
// a JPEG's colours are near enough once rounded to 32 levels.
std::string Middle(const QImage& image) {
    if (image.isNull())
        return "none";
    const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
    const auto level = [](int v) { return std::to_string((v + 16) / 32 * 32); };
    return level(qRed(c)) + " " + level(qGreen(c)) + " " + level(qBlue(c));
}

} // namespace

// A file read for the thumbnails or the preview may take seconds (a huge
// picture, a slow disc) and cannot always be cut short: another tab, another
// folder or closing the dialog goes on at once, the reading's picture never
// shows under another file's name, and the reading ends on its own.
TEST_F(Browser, ChangingTheListingOrClosingNeverWaitsForAReadingUnderWay) {
    Solid(dir / "a.png", kFormatPng, qRgb(224, 0, 0));
    Solid(dir / "b.jpg", kFormatJpg, qRgb(0, 0, 224));
    TempFolder other;
    Solid(other / "c.bmp", kFormatBmp, qRgb(0, 224, 0));
    enum class Action { Tab, Folder, Close };
    const struct {
        const char* what;
        Action action;
        const char* listed; // the one file then listed
        const char* colour;
    } cases[] = {
        {"another tab", Action::Tab, "b.jpg", "0 0 224"},
        {"another folder", Action::Folder, "c.bmp", "0 224 0"},
        {"closing", Action::Close, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadGate thumbGate, previewGate;
        auto dlg = std::make_unique<DlgGetFile>();
        QSignalSpy shown(dlg.get(), &DlgGetFile::previewShown);
        dlg->m_thumbThread.SetReadHook(thumbGate.Hook());
        dlg->m_previewThread.SetReadHook(previewGate.Hook());
        dlg->OnInitDialog();
        dlg->SetTypeTab(0);
        ASSERT_EQ(dlg->m_fileNames, (std::vector<std::string>{"a.png", "b.jpg"}));
        thumbGate.WaitEntered(1);
        previewGate.WaitEntered(1);

        switch (c.action) {
        case Action::Tab:
            dlg->SetTypeTab(3); // JPG
            break;
        case Action::Folder:
            dlg->OnFolderSelected(other.Folder());
            break;
        case Action::Close:
            dlg->reject();
            dlg.reset();
            break;
        }
        // Done while every reading is still held.
        EXPECT_EQ(thumbGate.Passed() + previewGate.Passed(), 0);
        if (dlg) {
            ASSERT_EQ(dlg->m_fileNames, (std::vector<std::string>{c.listed}));
            EXPECT_EQ(dlg->InfoText(), c.listed);
        }

        thumbGate.Open();
        previewGate.Open();
        if (dlg) {
            ASSERT_TRUE(WaitUntil([&] {
                return !dlg->ThumbsRunning() && dlg->m_list->count() == 1 && shown.count() > 0;
            }));
            QApplication::processEvents();
            EXPECT_EQ(dlg->m_list->item(0)->text().toStdString(), c.listed);
            EXPECT_EQ(Middle(dlg->m_list->item(0)->icon().pixmap(100, 75).toImage()), c.colour);
            EXPECT_TRUE(dlg->InfoText().startsWith(QString(c.listed) + ": "))
                << dlg->InfoText().toStdString();
            EXPECT_EQ(Middle(dlg->m_preview->Image()), c.colour);
        }
        // The held readings end, and nothing of them reaches a dialog.
        left_workers::JoinAll();
        QApplication::processEvents();
        if (dlg) {
            EXPECT_EQ(dlg->m_list->count(), 1);
            EXPECT_EQ(Middle(dlg->m_preview->Image()), c.colour);
        }
    }
}

// A double click opens the file under the pointer; on the empty part of the
// strip it does nothing.
TEST_F(Browser, DoubleClickOpensOnlyTheThumbnailUnderThePointer) {
    dir.Picture("a.jpg", kFormatJpg);
    dir.Picture("b.jpg", kFormatJpg);
    DlgGetFile dlg;
    dlg.OnInitDialog();
    dlg.SetTypeTab(3); // JPG
    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 2 && !dlg.ThumbsRunning(); }));
    QApplication::processEvents();
    QWidget* strip = dlg.m_list->viewport();
    const QRect last = dlg.m_list->visualItemRect(dlg.m_list->item(1));
    const QPoint empty(last.right() + 40, last.center().y());
    ASSERT_TRUE(strip->rect().contains(empty));
    ASSERT_EQ(dlg.m_list->itemAt(empty), nullptr);
    // As the window system gives it: a click, then the second press as a
    // double click, then its release.
    const auto doubleClick = [&](QPoint at) {
        QTest::mouseClick(strip, Qt::LeftButton, {}, at);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, at);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
    };

    doubleClick(empty);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    doubleClick(last.center());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.CheckedPaths(), (std::vector<std::string>{dir / "b.jpg"}));
}

namespace {

// The dialog's controls, in the dialog's own coordinates.
struct Placed {
    const char* what;
    QWidget* widget;
};

QRect InDialog(const DlgGetFile& dlg, const QWidget* w) {
    return QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size());
}

QPushButton* CancelButton(DlgGetFile& dlg) {
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == "Cancel")
            return b;
    return nullptr;
}

// On the screen, every control inside the dialog, none over another.
void ExpectSound(DlgGetFile& dlg) {
    const QRect area = dlg.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(dlg.frameGeometry()))
        << dlg.frameGeometry().width() << " x " << dlg.frameGeometry().height();
    const std::vector<Placed> controls = {
        {"folder", dlg.m_folderEdit},
        {"tree", dlg.m_tree},
        {"selection", dlg.m_selectionEdit},
        {"OK", dlg.m_ok},
        {"Cancel", CancelButton(dlg)},
        {"types", dlg.m_typeTabs},
        {"views", dlg.m_viewTabs},
        {"preview", dlg.m_preview},
        {"caption", dlg.m_info},
        {"strip", dlg.m_list},
        {"status", dlg.m_status},
    };
    for (std::size_t i = 0; i < controls.size(); ++i) {
        ASSERT_NE(controls[i].widget, nullptr) << controls[i].what;
        const QRect r = InDialog(dlg, controls[i].widget);
        EXPECT_TRUE(controls[i].widget->isVisible()) << controls[i].what;
        EXPECT_TRUE(dlg.rect().contains(r)) << controls[i].what;
        EXPECT_GT(r.width(), 0) << controls[i].what;
        EXPECT_GT(r.height(), 0) << controls[i].what;
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(r.intersects(InDialog(dlg, controls[j].widget)))
                << controls[i].what << " over " << controls[j].what;
    }
    // A path can still be read in the folder field.
    EXPECT_GE(dlg.m_folderEdit->width(), dlg.m_folderEdit->fontMetrics().averageCharWidth() * 20);
}

} // namespace

// On an 800 x 600 screen: picking a file with a long name neither widens the
// dialog nor moves OK and Cancel; its caption is shortened and whole in the
// tool tip. Opened again where the first file has the long name, it keeps
// the same layout.
TEST_F(Browser, SmallScreenOpenDialogKeepsItsLayout) {
    FitTextsOnShow();
    const std::string longName = std::string(96, 'n') + ".jpg";
    dir.Picture(longName, kFormatJpg, 64, 48);
    dir.Picture("a.jpg", kFormatJpg, 64, 48);
    for (const int round : {0, 1}) {
        SCOPED_TRACE(round);
        DlgGetFile dlg;
        QSignalSpy shown(&dlg, &DlgGetFile::previewShown);
        dlg.OnInitDialog();
        // The second time the long name comes first in its folder.
        if (round == 1)
            fs::remove(dir / "a.jpg");
        dlg.SetTypeTab(3); // JPG
        dlg.show();
        ASSERT_TRUE(WaitUntil([&] { return shown.count() > 0; }));
        QApplication::processEvents();
        ExpectSound(dlg);
        const QSize opened = dlg.size();
        const QRect ok = InDialog(dlg, dlg.m_ok), cancel = InDialog(dlg, CancelButton(dlg));
        const int folder = dlg.m_folderEdit->width();

        const auto at = std::find(dlg.m_fileNames.begin(), dlg.m_fileNames.end(), longName);
        ASSERT_NE(at, dlg.m_fileNames.end());
        const int item = int(at - dlg.m_fileNames.begin());
        if (item != dlg.m_nCurItem) {
            dlg.SetCurrentItem(item);
            ASSERT_TRUE(WaitUntil([&] { return shown.count() > 1; }));
        }
        dlg.m_grid->item(item, 1)->setCheckState(Qt::Checked);
        QApplication::processEvents();
        EXPECT_EQ(dlg.size(), opened);
        EXPECT_EQ(InDialog(dlg, dlg.m_ok), ok);
        EXPECT_EQ(InDialog(dlg, CancelButton(dlg)), cancel);
        EXPECT_EQ(dlg.m_folderEdit->width(), folder);
        ExpectSound(dlg);
        EXPECT_TRUE(dlg.InfoText().startsWith(QString::fromStdString(longName + ": ")));
        EXPECT_NE(dlg.m_info->text(), dlg.InfoText()) << "shortened to fit";
        EXPECT_EQ(dlg.m_info->toolTip(), dlg.InfoText());
        dlg.hide();
    }
}

// Names the Select list or the thumbnail strip shortens show whole in a tool
// tip; names shown whole need none.
TEST_F(Browser, SmallScreenShortenedNamesShowWholeInToolTips) {
    FitTextsOnShow();
    const std::string longName = std::string(96, 'n') + ".jpg";
    const std::string snapshot = std::string(96, 'n') + "_3D.jpg";
    for (const std::string& name : {std::string("a.jpg"), longName, snapshot})
        dir.Picture(name, kFormatJpg, 64, 48);
    DlgGetFile dlg;
    dlg.OnInitDialog();
    dlg.SetTypeTab(3);
    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.m_list->count() == 3 && !dlg.ThumbsRunning(); }));
    dlg.m_viewTabs->setCurrentIndex(1); // Select
    QApplication::processEvents();
    ASSERT_EQ(dlg.GetViewTabPage(), 2);
    const auto tipAt = [&](QAbstractItemView* view, const QModelIndex& index) {
        // hideText only lets the last tip fade out, still visible with its
        // text: it is closed here, so each answer is the view's own.
        QToolTip::hideText();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
        QApplication::processEvents();
        const QPoint at = view->visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const struct {
        int row;
        std::string whole; // empty: shown whole
    } cases[] = {{0, ""}, {1, longName}, {2, snapshot}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(tipAt(dlg.m_grid, dlg.m_grid->model()->index(c.row, 2)).toStdString(), c.whole);
        EXPECT_EQ(tipAt(dlg.m_list, dlg.m_list->model()->index(c.row, 0)).toStdString(), c.whole);
    }
    dlg.hide();
}
