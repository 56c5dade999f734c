/*
 * Tests mosaic composition of thermal pictures. Small thermal files with known temperatures are
 * written first: a ramp that encodes each pixel's place, or a flat value. They are placed in a
 * Mosaic through AddFile and edits to each component's POS_DATA, then composed by
 * RestoreMOSAIC_DATA followed by CreateMosaic, and read back with rows counted from the top.
 * Further tests check that a saved mosaic reopens and recomposes, that failed composition leaves
 * the target untouched, and how ParseMosaic and SerializeMosaic handle version 1 and version 2
 * blocks. ThumbDia and Clear are checked last.
 */
#include "TestImages.h"
#include "support/CameraFiles.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ir/MosaicBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using testimg::TempDir;

namespace {

namespace fs = std::filesystem;

// Temperatures with rows from the top, as mosaic coordinates count them.
float TopTemp(const CxImage& img, long x, long y) {
    // GetThermalValue counts rows from the bottom, so the row is flipped: in a picture 6 rows
    // high, y = 1 from the top reads row 4.
    return img.GetThermalValue(x, long(img.GetHeight()) - 1 - y);
}

// A w x h thermal file whose temperature at (x, y from the top) is t(x, y).
template <class T>
std::string WriteThermal(const TempDir& dir, const std::string& name, std::uint32_t w,
                         std::uint32_t h, T t) {
    CxImage img;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void and this one returns the path.
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    // Stored at h - 1 - y, so t receives y counted from the top, matching what TopTemp reads.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, h - 1 - y, t(x, y));
    img.SetGrayPalette();
    EXPECT_TRUE(img.MakeThermalGain(1, true));
    const std::string path = (dir / name).string();
    EXPECT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
    return path;
}

// x + 100 y: every pixel tells where it came from.
std::string WriteRamp(const TempDir& dir, const std::string& name, std::uint32_t w,
                      std::uint32_t h) {
    // With this ramp, (3, 2) holds 203, so a composed value tells which source pixel, or which
    // pair of pixels, produced it.
    return WriteThermal(dir, name, w, h, [](double x, double y) { return x + 100.0 * y; });
}

std::string WriteFlat(const TempDir& dir, const std::string& name, std::uint32_t w, std::uint32_t h,
                      double celsius) {
    return WriteThermal(dir, name, w, h, [celsius](double, double) { return celsius; });
}

// The mosaic data must be restored into the image before CreateMosaic composes it; edge and kind
// default to 1 and 0.
CxImage Composed(const Mosaic& m, int edge = 1, int kind = 0) {
    CxImage img;
    img.RestoreMOSAIC_DATA(&m);
    EXPECT_TRUE(img.CreateMosaic(edge, kind)) << img.GetLastError();
    return img;
}

// The fixture files are copied into the temporary directory so that the saved mosaic records paths
// there, which the check at 595 expects.
TEST(MosaicCompose, FixtureTilesKeepTheirCentreTemperaturesThroughSaveAndReopen) {
    TempDir dir;
    const char* files[] = {"flir/FLIR_E40.jpg", "flir/test_image.jpg", "flir/ax8.jpg",
                           "flir/flir_example.jpg"};
    Mosaic m;
    std::vector<CxImage> sources;
    for (int i = 0; i < 4; ++i) {
        const fs::path copy = dir / ("tile" + std::to_string(i) + ".jpg");
        fs::copy_file(ThermalDir() / files[i], copy);
        // The third file is added with 1, and its expected offset (0, 120) places it on a new row
        // below the first two.
        ASSERT_TRUE(m.AddFile(copy.string(), i == 2 ? 1 : 0)) << files[i];
        sources.emplace_back();
        ASSERT_TRUE(sources.back().Load(copy.string())) << files[i];
        ASSERT_TRUE(sources.back().IsThermalImage()) << files[i];
    }
    // Two rows: 160x120 twice, then 80x60 and 240x320 below the taller row.
    const POINT offsets[] = {{0, 0}, {160, 0}, {0, 120}, {80, 120}};
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(m.GetFileOffset(i).x, offsets[i].x) << i;
        EXPECT_EQ(m.GetFileOffset(i).y, offsets[i].y) << i;
    }
    m.SetValid(true);
    CxImage mosaic = Composed(m, 1, 1);
    // The width of 320 fits both rows (160 + 160 and 80 + 240); the height of 440 is the first
    // row's 120 plus the 320 of the tallest tile below it.
    ASSERT_EQ(mosaic.GetWidth(), 320u);
    ASSERT_EQ(mosaic.GetHeight(), 440u);
    EXPECT_EQ(mosaic.GetMOSAICData()->GetKind(), 1);
    EXPECT_TRUE(mosaic.GetBpp() == 8 && mosaic.IsValid());

