/*
 * Checks reading and writing of 256-entry colour palettes: RIFF files, JASC text files, a raw
 * block at a fixed offset, and a text listing that is only ever written. Each test starts from a
 * marker palette that no file produces, so any entry a load leaves alone shows the marker's
 * colour, and so does the whole palette after a refused load. The fixture gives every test its own
 * folder, collects message boxes into a list while always answering IDOK, and sets English;
 * TearDown restores the old handler and English. Expected byte layouts come from RiffHeader and,
 * in one test, from a Python program run as a separate process.
 */
#include "app/core/PaletteFile.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "resources/EmbeddedStrings.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Palette = std::array<RGBQUAD, 256>;

// Reads in binary mode, so no line-end translation happens and sizes and offsets match the file
// byte for byte.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Each value is cast to a byte; the reserved byte defaults to 0.
RGBQUAD Q(int r, int g, int b, int x = 0) {
    RGBQUAD q;
    q.rgbRed = static_cast<std::uint8_t>(r);
    q.rgbGreen = static_cast<std::uint8_t>(g);
    q.rgbBlue = static_cast<std::uint8_t>(b);
    q.rgbReserved = static_cast<std::uint8_t>(x);
    return q;
}

// A palette no file below produces, to see what a read left alone.
Palette Marker() {
    Palette p;
    for (int i = 0; i < 256; ++i)
        p[i] = Q(7, 7, 7, 7);
    return p;
}

// Builds the 24-byte RIFF palette header: "RIFF", entry bytes plus 20, "PAL data", entry bytes
// plus 8, the bytes 00 03, and the colour count low byte first. For 256 entries of 4 bytes the two
// sizes are 1044 and 1032.
std::string RiffHeader(int count, std::size_t entryBytes) {
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    };
    return "RIFF" + u32(static_cast<std::uint32_t>(entryBytes + 20)) + "PAL data" +
           u32(static_cast<std::uint32_t>(entryBytes + 8)) + std::string("\x00\x03", 2) +
           std::string{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
}

class PaletteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_pal_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The handler keeps every message text in order and answers IDOK, so a load or save that
        // would show a box carries on and the test can compare what it said.
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return IDOK;
        });
        SetThreadUiLanguage(kLangEnglish);
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        SetThreadUiLanguage(kLangEnglish);
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::vector<std::string> messages;
    MessageBoxHandler previous;
};

TEST_F(PaletteFileTest, RiffRoundTripOf256EntriesIsByteExact) {
    Palette in;
    for (int i = 0; i < 256; ++i)
        in[i] = Q(i, 255 - i, (i * 37) & 0xFF, (i * 11) & 0xFF);
    const std::string path = Path("round.pal");
    ASSERT_TRUE(SavePaletteRiff(path, 256, in));

    const std::string bytes = ReadAll(path);
    // 24 header bytes, 256 entries of 4 bytes and 4 trailing zero bytes make 1052.
    ASSERT_EQ(bytes.size(), 24u + 1024u + 4u);
    EXPECT_EQ(bytes.substr(0, 24), RiffHeader(256, 1024));
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 4 * i]), in[i].rgbRed);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 4 * i + 2]), in[i].rgbBlue);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[24 + 4 * i + 3]), in[i].rgbReserved);
    }
    EXPECT_EQ(bytes.substr(24 + 1024), std::string(4, '\0'));

    Palette out = Marker();
    ASSERT_TRUE(LoadPaletteFile(path, 256, out));
    // The load reproduces all four bytes of every entry, including the reserved ones written
    // above.
    EXPECT_EQ(out, in) << "reserved bytes included";
    EXPECT_TRUE(messages.empty());

    // Saving over an existing file replaces it whole.
    ASSERT_TRUE(SavePaletteRiff(path, 2, in));
    // Two entries make 24 + 8 + 4 = 36 bytes. That is shorter than the 1052 before, so nothing of
    // the old file may be left after them.
    EXPECT_EQ(ReadAll(path).size(), 24u + 8u + 4u);
}

