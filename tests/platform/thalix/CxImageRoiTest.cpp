/*
 * Exercises CxImage's region-of-interest handling on a small thermal grid whose values give their
 * own position. It covers statistics per shape, line profiles, lengths and areas in metres, saving
 * and loading the ROI side file, copies and selections, drawing, export, and finding pixels by
 * temperature. Each test builds its own image from Grid, so no image state carries over between
 * tests. Thermal values are written through GetYFlip, so the stored rows count from the bottom
 * while the grid and the ROI boxes count from the top.
 */
#include "TestImages.h"

#include "platform/thalix/CxImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testimg::TempDir;

namespace {

// 6 x 5 thermal image: x + 10 y at column x, row y from the top.
CxImage Grid() {
    CxImage img;
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(img.Create(6, 5, 8, kFormatIr));
    // GetYFlip turns a top-based row into the stored row; for example column 2, row 1 holds 12.
    for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 6; ++x)
            img.SetThermalValue(x, img.GetYFlip(y), x + 10.0 * y);
    return img;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream truncates the file, so an empty vector leaves an empty file, which the "empty" damage
// case relies on.
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

} // namespace

// The expected deviations divide by the pixel count: the rectangle's offsets from 17 are ±4, ±5,
// ±6, whose squares sum to 154, and the ellipse's 12, 20..24, 32 give 210 / 7 = 30.
TEST(CxImageRoi, StatisticsOfEachShapeFromTheThermalLayer) {
    struct Case {
        const char* name;
        RECT box;
        bool ellipse;
        int kind;
        long pixels;
        double max, min, mean, dev;
    };
    // Rectangle x 1..3, rows 1..2: 11 12 13 / 21 22 23.
    // Ellipse in (0,1)-(4,3): 12 / 20..24 / 32; circle in (0,0)-(4,4): 13 pixels round 22.
    const Case cases[] = {
        {"rect", {1, 1, 3, 2}, false, ROI_RECT, 6, 23, 11, 17, std::sqrt(154.0 / 6)},
        {"ellipse", {0, 1, 4, 3}, true, ROI_ELLIPSE, 7, 32, 12, 22, std::sqrt(30.0)},
        {"circle", {0, 0, 4, 4}, true, ROI_CIRCLE, 13, 42, 2, 22, std::sqrt(1414.0 / 13)},
        {"box reversed", {3, 2, 1, 1}, false, ROI_RECT, 6, 23, 11, 17, std::sqrt(154.0 / 6)},
    };
    // Each case starts from a fresh grid, so its ROI is always index 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CxImage img = Grid();
        const long i = img.AddROI(c.box, c.ellipse, -1.0);
        ASSERT_EQ(i, 0);
        const ROI_ELEM* r = img.GetROI(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->m_kind, c.kind);
        EXPECT_EQ(r->m_numPixels, c.pixels);
        EXPECT_DOUBLE_EQ(r->m_max, c.max);
        EXPECT_DOUBLE_EQ(r->m_min, c.min);
        EXPECT_NEAR(r->m_mean, c.mean, 1e-9);
        EXPECT_NEAR(r->m_dev, c.dev, 1e-6);
        EXPECT_EQ(img.GetNumROI(c.kind), 1);
        // Counts are per kind, so the point count stays zero while one shape is present.
        EXPECT_EQ(img.GetNumROI(ROI_POINT), 0);
    }

    // A pixel without temperature is left out; the ROI's own emissivity
    // goes through the image's signal conversion.
    CxImage img = Grid();
    // Column 1, row 1 held 11, the rectangle's minimum, so dropping it leaves 5 pixels with 12 as
    // the lowest.
    img.SetThermalValue(1, img.GetYFlip(1), CxImage::kNoValue);
    img.AddROI(RECT{1, 1, 3, 2}, false, -1.0);
    EXPECT_EQ(img.GetROI(0)->m_numPixels, 5);
    EXPECT_DOUBLE_EQ(img.GetROI(0)->m_min, 12);
    const POINT p{2, 1};
    // A single point makes a point ROI over column 2, row 1, which holds 12.
    const long pt = img.AddROI(1, &p);
    ASSERT_TRUE(img.SetROIEmiss(pt, 0.9));
    ASSERT_TRUE(img.ReCalcROI());
    // The expected value comes from the image's own conversion, with kNoValue as its third
    // argument.
    EXPECT_NEAR(img.GetROI(pt)->m_max, img.Temp2NewTemp_ET(12, 0.9, CxImage::kNoValue), 1e-4);
    EXPECT_LT(img.GetROI(pt)->m_max, 12.0); // the 20-degree background was part of it
    // Without a usable signal the grey-body rule stands in, rather than no value.
    img.SetThermalSignal({0.0, 0.0, 1.0, 0.0, 1.0});
    // The recalculation is run again because the signal change alone does not update the stored
    // ROI values.
    ASSERT_TRUE(img.ReCalcROI());
    EXPECT_NEAR(img.GetROI(pt)->m_max,
                RecalcForEmissivity(12, img.GetEmissivity(), 0.9, img.GetTBackGround()), 1e-4);
}

