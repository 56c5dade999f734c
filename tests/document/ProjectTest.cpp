/*
 * Checks Project on its own: the id computed from drawn characters, the byte layout of a saved
 * .prj file, the Save and Load round trip, the conversion of 1.00 files, the rejection of
 * malformed files, text that Windows-1252 can't hold, list editing and palette limits. The byte
 * helpers read and patch little-endian integers, doubles and NUL-terminated text at fixed offsets.
 * Tests use them to check the layout directly or to build damaged and old files by hand.
 * ProjectTest gives each test its own folder and defaults with recognisable values.
 */
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Raw bytes of the file; a file that can't be opened gives an empty vector.
Bytes ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Little-endian 32-bit read; the top byte is widened to unsigned before the 24-bit shift so a byte
// of 0x80 or more doesn't shift into the sign bit of an int.
std::int32_t I32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     std::uint32_t{b[at + 3]} << 24);
}

// Builds the 64-bit pattern little-endian and copies it into a double with memcpy, reinterpreting
// the bits without reading through a mismatched pointer type.
double F64(const Bytes& b, std::size_t at) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= std::uint64_t{b[at + i]} << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Reads up to the first NUL from offset at; a NUL must lie inside the buffer.
std::string Text(const Bytes& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]));
}

// Writes s and its terminating NUL, s.size() + 1 bytes; the vector must already be large enough.
void PutText(Bytes& b, std::size_t at, const std::string& s) {
    std::memcpy(&b[at], s.c_str(), s.size() + 1);
}

void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_prj_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Entry i has blue i and green 255 - i, so entry 3 is saved as the bytes 3 and 252 at 1720
        // + 4 * 3.
        defaults.paletteCount = 256;
        for (int i = 0; i < 256; ++i)
            defaults.palette[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(255 - i), 7, 0};
        defaults.paletteName = "palette_01";
        // Values with exact binary forms, so the saved doubles can be compared with ==.
        defaults.tmax = 80.5;
        defaults.tmin = -10.25;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Touch(const std::string& name) {
        const fs::path p = dir / name;
        std::ofstream(p) << "x";
        return p.string();
    }

    fs::path dir;
    ProjectDefaults defaults;
};

TEST(ProjectId, IsTheSha1OfTheDrawnCharacters) {
    // Drawn characters lie between ' ' and 'y'.
    const auto drawn = [](auto code) {
        std::string s(1000, ' ');
        for (int i = 0; i < 1000; ++i)
            s[i] = static_cast<char>(32 + code(i) % 90);
        return s;
    };
    const struct {
        std::string characters;
        const char* id;
    } cases[] = {
        // Ids of projects already on disk: these inputs gave them before.
        {std::string(1000, ' '), "96d89030c1473585f16ec7a52050b410e44dd332"},
        {std::string(1000, 'y'), "f07064d93f0524051cea1ae2a2a748f44a6945a6"},
        {drawn([](int i) { return i * 7; }), "21468ddbae688af4906fe5d84caf327b734bfdec"},
        {drawn([](int i) { return i * i + 3 * i; }), "83d5be01a6481ce83f2682a37716f0635f56c6f5"},
        // Published SHA-1 vectors, across the padding of a 64-byte block.
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    // substr(0, 10) keeps the failure message short for the million-character case.
    for (const auto& c : cases)
        EXPECT_EQ(Project::IdOf(c.characters), c.id) << c.characters.substr(0, 10);
}

TEST_F(ProjectTest, NewProjectFileLayout) {
    Project prj;
    prj.New(defaults);
    const std::string firstId = prj.GetId();
    EXPECT_TRUE(std::regex_match(firstId, std::regex("[0-9a-f]{40}")));
    // MakeId draws a new id, so it differs from the one New gave.
    prj.MakeId();
    EXPECT_NE(prj.GetId(), firstId);

    ASSERT_TRUE(prj.Save((dir / "new.prj").string())) << prj.GetLastError();
    const Bytes b = ReadFile(dir / "new.prj");
    // A project with no entries is the 4496-byte header alone; each entry adds 272 bytes.
    ASSERT_EQ(b.size(), 4496u);
    // The first 8 bytes hold the magic "PRJ " and the version "1.10".
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "PRJ 1.10");
    EXPECT_EQ(Text(b, 8), "nuovo");
    // The full save path is stored at 808.
    EXPECT_EQ(Text(b, 808), (dir / "new.prj").string());
    // The entry count is at 1068.
    EXPECT_EQ(I32(b, 1068), 0);
    EXPECT_EQ(I32(b, 1168), 0) << "gain mode: user range";
    // Range maximum and minimum are little-endian doubles at 1192 and 1200.
    EXPECT_EQ(F64(b, 1192), 80.5);
    EXPECT_EQ(F64(b, 1200), -10.25);
    EXPECT_EQ(Text(b, 1456), "palette_01");
    // The palette count is at 1716, then 256 four-byte colours fill 1720 to 2743.
    EXPECT_EQ(I32(b, 1716), 256);
    EXPECT_EQ(b[1720 + 4 * 3], 3);
    EXPECT_EQ(b[1720 + 4 * 3 + 1], 252);
    // 2743 is the reserved byte of the last colour, 1720 + 4 * 255 + 3.
    EXPECT_EQ(b[2743], 0);
    EXPECT_EQ(I32(b, 2752), 0);
    EXPECT_EQ(I32(b, 2756), 0);
    // The id is text at 2760; bytes 2802 to 4491 are all zero.
    EXPECT_EQ(Text(b, 2760), prj.GetId());
    EXPECT_TRUE(std::all_of(b.begin() + 2802, b.begin() + 4492, [](auto v) { return v == 0; }));
}