TEST_F(PaletteFileTest, RiffWithFewerColoursFillsThemAndSaysSo) {
    std::string entries;
    for (int i = 0; i < 128; ++i)
        entries += std::string{static_cast<char>(i), 1, 2, 3};
    WriteAll(dir / "half.pal", RiffHeader(128, entries.size()) + entries + std::string(4, '\0'));
    Palette p = Marker();
    PaletteDecodeResult detail;
    ASSERT_TRUE(LoadPaletteFile(Path("half.pal"), 256, p, &detail));
    // The load succeeds with the count the file gives and shows one message naming both counts.
    EXPECT_EQ(detail.count, 128);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Palette read: Color number read 128 (need256)");
    EXPECT_EQ(p[127], Q(127, 1, 2, 3));
    EXPECT_EQ(p[128], Q(7, 7, 7, 7)) << "entries beyond the file's count keep their colour";
}

TEST_F(PaletteFileTest, JascLayoutsReadTheSameColours) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The same three colours are laid out four ways, and each layout must give the same entries.
    // The reserved byte stays at the marker's 7 because JASC lines carry only three values, and
    // entry 3 is untouched because the count is 3.
    const std::string oneLine = "JASC-PAL\r\n0100\r\n3\r\n";
    const Case cases[] = {
        {"three per line, CR LF", oneLine + "10 20 30\r\n40 50 60\r\n300 0 255\r\n"},
        {"one per line", "JASC-PAL\n0100\n3\n10\n20\n30\n40\n50\n60\n300\n0\n255\n"},
        {"tabs and blank lines", "JASC-PAL\n\n0100\t3\n10\t20\t30\n\n40 50 60 300 0 255"},
        {"bare signature line", "JASC\n0100\n3\n10 20 30\n40 50 60\n300 0 255\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir / "j.pal", c.text);
        Palette p = Marker();
        PaletteDecodeResult detail;
        messages.clear();
        ASSERT_TRUE(LoadPaletteFile(Path("j.pal"), 3, p, &detail));
        EXPECT_EQ(detail.form, PaletteForm::Jasc);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(p[0], Q(10, 20, 30, 7));
        EXPECT_EQ(p[1], Q(40, 50, 60, 7));
        // 300 - 256 = 44.
        EXPECT_EQ(p[2], Q(44, 0, 255, 7)) << "300 keeps its low byte";
        EXPECT_EQ(p[3], Q(7, 7, 7, 7));
    }
}

TEST_F(PaletteFileTest, TooManyColoursIsRefusedAndLeavesThePalette) {
    // The two files claim 300 and 257 colours, more than the 256 asked for. Each load must fail
    // with TooManyColors, leave the palette as it was and show one message.
    const std::string entries(4 * 300, '\x01');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"riff", RiffHeader(300, entries.size()) + entries},
        {"jasc", "JASC-PAL\n0100\n257\n" + std::string(257, '1')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(dir / "many.pal", c.bytes);
        Palette p = Marker();
        messages.clear();
        PaletteDecodeResult detail;
        EXPECT_FALSE(LoadPaletteFile(Path("many.pal"), 256, p, &detail));
        EXPECT_EQ(detail.code, PaletteStatus::TooManyColors);
        EXPECT_EQ(p, Marker());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Color number > 256");
    }
}

// Files that end too early, are empty or are no file at all are refused with
// "File not found" and leave the palette exactly as it was.
TEST_F(PaletteFileTest, ShortEmptyAndMissingFilesFailWithoutTouchingThePalette) {
    std::string someEntries;
    for (int i = 0; i < 100; ++i)
        someEntries += std::string{1, 2, 3, 4};
    // A folder named like a palette file, used by the last case.
    fs::create_directories(dir / "folder.pal");
    const struct {
        const char* name;
        std::string bytes; // empty: not written
    } cases[] = {
        {"riff shorter than its count", RiffHeader(256, 1024) + someEntries},
        {"riff header cut", RiffHeader(256, 1024).substr(0, 20)},
        {"raw shorter than its block", std::string(kRawPaletteOffset + 1000, '\x05')},
        {"raw of a few bytes", "abc"},
        {"jasc with no tokens", "JASC-PAL\r\n"},
        {"jasc ending before its count", "JASC-PAL\r\n0100\r\n"},
        {"jasc count not a number", "JASC-PAL\r\n0100\r\nmany\r\n1 2 3\r\n"},
        {"jasc with fewer colours than it says", "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n7 8\n"},
        {"jasc colour not a number", "JASC-PAL\n0100\n1\n1 two 3\n"},
        {"missing file", ""},
        {"folder", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the "folder" case reads the directory. Every other case uses bad.pal, which is
        // removed first so the "missing file" case finds nothing.
        const std::string name = std::string(c.name) == "folder" ? "folder.pal" : "bad.pal";
        fs::remove(dir / "bad.pal");
        if (!c.bytes.empty())
            WriteAll(dir / name, c.bytes);
        Palette p = Marker();
        messages.clear();
        PaletteDecodeResult detail;
        EXPECT_FALSE(LoadPaletteFile(Path(name), 256, p, &detail));
        // Every one of these causes is reported as CannotRead with the same "File not found"
        // message.
        EXPECT_EQ(detail.code, PaletteStatus::CannotRead);
        EXPECT_EQ(p, Marker());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "File not found: \n" + Path(name));
    }
}

