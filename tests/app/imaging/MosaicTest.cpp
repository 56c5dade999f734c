/*
 * Exercises Mosaic, a layout of component files that each carry a POS_DATA record. The tests cover
 * where AddFile places a new frame, how SimulaRenderFile derives the drawn frame and outline from
 * crop, scale and rotation, and how CheckLimit clamps records and shifts the whole layout back to
 * the origin. They also cover hit testing with FindNear, reordering and removal, reference points
 * that follow the component under them, and the byte layout POS_DATA writes. Most mosaics are
 * built through AddFile with explicit sizes or through Strip, so no image is read; one test
 * installs the static size reader and resets it.
 */
#include "app/imaging/Mosaic.h"
#include "app/imaging/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

// Text forms let a mismatch print all four sides at once.
std::string Str(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Str(const POINT& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

TEST(Mosaic, AddFilePlacesRightOfTheLastFrameOrBelowTheLowest) {
    struct Case {
        const char* path;
        int place;
        long w, h;
        POINT offset;
    };
    // Sizes differ, so a new line starts below the tallest frame, not the last.
    const Case cases[] = {
        {"/m/a.sit", 0, 64, 48, {0, 0}},  {"/m/b.sit", 0, 32, 60, {64, 0}},
        {"/m/c.sit", 1, 50, 20, {0, 60}}, {"/m/d.sit", 0, 10, 10, {50, 60}},
        {"/m/e.sit", 1, 5, 5, {0, 80}},
    };
    // Place 0 puts a frame right of the last one and place 1 starts a row below the lowest bottom:
    // b goes to 64,0; c goes below b's 60, not a's 48; d goes right of c at 50,60; e goes below
    // c's bottom 80, not d's 70.
    Mosaic m;
    // An empty path is refused.
    EXPECT_FALSE(m.AddFile("", 0, 1, 1));
    for (const Case& c : cases) {
        ASSERT_TRUE(m.AddFile(c.path, c.place, c.w, c.h)) << c.path;
        const POINT o = m.GetFileOffset(m.GetNumFile() - 1);
        EXPECT_EQ(Str(o), Str(c.offset)) << c.path;
        const POS_DATA* p = m.GetFilePOSData(m.GetNumFile() - 1);
        // A new record starts with area, crop and frame all at 0,0 and the full size, scale 1 and
        // no rotation; the position is held apart as its offset.
        EXPECT_EQ(Str(p->rcRect[POS_DATA::kArea]), Str(RECT{0, 0, c.w, c.h}));
        EXPECT_EQ(Str(p->rcRect[POS_DATA::kCrop]), Str(RECT{0, 0, c.w, c.h}));
        EXPECT_EQ(Str(p->rcRect[POS_DATA::kFrame]), Str(RECT{0, 0, c.w, c.h}));
        EXPECT_EQ(p->scale, 1.0f);
        EXPECT_EQ(p->rotation, 0.0f);
    }
    RECT r;
    // GetFileRect adds the offset to the frame, while GetFileLimit gives the area relative to the
    // component, as b's 0,0,32,60 shows.
    ASSERT_TRUE(m.GetFileRect(3, r));
    EXPECT_EQ(Str(r), "50,60,60,70") << "frames answer in mosaic coordinates";
    EXPECT_EQ(Str(m.GetFileLimit(1)), "0,0,32,60");
    std::string path, name;
    ASSERT_TRUE(m.GetFile(2, path, name));
    EXPECT_EQ(path, "/m/c.sit");
    // GetFile splits the stored path, giving the part after the last slash as the name.
    EXPECT_EQ(name, "c.sit");
    EXPECT_TRUE(m.FindFile("/m/d.sit"));
    // FindFile needs the whole path; a prefix does not match.
    EXPECT_FALSE(m.FindFile("/m/d"));
    // Out-of-range indices fail every accessor here: false, nullptr, or a 0,0 offset.
    EXPECT_FALSE(m.GetFile(5, path, name));
    EXPECT_FALSE(m.GetFile(-1, path, name));
    EXPECT_EQ(m.GetFilePOSData(5), nullptr);
    EXPECT_EQ(Str(m.GetFileOffset(5)), "0,0");
    POS_DATA copy;
    EXPECT_FALSE(m.GetFilePos(5, &copy));
    EXPECT_FALSE(m.SetFilePos(-1, &copy));
}

TEST(Mosaic, WithoutAReadableSizeAComponentTakesNoRoom) {
    // The reader is static and stays installed for every Mosaic until reset, hence the reset to
    // nullptr before the checks.
    Mosaic::SetSizeReader([](const std::string& path, long& w, long& h) {
        w = 40;
        h = 30;
        // For gone.sit the reader fails, so that component gets no size and b lands at 40,0, right
        // after a.
        return path != "/m/gone.sit";
    });
    Mosaic m;
    ASSERT_TRUE(m.AddFile("/m/a.sit", 0));
    ASSERT_TRUE(m.AddFile("/m/gone.sit", 0));
    ASSERT_TRUE(m.AddFile("/m/b.sit", 0));
    Mosaic::SetSizeReader(nullptr);
    EXPECT_EQ(Str(m.GetFileLimit(0)), "0,0,40,30");
    // The 40 x 30 the reader wrote is dropped when it reports failure.
    EXPECT_EQ(Str(m.GetFileLimit(1)), "0,0,0,0");
    EXPECT_EQ(Str(m.GetFileOffset(2)), "40,0");
}

TEST(Mosaic, RenderedFrameAndOutlineFollowCropScaleAndRotation) {
    struct Case {
        RECT crop;
        float scale, rotation;
        RECT frame;
        POINT corner0, corner1;
    };
    // The frame is the crop's size times the scale, from 0,0: 50x40 at 1.2 gives 60x48, and an
    // empty crop takes the 200x100 area, so 0.5 gives 100x50; a turn keeps the centre, so 100x50
    // at 90 degrees becomes 50x100 around 50,25.
    const Case cases[] = {
        {{0, 0, 100, 50}, 1.0f, 0.0f, {0, 0, 100, 50}, {0, 0}, {100, 0}},
        {{10, 5, 60, 45}, 1.2f, 0.0f, {0, 0, 60, 48}, {0, 0}, {60, 0}},
        {{0, 0, 0, 0}, 0.5f, 0.0f, {0, 0, 100, 50}, {0, 0}, {100, 0}}, // empty crop: whole area
        // A quarter turn counter-clockwise about the centre (50, 25): the top
        // left corner goes to the bottom left, the top right to the top left.
        {{0, 0, 100, 50}, 1.0f, 90.0f, {25, -25, 75, 75}, {25, 75}, {25, -25}},
        {{0, 0, 100, 50}, 1.0f, -90.0f, {25, -25, 75, 75}, {75, -25}, {75, 75}},
    };
    // Callable on a const Mosaic: it writes only into the record passed in.
    const Mosaic m;
    for (const Case& c : cases) {
        POS_DATA p;
        p.rcRect[POS_DATA::kArea] = RECT{0, 0, 200, 100};
        p.rcRect[POS_DATA::kCrop] = c.crop;
        p.scale = c.scale;
        p.rotation = c.rotation;
        p.ptOrigin = POINT{7, 9}; // frames stay relative to the offset
        m.SimulaRenderFile(&p);
        const std::string what =
            Str(c.crop) + " x" + std::to_string(c.scale) + " " + std::to_string(c.rotation);
        EXPECT_EQ(Str(p.rcRect[POS_DATA::kFrame]), Str(c.frame)) << what;
        EXPECT_EQ(Str(p.ptCorner[0]), Str(c.corner0)) << what;
        EXPECT_EQ(Str(p.ptCorner[1]), Str(c.corner1)) << what;
        EXPECT_EQ(Str(p.ptCorner[4]), Str(p.ptCorner[0])) << "the outline closes";
    }
    // A small turn widens the frame on every side around the same centre.
    POS_DATA p;
    p.rcRect[POS_DATA::kArea] = p.rcRect[POS_DATA::kCrop] = RECT{0, 0, 640, 480};
    p.rotation = 10.0f;
    m.SimulaRenderFile(&p);
    const RECT f = p.rcRect[POS_DATA::kFrame];
    // Left plus right equal to the width and top plus bottom equal to the height mean the widened
    // frame stays centred on 320,240.
    EXPECT_EQ(f.left + f.right, 640);
    EXPECT_EQ(f.top + f.bottom, 480);
    EXPECT_EQ(f.right - f.left, 714); // ceil(640 cos 10 + 480 sin 10) = ceil(713.6)
}

TEST(Mosaic, CheckLimitKeepsThePageLimitsAndStartsTheMosaicAtZero) {
    Mosaic m;
    ASSERT_TRUE(m.AddFile("/m/a.sit", 0, 64, 48));
    ASSERT_TRUE(m.AddFile("/m/b.sit", 0, 64, 48));
    struct Limits {
        float scale, rotation;
        RECT crop;
        float wantScale, wantRotation;
        RECT wantCrop;
    };
    // Scale is held to 0.4..1.6 and rotation to -90..90; crop sides are clamped into the 64x48
    // area, so -5,-5,30,30 becomes 0,0,30,30 and 60,40,90,90 becomes 60,40,64,48; a NaN scale and
    // an infinite rotation fall back to 1 and 0.
    const Limits cases[] = {
        {0.1f, 120.0f, {-5, -5, 30, 30}, 0.4f, 90.0f, {0, 0, 30, 30}},
        {3.0f, -100.0f, {60, 40, 90, 90}, 1.6f, -90.0f, {60, 40, 64, 48}},
        {std::nanf(""),
         std::numeric_limits<float>::infinity(),
         {70, 0, 80, 10},
         1.0f,
         0.0f,
         {0, 0, 64, 48}}, // a crop wholly outside becomes the whole area
        {1.0f, 0.0f, {0, 0, 64, 48}, 1.0f, 0.0f, {0, 0, 64, 48}},
    };
    for (const Limits& c : cases) {
        POS_DATA* p = m.GetFilePOSData(0);
        p->scale = c.scale;
        p->rotation = c.rotation;
        p->rcRect[POS_DATA::kCrop] = c.crop;
        // CheckLimit rewrites out-of-range values in the stored record itself, which the checks
        // read through the same pointer p.
        m.CheckLimit();
        EXPECT_EQ(p->scale, c.wantScale) << c.scale;
        EXPECT_EQ(p->rotation, c.wantRotation) << c.rotation;
        EXPECT_EQ(Str(p->rcRect[POS_DATA::kCrop]), Str(c.wantCrop)) << Str(c.crop);
    }

    // Moved away from the origin, components, points and the selected tile's
    // copy come back together.
    for (long i = 0; i < 2; ++i) {
        POS_DATA* p = m.GetFilePOSData(i);
        p->ptOrigin.x += 15;
        p->ptOrigin.y += 20;
    }
    // Both components now start 15 right and 20 down, so b covers 79..143 by 20..68 and 100,30
    // falls on it.
    ASSERT_TRUE(m.AddRefPoint(POINT{100, 30})); // on b
    POS_DATA selected = *m.GetFilePOSData(1);
    selected.rcRect[POS_DATA::kFrame] = RECT{79, 20, 143, 68};
    selected.ptCorner[2] = POINT{143, 68};
    // The returned shift is what was added to everything: -15,-20 brings a back to 0,0, the point
    // to 85,10, and the caller's copy of b, with its frame and corner, to b's new offset 64,0.
    const POINT shift = m.CheckLimit(&selected);
    EXPECT_EQ(Str(shift), "-15,-20");
    EXPECT_EQ(Str(m.GetFileOffset(0)), "0,0");
    EXPECT_EQ(Str(m.GetFileOffset(1)), "64,0");
    POINT r;
    ASSERT_TRUE(m.GetRefPoint(0, r));
    EXPECT_EQ(Str(r), "85,10");
    EXPECT_EQ(Str(selected.ptOrigin), "64,0");
    EXPECT_EQ(Str(selected.rcRect[POS_DATA::kFrame]), "64,0,128,48");
    EXPECT_EQ(Str(selected.ptCorner[2]), "128,48");
    EXPECT_EQ(Str(m.CheckLimit()), "0,0") << "a mosaic at the origin stays";
    // The bounds span both 64x48 frames side by side.
    EXPECT_EQ(Str(m.GetBounds()), "0,0,128,48");

    // Transparency is clamped to 0..100.
    m.SetTrasparent(150);
    EXPECT_EQ(m.GetTrasparent(), 100);
    m.SetTrasparent(-3);
    EXPECT_EQ(m.GetTrasparent(), 0);
}

// Three components side by side, 10 wide and 8 high.
Mosaic Strip() {
    Mosaic m;
    for (long i = 0; i < 3; ++i)
        EXPECT_TRUE(m.AddFile("/m/t" + std::to_string(i) + ".sit", 0, 10, 8));
    return m;
}

TEST(Mosaic, FindNearTakesTheFrontmostTileUnderThePointElseTheNearestCentre) {
    struct Case {
        long x, y, tile;
    };
    // Frames cover x 0..9, 10..19 and 20..29 by y 0..7; a point under none goes to the nearest
    // centre: -50 to t0, 100 to t2, and 14,30 to t1, whose centre x is 15.
    const Case cases[] = {
        {0, 0, 0},  {9, 7, 0},   {10, 0, 1}, // frames exclude their right and bottom edges
        {29, 7, 2}, {-50, 4, 0}, {100, 4, 2}, {14, 30, 1},
    };
    Mosaic m = Strip();
    for (const Case& c : cases)
        EXPECT_EQ(m.FindNear(c.x, c.y), c.tile) << c.x << "," << c.y;
    // Moved over the third, the second is in front of it.
    m.GetFilePOSData(1)->ptOrigin = POINT{20, 5};
    // t1 at 20,5 covers 20..29 by 5..12 over t2; at 26,6 both cover the point and t1, earlier in
    // the list, is in front; at 26,2 only t2 does.
    EXPECT_EQ(m.FindNear(26, 6), 1);
    EXPECT_EQ(m.FindNear(26, 2), 2);
    // An empty mosaic gives -1.
    EXPECT_EQ(Mosaic{}.FindNear(0, 0), -1);
}

TEST(Mosaic, OrderChangesKeepTheCurrentTileAndPointsOnTheirComponents) {
    struct Case {
        const char* op;
        long index;
        const char* order; // names of the components after the operation
        long current;      // the former tile 1
        long pointTile;    // the former tile 2
    };
    const Case cases[] = {
        {"front", 2, "t2 t0 t1", 2, 0}, {"front", 0, "t0 t1 t2", 1, 2},
        {"back", 0, "t1 t2 t0", 0, 1},  {"back", 1, "t0 t2 t1", 2, 1},
        {"remove", 0, "t1 t2", 0, 1},   {"remove", 1, "t0 t2", -1, 1},
        {"remove", 2, "t0 t1", 1, -1},
    };
    // Each case starts fresh, with tile 1 current and a point at 25,4 on t2; moving t2 to the
    // front gives t2 t0 t1, so the former tile 1 is at 2 and the point's tile becomes 0.
    for (const Case& c : cases) {
        Mosaic m = Strip();
        ASSERT_TRUE(m.SetCurrentIndex(1));
        ASSERT_TRUE(m.AddRefPoint(POINT{25, 4}));
        const std::string op = c.op;
        ASSERT_TRUE(op == "front"  ? m.ToFirstEMsc(c.index)
                    : op == "back" ? m.ToLastEMsc(c.index)
                                   : m.RemoveFile(c.index));
        std::string order, path, name;
        for (long i = 0; m.GetFile(i, path, name); ++i)
            order += (i ? " " : "") + name.substr(0, 2);
        EXPECT_EQ(order, c.order) << op << " " << c.index;
        EXPECT_EQ(m.GetCurrentIndex(), c.current) << op << " " << c.index;
        // Removing the current tile leaves none current, and removing the point's tile leaves the
        // point on -1.
        EXPECT_EQ(m.GetRefPoints()[0].tile, c.pointTile) << op << " " << c.index;
    }
    Mosaic m = Strip();
    // Indices outside 0..2 are refused by each operation.
    EXPECT_FALSE(m.ToFirstEMsc(3));
    EXPECT_FALSE(m.ToLastEMsc(-1));
    EXPECT_FALSE(m.RemoveFile(3));
}

TEST(Mosaic, ReferencePointsMoveWithTheComponentUnderThem) {
    Mosaic m = Strip();
    ASSERT_TRUE(m.AddRefPoint(POINT{13, 2}));  // on t1, 3 right of its offset
    ASSERT_TRUE(m.AddRefPoint(POINT{50, 50})); // on nothing
    POS_DATA p;
    ASSERT_TRUE(m.GetFilePos(1, &p));
    p.ptOrigin.x += 7;
    p.ptOrigin.y -= 4;
    ASSERT_TRUE(m.SetFilePos(1, &p));
    // After t1's offset moves by 7,-4, RecalcOffsetRefPoint moves the point on it by the same
    // amount, from 13,2 to 20,-2, and leaves the point on nothing where it was.
    m.RecalcOffsetRefPoint();
    POINT r;
    ASSERT_TRUE(m.GetRefPoint(0, r));
    EXPECT_EQ(Str(r), "20,-2");
    ASSERT_TRUE(m.GetRefPoint(1, r));
    EXPECT_EQ(Str(r), "50,50");

    EXPECT_TRUE(m.DelRefPoint());
    EXPECT_EQ(m.GetNumRefPoint(), 1);
    EXPECT_TRUE(m.GetRefPoint(0, r)) << "the last point went";
    // An index past the points is refused, and once none are left the call without an index fails
    // too.
    EXPECT_FALSE(m.DelRefPoint(4));
    EXPECT_TRUE(m.DelRefPoint());
    EXPECT_FALSE(m.DelRefPoint());
    // The mosaic takes exactly kMaxRefPoints points; one more is refused.
    for (std::size_t i = 0; i < Mosaic::kMaxRefPoints; ++i)
        ASSERT_TRUE(m.AddRefPoint(POINT{long(i), 3}));
    EXPECT_FALSE(m.AddRefPoint(POINT{0, 0}));
    EXPECT_FALSE(m.SetRefPoints({Mosaic::RefPoint{POINT{}, 3, POINT{}}}))
        << "a point on a component the mosaic lacks";
}

TEST(Mosaic, CurrentTileIsRefusedPastTheComponents) {
    Mosaic m = Strip();
    // A new mosaic has no current tile.
    EXPECT_EQ(m.GetCurrentIndex(), -1);
    EXPECT_FALSE(m.SetCurrentIndex(3));
    EXPECT_FALSE(m.SetCurrentIndex(-2));
    ASSERT_TRUE(m.SetCurrentIndex(0));
    // Replacing the tiles with none sets the current index back to -1.
    m.SetTiles({});
    EXPECT_EQ(m.GetCurrentIndex(), -1);
}

TEST(Mosaic, ValidOnlyWhenEveryComponentExists) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("orx_mosaic_valid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // a.sit is written to disk because validity depends on each component existing there.
    std::ofstream(dir / "a.sit") << "x";
    Mosaic m;
    EXPECT_FALSE(m.CheckIsValid()) << "no tiles";
    m.AddFile((dir / "a.sit").string(), 0);
    EXPECT_TRUE(m.CheckIsValid());
    EXPECT_TRUE(m.IsValid());
    // Adding a missing file makes the mosaic invalid, and IsValid agrees with CheckIsValid after
    // each change.
    m.AddFile((dir / "missing.sit").string(), 0);
    EXPECT_FALSE(m.CheckIsValid());
    EXPECT_FALSE(m.IsValid());
    std::filesystem::remove_all(dir);
}

TEST(PosData, RecordKeepsEachFieldAtItsOffset) {
    POS_DATA p;
    p.ptOrigin = POINT{-3, 4};
    p.rcRect[POS_DATA::kArea] = RECT{0, 0, 640, 480};
    p.rcRect[POS_DATA::kCrop] = RECT{1, 2, 3, 4};
    p.rcRect[POS_DATA::kFrame] = RECT{-5, -6, 7, 8};
    p.rcRect[POS_DATA::kSpare] = RECT{9, 10, 11, 12};
    for (int i = 0; i < 5; ++i)
        p.ptCorner[i] = POINT{100 + i, 200 + i};
    p.scale = 1.25f;
    p.rotation = -10.5f;
    p.index = 6;
    p.cornerSet[0].mode = 2;
    p.cornerSet[0].b[1] = POINT{31, 32};
    p.cornerSet[1].mode = 2;
    p.cornerSet[1].a[0] = POINT{41, 42};
    p.ptLabel = POINT{51, 52};
    // Write fills a fixed block of kRecordSize bytes in little-endian order, read back field by
    // field below.
    std::array<std::uint8_t, POS_DATA::kRecordSize> b{};
    p.Write(b);
    struct Field {
        std::size_t at;
        std::int32_t value;
    };
    // Rectangles take 16 bytes each from 8, so area right is at 16, crop bottom at 36, frame at 40
    // and spare at 56; corners take 8 bytes each from 72, putting corner 4's y at 108; scale,
    // rotation and index follow at 112, 116 and 120; cornerSet[1] starts 272 bytes after
    // cornerSet[0], at 468; ptLabel sits at 1296.
    const Field fields[] = {
        {0, -3},
        {4, 4},
        {8 + 8, 640},
        {24, 1},
        {24 + 12, 4},
        {40, -5},
        {40 + 12, 8},
        {56, 9},
        {72, 100},
        {72 + 36, 204},
        {120, 6},
        {196, 2},
        {196 + 4 + 80 + 8, 31},
        {468, 2},
        {472, 41},
        {1296, 51},
        {1300, 52},
    };
    for (const Field& f : fields)
        EXPECT_EQ(LoadLE<std::int32_t>(b.data() + f.at), f.value) << "offset " << f.at;
    EXPECT_EQ(LoadLE<float>(b.data() + 112), 1.25f);
    EXPECT_EQ(LoadLE<float>(b.data() + 116), -10.5f);

    // Reading the block and writing it again gives the same bytes, so Read and Write agree on
    // every field set here.
    const POS_DATA q = POS_DATA::Read(b);
    std::array<std::uint8_t, POS_DATA::kRecordSize> again{};
    q.Write(again);
    EXPECT_EQ(again, b);
    EXPECT_EQ(Str(q.rcRect[POS_DATA::kFrame]), "-5,-6,7,8");
    EXPECT_EQ(q.cornerSet[1].a[0].y, 42);
}

} // namespace