    // Each tile's centre must keep its source temperature. For example, a 160 x 120 tile at (160,
    // 0) is checked at (240, 60) against its own (80, 60).
    auto centres = [&](const CxImage& img) {
        for (long i = 0; i < 4; ++i) {
            const CxImage& s = sources[std::size_t(i)];
            const long cx = long(s.GetWidth()) / 2, cy = long(s.GetHeight()) / 2;
            EXPECT_FLOAT_EQ(TopTemp(img, offsets[i].x + cx, offsets[i].y + cy), TopTemp(s, cx, cy))
                << "tile " << i;
        }
    };
    centres(mosaic);
    // Outside every frame there is no temperature.
    EXPECT_LE(TopTemp(mosaic, 10, 300), CxImage::kNoValueLimit);

    const std::string path = (dir / "mosaic.eir").string();
    ASSERT_TRUE(mosaic.Save(path, kFormatIr)) << mosaic.GetLastError();
    CxImage back;
    ASSERT_TRUE(back.Load(path)) << back.GetLastError();
    ASSERT_TRUE(back.IsMosaic());
    centres(back);
    const Mosaic* again = back.GetMOSAICData();
    ASSERT_EQ(again->GetNumFile(), 4);
    EXPECT_EQ(again->GetKind(), 1);
    for (long i = 0; i < 4; ++i) {
        std::string file, name;
        ASSERT_TRUE(again->GetFile(i, file, name));
        EXPECT_EQ(file, (dir / ("tile" + std::to_string(i) + ".jpg")).string());
        EXPECT_EQ(again->GetFileOffset(i).x, offsets[i].x);
        EXPECT_EQ(again->GetFileOffset(i).y, offsets[i].y);
    }
    // The reopened mosaic composes again from its components, to the same values.
    ASSERT_TRUE(back.CreateMosaic(1, 1)) << back.GetLastError();
    centres(back);
}

TEST(MosaicCompose, OverlapsFollowOrderTransparencyAndEdgeBlending) {
    TempDir dir;
    // Two 10 x 10 tiles, the front one at 20 degrees over the back one at 40
    // from column 5 on.
    Mosaic m;
    ASSERT_TRUE(m.AddFile(WriteFlat(dir, "front.sit", 10, 10, 20.0), 0));
    ASSERT_TRUE(m.AddFile(WriteFlat(dir, "back.sit", 10, 10, 40.0), 0));
    // The pointer edits the mosaic's own record. Moving the back tile's origin to x = 5 makes the
    // two tiles overlap on columns 5 to 9, and the composed picture 15 wide.
    POS_DATA* back = m.GetFilePOSData(1);
    back->ptOrigin.x = 5;
    struct Case {
        long transparency;
        int edge;
        long x; // on row 5
        float want;
    };
    // Weights are traced from the cases. At transparency 40, x = 7 gives 0.6 x 20 + 0.4 x 40 = 28.
    // With edge 0, x = 9 gives 0.25 x 20 + 0.75 x 40 = 35. At x = 0 there is no back tile, so the
    // border keeps 20.
    const Case cases[] = {
        {0, 1, 2, 20.0f},
        {0, 1, 7, 20.0f},
        {0, 1, 12, 40.0f}, // the front covers the back
        {40, 1, 7, 28.0f},
        {40, 1, 2, 20.0f}, // mixed only where the back lies below
        {100, 1, 7, 40.0f},
        // A 2-pixel band along the front tile's border fades it into the back.
        {0, 0, 9, 35.0f},
        {0, 0, 8, 25.0f},
        {0, 0, 7, 20.0f},
        {0, 0, 0, 20.0f},
        {40, 0, 9, 37.0f}, // 1 - 0.6 x 0.25 of the back
    };
    for (const Case& c : cases) {
        m.SetTrasparent(c.transparency);
        const CxImage img = Composed(m, c.edge);
        ASSERT_EQ(img.GetWidth(), 15u);
        EXPECT_NEAR(TopTemp(img, c.x, 5), c.want, 1e-4)
            << "transparency " << c.transparency << " edge " << c.edge << " x " << c.x;
    }
    // Reordered, the other tile is in front.
    m.SetTrasparent(0);
    // After ToFirstEMsc(1) the 40-degree tile is drawn in front, so the overlap at x = 7 reads 40.
    ASSERT_TRUE(m.ToFirstEMsc(1));
    EXPECT_FLOAT_EQ(TopTemp(Composed(m), 7, 5), 40.0f);
}

