/*
 * Exercises PalEditorModel against real files in a temporary palette folder. The fixture writes
 * fire.qez, the serialized gradient, and fire.pal, the RIFF palette made from that same gradient,
 * so a fresh load finds the two in agreement. Each test builds a model on the folder, calls Start,
 * Open, MakeNewPalette, Confirm or SaveAs, and then compares the bytes on disk with the model's
 * gradient and palettes. A Boxes object is given the answers to return in order and records the
 * text of each message shown, so the tests can tell when a question or warning appeared.
 */
#include "palette/PalEditorModel.h"

#include "app/core/PaletteFile.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {
// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes through a temporary stream in binary mode, so the bytes land unchanged and the file is
// closed at the end of the statement.
void Spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Turns serialized bytes into a string so they compare directly with the result of Slurp.
std::string Str(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

// A palette folder holding "fire": a linear gradient with one red section and
// the palette it makes, so the pair agrees.
class EditorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep each test's folder apart, and remove_all first
        // clears anything an earlier run left behind.
        root =
            fs::temp_directory_path() /
            ("orx_paleditor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "pal");
        // The trailing slash lets the tests append file names by plain concatenation.
        folder = (root / "pal").string() + "/";
        fire.SetStartPegColour(0xFFFFFF);
        fire.SetEndPegColour(0);
        fire.SetInterpolationMethod(CGradient::Linear);
        fire.AddPeg(0x0000FF, 0.5f);
        Spit(folder + "fire.qez", Str(fire.Serialize()));
        Spit(folder + "fire.pal", EncodePaletteRiff(fire.MakeEntries()));
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    std::string folder;
    CGradient fire;
};
} // namespace

TEST_F(EditorFiles, OpeningByNameLoadsPaletteAndGradient) {
    Boxes boxes;
    PalEditorModel m(folder);
    m.Start("fire");
    EXPECT_EQ(m.Gradient().Serialize(), fire.Serialize());
    EXPECT_EQ(m.Origin(), fire.MakeEntries());
    EXPECT_FALSE(m.Differs());
    EXPECT_TRUE(boxes.texts.empty());
}