TEST_F(PaletteFileTest, RawBlockIsReadAtTheSameOffsetEveryTime) {
    // Two raw files with different blocks at 5120 and at 6144: every read, not
    // only the first of the run, takes the block at 5120.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The file holds the block at kRawPaletteOffset, then a second kilobyte with an 'X' at
        // every fourth byte.
        std::string bytes(kRawPaletteOffset + 2 * 1024, '\0');
        for (int i = 0; i < 256; ++i) {
            const std::size_t at = kRawPaletteOffset + 4 * i;
            bytes[at] = static_cast<char>(i);
            bytes[at + 1] = static_cast<char>(round);
            bytes[at + 2] = static_cast<char>(255 - i);
            bytes[at + 3] = 9;
            bytes[at + 1024] = 'X'; // the next kilobyte must never be read
        }
        WriteAll(dir / "raw.pal", bytes);
        Palette p = Marker();
        PaletteDecodeResult detail;
        ASSERT_TRUE(LoadPaletteFile(Path("raw.pal"), 256, p, &detail));
        EXPECT_EQ(detail.form, PaletteForm::Raw);
        // Entry 0 reads (0, round, 255, 9) and entry 255 reads (255, round, 0, 9), so red, green,
        // blue and reserved are taken in that order from the block.
        EXPECT_EQ(p[0], Q(0, round, 255, 9));
        EXPECT_EQ(p[255], Q(255, round, 0, 9));
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PaletteFileTest, TextListingIsWrittenButNeverReadAsAPalette) {
    const Palette in = [] {
        Palette p;
        for (int i = 0; i < 256; ++i)
            p[i] = Q(i, 0, 255, 99);
        return p;
    }();
    ASSERT_TRUE(SavePaletteText(Path("list.txt"), 2, in));
    // A count of 2 lists only the first two entries, each as red,green,blue without the reserved
    // byte, after a "Palette" line and the count, with CR LF line ends.
    EXPECT_EQ(ReadAll(dir / "list.txt"), "Palette\r\n2\r\n0,0,255\r\n1,0,255\r\n");
    // The full listing gets a .pal name, so the loader must tell it from a real palette by its
    // content alone.
    ASSERT_TRUE(SavePaletteText(Path("list.pal"), 256, in));
    Palette p = Marker();
    EXPECT_FALSE(LoadPaletteFile(Path("list.pal"), 256, p))
        << "a listing is neither JASC nor RIFF, and too short for a raw block";
    EXPECT_EQ(p, Marker());
}

