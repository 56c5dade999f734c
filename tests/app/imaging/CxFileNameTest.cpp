/*
 * Tests CxFileName in two ways: by name alone and by what a file holds. A parameterized table
 * checks that the extension alone picks the numeric type code and the kind flags. A split test
 * checks how root, title and extension are cut from a path, and that copy assignment keeps them.
 * Two tests write real files into a TempDir, using a camera JPEG from the test data, a bare JPEG
 * and one given a block by irexif::InsertNec. They check that IsThermalFile reads the current
 * content each time it is asked.
 */
#include "app/imaging/CxFileName.h"
#include "app/imaging/IrExif.h"
#include "support/CameraFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// One table row: the path, the code GetTypeFromExt should return, and the expected answers of the
// four kind tests, in the order the test checks them.
struct TypeCase {
    const char* path;
    int type;
    bool thermal;
    bool seq;
    bool video;
    bool flir;
};

// gtest finds this overload by argument-dependent lookup, so a failing row is printed as its
// quoted path rather than as the struct's raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class CxFileNameType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CxFileNameType, TypeAndKinds) {
    const TypeCase& c = GetParam();
    const CxFileName name(c.path);
    EXPECT_EQ(name.GetTypeFromExt(), c.type);
    EXPECT_EQ(name.IsThermalExt(), c.thermal);
    EXPECT_EQ(name.IsThermalSeqExt(), c.seq);
    EXPECT_EQ(name.IsVideoExt(), c.video);
    EXPECT_EQ(name.IsFlirExt(), c.flir);
}

// Upper- and mixed-case extensions such as "SIT", "Jpeg" and "WBMP" expect the same codes as
// lowercase ones. "mybmp" and "dir.jpg/file" expect 0 because the extension is read only after a
// dot in the last path component. Several extensions share a code, e.g. jp2 and j2k both give 12.
// Only FLR and fff are flagged flir.
INSTANTIATE_TEST_SUITE_P(Table, CxFileNameType,
                         ::testing::Values(TypeCase{"/img/a.SIT", 1, true, false, false, false},
                                           TypeCase{"b.six", 1, true, false, false, false},
                                           TypeCase{"c.eir", 1, true, false, false, false},
                                           TypeCase{"d.sat", 2, true, false, false, false},
                                           TypeCase{"e.FLR", 3, true, false, false, true},
                                           TypeCase{"f.fff", 3, true, false, false, true},
                                           TypeCase{"g.bmp", 4, false, false, false, false},
                                           TypeCase{"h.gif", 5, false, false, false, false},
                                           TypeCase{"photo.Jpeg", 6, false, false, false, false},
                                           TypeCase{"a.TIFF", 7, false, false, false, false},
                                           TypeCase{"p.png", 8, false, false, false, false},
                                           TypeCase{"t.tga", 9, false, false, false, false},
                                           TypeCase{"x.pcx", 10, false, false, false, false},
                                           TypeCase{"photo.WBMP", 11, false, false, false, false},
                                           TypeCase{"j.jp2", 12, false, false, false, false},
                                           TypeCase{"j.j2k", 12, false, false, false, false},
                                           TypeCase{"j.jpc", 13, false, false, false, false},
                                           TypeCase{"j.j2c", 13, false, false, false, false},
                                           TypeCase{"g.pgx", 14, false, false, false, false},
                                           TypeCase{"x.pgm", 15, false, false, false, false},
                                           TypeCase{"x.ppm", 15, false, false, false, false},
                                           TypeCase{"x.pnm", 15, false, false, false, false},
                                           TypeCase{"s.ras", 16, false, false, false, false},
                                           TypeCase{"seq.svt", 17, false, true, false, false},
                                           TypeCase{"seq.SVX", 17, false, true, false, false},
                                           TypeCase{"clip.avi", 18, false, false, true, false},
                                           // Only the extension counts, not trailing letters.
                                           TypeCase{"mybmp", 0, false, false, false, false},
                                           TypeCase{"icon.ico", 0, false, false, false, false},
                                           TypeCase{"project.prj", 0, false, false, false, false},
                                           TypeCase{"dir.jpg/file", 0, false, false, false, false},
                                           TypeCase{"", 0, false, false, false, false}));