TEST_F(ProjectTest, EntriesAreWrittenInOrderWithWindowsText) {
    Project prj;
    prj.New(defaults);
    // Non-ASCII names and an upper-case extension check both the text encoding and the entry type.
    const std::string a = Touch("Città.eir"), b = Touch("b.jpg"), c = Touch("c.FFF");
    ASSERT_TRUE(prj.AddFile(a));
    ASSERT_TRUE(prj.AddFile(b));
    ASSERT_TRUE(prj.AddFile(c));
    EXPECT_FALSE(prj.AddFile(b)) << "a path is listed once";
    EXPECT_FALSE(prj.AddFile((dir / "missing.jpg").string()));
    prj.SetNotes("perché");
    ASSERT_TRUE(prj.Save((dir / "p.prj").string()));
    const Bytes bytes = ReadFile(dir / "p.prj");
    // 4496 + 3 * 272 = 5312 bytes.
    ASSERT_EQ(bytes.size(), 4496u + 3 * 272);
    EXPECT_EQ(I32(bytes, 1068), 3);
    // Text is stored in Windows-1252: é is the single byte 0xE9, à is 0xE0.
    EXPECT_EQ(Text(bytes, 548), "perch\xe9");
    // Entries start at 4496: a 32-bit type, the path from 4500, and two 32-bit fields at +264 and
    // +268.
    EXPECT_EQ(I32(bytes, 4496), 1) << "IR file";
    EXPECT_EQ(Text(bytes, 4500), (dir / "Citt\xe0.eir").string());
    EXPECT_EQ(I32(bytes, 4496 + 264), 0);
    EXPECT_EQ(I32(bytes, 4496 + 268), 0);
    // The second entry starts at 4496 + 272 = 4768, the third at 5040.
    EXPECT_EQ(I32(bytes, 4768), -1) << "not a thermal file";
    EXPECT_EQ(I32(bytes, 5040), 3);

    Project back;
    ASSERT_TRUE(back.Load((dir / "p.prj").string()));
    std::string path, name;
    ASSERT_TRUE(back.GetFirstFile(path, name));
    EXPECT_EQ(path, a);
    // Loading turns the stored bytes back into the text that was added and splits off the file
    // name.
    EXPECT_EQ(name, "Città.eir");
    EXPECT_EQ(back.GetNotes(), "perché");
    EXPECT_EQ(back.GetId(), prj.GetId());
    // An empty path saves over the file the project was loaded from.
    ASSERT_TRUE(back.Save(""));
    EXPECT_EQ(ReadFile(dir / "p.prj"), bytes) << "a load and save changes nothing";
}

