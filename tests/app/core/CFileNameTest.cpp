/*
 * Checks how CFileName splits a path into extension, file name, title, path without extension and
 * root, using one parameterized test over a table of paths. It then checks the length limit and
 * Exist against real files. Each table row lists the expected pieces in SplitCase field order, and
 * every row also requires GetPath to return the input unchanged.
 */
#include "app/core/CFileName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
struct SplitCase {
    const char* path;
    const char* ext;
    const char* fileName;
    const char* title;
    const char* woExt;
    const char* root;
};

// Makes gtest name each table row by its quoted input path in test output instead of dumping the
// raw struct bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class CFileNameSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CFileNameSplit, Pieces) {
    const SplitCase& c = GetParam();
    const CFileName name(c.path);
    EXPECT_EQ(name.GetExtension(), c.ext);
    EXPECT_EQ(name.GetFileName(), c.fileName);
    EXPECT_EQ(name.GetFileTitle(), c.title);
    EXPECT_EQ(name.GetPathName_WOExt(), c.woExt);
    EXPECT_EQ(name.GetRoot(), c.root);
    EXPECT_EQ(name.GetPath(), c.path);
}

// The rows pin these rules: only a dot in the last component counts ("/rel.2/data" has no
// extension), and either separator ends the root even when both are mixed. A bare name has an
// empty root, and case is kept. A trailing dot gives an empty extension but is dropped from the
// title and from the path without extension.
INSTANTIATE_TEST_SUITE_P(
    Table, CFileNameSplit,
    ::testing::Values(SplitCase{R"(C:\img\site.a\sample.IR.jpg)", "jpg", "sample.IR.jpg",
                                "sample.IR", R"(C:\img\site.a\sample.IR)", R"(C:\img\site.a\)"},
                      SplitCase{"/img/site.a/sample.IR.jpg", "jpg", "sample.IR.jpg", "sample.IR",
                                "/img/site.a/sample.IR", "/img/site.a/"},
                      SplitCase{R"(C:\dir\readme)", "", "readme", "readme", R"(C:\dir\readme)",
                                R"(C:\dir\)"},
                      SplitCase{"/x/a.b.c.tif", "tif", "a.b.c.tif", "a.b.c", "/x/a.b.c", "/x/"},
                      SplitCase{"/rel.2/data", "", "data", "data", "/rel.2/data", "/rel.2/"},
                      SplitCase{"/dir/", "", "", "", "/dir/", "/dir/"},
                      SplitCase{"", "", "", "", "", ""},
                      SplitCase{"x.pal", "pal", "x.pal", "x", "x", ""},
                      SplitCase{"/mixed\\win/name.EIR", "EIR", "name.EIR", "name",
                                "/mixed\\win/name", "/mixed\\win/"},
                      SplitCase{"/dir/name.", "", "name.", "name", "/dir/name", "/dir/"}));

// A 300-character title exceeds what the splitter accepts, so extension, title and root come back
// empty rather than truncated.
TEST(CFileName, OversizedPieceGivesEmptyPieces) {
    const CFileName name("/dir/" + std::string(300, 'a') + ".jpg");
    EXPECT_EQ(name.GetExtension(), "");
    EXPECT_EQ(name.GetFileTitle(), "");
    EXPECT_EQ(name.GetRoot(), "");
}

TEST(CFileName, ExistFindsFilesAndFoldersAndStripsOneSeparator) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_cfilename_exist";
    // The folder is wiped first so leftovers from an aborted run cannot make Exist pass.
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "f.txt") << "x";
    const std::string d = dir.string();

    EXPECT_TRUE(CFileName(d + "/f.txt").Exist());
    EXPECT_TRUE(CFileName(d + "/sub").Exist());
    // One trailing separator is stripped before the lookup, so "/sub/" finds the folder, but
    // "/sub//" still ends in one and is not found.
    EXPECT_TRUE(CFileName(d + "/sub/").Exist());
    EXPECT_FALSE(CFileName(d + "/sub//").Exist());
    EXPECT_FALSE(CFileName(d + "/missing").Exist());
    EXPECT_FALSE(CFileName("").Exist());
    EXPECT_FALSE(CFileName(d + "/*.txt").Exist()) << "wildcards are not expanded";
    fs::remove_all(dir);
}
} // namespace