TEST(MosaicCompose, ScaledRotatedAndCroppedTilesAreResampledAboutTheirCentre) {
    TempDir dir;
    const std::string ramp = WriteRamp(dir, "ramp.sit", 8, 6);
    struct Case {
        RECT crop;
        float scale, rotation;
        long x, y;  // in the composed picture
        float want; // ramp value x + 100 y of the source point
    };
    // Traced cases. The crop's corner (2, 1) holds 102, and (3, 3) maps to source (5, 4), giving
    // 405. At half size, (0, 0) averages 0, 1, 100 and 101 to 50.5. After a quarter turn, (0, 0)
    // takes source (3, 0), giving 3.
    const Case cases[] = {
        {{2, 1, 6, 5}, 1.0f, 0.0f, 0, 0, 102.0f}, // the crop's corner lands at the offset
        {{2, 1, 6, 5}, 1.0f, 0.0f, 3, 3, 405.0f},
        // Half size: each picture pixel lies between two source pixels each way.
        {{0, 0, 8, 6}, 0.5f, 0.0f, 0, 0, 50.5f},
        {{0, 0, 8, 6}, 0.5f, 0.0f, 3, 2, 456.5f},
        // A quarter turn counter-clockwise: the top row becomes the left column,
        // read from the bottom up.
        {{0, 0, 4, 4}, 1.0f, 90.0f, 0, 3, 0.0f},
        {{0, 0, 4, 4}, 1.0f, 90.0f, 0, 0, 3.0f},
        {{0, 0, 4, 4}, 1.0f, 90.0f, 3, 3, 300.0f},
    };
    for (const Case& c : cases) {
        Mosaic m;
        ASSERT_TRUE(m.AddFile(ramp, 0));
        POS_DATA* p = m.GetFilePOSData(0);
        p->rcRect[POS_DATA::kCrop] = c.crop;
        p->scale = c.scale;
        p->rotation = c.rotation;
        // CheckLimit is called after the position edits and before composing.
        m.CheckLimit();
        const CxImage img = Composed(m);
        EXPECT_NEAR(TopTemp(img, c.x, c.y), c.want, 1e-3)
            << "scale " << c.scale << " rotation " << c.rotation << " at " << c.x << "," << c.y;
    }

    // Pixels without a temperature stay without one: the tile below shows.
    CxImage holed;
    ASSERT_TRUE(holed.Load(ramp));
    holed.SetThermalValue(1, 4, CxImage::kNoValue); // (1, 1) from the top
    const std::string holedPath = (dir / "holed.sit").string();
    ASSERT_TRUE(holed.Save(holedPath, kFormatIr));
    Mosaic m;
    ASSERT_TRUE(m.AddFile(holedPath, 0));
    ASSERT_TRUE(m.AddFile(WriteFlat(dir, "under.sit", 8, 6, -5.0), 0));
    // Both tiles share the origin, so the hole in the front tile at (1, 1) shows the -5 of the
    // tile behind, while (2, 1) keeps the ramp's 2 + 100.
    m.GetFilePOSData(1)->ptOrigin = POINT{0, 0};
    const CxImage img = Composed(m);
    EXPECT_FLOAT_EQ(TopTemp(img, 1, 1), -5.0f);
    EXPECT_FLOAT_EQ(TopTemp(img, 2, 1), 102.0f);
}