TEST_F(ProjectTest, OldVersionConvertsAndStoredPathIsIgnored) {
    // A 1.00 header ends at 2760, where entries begin, so two entries make 2760 + 2 * 272 bytes.
    Bytes old(2760 + 2 * 272, 0);
    std::memcpy(old.data(), "PRJ 1.00", 8);
    PutText(old, 8, "vecchio");
    // The stored path names another place; Load must use the path the file was read from.
    PutText(old, 808, "C:\\elsewhere\\vecchio.prj");
    PutI32(old, 1068, 2);
    PutI32(old, 1168, 1);
    // A nonzero field at 2752, which the 1.10 save writes back as 0.
    PutI32(old, 2752, 0x12345678);
    // Type 1 with a Windows path; the second entry has type -1.
    PutI32(old, 2760, 1);
    PutText(old, 2764, "C:\\img\\a.sit");
    PutI32(old, 2760 + 272, -1);
    PutText(old, 2764 + 272, "D:\\foto\\b.jpg");
    WriteFile(dir / "old.prj", old);

    Project prj;
    ASSERT_TRUE(prj.Load((dir / "old.prj").string()));
    EXPECT_EQ(prj.GetPath(), (dir / "old.prj").string());
    EXPECT_EQ(prj.GetName(), "vecchio");
    EXPECT_EQ(prj.GetQuvaData().GetGainMode(), 1);
    EXPECT_EQ(prj.GetFileCount(), 2);
    EXPECT_EQ(prj.GetId().size(), 40u) << "a 1.00 file gets an id";
    std::string path, name;
    int type = 0;
    ASSERT_TRUE(prj.GetFileInfoAt(1, path, name, type));
    // The drive letter is dropped and backslashes become slashes: D:\foto\b.jpg is read as
    // /foto/b.jpg.
    EXPECT_EQ(path, "/foto/b.jpg");
    EXPECT_EQ(name, "b.jpg");
    EXPECT_EQ(type, -1);

    ASSERT_TRUE(prj.Save(""));
    const Bytes b = ReadFile(dir / "old.prj");
    // Saved again as 1.10: the full 4496-byte header followed by the same two 272-byte entries.
    ASSERT_EQ(b.size(), 4496u + 2 * 272);
    EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 8), "1.10");
    EXPECT_EQ(Text(b, 4500), "/img/a.sit");
    EXPECT_EQ(I32(b, 2752), 0);
}

TEST_F(ProjectTest, IdOfOtherLengthIsReplaced) {
    for (const std::string& id :
         {std::string(39, 'z'), std::string(41, 'z'), std::string(40, '#')}) {
        Project prj;
        prj.New(defaults);
        // SetId stores any text; after the round trip only its length decides whether it survives.
        prj.SetId(id);
        ASSERT_TRUE(prj.Save((dir / "id.prj").string()));
        Project back;
        ASSERT_TRUE(back.Load((dir / "id.prj").string()));
        if (id.size() == 40)
            EXPECT_EQ(back.GetId(), id) << "forty characters are kept, whatever they are";
        else
            EXPECT_TRUE(std::regex_match(back.GetId(), std::regex("[0-9a-f]{40}"))) << id;
    }
}

