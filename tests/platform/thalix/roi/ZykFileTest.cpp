/*
 * Round-trips an image's analysis through SaveZYK and LoadZYK. Each ZykTarget points at a record,
 * a palette, a ROI list, a type and a mix path, all held in an Image. Loads pass an image size
 * together with two flags; the tests exercise the first as analysis-only loading and the second as
 * keeping the palette. Damaged, truncated or newer files must fail with an error and leave the
 * target untouched. A failed save must leave the previous file in place.
 */
#include "platform/thalix/zyk/ZykFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class ZykFileTest : public ::testing::Test {
protected:
    // Adding the random seed and the test name keeps each test in its own directory, and anything
    // left from an earlier run is removed first.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("orx_zyk_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::vector<std::uint8_t> ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& b) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    fs::path dir;
};

// Every field of a ROI set to a value of its own.
ROI_ELEM FullRoi() {
    ROI_ELEM r;
    r.m_active = 0;
    r.m_kind = ROI_TAREA;
    r.m_tracking = -1;
    r.m_wallId = 17;
    r.m_listIndex = 3;
    r.m_color = 0x123456;
    r.m_points = {{100, 200}, {300, 200}, {300, 400}, {100, 400}, {100, 200}};
    r.m_rect = {100, 200, 300, 400};
    r.m_text.x = -5;
    r.m_text.y = 6;
    r.m_text.SetText("TA_1 \xC3\xA8");
    r.m_text.lfont.lfHeight = -14;
    r.m_text.lfont.lfWidth = 2;
    r.m_text.lfont.lfEscapement = 3;
    r.m_text.lfont.lfOrientation = 4;
    r.m_text.lfont.lfWeight = 700;
    r.m_text.lfont.lfItalic = 1;
    r.m_text.lfont.lfUnderline = 1;
    r.m_text.lfont.lfStrikeOut = 1;
    r.m_text.lfont.lfCharSet = 238;
    std::strcpy(r.m_text.lfont.lfFaceName, "DejaVu Sans");
    r.m_text.fcolor = 0x0000FF;
    r.m_text.align = 2;
    r.m_text.smooth = 0;
    r.m_text.opaque = 1;
    r.m_text.bcolor = 0x00FF00;
    r.m_text.b_opacity = 0.25f;
    r.m_text.b_outline = 2;
    r.m_text.b_round = 40;
    r.m_max = 31.5;
    r.m_min = 12.25;
    r.m_mean = 20.125;
    r.m_dev = 1.5;
    r.m_numPixels = 40000;
    r.m_profile.segments = {{1.0f, 2.0f}, {}, {3.5f}};
    r.m_emiss = 0.93;
    r.m_captured = 1;
    r.m_status = 4;
    r.m_area = 1.25;
    r.m_length = 4.5;
    r.m_tae = 1;
    r.m_tai = 2;
    r.m_twi = 3;
    r.m_twe = 4;
    r.m_hi = 5;
    r.m_he = 6;
    r.m_ks = 7;
    r.m_um = 8;
    r.m_dispersion = 9;
    r.m_hc = 10;
    return r;
}

// Target returns pointers into this object's members, so the Image must stay alive and in place
// while the target is used.
struct Image {
    QUVA_DATA quva;
    ThermPal pal;
    RoiList rois;
    std::int32_t type = 0;
    std::string mix;
    ZykTarget Target(long w, long h) { return {w, h, &quva, &pal, &rois, &type, &mix}; }
};