TEST(MosaicCompose, FailuresLeaveTheImageAsItWas) {
    TempDir dir;
    Mosaic m;
    ASSERT_TRUE(m.AddFile(WriteFlat(dir, "a.sit", 6, 4, 30.0), 0));
    ASSERT_TRUE(m.AddFile(WriteFlat(dir, "b.sit", 6, 4, 31.0), 0));
    // The second tile is added with 0, so it is placed beside the first, giving 6 + 6 = 12
    // columns.
    CxImage img = Composed(m);
    ASSERT_EQ(img.GetWidth(), 12u);

    struct Case {
        const char* what;
        void (*spoil)(Mosaic&, const TempDir&);
        const char* error;
    };
    const Case cases[] = {
        {"missing component",
         [](Mosaic& x, const TempDir& d) {
             // The mosaic still lists b.sit, so composing must fail, and the error must name that
             // file.
             fs::remove(d / "b.sit");
             (void)x;
         },
         "b.sit"},
        {"not thermal",
         [](Mosaic& x, const TempDir& d) {
             fs::remove(d / "b.sit");
             CxImage pic;
             // A 24-bit BMP under the same name: the file exists but holds no temperatures.
             pic.Create(6, 4, 24);
             pic.Save((d / "b.sit").string(), kFormatBmp);
             (void)x;
         },
         "temperatures"},
        {"past the size limits",
         [](Mosaic& x, const TempDir&) { x.GetFilePOSData(1)->ptOrigin.x = 70000; }, "limit"},
        {"no components", [](Mosaic& x, const TempDir&) { x.Clear(); }, "no components"},
    };
    for (const Case& c : cases) {
        // Each case spoils a copy of the mosaic and composes into a copy of the good picture.
        // After the failure, the width and the 31 degrees of b.sit at column 7 must be unchanged.
        Mosaic spoilt = m;
        c.spoil(spoilt, dir);
        CxImage target = img;
        target.RestoreMOSAIC_DATA(&spoilt);
        EXPECT_FALSE(target.CreateMosaic(1, 0)) << c.what;
        EXPECT_NE(std::string(target.GetLastError()).find(c.error), std::string::npos)
            << c.what << ": " << target.GetLastError();
        EXPECT_EQ(target.GetWidth(), 12u) << c.what;
        EXPECT_FLOAT_EQ(TopTemp(target, 7, 1), 31.0f) << c.what;
    }

    // A stop asked before composing leaves it alone too.
    WriteFlat(dir, "b.sit", 6, 4, 31.0);
    img.SetEscape(1);
    EXPECT_FALSE(img.CreateMosaic(1, 0));
    img.SetEscape(0);
    EXPECT_EQ(img.GetWidth(), 12u);
}

// A version 1 block, as older files hold it: column and row per component.
std::vector<std::uint8_t> Version1(const std::vector<std::pair<std::string, POINT>>& tiles,
                                   long storedW, long storedH) {
    std::vector<std::uint8_t> b;
    auto put32 = [&](std::int32_t v) {
        b.resize(b.size() + 4);
        StoreLE<std::int32_t>(b.data() + b.size() - 4, v);
    };
    // Each string is written as a 16-bit little-endian length followed by its bytes, with no
    // terminator.
    auto text = [&](const std::string& s) {
        b.push_back(std::uint8_t(s.size()));
        b.push_back(std::uint8_t(s.size() >> 8));
        b.insert(b.end(), s.begin(), s.end());
    };
    // The first byte is the block's version, 1 here; the test at 809 expects 2 for what is written
    // back.
    b = {1, 0, 1, 0};
    put32(std::int32_t(tiles.size()));
    for (const auto& [path, cell] : tiles) {
        text(path);
        text(fs::path(path).filename().string());
        put32(std::int32_t(cell.x));
        put32(std::int32_t(cell.y));
        // Only the first of the 16 rectangle values is filled, as (0, 0, storedW, storedH); the
        // rest stay zero.
        const std::int32_t rects[16] = {0, 0, std::int32_t(storedW), std::int32_t(storedH)};
        for (std::int32_t v : rects)
            put32(v);
        for (int i = 0; i < 10; ++i)
            put32(0);
        put32(0);
        put32(0x3F800000); // 1.0f
        put32(0);
        put32(0);
    }
    return b;
}

