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