TEST(CxFileName, SplitsAndCopiesWhole) {
    // The dot in the folder "site.a" is not an extension, and only the last dot splits
    // "sample.IR.Jpg". The root keeps its trailing slash, GetExtension keeps the original case,
    // and GetExtensionLower folds it.
    const CxFileName name("/img/site.a/sample.IR.Jpg");
    EXPECT_EQ(name.GetRoot(), "/img/site.a/");
    EXPECT_EQ(name.GetFileTitle(), "sample.IR");
    EXPECT_EQ(name.GetFileName(), "sample.IR.Jpg");
    EXPECT_EQ(name.GetExtension(), "Jpg");
    EXPECT_EQ(name.GetExtensionLower(), "jpg");
    EXPECT_EQ(name.GetPathName_WOExt(), "/img/site.a/sample.IR");
    // Assigning into a default-constructed name must carry over the full name and the derived
    // parts.
    CxFileName copy;
    copy = name;
    EXPECT_EQ(copy.GetFullName(), name.GetFullName());
    EXPECT_EQ(copy.GetFileName(), name.GetFileName());
    EXPECT_EQ(copy.GetRoot(), name.GetRoot());
    // With no slash and no dot, root and extension are empty and the path without extension is the
    // whole name.
    const CxFileName bare("readme");
    EXPECT_EQ(bare.GetExtension(), "");
    EXPECT_EQ(bare.GetRoot(), "");
    EXPECT_EQ(bare.GetPathName_WOExt(), "readme");
    // "/" is a folder, so Exist answers true for folders as well as files.
    EXPECT_TRUE(CxFileName("/").Exist());
    EXPECT_FALSE(CxFileName("/no/such/file.bmp").Exist());
}

} // namespace

namespace {

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// A file is thermal by what it holds: a camera's radiometric JPEG is, a
// photograph or a JPEG whose radiometric block the program cannot read as
// temperatures is not; the answer follows the file when it is rewritten.
TEST(CxFileName, ThermalFileByItsContent) {
    TempDir dir;
    const std::vector<std::uint8_t> camera =
        ReadAll(std::filesystem::path(ORX_TESTDATA_DIR) / "thermal/flir/test_image.jpg");
    ASSERT_FALSE(camera.empty());
    // Only the JPEG start-of-image and end-of-image markers: a valid picture with no camera data.
    const std::vector<std::uint8_t> plain{0xFF, 0xD8, 0xFF, 0xD9};
    std::vector<std::uint8_t> nec;
    const std::vector<std::uint8_t> block{1, 2, 3, 4};
    // The four block bytes are arbitrary, so the result carries an inserted block that cannot be
    // read as temperatures.
    ASSERT_TRUE(irexif::InsertNec(plain, block, nec));

    // The camera bytes under a .png name give false, so the extension gates the content check.
    // Plain bytes named .flr give true, so that extension is thermal without reading the file.
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        bool thermal;
    } cases[] = {{"camera.jpg", &camera, true},  {"camera.JPEG", &camera, true},
                 {"camera.png", &camera, false}, {"photo.jpg", &plain, false},
                 {"nec.jpg", &nec, false},       {"any.flr", &plain, true},
                 {"gone.jpg", nullptr, false}};
    for (const Case& c : cases) {
        // A null pointer leaves "gone.jpg" unwritten, so a missing file must answer false.
        if (c.bytes)
            Write(dir / c.name, *c.bytes);
        EXPECT_EQ(CxFileName((dir / c.name).string()).IsThermalFile(), c.thermal) << c.name;
    }
    // Rewritten, the same name gives the new content's answer, both ways.
    const std::string path = (dir / "shot.jpg").string();
    // Switching the same path between camera and plain bytes shows the answer is not remembered by
    // name.
    Write(path, camera);
    EXPECT_TRUE(CxFileName(path).IsThermalFile());
    Write(path, plain);
    EXPECT_FALSE(CxFileName(path).IsThermalFile());
    Write(path, camera);
    EXPECT_TRUE(CxFileName(path).IsThermalFile());
}

// A plain JPEG of the camera file's size, its time set to the camera file's,
// renamed over it (as a copy tool or an archive that keeps times leaves it):
// the name, size and time are the same, the file is not.
TEST(CxFileName, ThermalAnswerFollowsAFilePutInPlace) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::vector<std::uint8_t> camera =
        ReadAll(fs::path(ORX_TESTDATA_DIR) / "thermal/flir/test_image.jpg");
    ASSERT_GT(camera.size(), 4u);
    // Bytes after the end of the picture are no part of it.
    std::vector<std::uint8_t> plain(camera.size(), 0);
    // The zero-filled buffer matches the camera file's size, and only its first four bytes form
    // the picture. The zeros trail after the end marker.
    const std::uint8_t picture[] = {0xFF, 0xD8, 0xFF, 0xD9};
    std::copy(std::begin(picture), std::end(picture), plain.begin());

    const fs::path path = dir / "shot.jpg", incoming = dir / "incoming.tmp";
    Write(path, camera);
    ASSERT_TRUE(CxFileName(path.string()).IsThermalFile());
    Write(incoming, plain);
    // The camera file's modification time is copied onto the new file so that name, size and time
    // all match after the rename. An answer kept by those three would still say true.
    fs::last_write_time(incoming, fs::last_write_time(path));
    fs::rename(incoming, path);
    // This confirms the sizes really match, so only the content differs.
    ASSERT_EQ(fs::file_size(path), camera.size());
    EXPECT_FALSE(CxFileName(path.string()).IsThermalFile());
}
