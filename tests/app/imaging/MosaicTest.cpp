#include "app/imaging/Mosaic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(Mosaic, AddFilePlacesTilesInRowsAndColumns) {
    Mosaic m;
    EXPECT_FALSE(m.AddFile("", 0));
    ASSERT_TRUE(m.AddFile("/m/a.sit", 0));
    ASSERT_TRUE(m.AddFile("/m/b.sit", 0));
    ASSERT_TRUE(m.AddFile("/m/c.sit", 1));
    ASSERT_TRUE(m.AddFile("/m/d.sit", 0));
    const long expected[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    ASSERT_EQ(m.GetNumFile(), 4);
    for (long i = 0; i < 4; ++i) {
        EXPECT_EQ(m.GetFilePOSData(i)->ptOrigin.x, expected[i][0]) << i;
        EXPECT_EQ(m.GetFilePOSData(i)->ptOrigin.y, expected[i][1]) << i;
    }
    std::string path, name;
    ASSERT_TRUE(m.GetFile(2, path, name));
    EXPECT_EQ(path, "/m/c.sit");
    EXPECT_EQ(name, "c.sit");
    EXPECT_FALSE(m.GetFile(4, path, name));
    EXPECT_FALSE(m.GetFile(-1, path, name));
    EXPECT_EQ(m.GetFilePOSData(4), nullptr);
    EXPECT_TRUE(m.RemoveFile(0));
    EXPECT_FALSE(m.RemoveFile(3));
    EXPECT_EQ(m.GetNumFile(), 3);
}

// Three tiles side by side, 10 wide and 8 high, rows from the top.
Mosaic Strip() {
    Mosaic m;
    for (long i = 0; i < 3; ++i) {
        EXPECT_TRUE(m.AddFile("/m/t" + std::to_string(i) + ".sit", 0));
        m.GetFilePOSData(i)->rcRect[2] = {i * 10, 0, i * 10 + 10, 8};
    }
    return m;
}

TEST(Mosaic, FindNearTakesTheTileUnderThePointElseTheNearestCentre) {
    struct Case {
        long x, y, tile;
    };
    const Case cases[] = {
        {0, 0, 0},  {9, 7, 0},   {10, 0, 1}, // frames exclude their right and bottom edges
        {29, 7, 2}, {-50, 4, 0}, {100, 4, 2}, {14, 30, 1},
    };
    const Mosaic m = Strip();
    for (const Case& c : cases)
        EXPECT_EQ(m.FindNear(c.x, c.y), c.tile) << c.x << "," << c.y;
    EXPECT_EQ(Mosaic{}.FindNear(0, 0), -1);
    RECT r;
    ASSERT_TRUE(m.GetFileRect(1, r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 20);
    EXPECT_FALSE(m.GetFileRect(3, r));
}

TEST(Mosaic, CurrentTileFollowsItsComponentThroughRemovals) {
    Mosaic m = Strip();
    EXPECT_EQ(m.GetCurrentIndex(), -1);
    EXPECT_FALSE(m.SetCurrentIndex(3));
    EXPECT_FALSE(m.SetCurrentIndex(-2));
    ASSERT_TRUE(m.SetCurrentIndex(2));
    ASSERT_TRUE(m.RemoveFile(0)); // an earlier tile goes: same component, new index
    EXPECT_EQ(m.GetCurrentIndex(), 1);
    ASSERT_TRUE(m.RemoveFile(1)); // the current one goes
    EXPECT_EQ(m.GetCurrentIndex(), -1);
    ASSERT_TRUE(m.SetCurrentIndex(0));
    m.SetTiles({});
    EXPECT_EQ(m.GetCurrentIndex(), -1);

    POINT p;
    EXPECT_FALSE(m.GetRefPoint(0, p));
    for (std::size_t i = 0; i < Mosaic::kMaxRefPoints; ++i)
        ASSERT_TRUE(m.AddRefPoint(POINT{long(i), 3}));
    EXPECT_FALSE(m.AddRefPoint(POINT{0, 0}));
    ASSERT_TRUE(m.GetRefPoint(5, p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(m.GetNumRefPoint(), long(Mosaic::kMaxRefPoints));
}

TEST(Mosaic, ValidOnlyWhenEveryComponentExists) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("orx_mosaic_valid_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.sit") << "x";
    Mosaic m;
    EXPECT_FALSE(m.CheckIsValid()) << "no tiles";
    m.AddFile((dir / "a.sit").string(), 0);
    EXPECT_TRUE(m.CheckIsValid());
    EXPECT_TRUE(m.IsValid());
    m.AddFile((dir / "missing.sit").string(), 0);
    EXPECT_FALSE(m.CheckIsValid());
    EXPECT_FALSE(m.IsValid());
    std::filesystem::remove_all(dir);
}

} // namespace