TEST_F(PaletteFileTest, WriteFailuresSayErrorSavingAndKeepTheOldFile) {
    Palette p = Marker();
    WriteAll(dir / "old.pal", "old");
    const struct {
        const char* name;
        std::string path;
        int count;
    } cases[] = {
        {"count beyond the array", Path("old.pal"), 257},
        {"negative count", Path("old.pal"), -1},
        {"missing folder", Path("none/p.pal"), 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is tried with both writers, and each must show the same message.
        for (bool text : {false, true}) {
            messages.clear();
            EXPECT_FALSE(text ? SavePaletteText(c.path, c.count, p)
                              : SavePaletteRiff(c.path, c.count, p));
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "Error saving File: \n" + c.path);
        }
    }
    // old.pal keeps its three bytes after every failed save, and a failed save creates no missing
    // folder.
    EXPECT_EQ(ReadAll(dir / "old.pal"), "old");
    EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST_F(PaletteFileTest, MessagesFollowTheInterfaceLanguage) {
    // With Italian set, a missing file and a 10-entry RIFF give their messages in Italian; the
    // short RIFF still loads.
    SetThreadUiLanguage(kLangItalian);
    Palette p = Marker();
    EXPECT_FALSE(LoadPaletteFile(Path("missing.pal"), 256, p));
    std::string entries(4 * 10, '\0');
    WriteAll(dir / "ten.pal", RiffHeader(10, entries.size()) + entries);
    EXPECT_TRUE(LoadPaletteFile(Path("ten.pal"), 256, p));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Impossibile leggere il File: \n" + Path("missing.pal"));
    EXPECT_EQ(messages[1], "Lettura Palette: numero colori letti 10 (richiesti 256)");
}

// Palettes written by Python, not by us.
TEST_F(PaletteFileTest, PalettesWrittenByAnIndependentToolLoad) {
    const std::string jasc = Path("py_jasc.pal");
    const std::string riff = Path("py_riff.pal");
    // Colour i is (i, 255 - i, i*7 mod 256), the same formula the check below uses.
    const std::string colours = "c=[(i,255-i,(i*7)%256) for i in range(256)];";
    const std::string jascCode =
        "import sys;" + colours +
        "open(sys.argv[1],'w',newline='\\r\\n').write('JASC-PAL\\n0100\\n256\\n'+"
        "''.join('%d %d %d\\n'%x for x in c))";
    const std::string riffCode =
        "import sys,struct;" + colours +
        "d=b''.join(bytes(x+(5,)) for x in c);"
        "open(sys.argv[1],'wb').write(b'RIFF'+struct.pack('<I',len(d)+20)+b'PAL data'+"
        "struct.pack('<IHH',len(d)+8,0x300,256)+d+bytes(4))";
    for (const auto& [code, path] : {std::pair{jascCode, jasc}, std::pair{riffCode, riff}}) {
        // Needs python3 at /usr/bin; a failed run stops the test with the program's failure text.
        const ProgramRun run = RunProgram({"/usr/bin/python3", "-c", code, path});
        ASSERT_TRUE(run.Ok()) << "python3: " << run.Failure();
    }
    // The JASC entries keep the marker's reserved 7, and the RIFF entries get the 5 their file
    // holds.
    for (const auto& [path, reserved] : {std::pair{jasc, 7}, std::pair{riff, 5}}) {
        SCOPED_TRACE(path);
        Palette p = Marker();
        ASSERT_TRUE(LoadPaletteFile(path, 256, p));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(p[i], Q(i, 255 - i, (i * 7) % 256, reserved)) << i;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(PaletteFileTest, InstalledPalettesLoad) {
    // The palettes shipped in the source tree's resources folder. Q's reserved byte defaults to 0,
    // so the grey entries must hold 0 there.
    const fs::path folder = fs::path(ORX_SOURCE_DIR) / "resources" / "palettes";
    Palette iron = Marker(), recovery = Marker(), grey = Marker(), rainbow = Marker();
    ASSERT_TRUE(LoadPaletteFile((folder / "iron.pal").string(), 256, iron));
    ASSERT_TRUE(LoadPaletteFile((folder / "palette_01.pal").string(), 256, recovery));
    ASSERT_TRUE(LoadPaletteFile((folder / "grey.pal").string(), 256, grey));
    ASSERT_TRUE(LoadPaletteFile((folder / "rainbow.pal").string(), 256, rainbow));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(recovery, iron) << "the recovery palette is the iron one";
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(grey[i], Q(i, i, i)) << i;
    EXPECT_EQ(iron[0], Q(0, 0, 0));
    EXPECT_EQ(iron[255], Q(255, 255, 255));
    EXPECT_EQ(rainbow[255], Q(255, 0, 0));
}
} // namespace

// ListPaletteFiles returns the names, without extension, of files ending in .pal in any letter
// case. They come in byte order, so "Iron" precedes "a b". A folder named folder.pal, other
// extensions and a missing folder add nothing.
TEST_F(PaletteFileTest, PaletteListHoldsTheTitlesOfPalFilesInNameOrder) {
    for (const char* name : {"rainbow.pal", "Iron.PAL", "notes.txt", "grey.pal.bak", "a b.pal"})
        std::ofstream(dir / name) << "x";
    fs::create_directories(dir / "folder.pal");
    EXPECT_EQ(ListPaletteFiles(dir.string() + "/"),
              (std::vector<std::string>{"Iron", "a b", "rainbow"}));
    EXPECT_TRUE(ListPaletteFiles((dir / "missing").string()).empty());
}