// First an unchanged palette, then a changed one with an empty name: Confirm returns true in both,
// asks nothing and leaves both files byte for byte as they were.
TEST_F(EditorFiles, OkWritesOnlyAChangedPaletteWithANameAfterAsking) {
    const std::string pal = Slurp(folder + "fire.pal"), qez = Slurp(folder + "fire.qez");
    {
        Boxes boxes;
        PalEditorModel m(folder);
        m.Start("fire");
        EXPECT_TRUE(m.Confirm("fire"));
        EXPECT_TRUE(boxes.texts.empty()); // unchanged: nothing asked
    }
    {
        Boxes boxes;
        PalEditorModel m(folder);
        m.Start("fire");
        m.Gradient().SetInterpolationMethod(CGradient::FlatEnd);
        m.MakeNewPalette();
        EXPECT_TRUE(m.Confirm("")); // no name: nothing asked
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_EQ(Slurp(folder + "fire.pal"), pal);
    EXPECT_EQ(Slurp(folder + "fire.qez"), qez);

    Boxes boxes({IDYES});
    PalEditorModel m(folder);
    m.Start("fire");
    m.Gradient().SetInterpolationMethod(CGradient::FlatEnd);
    m.MakeNewPalette();
    EXPECT_TRUE(m.Confirm("fire"));
    ASSERT_EQ(boxes.texts, std::vector<std::string>{"Confermi la modifica di fire"});
    EXPECT_EQ(Slurp(folder + "fire.qez"), Str(m.Gradient().Serialize()));
    EXPECT_EQ(Slurp(folder + "fire.pal"), EncodePaletteRiff(m.NewPalette()));
    EXPECT_FALSE(m.Differs());
    // Exactly two entries, so the write leaves no temporary or backup file beside the pair.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// SaveAs outside the palette folder warns once, writes ice.pal with ice.qez beside it and takes
// the name from the file stem. Inside the folder it warns about nothing, and Open on the chosen
// path brings back the same gradient and palette.
TEST_F(EditorFiles, SaveAsWritesBothWhereChosenAndOpenRestoresTheGradient) {
    fs::create_directories(root / "elsewhere");
    const std::string chosen = (root / "elsewhere" / "ice.pal").string();
    PalEditorModel m(folder);
    {
        Boxes boxes;
        m.Start("");
        m.Gradient().AddPeg(0x00FF00, 0.25f);
        m.Gradient().SetQuantization(16);
        m.MakeNewPalette();
        ASSERT_TRUE(m.SaveAs(chosen));
        ASSERT_EQ(boxes.texts.size(), 1u); // another folder: warned
        EXPECT_EQ(boxes.texts[0].rfind("La palette è stata salvata in una directory diversa", 0),
                  0u);
        EXPECT_EQ(m.Name(), "ice");
        EXPECT_EQ(Slurp(chosen), EncodePaletteRiff(m.NewPalette()));
        EXPECT_EQ(Slurp(root / "elsewhere" / "ice.qez"), Str(m.Gradient().Serialize()));
        EXPECT_TRUE(m.Confirm("ice")); // the strips agree now: nothing asked
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    {
        Boxes boxes;
        ASSERT_TRUE(m.SaveAs(folder + "ice.pal")); // the palette folder: no warning
        EXPECT_TRUE(boxes.texts.empty());
    }

    Boxes boxes;
    PalEditorModel other(folder);
    other.Start("");
    ASSERT_TRUE(other.Open(chosen));
    EXPECT_EQ(other.Name(), "ice");
    EXPECT_EQ(other.Gradient().Serialize(), m.Gradient().Serialize());
    EXPECT_EQ(other.Origin(), m.NewPalette());
    EXPECT_FALSE(other.Differs());
    // The listing goes to the palette folder.
    EXPECT_EQ(Slurp(folder + "ice_save.txt"), EncodePaletteText(m.NewPalette()));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EditorFiles, AFailedSecondWriteReplacesNeitherFile) {
    // The palette's place is taken by a folder: its write fails after the
    // gradient's has been made.
    fs::create_directories(root / "blocked" / "fire.pal");
    Spit(root / "blocked" / "fire.qez", "old gradient");
    // There are three answers: one for the folder warning, one for the failure notice and IDYES
    // for the question Confirm asks afterwards.
    Boxes boxes({IDOK, IDOK, IDYES});
    PalEditorModel m(folder);
    m.Start("fire");
    m.Gradient().SetInterpolationMethod(CGradient::FlatStart);
    m.MakeNewPalette();
    const auto origin = m.Origin();
    EXPECT_FALSE(m.SaveAs((root / "blocked" / "fire.pal").string()));
    EXPECT_EQ(Slurp(root / "blocked" / "fire.qez"), "old gradient");
    EXPECT_TRUE(fs::is_directory(root / "blocked" / "fire.pal"));
    // Two entries, the old gradient and the blocking folder, so no partial or temporary file
    // remains.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "blocked"), fs::directory_iterator()), 2);
    EXPECT_EQ(m.Origin(), origin);
    EXPECT_TRUE(m.Differs());
    ASSERT_EQ(boxes.texts.size(), 2u); // other folder, then the failure
    EXPECT_NE(boxes.texts[1].find("fire.pal"), std::string::npos);
    // So OK still asks.
    EXPECT_TRUE(m.Confirm("fire"));
    EXPECT_EQ(boxes.texts.back(), "Confermi la modifica di fire");
}

// Each name with a parent step, a lone dot or a backslash draws one message at Start and a second
// at Confirm, which then returns false.
TEST_F(EditorFiles, UnsafeNamesAreRefusedAndNothingIsReadOrWritten) {
    Spit(root / "evil.pal", EncodePaletteRiff(fire.MakeEntries()));
    for (const char* name : {"../evil", "..", ".", "a\\b"}) {
        Boxes boxes;
        PalEditorModel m(folder);
        m.Start(name);
        EXPECT_EQ(boxes.texts.size(), 1u) << name;
        EXPECT_EQ(m.Origin()[0].rgbRed, 0xFF) << name; // nothing read
        m.Gradient().SetInterpolationMethod(CGradient::FlatEnd);
        m.MakeNewPalette();
        EXPECT_FALSE(m.Confirm(name)) << name;
        EXPECT_EQ(boxes.texts.size(), 2u) << name;
    }
    // The root still holds only pal and evil.pal, and the palette folder only the fire pair, so
    // nothing was written anywhere.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(EditorFiles, ADamagedGradientFileIsReportedAndNotUsed) {
    auto bytes = fire.Serialize();
    // Dropping the last byte damages the gradient file while fire.pal stays valid.
    bytes.resize(bytes.size() - 1);
    Spit(folder + "fire.qez", Str(bytes));
    Boxes boxes;
    PalEditorModel m(folder);
    m.Start("fire");
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The model keeps a default gradient, with no pegs and Cosine interpolation.
    EXPECT_EQ(m.Gradient().PegCount(), 0);
    EXPECT_EQ(m.Gradient().GetInterpolationMethod(), CGradient::Cosine);
    EXPECT_EQ(m.Origin(), fire.MakeEntries()); // the palette itself was fine
}
