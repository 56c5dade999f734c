/*
 * Tests the document commands that derive new images from an open one: mirrored and rotated
 * copies, crops, dishomogeneity and grey mirror images, duplicates, report exports and project
 * add/remove. For each, they check the files written, the names chosen and the files left
 * untouched. The DerivedImages fixture builds small images whose pixel values encode their own
 * coordinates, saves them in the fixture's directory and opens them through the document template.
 * Fake window hooks record status-pane text, project-pane refreshes and which document is active.
 * Each CopyCase pairs a copy command with a map from a copy's pixel back to its source pixel, so
 * tests can compare images pixel by pixel. SetUp sets the shared application state (project,
 * MixLoadON) and TearDown resets it, along with the report dialogs.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/imaging/CxFileName.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "support/DocumentFixture.h"
#include "support/FakeAppWindows.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "support/SelectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

// Width and height of both fixture images. The copy maps and all pixel loops use them, so a turned
// copy is kH wide and kW tall (4 by 6).
constexpr long kW = 6, kH = 4;

// Every pixel of the thermal fixture has its own temperature: x + 10 y + 0.5,
// rows from the top.
double TempOf(long x, long y) {
    // For example, pixel (3, 2) holds 3 + 20 + 0.5 = 23.5. Because x stays below 10, no two pixels
    // share a value, so any pixel a copy misplaces shows up as a wrong temperature.
    return double(x) + 10.0 * double(y) + 0.5;
}

// Takes a row counted from the top and turns it into the image's stored row with GetYFlip, so
// callers use the same convention as TempOf.
float TempAt(const CxImage& img, long x, long topY) {
    return img.GetThermalValue(x, img.GetYFlip(std::uint32_t(topY)));
}

// Reads the whole file as raw bytes; snapshot comparisons use this to prove a file was not
// rewritten. A file that cannot be opened yields an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture whose left half is red and right half blue, rows from the top;
// a pattern a lossy JPEG keeps.
CxImage Halves(std::uint32_t w, std::uint32_t h) {
    // RGBQUAD lists blue, green, red, so {0, 0, 255, 0} is red. For w = 24, columns 0 to 11 are
    // red. Rows are written without GetYFlip, which is harmless because the colour depends only on
    // x.
    CxImage pic;
    pic.Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            pic.SetPixelColor(long(x), long(y),
                              x < w / 2 ? RGBQUAD{0, 0, 255, 0} : RGBQUAD{255, 0, 0, 0});
    return pic;
}

bool Reddish(RGBQUAD c) {
    // The thresholds are loose so that colours shifted by JPEG compression still classify as red
    // or not red.
    return c.rgbRed > 180 && c.rgbBlue < 80;
}

// Maps a pixel (x, y from the top) of a copy back to the source's pixel.
using Map = std::function<void(long x, long y, long& sx, long& sy)>;

// Fixture for the derived-image tests; m_active, m_panes and m_refreshes receive what the fake
// window hooks report.
class DerivedImages : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        // Status-pane text is stored per pane index; the dishomogeneity test later parses pane 2.
        FakeWindows().setPaneText = [this](int pane, const std::string& text) {
            m_panes[pane] = text;
        };
        FakeWindows().refreshProjectPane = [this] { ++m_refreshes; };
        // Commands that act on the active document get m_active, which each Open helper sets.
        FakeWindows().activeDocument = [this] { return m_active; };
        // A fresh project makes each GetFileCount check start at zero. MixLoadON stays 0 so that
        // opening a thermal file blends no photograph unless a test turns it on for one call.
        theApp.m_project = std::make_shared<Project>();
        theApp.MixLoadON = 0;
    }
    void TearDown() override {
        // Clears the report callbacks that EnablingTable installs, so later tests start with no
        // report dialogs.
        CQuvaDoc::SetReportDialogs({}, {});
        DocumentFixture::TearDown();
        theApp.m_project.reset();
        theApp.MixLoadON = 0;
    }

    // wall.eir: the thermal fixture with two ROIs in its analysis file and a
    // visible companion wall.jpg; opened.
    CQuvaDoc* OpenWall(bool withVisible = true) {
        // Builds the 6×4 thermal grid with TempOf values, stored bottom-up through GetYFlip.
        CxImage img;
        EXPECT_TRUE(img.Create(kW, kH, 8, kFormatIr));
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x)
                img.SetThermalValue(x, img.GetYFlip(std::uint32_t(y)), TempOf(x, y));
        img.SetGrayPalette();
        // Two ROIs: rectangles {0,0,1,1} and {3,1,4,3}. The mirror test checks where they land,
        // and the copy tests check that copies drop them.
        EXPECT_GE(img.AddROI(RECT{0, 0, 1, 1}, false, -1.0), 0);
        EXPECT_GE(img.AddROI(RECT{3, 1, 4, 3}, true, -1.0), 0);
        // The wall side is saved with the analysis data; copies are expected to come out with side
        // 0.
        img.GetQUVAData()->SetWallSide(2);
        EXPECT_TRUE(img.Save(Dir("wall.eir"), kFormatIr)) << img.GetLastError();
        // The analysis data goes beside the image under the same stem, which is wall.zyk in the
        // snapshots. It must be written after Save so that both files exist before the document is
        // opened.
        EXPECT_TRUE(img.SaveZYK(Dir("wall.eir"))) << img.GetLastError();
        if (withVisible) {
            // The 24×16 photograph becomes the visible companion wall.jpg, found by sharing the
            // thermal file's stem.
            CxImage photo = Halves(24, 16);
            EXPECT_TRUE(photo.Save(Dir("wall.jpg"), kFormatJpg));
        }
        // Captures any message box raised while opening; the first text is printed if opening
        // fails.
        Boxes boxes;
        CQuvaDoc* doc = m_template.OpenDocumentFile(Dir("wall.eir"), false);
        EXPECT_NE(doc, nullptr) << (boxes.texts.empty() ? "" : boxes.texts[0]);
        m_active = doc;
        return doc;
    }

    // A 24-bit BMP whose every pixel is distinct.
    CQuvaDoc* OpenPicture(const std::string& name) {
        // Every pixel gets blue = x·40 and green = y·60, so pixel (5, 3) is (200, 180, 9). A
        // copy's pixel can therefore be traced to its source pixel.
        CxImage pic;
        pic.Create(kW, kH, 24);
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x)
                pic.SetPixelColor(x, pic.GetYFlip(std::uint32_t(y)),
                                  RGBQUAD{std::uint8_t(x * 40), std::uint8_t(y * 60), 9, 0});
        // The save format comes from the name's extension, so the same helper serves the .bmp
        // names used below.
        EXPECT_TRUE(pic.Save(Dir(name), CxFileName(name).GetTypeFromExt()));
        CQuvaDoc* doc = m_template.OpenDocumentFile(Dir(name), false);
        m_active = doc;
        return doc;
    }

    // Maps each file name to its bytes; comparing a snapshot taken before with one taken after
    // shows that commands left these files as they were.
    std::map<std::string, std::string> Snapshot(std::initializer_list<const char*> names) const {
        std::map<std::string, std::string> out;
        for (const char* n : names)
            out[n] = Bytes(Dir(n));
        return out;
    }

    CQuvaDoc* m_active = nullptr;
    std::map<int, std::string> m_panes;
    int m_refreshes = 0;
};

// What one copy command is expected to do: the suffix it adds to the stem, the map back to the
// source, and whether width and height swap.
struct CopyCase {
    const char* what;
    // Pointer to the member command; it returns the newly opened copy, or null.
    CQuvaDoc* (CQuvaDoc::*command)();
    const char* suffix;
    Map map;
    bool turned;
};

// Worked example for rotate left: copy pixel (0, 0) comes from source (kW−1−0, 0) = (5, 0). For
// rotate right, copy (0, 0) comes from (0, kH−1) = (0, 3).
const CopyCase kCopies[] = {
    {"flip x", &CQuvaDoc::OnFlipXCopy, "_FlipX",
     [](long x, long y, long& sx, long& sy) { sx = kW - 1 - x, sy = y; }, false},
    {"flip y", &CQuvaDoc::OnFlipYCopy, "_FlipY",
     [](long x, long y, long& sx, long& sy) { sx = x, sy = kH - 1 - y; }, false},
    {"rotate left", &CQuvaDoc::OnRotateLeftCopy, "_RotL",
     [](long x, long y, long& sx, long& sy) { sx = kW - 1 - y, sy = x; }, true},
    {"rotate right", &CQuvaDoc::OnRotateRightCopy, "_RotR",
     [](long x, long y, long& sx, long& sy) { sx = y, sy = kH - 1 - x; }, true},
};

} // namespace

// The cases show the naming rule. A thermal copy keeps a .sit extension, lowercased, and otherwise
// takes .eir, even from .jpg. A non-thermal copy keeps its extension exactly as written.
TEST(DerivedNames, FollowTheSourceAndTheThermalExtensionRule) {
    const struct {
        const char* path;
        const char* suffix;
        bool thermal;
        const char* want;
    } cases[] = {
        {"/img/a.SIT", "_FlipX.", true, "/img/a_FlipX.sit"},
        {"/img/b.flr", "_FlipX.", true, "/img/b_FlipX.eir"},
        {"/img/c.JPG", "_FlipX.", false, "/img/c_FlipX.JPG"},
        {"/img/d.jpg", "_RotL.", true, "/img/d_RotL.eir"},
        {"/img/e.sit", "_RotR.", true, "/img/e_RotR.sit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuvaDoc::DerivedName(c.path, c.suffix, c.thermal), c.want) << c.path;
}

// Each of the four copy commands runs on the same open source. Afterwards the source's three files
// must be byte-identical and the project must be untouched.
TEST_F(DerivedImages, ThermalCopiesTurnTemperaturesAndTheirOwnPhotographAndLeaveTheSource) {
    CQuvaDoc* src = OpenWall();
    ASSERT_NE(src, nullptr);
    const auto before = Snapshot({"wall.eir", "wall.zyk", "wall.jpg"});
    for (const CopyCase& c : kCopies) {
        SCOPED_TRACE(c.what);
        // The count before the command locates the new documents: the photograph's copy opens
        // first, at index open, and the thermal copy after it.
        const std::size_t open = m_template.GetDocuments().size();
        CQuvaDoc* copy = (src->*c.command)();
        ASSERT_NE(copy, nullptr);
        // The photograph's copy and the thermal copy.
        const auto docs = m_template.GetDocuments();
        ASSERT_EQ(docs.size(), open + 2);
        const std::string eir = Dir(std::string("wall") + c.suffix + ".eir");
        const std::string jpg = Dir(std::string("wall") + c.suffix + ".jpg");
        EXPECT_EQ(docs[open]->GetPathName(), jpg);
        EXPECT_EQ(copy->GetPathName(), eir);
        // A copy is saved as soon as it is made, so it is not modified. ROIs and the wall side are
        // not carried over.
        EXPECT_FALSE(copy->IsModified());
        EXPECT_EQ(copy->GetImage()->GetNumROI(), 0);
        EXPECT_EQ(copy->GetImage()->GetQUVAData()->GetWallSide(), 0);

        CxImage back;
        ASSERT_TRUE(back.Load(eir)) << back.GetLastError();
        // Turned copies swap dimensions: 4 wide and 6 tall.
        const long w = c.turned ? kH : kW, h = c.turned ? kW : kH;
        ASSERT_EQ(back.GetWidth(), std::uint32_t(w));
        ASSERT_EQ(back.GetHeight(), std::uint32_t(h));
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                long sx = 0, sy = 0;
                c.map(x, y, sx, sy);
                EXPECT_FLOAT_EQ(TempAt(back, x, y), float(TempOf(sx, sy))) << x << "," << y;
                // Both pictures render their temperatures over the same range.
                EXPECT_EQ(back.GetPixelIndex(x, back.GetYFlip(std::uint32_t(y))),
                          src->GetImage()->GetPixelIndex(
                              sx, src->GetImage()->GetYFlip(std::uint32_t(sy))))
                    << x << "," << y;
            }

        // The photograph turned with it: red was on the left.
        CxImage photo;
        ASSERT_TRUE(photo.Load(jpg));
        // The 24×16 photograph becomes 16 wide once turned.
        ASSERT_EQ(photo.GetWidth(), c.turned ? 16u : 24u);
        // Pixel (1, 1) lies in a corner of the copy; the source's corner it
        // came from is the map's image of the grid pixel (1, 1).
        long rx = 0, ry = 0;
        // For flip x, map(1, 1) gives (4, 1). Since 4 ≥ kW/2 = 3, that corner came from the right
        // (blue) half, so the photograph's pixel (1, 1) must not be reddish.
        c.map(1, 1, rx, ry);
        const bool sourceLeft = rx < kW / 2;
        EXPECT_EQ(Reddish(photo.GetPixelColor(1, photo.GetYFlip(1))), sourceLeft);

        // Closed and opened again, the copy finds its own photograph and blends it.
        copy->OnCloseDocument();
        // MixLoadON is raised only around the reopen and cleared before any assertion, so a
        // failing assertion cannot leave it on for later cases.
        theApp.MixLoadON = 1;
        CQuvaDoc* again = m_template.OpenDocumentFile(eir, false);
        theApp.MixLoadON = 0;
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetImage()->GetMixFilename(), jpg);
        EXPECT_TRUE(again->GetImage()->IsWithBackGround());
        CxImage visible;
        // The visible picture found from the copy's own path must be its turned photograph, hence
        // the matching width.
        ASSERT_TRUE(again->GetImage()->GetVisible(again->GetPathName(), visible));
        EXPECT_EQ(visible.GetWidth(), photo.GetWidth());
    }
    EXPECT_EQ(Snapshot({"wall.eir", "wall.zyk", "wall.jpg"}), before);
    EXPECT_EQ(src->GetImage()->GetNumROI(), 2);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
}

TEST_F(DerivedImages, WithoutAPhotographACopyOpensAloneAndPlainPicturesTurnPixelForPixel) {
    // Without wall.jpg, the copy brings no photograph copy, so only the source and one copy are
    // open.
    CQuvaDoc* src = OpenWall(false);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(src->OnRotateRightCopy(), nullptr);
    EXPECT_EQ(m_template.GetDocuments().size(), 2u);

    CQuvaDoc* pic = OpenPicture("p.bmp");
    ASSERT_NE(pic, nullptr);
    for (const CopyCase& c : kCopies) {
        SCOPED_TRACE(c.what);
        CQuvaDoc* copy = (pic->*c.command)();
        ASSERT_NE(copy, nullptr);
        const std::string path = Dir(std::string("p") + c.suffix + ".bmp");
        EXPECT_EQ(copy->GetPathName(), path);
        CxImage back;
        ASSERT_TRUE(back.Load(path));
        const long w = c.turned ? kH : kW, h = c.turned ? kW : kH;
        ASSERT_EQ(back.GetWidth(), std::uint32_t(w));
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                long sx = 0, sy = 0;
                c.map(x, y, sx, sy);
                const RGBQUAD got = back.GetPixelColor(x, back.GetYFlip(std::uint32_t(y)));
                // The blue and green channels give back the source pixel's x and y, as OpenPicture
                // encoded them.
                EXPECT_EQ(got.rgbBlue, sx * 40) << x << "," << y;
                EXPECT_EQ(got.rgbGreen, sy * 60) << x << "," << y;
            }
    }
}

TEST_F(DerivedImages, CropsAreNumberedOnceTheNameIsTakenAndCutTheSelection) {
    CQuvaDoc* src = OpenWall();
    ASSERT_NE(src, nullptr);
    // The selection view supplies the rectangle that the crop reads; it must outlive the
    // OnCropCopy call.
    SelectionView view(*src);
    src->SetSelTool(SEL_RECT);
    // A 3×2 cut. Crop pixel (x, y) holds the source's (x+1, y+1), so pixel (0, 0) is TempOf(1, 1)
    // = 11.5.
    view.state.m_selRect = RECT{1, 1, 4, 3};
    CQuvaDoc* first = src->OnCropCopy();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPathName(), Dir("wall_Ret.eir"));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("wall_Ret.eir")));
    ASSERT_EQ(back.GetWidth(), 3u);
    ASSERT_EQ(back.GetHeight(), 2u);
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 3; ++x)
            EXPECT_FLOAT_EQ(TempAt(back, x, y), float(TempOf(x + 1, y + 1)));
    // A crop is a plain thermal file, neither a DO nor a MIR image.
    EXPECT_FALSE(back.IsDOFile() || back.IsMIRFile());
    EXPECT_EQ(first->GetImage()->GetNumROI(), 0);

    // The counter lives for the run: in a run of its own this test sees 1.
    const int n = CQuvaDoc::CropCounter();
    // With wall_Ret.eir taken, the next crop takes the counter's current value and the one after
    // takes n + 1. %03d pads, so n = 1 gives wall_001_Ret.eir.
    char want[2][32];
    std::snprintf(want[0], sizeof want[0], "wall_%03d_Ret.eir", n);
    std::snprintf(want[1], sizeof want[1], "wall_%03d_Ret.eir", n + 1);
    const CQuvaDoc* second = src->OnCropCopy();
    const CQuvaDoc* third = src->OnCropCopy();
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->GetPathName(), Dir(want[0]));
    EXPECT_EQ(third->GetPathName(), Dir(want[1]));
    EXPECT_TRUE(fs::exists(Dir(want[1])));
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
}

TEST_F(DerivedImages, ThermalCropTakesANameFreeForItsPhotographAndAnalysisToo) {
    CQuvaDoc* wall = OpenWall();
    // The photograph is opened as a document of its own so that it can be cropped first.
    CQuvaDoc* photo = m_template.OpenDocumentFile(Dir("wall.jpg"), false);
    ASSERT_TRUE(wall && photo);
    // Selects a rectangle on doc with the rectangle tool and crops it; the view lives only for
    // this call.
    const auto crop = [](CQuvaDoc* doc, RECT box) {
        SelectionView view(*doc);
        doc->SetSelTool(SEL_RECT);
        view.state.m_selRect = box;
        return doc->OnCropCopy();
    };

    // A crop of the photograph first, then of the thermal image.
    const CQuvaDoc* photoCrop = crop(photo, RECT{2, 2, 20, 12});
    ASSERT_NE(photoCrop, nullptr);
    ASSERT_EQ(photoCrop->GetPathName(), Dir("wall_Ret.jpg"));
    const std::string photoCropBytes = Bytes(Dir("wall_Ret.jpg"));
    // The photograph's crop already holds wall_Ret.jpg. The thermal crop's own photograph would
    // need that name, so the thermal crop must be numbered, using the counter read here.
    int n = CQuvaDoc::CropCounter();
    CQuvaDoc* thermalCrop = crop(wall, RECT{1, 1, 4, 3});
    ASSERT_NE(thermalCrop, nullptr);
    char want[32];
    std::snprintf(want, sizeof want, "wall_%03d_Ret", n);
    EXPECT_EQ(thermalCrop->GetPathName(), Dir(want) + ".eir");
    EXPECT_TRUE(fs::exists(Dir(want) + ".jpg"));
    // The thermal crop's photograph went to the numbered name and did not rewrite the earlier
    // crop.
    EXPECT_EQ(Bytes(Dir("wall_Ret.jpg")), photoCropBytes);
    EXPECT_EQ(photoCrop->GetPathName(), Dir("wall_Ret.jpg"));

    // An analysis file left by an earlier image of that name is not taken
    // over by the crop's either.
    n = CQuvaDoc::CropCounter();
    std::snprintf(want, sizeof want, "wall_%03d_Ret.zyk", n);
    { std::ofstream(Dir(want)) << "earlier"; }
    thermalCrop = crop(wall, RECT{0, 0, 2, 2});
    ASSERT_NE(thermalCrop, nullptr);
    thermalCrop->OnCloseDocument();
    EXPECT_EQ(Bytes(Dir(want)), "earlier");
}

TEST_F(DerivedImages, DishomogeneityKeepsTheRoisShowsItsOwnTimeAndIsWrittenWhenSaved) {
    // The test-data directory is set at build time; the camera frame is copied so that the source
    // file is never touched.
    const fs::path fff = ORX_TESTDATA_DIR "/thermal/fff/frame_000000.fff";
    ASSERT_TRUE(fs::exists(fff)) << fff << " is missing from the test data";
    fs::copy_file(fff, Dir("cam.fff"));
    Boxes boxes;
    CQuvaDoc* src = m_template.OpenDocumentFile(Dir("cam.fff"), false);
    ASSERT_NE(src, nullptr);
    m_active = src;
    CxImage& image = *src->GetImage();
    ASSERT_TRUE(image.IsStandard());
    ASSERT_GE(image.AddROI(RECT{2, 2, 10, 10}, false, -1.0), 0);
    ASSERT_GE(image.AddROI(RECT{20, 5, 30, 9}, true, -1.0), 0);
    // With a grid size of 0 the command is disabled; 8 sets the cell size used below.
    src->m_gridSize = 0;
    EXPECT_FALSE(src->IsDerivedCommandEnabled(CQuvaDoc::kCmdDishomogeneous));
    src->m_gridSize = 8;
    ASSERT_TRUE(src->IsDerivedCommandEnabled(CQuvaDoc::kCmdDishomogeneous));

    // The stopwatch reads a counter that stands far from zero, as a machine's
    // does long after its start, and moves a quarter second at each reading.
    constexpr std::int64_t kTicksPerSecond = 1'000'000'000;
    // Ticks are nanoseconds starting at 10^15, well within int64. fetch_add returns the old value,
    // so each reading is 0.25 s later than the one before.
    std::atomic<std::int64_t> ticks{std::int64_t{1'000'000} * kTicksPerSecond};
    std::atomic<int> readings{0};
    CQuvaDoc::SetCounter([&] {
        ++readings;
        return ticks.fetch_add(kTicksPerSecond / 4);
    });
    CQuvaDoc* made = src->OnDishomogeneous();
    // Restores the default counter before any assertion can return early.
    CQuvaDoc::SetCounter({});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPathName(), Dir("cam_DO.eir"));
    // The DO image is named but not written until it is saved.
    EXPECT_FALSE(fs::exists(Dir("cam_DO.eir")));
    EXPECT_TRUE(made->GetImage()->IsDOFile());
    EXPECT_EQ(made->GetImage()->GetNumROI(), 2);

    // The cell of pixel (13, 21) by hand: columns 8-15, rows 16-23.
    double sum = 0.0;
    for (long y = 16; y < 24; ++y)
        for (long x = 8; x < 16; ++x)
            sum += TempAt(image, x, y);
    EXPECT_NEAR(TempAt(*made->GetImage(), 13, 21), TempAt(image, 13, 21) - sum / 64.0, 1e-3);

    // The time shown is the command's, not the time since the machine started:
    // at most the counter's steps during the command.
    double seconds = -1.0;
    // The pane reads "Time (s): value". If the counter was read twice, for example, the elapsed
    // time can be at most 0.5 s.
    ASSERT_EQ(std::sscanf(m_panes[2].c_str(), "Time (s): %lf", &seconds), 1) << m_panes[2];
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, 0.25 * readings.load());

    // Saving writes both the image and its ROIs; the reload checks that both survived.
    ASSERT_TRUE(made->DoSave(made->GetPathName(), true));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("cam_DO.eir"))) << back.GetLastError();
    EXPECT_TRUE(back.IsDOFile());
    EXPECT_NEAR(TempAt(back, 13, 21), TempAt(*made->GetImage(), 13, 21), 1e-4);
    ASSERT_TRUE(back.LoadZYK(Dir("cam_DO.eir")));
    EXPECT_EQ(back.GetNumROI(), 2);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
}

TEST_F(DerivedImages, MirrorIsGreyHoldsEachRoiOnceMirroredAndIsWrittenWhenSaved) {
    CQuvaDoc* src = OpenWall();
    ASSERT_NE(src, nullptr);
    const auto before = Snapshot({"wall.eir", "wall.zyk", "wall.jpg"});
    // The command came to another window than the active one: its zoom counts.
    CQuvaDoc other(&m_template);
    other.m_zoom = 2.0;
    // other has no image of its own; the mirror is made from the active document (the wall) but
    // takes other's zoom of 2.
    CQuvaDoc* made = other.OnMirrorGray();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPathName(), Dir("wall_MIR.eir"));
    EXPECT_FALSE(fs::exists(Dir("wall_MIR.eir")));
    EXPECT_EQ(made->GetZoom(), 2.0);
    CxImage& img = *made->GetImage();
    EXPECT_TRUE(img.IsMIRFile());
    EXPECT_TRUE(img.IsGrayScale());
    // Columns are reversed: copy pixel (0, y) holds the source's TempOf(5, y).
    for (long y = 0; y < kH; ++y)
        for (long x = 0; x < kW; ++x)
            EXPECT_FLOAT_EQ(TempAt(img, x, y), float(TempOf(kW - 1 - x, y)));
    ASSERT_EQ(img.GetNumROI(), 2);
    // A rectangle mirrors as left' = kW−1−right and right' = kW−1−left. ROI 0, {0,..,1,..},
    // becomes 4..5, and ROI 1, 3..4, becomes 1..2.
    EXPECT_EQ(img.GetROI(0)->m_rect.left, kW - 2);
    EXPECT_EQ(img.GetROI(0)->m_rect.right, kW - 1);
    EXPECT_EQ(img.GetROI(1)->m_rect.left, kW - 5);
    EXPECT_EQ(img.GetROI(1)->m_rect.right, kW - 4);
    // Measured on the mirrored temperatures: the same values as before.
    EXPECT_DOUBLE_EQ(img.GetROI(1)->m_max, src->GetImage()->GetROI(1)->m_max);

    ASSERT_TRUE(made->DoSave(made->GetPathName(), true));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("wall_MIR.eir")));
    EXPECT_TRUE(back.IsMIRFile());
    ASSERT_TRUE(back.LoadZYK(Dir("wall_MIR.eir"), false, true));
    ASSERT_EQ(back.GetNumROI(), 2);
    EXPECT_EQ(back.GetROI(0)->m_rect.left, kW - 2);
    EXPECT_EQ(Snapshot({"wall.eir", "wall.zyk", "wall.jpg"}), before);
}

TEST_F(DerivedImages, DuplicateTakesTheNumberTheTemplateUsesUp) {
    CQuvaDoc* src = OpenWall();
    ASSERT_NE(src, nullptr);
    // A 2×2 polygon selection that the duplicate must carry.
    POINT box[4] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    ASSERT_TRUE(src->GetImage()->SelectionAddPolygon(box, 4));
    // The template counter supplies the number in the title; each duplicate uses it and then
    // increments it.
    theApp.m_nDocCounter = 1;
    CQuvaDoc* copy = src->OnDuplicate();
    ASSERT_NE(copy, nullptr);
    // The source's title carries the wall's mark.
    EXPECT_EQ(copy->GetTitle(), "Copia 1 di [E ] - wall.eir");
    EXPECT_EQ(theApp.m_nDocCounter, 2);
    // A duplicate has no file until it is saved.
    EXPECT_TRUE(copy->GetPathName().empty());
    EXPECT_TRUE(copy->GetImage()->SelectionIsValid());
    EXPECT_FLOAT_EQ(TempAt(*copy->GetImage(), 5, 3), float(TempOf(5, 3)));
    // The second duplicate takes counter value 2.
    EXPECT_EQ(src->OnDuplicate()->GetTitle(), "Copia 2 di [E ] - wall.eir");
}

TEST_F(DerivedImages, FailedOrRefusedWritesAreReportedAndLeaveTheCopyModified) {
    CQuvaDoc* pic = OpenPicture("q.bmp");
    ASSERT_NE(pic, nullptr);
    // Something that is not a file already holds the name.
    fs::create_directory(Dir("q_FlipY.bmp"));
    {
        Boxes boxes;
        CQuvaDoc* copy = pic->OnFlipYCopy();
        ASSERT_NE(copy, nullptr);
        // Exactly one box, naming the path. The copy keeps that name but stays modified because
        // nothing was written.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Error saving File: \n" + Dir("q_FlipY.bmp"));
        EXPECT_EQ(copy->GetPathName(), Dir("q_FlipY.bmp"));
        EXPECT_TRUE(copy->IsModified());
    }

    // A thermal image that links a photograph under the name its copy's
    // photograph would take: that photograph is not overwritten.
    CQuvaDoc* src = OpenWall();
    ASSERT_NE(src, nullptr);
    // The source links a photograph under the very name its flip-x copy's photograph would take.
    CxImage linked = Halves(24, 16);
    ASSERT_TRUE(linked.Save(Dir("wall_FlipX.jpg"), kFormatJpg));
    ASSERT_TRUE(src->GetImage()->AddMixFile(Dir("wall_FlipX.jpg")));
    const std::string photo = Bytes(Dir("wall_FlipX.jpg"));
    Boxes boxes;
    CQuvaDoc* copy = src->OnFlipXCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The refusal is reported once, naming the linked photograph, whose bytes stay the same.
    EXPECT_NE(boxes.texts[0].find("wall_FlipX.jpg"), std::string::npos);
    EXPECT_EQ(Bytes(Dir("wall_FlipX.jpg")), photo);
    // The thermal copy is written, and does not link the photograph it did not write.
    EXPECT_FALSE(copy->IsModified());
    EXPECT_TRUE(copy->GetImage()->GetMixFilename().empty());
}

TEST_F(DerivedImages, EnablingTable) {
    // A document with no image has every derived command off, but can still add or remove the
    // project file.
    CQuvaDoc empty(&m_template);
    for (int id : {CQuvaDoc::kCmdDishomogeneous, CQuvaDoc::kCmdMirrorGray, CQuvaDoc::kCmdFlipXCopy,
                   CQuvaDoc::kCmdCropCopy, CQuvaDoc::kCmdDuplicate, CQuvaDoc::kCmdExportWord})
        EXPECT_FALSE(empty.IsDerivedCommandEnabled(id)) << id;
    EXPECT_TRUE(empty.IsDerivedCommandEnabled(CQuvaDoc::kCmdProjectAddFile));
    EXPECT_TRUE(empty.IsDerivedCommandEnabled(CQuvaDoc::kCmdProjectRemoveFile));

    CQuvaDoc* wall = OpenWall(false);
    ASSERT_NE(wall, nullptr);
    // Crop only with the rectangle tool.
    for (int tool = -1; tool <= 24; ++tool) {
        wall->SetSelTool(tool);
        EXPECT_EQ(wall->IsDerivedCommandEnabled(CQuvaDoc::kCmdCropCopy), tool == SEL_RECT) << tool;
    }
    // Dishomogeneity needs a grid and a standard image or a mosaic; our own
    // IR file is neither until it is a mosaic.
    wall->m_gridSize = 8;
    EXPECT_FALSE(wall->IsDerivedCommandEnabled(CQuvaDoc::kCmdDishomogeneous));
    Mosaic mosaic;
    // One tile is enough to make the image a mosaic.
    mosaic.AddFile(Dir("tile.sit"), 0);
    wall->GetImage()->RestoreMOSAIC_DATA(&mosaic);
    EXPECT_TRUE(wall->IsDerivedCommandEnabled(CQuvaDoc::kCmdDishomogeneous));
    wall->m_gridSize = 0;
    EXPECT_FALSE(wall->IsDerivedCommandEnabled(CQuvaDoc::kCmdDishomogeneous));
    // Mirror grey needs neither a grid nor a mosaic on this thermal file; it is off for the BMP
    // below.
    EXPECT_TRUE(wall->IsDerivedCommandEnabled(CQuvaDoc::kCmdMirrorGray));

    CQuvaDoc* pic = OpenPicture("e.bmp");
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdMirrorGray));
    const int copies[] = {CQuvaDoc::kCmdFlipXCopy, CQuvaDoc::kCmdFlipYCopy,
                          CQuvaDoc::kCmdRotateLeftCopy, CQuvaDoc::kCmdRotateRightCopy,
                          CQuvaDoc::kCmdDuplicate};
    for (int id : copies)
        EXPECT_TRUE(pic->IsDerivedCommandEnabled(id)) << id;
    // Off while the worker runs.
    pic->m_hWorker = std::thread([] {});
    for (int id : copies)
        EXPECT_FALSE(pic->IsDerivedCommandEnabled(id)) << id;
    pic->m_hWorker.join();

    // The reports: off until their dialogs exist, then on except for sequences and videos.
    EXPECT_FALSE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportExcel));
    EXPECT_FALSE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportWord));
    std::vector<std::pair<std::string, bool>> calls;
    // Each callback records the document's title and the project flag it was called with.
    CQuvaDoc::SetReportDialogs(
        [&](CQuvaDoc& d, bool project) { calls.emplace_back("excel " + d.GetTitle(), project); },
        [&](CQuvaDoc& d, bool project) { calls.emplace_back("word " + d.GetTitle(), project); });
    EXPECT_TRUE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportExcel));
    EXPECT_TRUE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportWord));
    for (int type : {17, 18}) {
        pic->m_imgType = type;
        EXPECT_FALSE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportExcel)) << type;
        EXPECT_FALSE(pic->IsDerivedCommandEnabled(CQuvaDoc::kCmdExportWord)) << type;
    }
    // Type 4 re-enables the reports for the export calls that follow.
    pic->m_imgType = 4;
    pic->OnExportExcel();
    pic->OnExportWord();
    empty.OnExportWord(); // no image: nothing
    const std::vector<std::pair<std::string, bool>> want = {{"excel e.bmp", false},
                                                            {"word e.bmp", false}};
    // Only the BMP's two calls are recorded, each with the project flag false; the document
    // without an image made none.
    EXPECT_EQ(calls, want);
}

TEST_F(DerivedImages, AddAndRemoveCurrentFileKeepTheProjectAndThePhotograph) {
    const std::string prj = Dir("p.prj");
    // Saving gives the project its path; the file is then deleted so the test can tell whether
    // later commands write it again.
    ASSERT_TRUE(theApp.m_project->Save(prj));
    fs::remove(prj);

    CxImage photo = Halves(16, 8);
    ASSERT_TRUE(photo.Save(Dir("photo.jpg"), kFormatJpg));
    const std::string bytes = Bytes(Dir("photo.jpg"));
    CQuvaDoc* doc = m_template.OpenDocumentFile(Dir("photo.jpg"), false);
    ASSERT_NE(doc, nullptr);
    Boxes boxes;
    doc->OnProjectAddFile();
    // Adding leaves the photograph's bytes as they were; it is counted, refreshes the pane once,
    // and writes the project file.
    EXPECT_EQ(Bytes(Dir("photo.jpg")), bytes);
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    EXPECT_EQ(m_refreshes, 1);
    Project reread;
    ASSERT_TRUE(reread.Load(prj));
    EXPECT_EQ(reread.GetFileCount(), 1);

    // Held already: nothing added, nothing written.
    fs::remove(prj);
    // Adding a file already held changes nothing: the count, the file on disk and the refresh
    // count all stay the same.
    doc->OnProjectAddFile();
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);
    EXPECT_FALSE(fs::exists(prj));
    EXPECT_EQ(m_refreshes, 1);

    // A document whose file is not there after the save.
    CQuvaDoc* unnamed = doc->OnDuplicate();
    ASSERT_NE(unnamed, nullptr);
    // The duplicate has no path, so adding it is reported as an error and the count stays 1.
    unnamed->OnProjectAddFile();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Error opening file: []");
    EXPECT_EQ(theApp.m_project->GetFileCount(), 1);

    // Removing a file the project lacks writes nothing; the held one goes.
    unnamed->OnProjectRemoveFile();
    EXPECT_FALSE(fs::exists(prj));
    EXPECT_EQ(m_refreshes, 1);
    // Removing the held file writes the project and refreshes the pane, but keeps the photograph
    // on disk.
    doc->OnProjectRemoveFile();
    EXPECT_EQ(theApp.m_project->GetFileCount(), 0);
    EXPECT_TRUE(fs::exists(prj));
    EXPECT_EQ(m_refreshes, 2);
    EXPECT_TRUE(fs::exists(Dir("photo.jpg")));
}

// Pictures the program holds in memory with less than their file: 16-bit
// samples, further pages or frames, alpha. Adding one that is unchanged
// leaves its file's bytes as they are; a changed one is saved.
TEST_F(DerivedImages, AddingAnUnchangedPictureLeavesItsFileAsItIs) {
    // PIL writes five pictures: a 16-bit grey one, a two-page TIFF, a three-frame GIF, an RGBA
    // PNG, and a plain RGB PNG that will be changed. Failure() is the run's error text and must be
    // empty.
    const std::string made = RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from PIL import Image
d = sys.argv[1]
grey = Image.new("I;16", (9, 5))
grey.putdata([x * 4099 + 7 for x in range(45)])
grey.save(d + "/deep.png")
pages = [Image.new("RGB", (8, 6), c) for c in ((200, 10, 10), (10, 200, 10))]
pages[0].save(d + "/pages.tif", save_all=True, append_images=pages[1:])
frames = [Image.new("P", (7, 5), i) for i in range(3)]
for f in frames:
    f.putpalette([v for i in range(256) for v in (i, 255 - i, 3 * i % 256)])
frames[0].save(d + "/frames.gif", save_all=True, append_images=frames[1:], duration=100)
Image.new("RGBA", (6, 4), (30, 60, 90, 120)).save(d + "/clear.png")
Image.new("RGB", (6, 4), (30, 60, 90)).save(d + "/changed.png")
)",
                                         Dir("")})
                                 .Failure();
    ASSERT_EQ(made, "");
    const struct {
        const char* name;
        long frames;
        bool changed;
    } cases[] = {{"deep.png", 1, false},
                 {"pages.tif", 2, false},
                 {"frames.gif", 3, false},
                 {"clear.png", 1, false},
                 {"changed.png", 1, true}};
    const RGBQUAD white{255, 255, 255, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Dir(c.name);
        const std::string before = Bytes(path);
        Boxes boxes; // OK to opening every page or frame
        CQuvaDoc* doc = m_template.OpenDocumentFile(path, false);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetPathName(), path);
        // The changed case paints pixel (0, 0) white and marks the document modified, so adding it
        // must save it.
        if (c.changed) {
            doc->GetImage()->SetPixelColor(0, 0, white);
            doc->SetModifiedFlag(true);
        }
        // Boxes raised while opening are dropped; the add itself must raise none.
        boxes.texts.clear();
        doc->OnProjectAddFile();
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_TRUE(theApp.m_project->HasFile(path));
        CxImage reread;
        ASSERT_TRUE(reread.Load(path)) << reread.GetLastError();
        // A count below 1 is treated as one frame, so single-image files compare as 1.
        EXPECT_EQ(std::max(reread.GetNumFrames(), 1L), c.frames);
        if (c.changed) {
            const RGBQUAD saved = reread.GetPixelColor(0, 0);
            // The sum reaches 765 only when all three channels are 255, meaning the white pixel
            // was written.
            EXPECT_EQ(saved.rgbRed + saved.rgbGreen + saved.rgbBlue, 3 * 255);
        } else {
            EXPECT_TRUE(Bytes(path) == before) << "rewritten";
        }
    }
}

namespace {
// The photograph's colour under a grid pixel (x, y from the top).
RGBQUAD PhotoAt(const CxImage& image, const CxImage& photo, long x, long y) {
    // PBack2PMix turns a grid point into photograph coordinates, still counted from the top, hence
    // the GetYFlip when reading.
    const POINT p = image.PBack2PMix(POINT{x, y});
    if (p.x < 0 || p.y < 0 || p.x >= long(photo.GetWidth()) || p.y >= long(photo.GetHeight()))
        return RGBQUAD{0, 0, 0, 1}; // marks "no photograph here"
    return photo.GetPixelColor(p.x, photo.GetYFlip(std::uint32_t(p.y)));
}
} // namespace

TEST_F(DerivedImages, CropKeepsThePhotographUnderEveryPixelWhenOpenedAgain) {
    // A camera file with its photograph inside, and an IR file whose
    // photograph is a file beside it.
    fs::copy_file(ORX_TESTDATA_DIR "/thermal/flir/ax8.jpg", Dir("ax8.jpg"));
    CQuvaDoc* ax8 = m_template.OpenDocumentFile(Dir("ax8.jpg"), false);
    CQuvaDoc* wall = OpenWall();
    ASSERT_TRUE(ax8 && wall);
    const struct {
        CQuvaDoc* src;
        RECT box;
        const char* crop;
        const char* photo;
    } cases[] = {
        {ax8, RECT{20, 10, 60, 50}, "ax8_Ret.eir", "ax8_Ret.jpg"},
        {wall, RECT{1, 1, 4, 3}, "wall_Ret.eir", "wall_Ret.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crop);
        CxImage& src = *c.src->GetImage();
        CxImage srcPhoto;
        // An embedded photograph is read with GetImgMixBase, and a separate one is found from the
        // source's path.
        ASSERT_TRUE(src.IsWithMixBase() ? src.GetImgMixBase(srcPhoto)
                                        : src.GetVisible(c.src->GetPathName(), srcPhoto));
        m_active = c.src;
        SelectionView view(*c.src);
        c.src->SetSelTool(SEL_RECT);
        view.state.m_selRect = c.box;
        CQuvaDoc* crop = c.src->OnCropCopy();
        ASSERT_NE(crop, nullptr);
        ASSERT_EQ(crop->GetPathName(), Dir(c.crop));
        ASSERT_TRUE(fs::exists(Dir(c.photo)));
        // The crop is closed so that the reopen reads it from disk, with MixLoadON on only for
        // that call.
        crop->OnCloseDocument();

        theApp.MixLoadON = 1;
        CQuvaDoc* again = m_template.OpenDocumentFile(Dir(c.crop), false);
        theApp.MixLoadON = 0;
        ASSERT_NE(again, nullptr);
        CxImage& img = *again->GetImage();
        EXPECT_EQ(img.GetMixFilename(), Dir(c.photo));
        EXPECT_TRUE(img.IsWithBackGround());
        EXPECT_TRUE(img.IsMixDisplayOn());
        CxImage photo;
        ASSERT_TRUE(img.GetImgMixBase(photo));
        // Under every pixel lies the photograph that lay under it in the
        // source (up to the JPEG's own losses).
        const long w = c.box.right - c.box.left, h = c.box.bottom - c.box.top;
        ASSERT_EQ(img.GetWidth(), std::uint32_t(w));
        long far = 0;
        double diff = 0;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const RGBQUAD got = PhotoAt(img, photo, x, y);
                ASSERT_EQ(got.rgbReserved, 0) << "no photograph under " << x << "," << y;
                // The source pixel under crop pixel (x, y) is offset by the box's top-left corner.
                const RGBQUAD want = PhotoAt(src, srcPhoto, x + c.box.left, y + c.box.top);
                // Per-channel differences summed, from 0 to 765.
                const int d = std::abs(got.rgbRed - want.rgbRed) +
                              std::abs(got.rgbGreen - want.rgbGreen) +
                              std::abs(got.rgbBlue - want.rgbBlue);
                diff += d;
                far += d > 120;
            }
        // The mean difference must be under 40, and at most 2% of pixels may differ by more than
        // 120. For 40×40 that allows 32 pixels; for 3×2 it allows none.
        EXPECT_LT(diff / double(w * h), 40.0);
        EXPECT_LE(far, w * h / 50);
    }
}