// The polyline runs along the top row from column 0 to 5, then down column 5 to row 4.
TEST(CxImageRoi, LineProfileFollowsRowsFromTheTop) {
    CxImage img = Grid();
    const POINT pts[] = {{0, 0}, {5, 0}, {5, 4}};
    const long i = img.AddROI(3, pts);
    const ROI_ELEM* r = img.GetROI(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->m_kind, ROI_LINE);
    ASSERT_EQ(r->m_profile.GetNumSeg(), 2);
    // Both segments include their endpoints, so the corner value 5 ends the first and starts the
    // second: 11 samples for 10 pixels.
    EXPECT_EQ(r->m_profile.segments[0], (std::vector<float>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(r->m_profile.segments[1], (std::vector<float>{5, 15, 25, 35, 45}));
    EXPECT_EQ(r->m_numPixels, 10); // the corner counts once
    EXPECT_DOUBLE_EQ(r->m_max, 45);
    EXPECT_DOUBLE_EQ(r->m_min, 0);
    // With a kind, the index counts only ROIs of that kind; this is the first line and there are
    // no rectangles.
    EXPECT_EQ(img.GetROI(0, ROI_LINE), r);
    EXPECT_EQ(img.GetROI(0, ROI_RECT), nullptr);
}

TEST(CxImageRoi, MetresFromTheGeoreference) {
    CxImage img = Grid();
    QUVA_DATA* q = img.GetQUVAData();
    // Sets the meter-scale flag, 2 pixels per metre, and an axis origin at column 1.
    q->SetMeterScale(1);
    q->SetPixelsPerMetre(2.0);
    q->SetAxisOrigin({1, 0});
    ASSERT_TRUE(img.IsGeorefOn());
    // The scale zoom reads back as the pixels-per-metre value.
    EXPECT_EQ(img.GetScaleZoom(), 2.0);

    double px = 0, py = 0;
    // Column 5 lies 4 pixels right of the origin, giving 2 m, and the top row is 4 pixels above
    // the bottom, giving 2 m.
    EXPECT_TRUE(img.Pix2Pos(5, 0, px, py)); // top row is row 4 from the bottom
    EXPECT_DOUBLE_EQ(px, 2.0);
    EXPECT_DOUBLE_EQ(py, 2.0);

    const long rect = img.AddROI(RECT{0, 0, 4, 2}, false, -1.0);
    const POINT line[] = {{0, 0}, {3, 4}};
    const long ln = img.AddROI(2, line);
    // The 4 x 2 pixel box covers 8 square pixels, divided by 2 x 2 that is 2 m².
    EXPECT_DOUBLE_EQ(img.GetROI(rect)->m_area, 2.0); // 4 x 2 pixels at 2 per metre
    // The length is the perimeter, (4 + 2) x 2 = 12 pixels, or 6 m.
    EXPECT_DOUBLE_EQ(img.GetROI(rect)->m_length, 6.0);
    // The segment from (0,0) to (3,4) is 5 pixels long, or 2.5 m.
    EXPECT_DOUBLE_EQ(img.GetROI(ln)->m_length, 2.5);

    img.SetZero_GeoRef();
    EXPECT_FALSE(img.IsGeorefOn());
    EXPECT_EQ(img.GetScaleZoom(), 0.0);
    // Without a scale the call reports failure, yet it still flips the row: 4 from the bottom.
    EXPECT_FALSE(img.Pix2Pos(5, 0, px, py));
    EXPECT_DOUBLE_EQ(py, 4.0);
    ASSERT_TRUE(img.CalcROI_LenArea(rect));
    // The recalculation succeeds, but -1 marks an area that cannot be given in metres.
    EXPECT_EQ(img.GetROI(rect)->m_area, -1.0);

    // No division by zero: a set flag with no scale is no georeference.
    q->SetMeterScale(1);
    EXPECT_FALSE(img.IsGeorefOn());
    ASSERT_TRUE(img.CalcROI_LenArea(ln));
    EXPECT_EQ(img.GetROI(ln)->m_length, -1.0);
}

TEST(CxImageRoi, ZykRoundTripAndAnalysisOnlyLoad) {
    TempDir dir;
    const std::string path = (dir / "shot.ir").string();
    CxImage img = Grid();
    // The file type is set to a value other than the default so the round trip can show it is
    // stored.
    img.SetTypeFile(2);
    img.AddROI(RECT{1, 1, 3, 2}, false, 0.95);
    const POINT pts[] = {{0, 0}, {5, 0}, {5, 4}};
    img.AddROI(3, pts);
    // This overload takes the kind explicitly; the box lies outside the 6 x 5 grid.
    img.AddROI(RECT{20, 30, 40, 50}, false, ROI_TAREA, -1.0); // beyond a 10 x 10 image
    ROI_ELEM* r = img.GetROI(0);
    // The first ROI's fields get values other than the defaults, so the equality check after
    // loading shows each of them survives the file.
    r->m_active = 0;
    r->m_tracking = -1;
    r->m_wallId = 7;
    r->m_listIndex = 3;
    r->m_color = 0x123456;
    r->m_text.x = 9;
    r->m_text.y = 11;
    // Non-ASCII text checks that the note's characters survive the save and the load.
    r->m_text.SetText("Parete nord è calda");
    std::strcpy(r->m_text.lfont.lfFaceName, "DejaVu Sans");
    r->m_text.lfont.lfHeight = -13;
    r->m_text.lfont.lfWeight = 700;
    r->m_text.lfont.lfItalic = 1;
    r->m_text.fcolor = 0xFF00FF;
    r->m_text.align = 2;
    r->m_text.smooth = 0;
    r->m_text.opaque = 1;
    r->m_text.bcolor = 0x00FF00;
    r->m_text.b_opacity = 0.25f;
    r->m_text.b_outline = 2;
    r->m_text.b_round = 30;
    r->m_captured = 1;
    r->m_status = 4;
    r->m_area = 1.5;
    r->m_length = 4.25;
    r->m_tae = 1.1, r->m_tai = 2.2, r->m_twi = 3.3, r->m_twe = 4.4, r->m_hi = 5.5;
    r->m_he = 6.6, r->m_ks = 7.7, r->m_um = 8.8, r->m_dispersion = 9.9, r->m_hc = 10.1;
    // The side file is written next to the given path with a .zyk extension.
    ASSERT_TRUE(img.SaveZYK(path)) << img.GetLastError();
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.zyk"));

    CxImage back = Grid();
    // Loading into a fresh grid of the same size gives back all three ROIs equal to the saved
    // ones.
    ASSERT_TRUE(back.LoadZYK(path, false, false)) << back.GetLastError();
    ASSERT_EQ(back.GetNumROI(), 3);
    for (long i = 0; i < 3; ++i)
        EXPECT_TRUE(*back.GetROI(i) == *img.GetROI(i)) << "ROI " << i;
    EXPECT_EQ(back.GetTypeFile(), 2);
    EXPECT_EQ(back.GetROI(0)->m_text.GetText(), "Parete nord è calda");

    // The test-area list reads the file into a small placeholder: the
    // rectangles stay as stored; a full load there is refused.
    CxImage placeholder;
    ASSERT_TRUE(placeholder.Create(10, 10, 24));
    // Loading in full into a 10 x 10 picture fails, sets an error and adds no ROIs.
    EXPECT_FALSE(placeholder.LoadZYK(path, false, false));
    EXPECT_STRNE(placeholder.GetLastError(), "");
    EXPECT_EQ(placeholder.GetNumROI(), 0);
    // With the second argument true the load succeeds, and the test-area box keeps its stored
    // corners although they lie outside the picture.
    ASSERT_TRUE(placeholder.LoadZYK(path, true, false)) << placeholder.GetLastError();
    ASSERT_EQ(placeholder.GetNumROI(ROI_TAREA), 1);
    const RECT ta = placeholder.GetROI(0, ROI_TAREA)->m_rect;
    EXPECT_EQ(ta.left, 20);
    EXPECT_EQ(ta.top, 30);
    EXPECT_EQ(ta.right, 40);
    EXPECT_EQ(ta.bottom, 50);
    EXPECT_TRUE(*placeholder.GetROI(0) == *img.GetROI(0));
}

TEST(CxImageRoi, LoadedEmissivityRecomputesTheTemperatures) {
    TempDir dir;
    const std::string path = (dir / "shot.ir").string();
    CxImage img = Grid();
    // The image is saved with emissivity 0.8 and ambient temperature 15.
    img.GetQUVAData()->SetEmissivity(0.8);
    img.GetQUVAData()->SetAmbientTemp(15.0);
    ASSERT_TRUE(img.SaveZYK(path));

    CxImage other = Grid();
    // The expected value is taken before the load, from the image's state at that point, since the
    // load changes its emissivity.
    const double expected = other.Temp2NewTemp_ET(23.0, 0.8, 15.0);
    ASSERT_TRUE(other.LoadZYK(path));
    EXPECT_DOUBLE_EQ(other.GetEmissivity(), 0.8);
    // Column 3, row 2 held 23 before the load.
    EXPECT_NEAR(other.GetThermalValue(3, other.GetYFlip(2)), expected, 1e-3);
}

TEST(CxImageRoi, DamagedZykIsRefusedAndChangesNothing) {
    TempDir dir;
    const std::string path = (dir / "shot.ir").string();
    CxImage src = Grid();
    src.AddROI(RECT{0, 0, 2, 2}, false, -1.0);
    src.GetQUVAData()->SetEmissivity(0.7);
    ASSERT_TRUE(src.SaveZYK(path));
    const std::vector<std::uint8_t> good = ReadAll((dir / "shot.zyk").string());
    // The size check makes sure that byte 8 and the middle byte exist for the damage cases below.
    ASSERT_GT(good.size(), 40u);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", {good.begin(), good.begin() + good.size() / 2}});
    auto flipped = good;
    flipped[good.size() / 2] ^= 0x40;
    cases.push_back({"flipped byte", flipped});
    auto newer = good;
    // The case name treats byte 8 as the file's version.
    newer[8] = 99;
    cases.push_back({"newer version", newer});
    cases.push_back({"empty", {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll((dir / "shot.zyk").string(), c.bytes);
        // Each case starts from a known state: one point ROI, emissivity 1.0 and a recorded pixel,
        // so the checks show that a refused load changes none of them.
        CxImage img = Grid();
        const POINT p{1, 1};
        img.AddROI(1, &p);
        // Read in storage coordinates, without GetYFlip; only equality before and after matters.
        const float before = img.GetThermalValue(2, 2);
        EXPECT_FALSE(img.LoadZYK(path));
        EXPECT_STRNE(img.GetLastError(), "");
        EXPECT_EQ(img.GetNumROI(), 1);
        EXPECT_EQ(img.GetROI(0)->m_kind, ROI_POINT);
        EXPECT_DOUBLE_EQ(img.GetEmissivity(), 1.0);
        EXPECT_EQ(img.GetThermalValue(2, 2), before);
    }

    // A file whose emissivity the temperatures cannot follow is refused too.
    src.GetQUVAData()->SetEmissivity(0.0);
    ASSERT_TRUE(src.SaveZYK(path));
    CxImage img = Grid();
    EXPECT_FALSE(img.LoadZYK(path));
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_EQ(img.GetNumROI(), 0);
    EXPECT_DOUBLE_EQ(img.GetEmissivity(), 1.0);

    // With the side file gone, loading fails with a message rather than silently succeeding.
    std::filesystem::remove(dir / "shot.zyk");
    EXPECT_FALSE(img.LoadZYK(path));
    EXPECT_STRNE(img.GetLastError(), "");
}

TEST(CxImageRoi, CopiesCarryRoisAndSelection) {
    CxImage img = Grid();
    img.AddROI(RECT{1, 1, 3, 2}, false, -1.0);
    ASSERT_TRUE(img.SetRoiCaptured(0, 1));
    // Capturing the 3 x 2 rectangle and turning it into the selection selects 6 pixels.
    EXPECT_EQ(img.ROICaptured2Select(false), 6);
    EXPECT_TRUE(img.SelectionIsInside(1, img.GetYFlip(1)));
    double mx, mn, mean, dev, count = 0;
    // Selection statistics match the rectangle's: mean 17, maximum 23; the count is returned as a
    // double.
    ASSERT_TRUE(img.GetThermalStatSel(&mx, &mn, &mean, &dev, &count));
    EXPECT_EQ(count, 6);
    EXPECT_DOUBLE_EQ(mean, 17);
    EXPECT_DOUBLE_EQ(mx, 23);

    CxImage copy(img);
    ASSERT_EQ(copy.GetNumROI(), 1);
    EXPECT_TRUE(*copy.GetROI(0) == *img.GetROI(0));
    EXPECT_TRUE(copy.SelectionIsValid());
    // Renaming the copy's ROI leaves the original unnamed, so the copy has its own ROI data.
    copy.SetROINote(0, "copia");
    EXPECT_EQ(img.GetROI(0)->GetName(), "");

    // This copy keeps the ROIs but carries no selection, so selection statistics fail on it.
    CxImage noSel(img, true, false, true);
    EXPECT_EQ(noSel.GetNumROI(), 1);
    EXPECT_FALSE(noSel.SelectionIsValid());
    EXPECT_FALSE(noSel.GetThermalStatSel(&mx, &mn, &mean, &dev));

    CxImage assigned;
    assigned = img;
    EXPECT_EQ(assigned.GetNumROI(), 1);

    CxImage moved;
    // Transfer moves the ROIs and the selection into the target and leaves the source with no
    // ROIs.
    moved.Transfer(copy);
    EXPECT_EQ(moved.GetROI(0)->GetName(), "copia");
    EXPECT_TRUE(moved.SelectionIsValid());
    EXPECT_EQ(copy.GetNumROI(), 0);

    // A new size drops the selection; the ROIs stay.
    ASSERT_TRUE(img.Create(8, 8, 8, kFormatIr));
    EXPECT_FALSE(img.SelectionIsValid());
    EXPECT_EQ(img.GetNumROI(), 1);
    // After the resize the selection can be rebuilt over the new 8 x 8 area, up to pixel (7,7).
    EXPECT_TRUE(img.SelectionClear());
    EXPECT_TRUE(img.SelectionAddPixel(7, 7));
    EXPECT_TRUE(img.SelectionIsInside(7, 7));
}

TEST(CxImageRoi, DrawingGoesIntoThePixels) {
    CxImage pic;
    ASSERT_TRUE(pic.Create(80, 30, 24));
    // Counts pixels with any non-zero channel; the test expects a new picture to be all black.
    auto lit = [&] {
        long n = 0;
        for (long y = 0; y < 30; ++y)
            for (long x = 0; x < 80; ++x) {
                const RGBQUAD c = pic.GetPixelColor(x, y);
                n += (c.rgbRed | c.rgbGreen | c.rgbBlue) != 0;
            }
        return n;
    };

    tagCxTextInfo ti;
    CxImage::InitTextInfo(&ti);
    std::strcpy(ti.lfont.lfFaceName, "DejaVu Sans");
    ti.lfont.lfHeight = -16;
    ti.fcolor = 0xFFFFFF;
    ti.opaque = 0;
    std::strcpy(ti.text, "T1 23.5");
    // The text is drawn white and transparent at (2,2).
    ASSERT_TRUE(pic.DrawStringEx(2, 2, &ti)) << pic.GetLastError();
    const long ink = lit();
    EXPECT_GT(ink, 40);
    // The text sits near the top: rows from the top for text.
    EXPECT_EQ(pic.GetPixelColor(40, 0).rgbRed, 0);

    // Lines count rows from the bottom.
    ASSERT_TRUE(pic.DrawLine(0, 79, 0, 0, 0x0000FF));
    // Colour 0x0000FF reads back with red 255, so the low byte is red.
    EXPECT_EQ(pic.GetPixelColor(50, 0).rgbRed, 255);
    // Exactly 80 more pixels are lit, so the bottom row held no text ink before the line was
    // drawn.
    EXPECT_EQ(lit(), ink + 80);

    // A picture that cannot take text says why.
    CxImage mono;
    // A 1-bit picture refuses text and gives an error message.
    ASSERT_TRUE(mono.Create(20, 20, 1));
    EXPECT_FALSE(mono.DrawStringEx(0, 0, &ti));
    EXPECT_STRNE(mono.GetLastError(), "");

    // ROIs drawn onto the thermal image's own picture.
    CxImage img = Grid();
    // Builds the displayed picture from the thermal values, so the later drawing has pixels to
    // change.
    ASSERT_TRUE(img.MakeThermalGain(1, true));
    const std::vector<std::uint8_t> before(img.GetBits(0), img.GetBits(0) + img.GetSize());
    img.AddROI(RECT{20, 30, 40, 50}, false, ROI_TAREA, -1.0);
    // Index 0 is the test-area ROI; index 1 does not exist yet, so that call fails.
    EXPECT_TRUE(img.DrawTAROI_Only(0));
    EXPECT_FALSE(img.DrawTAROI_Only(1));
    img.AddROI(RECT{1, 1, 4, 3}, false, -1.0);
    img.SetROIColor(1, 0xFFFFFF);
    // The second ROI, a white rectangle, is drawn into the pixels and changes the bytes.
    ASSERT_TRUE(img.DrawROI(1));
    EXPECT_NE(std::vector<std::uint8_t>(img.GetBits(0), img.GetBits(0) + img.GetSize()), before);
}

TEST(CxImageRoi, ExportNeedsTemperatures) {
    TempDir dir;
    CxImage img = Grid();
    // The second argument 4 is accepted and 9 is refused with an error.
    ASSERT_TRUE(img.ExportThermo((dir / "t.txt").string(), 4)) << img.GetLastError();
    EXPECT_FALSE(img.ExportThermo((dir / "u.txt").string(), 9));
    EXPECT_STRNE(img.GetLastError(), "");
    CxImage pic;
    ASSERT_TRUE(pic.Create(4, 4, 24));
    // A plain 24-bit picture has no temperatures to export.
    EXPECT_FALSE(pic.ExportThermo((dir / "p.txt").string(), 4));
    EXPECT_FALSE(pic.IsMosaic());
}

TEST(CxImageRoi, PixelsOfTheExtremesAndOfATemperature) {
    CxImage img = Grid();
    // A second hottest pixel further down, and a pixel without a temperature
    // colder than everything else would be.
    img.SetThermalValue(5, img.GetYFlip(4), 45.0);
    // Column 0 of the bottom row now ties with column 5 at 45, and the next line removes the
    // grid's coldest value, 0, at the top left.
    img.SetThermalValue(0, img.GetYFlip(4), 45.0);
    img.SetThermalValue(0, img.GetYFlip(0), float(CxImage::kNoValue));
    struct Case {
        const char* what;
        bool found;
        long x, y;
    };
    long x = -1, y = -1;
    // A braced initialiser evaluates its elements in order, so each entry reads x and y just after
    // its own search.
    const auto at = [&](bool found) { return Case{"", found, x, y}; };
    const Case cases[] = {
        {"hottest: ties go to the top left", true, 0, 4},
        {"coldest skips pixels without a value", true, 1, 0},
        {"exact temperature", true, 3, 2},
        {"nearest temperature", true, 4, 1},
    };
    // The coordinates returned count rows from the top: 14 at (4,1) is the nearest to 13.8, and 23
    // sits at (3,2).
    const Case got[] = {at(img.GetXYMaxTemp(&x, &y)), at(img.GetXYMinTemp(&x, &y)),
                        at(img.GetXYTemp(23.0, &x, &y)), at(img.GetXYTemp(13.8, &x, &y))};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(got[i].found, cases[i].found) << cases[i].what;
        EXPECT_EQ(got[i].x, cases[i].x) << cases[i].what;
        EXPECT_EQ(got[i].y, cases[i].y) << cases[i].what;
    }

    // In the selection only: columns 1-3 of rows 1-2 hold 11 to 13 and 21 to 23.
    EXPECT_FALSE(img.GetXYTempSelect(22.0, &x, &y)) << "no selection";
    img.AddROI(RECT{1, 1, 3, 2}, false, -1.0);
    ASSERT_TRUE(img.SetRoiCaptured(0, 1));
    ASSERT_GT(img.ROICaptured2Select(false), 0);
    // Within the selection the nearest value to 45 is 23, at column 3, row 2.
    ASSERT_TRUE(img.GetXYTempSelect(45.0, &x, &y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);

    CxImage picture;
    ASSERT_TRUE(picture.Create(4, 4, 24));
    // A picture without a thermal layer has no hottest pixel.
    EXPECT_FALSE(picture.GetXYMaxTemp(&x, &y));
}