TEST_F(ProjectTest, BadFilesLeaveTheOpenProjectUntouched) {
    Project good;
    good.New(defaults);
    good.AddFile(Touch("keep.eir"));
    ASSERT_TRUE(good.Save((dir / "good.prj").string()));
    const Bytes valid = ReadFile(dir / "good.prj");

    Bytes wrongMagic = valid;
    wrongMagic[0] = 'X';
    Bytes wrongVersion = valid;
    // Byte 7 is the last version digit, giving "PRJ 1.15".
    wrongVersion[7] = '5';
    Bytes truncated(valid.begin(), valid.end() - 1);
    Bytes moreEntries = valid;
    // A count of 3 with one entry present leaves the file 2 * 272 bytes short.
    PutI32(moreEntries, 1068, 3);
    Bytes negative = valid;
    PutI32(negative, 1068, -1);
    Bytes huge = valid;
    // 0x7fffffff entries could never fit in the file.
    PutI32(huge, 1068, 0x7fffffff);
    // 100 bytes end well before the entry count at 1068.
    Bytes shortHeader(valid.begin(), valid.begin() + 100);
    const std::pair<const char*, Bytes> cases[] = {
        {"wrong magic", wrongMagic},   {"wrong version", wrongVersion},
        {"truncated", truncated},      {"more entries than the file holds", moreEntries},
        {"negative count", negative},  {"huge count", huge},
        {"short header", shortHeader}, {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        WriteFile(dir / "bad.prj", bytes);
        Project prj;
        // Each case first loads the good file so the checks can show a failed Load keeps the
        // earlier entries and path.
        ASSERT_TRUE(prj.Load((dir / "good.prj").string()));
        EXPECT_FALSE(prj.Load((dir / "bad.prj").string())) << what;
        EXPECT_FALSE(prj.GetLastError().empty()) << what;
        EXPECT_EQ(prj.GetFileCount(), 1) << what;
        EXPECT_EQ(prj.GetPath(), (dir / "good.prj").string()) << what;
    }
    Project prj;
    // A file that doesn't exist fails as well.
    EXPECT_FALSE(prj.Load((dir / "missing.prj").string()));
}

TEST_F(ProjectTest, UnstorableTextIsReportedAndTheOldFileKept) {
    Project prj;
    prj.New(defaults);
    ASSERT_TRUE(prj.Save((dir / "p.prj").string()));
    const Bytes before = ReadFile(dir / "p.prj");
    // These characters have no Windows-1252 form, so Save fails, names the customer field in its
    // error and leaves the file byte for byte.
    prj.SetCustomer("東京");
    EXPECT_FALSE(prj.Save(""));
    EXPECT_NE(prj.GetLastError().find("customer"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "p.prj"), before);
    prj.SetCustomer("Müller – € 5");
    EXPECT_TRUE(prj.Save("")) << "every Windows-1252 character is stored";
    // Only p.prj remains in the folder, so the save leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file is left";
    // Saving into a missing folder fails, yet the project now carries that path.
    EXPECT_FALSE(prj.Save((dir / "no such folder" / "p.prj").string()));
    EXPECT_EQ(prj.GetPath(), (dir / "no such folder" / "p.prj").string());
}

TEST_F(ProjectTest, ListOperations) {
    Project prj;
    prj.New(defaults);
    for (const char* n : {"0.jpg", "1.jpg", "2.jpg", "3.jpg"})
        prj.AddFile(Touch(n));
    // Builds a string of the first character of each name in list order, walking with GetFirstFile
    // and GetNextFile.
    const auto order = [&] {
        std::string s, path, name;
        for (bool more = prj.GetFirstFile(path, name); more; more = prj.GetNextFile(path, name))
            s += name[0];
        return s;
    };
    EXPECT_EQ(order(), "0123");
    std::string path = "x", name = "x";
    // Past the end, GetNextFile returns false and empties both outputs, and keeps doing so.
    EXPECT_FALSE(prj.GetNextFile(path, name));
    EXPECT_TRUE(path.empty() && name.empty());
    EXPECT_FALSE(prj.GetNextFile(path, name)) << "and again";

    prj.MoveFileToTop(0);
    EXPECT_EQ(order(), "0123");
    // Moving entry 2 to the top shifts the ones before it down: 0123 becomes 2013.
    prj.MoveFileToTop(2);
    EXPECT_EQ(order(), "2013");
    // Entry 0 is "2" here; moved to the bottom it gives 0132.
    EXPECT_FALSE(prj.MoveFileToBottom(0));
    EXPECT_EQ(order(), "0132");
    prj.MoveFileToBottom(3);
    EXPECT_EQ(order(), "0132");
    // A move past either end, or from an index out of range, returns false.
    EXPECT_FALSE(prj.MoveFileUp(0));
    EXPECT_FALSE(prj.MoveFileDown(3));
    EXPECT_FALSE(prj.MoveFileUp(4));
    EXPECT_EQ(prj.GetEntryAt(-1), nullptr);
    EXPECT_EQ(prj.GetEntryAt(4), nullptr);

    // GetFileAt(1) reads entry 1 ("1") and makes it the current entry, which RemoveFileAt then
    // removes.
    ASSERT_TRUE(prj.GetFileAt(1, path, name));
    EXPECT_TRUE(prj.RemoveFileAt(1));
    EXPECT_FALSE(prj.GetNextFile(path, name)) << "removing the current entry clears it";
    // Three entries remain, indices 0 to 2, so 3 is out of range.
    EXPECT_FALSE(prj.RemoveFileAt(3));
    EXPECT_TRUE(prj.RemoveFileByPath((dir / "3.jpg").string()));
    EXPECT_FALSE(prj.RemoveFileByPath((dir / "3.jpg").string()));
    EXPECT_FALSE(prj.RemoveFile(nullptr));
    EXPECT_EQ(order(), "02");

    fs::remove(dir / "2.jpg");
    // Only 2.jpg is gone from disk, so exactly one entry is dropped.
    EXPECT_EQ(prj.RemoveMissingFiles(), 1);
    EXPECT_EQ(order(), "0");
    prj.RemoveAllFiles();
    EXPECT_EQ(prj.GetFileCount(), 0);
    EXPECT_FALSE(prj.GetFirstFile(path, name));
}

TEST_F(ProjectTest, PaletteSettings) {
    Project prj;
    prj.New(defaults);
    const auto before = prj.GetPalette();
    std::array<RGBQUAD, 257> many{};
    // Counts of 0 and 257 and a null palette are refused and leave the 256 colours as they were.
    prj.SetPalette(many.data(), 0);
    prj.SetPalette(many.data(), 257);
    prj.SetPalette(nullptr, 10);
    EXPECT_EQ(prj.GetPaletteCount(), 256);
    EXPECT_EQ(prj.GetPalette(), before);
    // A count within range is taken.
    prj.SetPalette(many.data(), 10);
    EXPECT_EQ(prj.GetPaletteCount(), 10);

    ProjectDefaults none;
    // Default-built ProjectDefaults: no palette, no name and a range maximum of 100.
    prj.New(none);
    EXPECT_EQ(prj.GetPaletteCount(), 0);
    EXPECT_EQ(prj.GetPaletteName(), "");
    EXPECT_EQ(prj.GetQuvaData().GetRangeMax(), 100.0);
}
} // namespace

namespace {
TEST(ProjectLoad, IrFilesThatAreNoMosaicAreOnlyRead) {
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_prj_mosaic";
    fs::remove_all(dir);
    fs::create_directories(dir);
    CxImage image;
    ASSERT_TRUE(image.Create(4, 3, 8, kFormatIr));
    image.SetThermalValue(1, 1, 25.0);
    const std::string eir = (dir / "WALL.EIR").string();
    // A small IR picture with one thermal value set.
    ASSERT_TRUE(image.Save(eir, kFormatIr)) << image.GetLastError();
    // The bytes are kept to show that adding, saving and loading the project leave the picture's
    // file unchanged.
    const Bytes before = ReadFile(eir);
    Project prj;
    prj.New(ProjectDefaults{});
    ASSERT_TRUE(prj.AddFile(eir));
    ASSERT_TRUE(prj.Save((dir / "p.prj").string()));
    Project back;
    ASSERT_TRUE(back.Load((dir / "p.prj").string()));
    EXPECT_EQ(ReadFile(eir), before);
    fs::remove_all(dir);
}
} // namespace