TEST(MosaicBlock, Version1IsLaidOutAgainIntoOffsets) {
    TempDir dir;
    const std::string a = WriteFlat(dir, "a.sit", 30, 20, 1.0);
    const std::string b = WriteFlat(dir, "b.sit", 40, 25, 2.0);
    const std::string c = WriteFlat(dir, "c.sit", 10, 10, 3.0);
    const std::string gone = (dir / "gone.sit").string();
    // Rows 0, 0, 1, 1: the third starts a new line below the taller frame; the
    // missing file takes the size stored with it (16 x 12).
    const auto bytes = Version1({{a, {0, 0}}, {b, {1, 0}}, {c, {0, 1}}, {gone, {1, 1}}}, 16, 12);
    Mosaic m;
    std::string error;
    ASSERT_TRUE(ParseMosaic(bytes, m, error)) << error;
    ASSERT_EQ(m.GetNumFile(), 4);
    EXPECT_TRUE(m.IsValid());
    // Traced offsets. b starts at x = 30, after a's 30 columns. The second row starts at y = 25,
    // the taller of a's 20 and b's 25 rows. gone starts at x = 10, after c, and uses the stored 16
    // x 12 because its file is missing.
    const POINT want[] = {{0, 0}, {30, 0}, {0, 25}, {10, 25}};
    const RECT areas[] = {{0, 0, 30, 20}, {0, 0, 40, 25}, {0, 0, 10, 10}, {0, 0, 16, 12}};
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(m.GetFileOffset(i).x, want[i].x) << i;
        EXPECT_EQ(m.GetFileOffset(i).y, want[i].y) << i;
        EXPECT_EQ(m.GetFileLimit(i).right, areas[i].right) << i;
        EXPECT_EQ(m.GetFileLimit(i).bottom, areas[i].bottom) << i;
    }
    std::string path, name;
    ASSERT_TRUE(m.GetFile(3, path, name));
    EXPECT_EQ(path, gone);
    EXPECT_EQ(name, "gone.sit");
    // What is written back is version 2 and reads the same.
    const auto again = SerializeMosaic(m);
    EXPECT_EQ(again[0], 2);
    Mosaic m2;
    ASSERT_TRUE(ParseMosaic(again, m2, error)) << error;
    EXPECT_EQ(m2.GetFileOffset(3).x, 10);
}