Image FullImage() {
    Image im;
    im.quva.SetMeterScale(1);
    im.quva.SetPixelsPerMetre(125.5);
    im.quva.SetAxisOrigin({4, 9});
    im.quva.SetRefPoint1({1, 2});
    im.quva.SetRefPoint2({3, 4});
    im.quva.SetAxisValue(2.5);
    im.quva.SetRefLengthMetres(1.5);
    im.quva.SetRefLengthPixels(188.25);
    im.quva.SetWallSide(1);
    im.quva.SetWallId(12);
    im.quva.SetAirTemp(19.5);
    im.quva.SetGainMode(4);
    im.quva.SetRangeMax(40);
    im.quva.SetRangeMin(10);
    im.quva.SetRoiFlag(1);
    im.pal.SetMode(ThermPal::kModeCustom);
    im.pal.SetIsoOn(true);
    im.pal.SetZone(0, ThermZone{true, 1, 10.5f, 12.5f, RGBQUAD{1, 2, 3, 0}});
    im.pal.SetNumSeg(1);
    std::vector<RGBQUAD> colours(256, RGBQUAD{9, 8, 7, 0});
    im.pal.SetPalette(colours);
    im.pal.SetPaletteName("Iron");
    im.rois.AddROI(FullRoi());
    const POINT p{5, 6};
    im.rois.AddROI(1, &p);
    im.type = 3;
    im.mix = "visible/IR_0001.jpg";
    return im;
}

// Saving under a.sit writes a.zyk beside it, and loading through the same .sit path finds that
// file.
TEST_F(ZykFileTest, EveryFieldSurvivesTheRoundTrip) {
    Image src = FullImage();
    std::string error;
    ASSERT_TRUE(SaveZYK((dir / "a.sit").string(), src.Target(320, 240), error)) << error;
    ASSERT_TRUE(fs::exists(dir / "a.zyk"));

    Image dst;
    auto t = dst.Target(320, 240);
    ASSERT_TRUE(LoadZYK((dir / "a.sit").string(), false, false, t, error)) << error;
    EXPECT_EQ(dst.quva, src.quva);
    EXPECT_EQ(dst.pal, src.pal);
    EXPECT_EQ(dst.rois, src.rois);
    EXPECT_EQ(dst.type, 3);
    EXPECT_EQ(dst.mix, src.mix);
    ASSERT_EQ(dst.rois.GetNumROI(), 2);
    EXPECT_EQ(dst.rois.GetROI(0)->GetName(), "TA_1 \xC3\xA8");
}

// The extension is replaced by .zyk, an existing .ZYK is kept in its case, and a name without an
// extension gains one even when the directory has a dot.
TEST_F(ZykFileTest, PathsMapToTheAnalysisFile) {
    EXPECT_EQ(ZykPathFor("/d/a.sit"), "/d/a.zyk");
    EXPECT_EQ(ZykPathFor("/d/a.ZYK"), "/d/a.ZYK");
    EXPECT_EQ(ZykPathFor("/d.x/a"), "/d.x/a.zyk");
}

// An analysis-only load reads the stored rectangles and statistics as they are, even into a
// smaller image, without clipping them.
TEST_F(ZykFileTest, AnalysisOnlyLoadKeepsStoredRectanglesInASmallImage) {
    Image src = FullImage();
    std::string error;
    ASSERT_TRUE(SaveZYK((dir / "wall.eir").string(), src.Target(640, 480), error)) << error;

    // The test-area list reads into a 10 x 10 placeholder.
    Image placeholder;
    auto t = placeholder.Target(10, 10);
    ASSERT_TRUE(LoadZYK((dir / "wall.eir").string(), true, false, t, error)) << error;
    const ROI_ELEM* ta = placeholder.rois.GetROI(0, ROI_TAREA);
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(ta->m_rect.left, 100);
    EXPECT_EQ(ta->m_rect.bottom, 400);
    EXPECT_EQ(ta->m_mean, 20.125);
    EXPECT_EQ(placeholder.quva.GetWallSide(), 1);

    // A full load into an image of another size is refused and changes nothing.
    Image other;
    const POINT p{1, 1};
    other.rois.AddROI(1, &p);
    const RoiList before = other.rois;
    auto t2 = other.Target(10, 10);
    // The error names the stored size. The refusal comes before any change, so the existing ROI
    // list survives.
    EXPECT_FALSE(LoadZYK((dir / "wall.eir").string(), false, false, t2, error));
    EXPECT_NE(error.find("640 x 480"), std::string::npos) << error;
    EXPECT_EQ(other.rois, before);
}

TEST_F(ZykFileTest, KeepPaletteLeavesTheImagePalette) {
    Image src = FullImage();
    std::string error;
    ASSERT_TRUE(SaveZYK((dir / "b.sit").string(), src.Target(4, 4), error));
    Image dst;
    dst.pal.SetMode(ThermPal::kModeFine);
    const ThermPal mine = dst.pal;
    auto t = dst.Target(4, 4);
    // With the fourth argument true, the palette keeps the mode it had, while the ROIs are still
    // read.
    ASSERT_TRUE(LoadZYK((dir / "b.sit").string(), true, true, t, error)) << error;
    EXPECT_EQ(dst.pal, mine);
    EXPECT_EQ(dst.rois.GetNumROI(), 2);
}

TEST_F(ZykFileTest, DamagedOrNewerFilesAreRefusedAndChangeNothing) {
    Image src = FullImage();
    std::string error;
    ASSERT_TRUE(SaveZYK((dir / "c.sit").string(), src.Target(4, 4), error));
    const auto good = ReadAll(dir / "c.zyk");

    Image dst;
    const POINT p{2, 2};
    dst.rois.AddROI(1, &p);
    dst.mix = "keep";
    const RoiList before = dst.rois;
    auto t = dst.Target(4, 4);
    // Each damaged file must fail with a message and leave both the ROI list and the mix path as
    // they were.
    auto refuse = [&](const std::vector<std::uint8_t>& bytes, const char* why) {
        WriteAll(dir / "c.zyk", bytes);
        std::string e;
        EXPECT_FALSE(LoadZYK((dir / "c.sit").string(), true, false, t, e)) << why;
        EXPECT_FALSE(e.empty()) << why;
        EXPECT_EQ(dst.rois, before) << why;
        EXPECT_EQ(dst.mix, "keep") << why;
        return e;
    };
    // Every cut of the file.
    for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 37))
        refuse(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)), "cut");
    // A changed byte in every block is caught by its check sum.
    for (std::size_t at : {std::size_t{30}, good.size() / 2, good.size() - 6}) {
        auto bad = good;
        bad[at] ^= 0x40;
        refuse(bad, "flipped byte");
    }
    auto tail = good;
    tail.push_back(0);
    refuse(tail, "trailing byte");
    auto newer = good;
    // Setting byte 8 to 2 is reported as a file from a newer version.
    newer[8] = 2;
    EXPECT_NE(refuse(newer, "newer").find("newer version"), std::string::npos);

    // A missing analysis file also fails without changing the target.
    fs::remove(dir / "c.zyk");
    EXPECT_FALSE(LoadZYK((dir / "c.sit").string(), true, false, t, error));
    EXPECT_EQ(dst.rois, before);
}

TEST_F(ZykFileTest, FailedWriteKeepsTheOldFile) {
    Image src = FullImage();
    std::string error;
    ASSERT_TRUE(SaveZYK((dir / "d.sit").string(), src.Target(4, 4), error));
    const auto old = ReadAll(dir / "d.zyk");
    std::string longMix(5000, 'x');
    src.mix = longMix;
    // A 5000-character mix path makes the save fail, and the earlier file must remain byte for
    // byte.
    EXPECT_FALSE(SaveZYK((dir / "d.sit").string(), src.Target(4, 4), error));
    EXPECT_EQ(ReadAll(dir / "d.zyk"), old);
    EXPECT_FALSE(SaveZYK((dir / "missing" / "d.sit").string(), src.Target(4, 4), error));
    EXPECT_FALSE(error.empty());
}

// The seeds are written by a script from the format's description alone, so
// reading them checks the reader against the document.
TEST_F(ZykFileTest, FilesWrittenFromTheFormatDescriptionRead) {
    // Every file in the seed directory must parse, and at least five must be present.
    int n = 0;
    for (const auto& e :
         fs::directory_iterator(fs::path(ORX_SOURCE_DIR) / "fuzz/corpus/zyk_file")) {
        ZykData d;
        std::string error;
        EXPECT_TRUE(ParseZyk(ReadAll(e.path()), d, error)) << e.path() << ": " << error;
        ++n;
    }
    EXPECT_GE(n, 5);
}

} // namespace