TEST(MosaicBlock, Version2KeepsTheEditsAndRefusesDamageWholesale) {
    Mosaic m;
    // The explicit 64 x 48 sizes need no file. b is added with 1, which places it below a, at
    // ptOrigin.y = 48, as checked at 835.
    ASSERT_TRUE(m.AddFile("/m/a.sit", 0, 64, 48));
    ASSERT_TRUE(m.AddFile("/m/b.sit", 1, 64, 48));
    POS_DATA* p = m.GetFilePOSData(1);
    p->rcRect[POS_DATA::kCrop] = RECT{4, 5, 60, 40};
    p->scale = 1.2f;
    p->rotation = -10.0f;
    m.SimulaRenderFile(p);
    // The point at y = 60 lies below row 48, inside b, so it is recorded on tile 1, as checked at
    // 843.
    ASSERT_TRUE(m.AddRefPoint(POINT{10, 60}));
    ASSERT_TRUE(m.SetCurrentIndex(1));
    m.SetTrasparent(35);
    m.SetKind(1);
    m.SetValid(true);
    const std::vector<std::uint8_t> good = SerializeMosaic(m);
    Mosaic out;
    std::string error;
    ASSERT_TRUE(ParseMosaic(good, out, error)) << error;
    // A parsed block must serialize back to the same bytes.
    EXPECT_EQ(SerializeMosaic(out), good);
    const POS_DATA* q = out.GetFilePOSData(1);
    EXPECT_EQ(q->ptOrigin.y, 48);
    EXPECT_EQ(q->rcRect[POS_DATA::kCrop].right, 60);
    EXPECT_EQ(q->rotation, -10.0f);
    EXPECT_EQ(q->scale, 1.2f);
    EXPECT_EQ(out.GetTrasparent(), 35);
    EXPECT_EQ(out.GetKind(), 1);
    EXPECT_EQ(out.GetCurrentIndex(), 1);
    ASSERT_EQ(out.GetNumRefPoint(), 1);
    EXPECT_EQ(out.GetRefPoints()[0].tile, 1);

    Mosaic keep;
    keep.AddFile("/kept.sit", 0, 1, 1);
    // Every proper prefix of the block, including the empty one, must be refused, leaving the
    // single-file mosaic it was given.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        Mosaic target = keep;
        EXPECT_FALSE(ParseMosaic(std::span(good.data(), cut), target, error)) << cut;
        EXPECT_EQ(target.GetNumFile(), 1) << "a refused block changes nothing";
    }
    // Offsets into the block: header 14 bytes, then "/m/a.sit" and "a.sit".
    const std::size_t record0 = 14 + 2 + 8 + 2 + 5;
    // The last 24 bytes are read as the 4-byte point count, followed by the single 20-byte point,
    // whose tile field lies 8 bytes in. Setting that field to 2 points past the two components.
    const std::size_t points = good.size() - 4 - 20;
    struct Damage {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    const Damage damages[] = {
        {"stray byte", good.size(), {0}},
        {"unknown version", 0, {9}},
        {"transparency past 100", 4, {101}},
        {"current past the components", 6, {2, 0, 0, 0}},
        {"too many components", 10, {0xFF, 0xFF, 0, 0}},
        {"scale not a number", record0 + 112, {0, 0, 0xC0, 0x7F}},
        {"rotation infinite", record0 + 116, {0, 0, 0x80, 0x7F}},
        {"empty path", 14, {0, 0}},
        {"too many points", points, {1, 1, 0, 0}},
        {"point on a missing component", points + 4 + 8, {2, 0, 0, 0}},
    };
    for (const Damage& d : damages) {
        auto bad = good;
        // An offset at or past the end appends the bytes; otherwise the damage overwrites bytes in
        // place.
        if (d.at >= bad.size())
            bad.insert(bad.end(), d.bytes.begin(), d.bytes.end());
        else
            std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + std::ptrdiff_t(d.at));
        Mosaic target = keep;
        EXPECT_FALSE(ParseMosaic(bad, target, error)) << d.what;
        EXPECT_EQ(target.GetNumFile(), 1) << d.what;
    }
}

TEST(MosaicCompose, SlidesFitTheirSquareAndClearFillsThePicture) {
    struct Case {
        std::uint32_t w, h, wantW, wantH;
    };
    // Each picture is fitted into a 120 square with its aspect kept. 300 x 200 becomes 120 x 80,
    // and 90 x 400 becomes 27 x 120 (90 x 120 / 400). Pictures already inside the square keep
    // their size.
    const Case cases[] = {
        {300, 200, 120, 80}, {90, 400, 27, 120}, {100, 50, 100, 50}, {120, 120, 120, 120}};
    for (const Case& c : cases) {
        CxImage pic = testimg::MakeColor(c.w, c.h);
        ASSERT_TRUE(pic.ThumbDia(120, 0, nullptr)) << pic.GetLastError();
        EXPECT_EQ(pic.GetWidth(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(pic.GetHeight(), c.wantH) << c.w << "x" << c.h;
    }
    CxImage src = testimg::MakeColor(300, 200), dst;
    ASSERT_TRUE(src.ThumbDia(120, 0, &dst));
    EXPECT_EQ(src.GetWidth(), 300u) << "with a target the source stays";
    EXPECT_EQ(dst.GetWidth(), 120u);
    // A default-constructed image has no pixels, so both ThumbDia and Clear must refuse it.
    EXPECT_FALSE(CxImage().ThumbDia(120));

    CxImage grey;
    ASSERT_TRUE(grey.Create(5, 3, 24));
    // Clear(192) sets every channel, so the far corner reads 192 in red and in blue.
    ASSERT_TRUE(grey.Clear(192));
    const RGBQUAD c = grey.GetPixelColor(4, 2);
    EXPECT_EQ(c.rgbRed, 192);
    EXPECT_EQ(c.rgbBlue, 192);
    EXPECT_FALSE(CxImage().Clear(1));
}

} // namespace
