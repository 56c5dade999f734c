/*
 * Tests reading audit log files into an AuditLog and saving one back out. KindOf classifies a path
 * as Text, Rtf or Other by its last three letters. ReadLogFile replaces the log's content with the
 * file's text, held as runs that each have text, a bold flag and a colour, and SaveLogFile writes
 * the log's plain text. The RtfReader tests call ReadRtfRuns directly with malformed, deeply
 * nested and oversized input, checking that parsing stops where the input breaks and that
 * RtfLimits caps both nesting and text length.
 */
#include "energy/AuditLogFiles.h"
#include "energy/RtfReader.h"

#include "app/core/FormatText.h"
#include "model/AuditDatabaseFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using namespace audit_log_files;
using LogRun = AuditLog::Run;
namespace fs = std::filesystem;

// Binary mode with trunc writes the bytes exactly as given, CR LF included, and replaces any
// earlier content.
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class AuditLogFiles : public audit_test::TempDirTest {};

TEST_F(AuditLogFiles, KindByTheLastThreeLettersInAnyCase) {
    struct Case {
        const char* path;
        Kind kind;
    };
    // Only the last three letters count and no dot is needed, so notxt is Text. tx is too short to
    // be anything, and a.text ends in ext.
    const Case cases[] = {{"a.txt", Kind::Text},   {"A.TXT", Kind::Text}, {"log.Rtf", Kind::Rtf},
                          {"a.text", Kind::Other}, {"notxt", Kind::Text}, {"tx", Kind::Other}};
    for (const Case& c : cases)
        EXPECT_EQ(KindOf(c.path), c.kind) << c.path;
}

TEST_F(AuditLogFiles, TextLinesComeBoldAndBlueAsTheyStand) {
    // A CR LF file, a printf conversion, and a Windows-1252 line.
    Write(dir / "old.TXT", "run %s %d\r\nTemp\xB0 C\r\nlast");
    // The log already holds a red run, yet after the read it holds exactly one run: reading
    // replaces the log's content rather than adding to it.
    AuditLog log;
    log.Append("before\n", false, AuditLog::kRed);
    std::string error;
    ASSERT_TRUE(ReadLogFile((dir / "old.TXT").string(), log, error)) << error;
    ASSERT_EQ(log.Runs().size(), 1u);
    // CR LF becomes LF, the printf conversions stay literal, the single 1252 byte becomes its
    // two-byte UTF-8 form, and two newlines close the text. The whole file is one bold blue run.
    EXPECT_EQ(log.Runs()[0],
              (LogRun{"run %s %d\nTemp\xC2\xB0 C\nlast\n\n", true, AuditLog::kBlue}));

    // A file of kind Other is accepted but adds no text, and it still empties the log.
    Write(dir / "other.text", "ignored");
    ASSERT_TRUE(ReadLogFile((dir / "other.text").string(), log, error));
    EXPECT_TRUE(log.Empty());

    // A failed read also empties the log and fills error.
    log.Append("x", false, 0);
    EXPECT_FALSE(ReadLogFile((dir / "missing.txt").string(), log, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.Empty());
}

TEST_F(AuditLogFiles, RtfKeepsBoldAndColoursAndSavesAsPlainText) {
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green127\\blue0;}"
                            "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 "
                            "\\cf1\\b Errore\\b0\\par\n\\cf2 ok \\'e8 \\u8364?\\tab x\\line "
                            "\\plain fine{\\pict\\pngblip 89504e47}\\par}";
    Write(dir / "log.rtf", rtf);
    AuditLog log;
    std::string error;
    ASSERT_TRUE(ReadLogFile((dir / "log.rtf").string(), log, error)) << error;
    // cf1 selects colour table entry 1 and gives the red run, while cf2 gives dark green. par and
    // line become newlines and tab a tab. plain resets to black and not bold. The picture group
    // adds no text, and the fallback character after the u escape is skipped.
    const std::vector<LogRun> expected = {
        {"Errore", true, AuditLog::kRed},
        {"\n", false, AuditLog::kRed},
        {"ok \xC3\xA8 \xE2\x82\xAC\tx\n", false, AuditLog::kDarkGreen},
        {"fine\n", false, AuditLog::kBlack},
    };
    EXPECT_EQ(log.Runs(), expected);
    // The saved file holds exactly the log's PlainText.
    ASSERT_TRUE(SaveLogFile((dir / "LogORX.txt").string(), log, error)) << error;
    EXPECT_EQ(audit_test::ReadText(dir / "LogORX.txt"), log.PlainText());
    // The save replaces a file whole.
    AuditLog other;
    other.Append("short\n", false, 0);
    ASSERT_TRUE(SaveLogFile((dir / "LogORX.txt").string(), other, error));
    EXPECT_EQ(audit_test::ReadText(dir / "LogORX.txt"), "short\n");
    // A path inside a folder that does not exist fails; no folders are created.
    EXPECT_FALSE(SaveLogFile((dir / "no/such/folder/x.txt").string(), other, error));
}

TEST(RtfReader, BrokenOrHostileInputEndsWhereItBreaks) {
    struct Case {
        const char* what;
        std::string rtf;
        std::string text;
    };
    // Text after the outer group's closing brace is dropped. bin3 takes the next three bytes as
    // data, braces included, and a bin length past the end drops the rest. uc2 makes each u escape
    // skip two fallback characters, so ab is eaten. u-4064 is read as 65536 - 4064 = 61472, which
    // is 0xF020.
    const std::vector<Case> cases = {
        {"not rich text", "hello", ""},
        {"cut in an escape", "{\\rtf1 abc\\'4", "abc"},
        {"bad hex", "{\\rtf1 abc\\'zzdef}", "abc"},
        {"unclosed groups", "{\\rtf1 a{\\b b", "ab"},
        {"text after the document", "{\\rtf1 a}b", "a"},
        {"binary data skipped", "{\\rtf1 a\\bin3 }}}b}", "ab"},
        {"binary length past the end", "{\\rtf1 a\\bin99999 b}", "a"},
        {"unicode skip count", "{\\rtf1\\uc2 \\u233 ab c}", "\xC3\xA9 c"},
        {"negative unicode", "{\\rtf1\\u-4064 ?}", "\xEF\x80\xA0"},
        {"escaped braces", "{\\rtf1 \\{x\\}\\\\}", "{x}\\"},
        {"ignorable destination", "{\\rtf1 a{\\*\\unknown zz{q}}b}", "ab"},
        {"colour index out of range", "{\\rtf1 \\cf99 a}", "a"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const LogRun& r : ReadRtfRuns(c.rtf))
            text += r.text;
        EXPECT_EQ(text, c.text) << c.what;
    }
    // The 100000 opening braces go past the first limit of 50, so parsing stops there and only the
    // text before it, a, survives.
    std::string deep = "{\\rtf1 a";
    for (int i = 0; i < 100000; ++i)
        deep += "{";
    deep += "b";
    std::string text;
    for (const LogRun& r : ReadRtfRuns(deep, RtfLimits{50, 1 << 20}))
        text += r.text;
    EXPECT_EQ(text, "a");
    std::string big = "{\\rtf1 ";
    big += std::string(5000, 'x');
    // The second limit cuts the 5000 characters down to 1000.
    EXPECT_EQ(ReadRtfRuns(big, RtfLimits{50, 1000}).at(0).text.size(), 1000u);
}

TEST(RtfReader, OtherCodePages) {
    // Windows-1251: 0xC0 is Cyrillic A.
    const std::vector<LogRun> runs = ReadRtfRuns("{\\rtf1\\ansi\\ansicpg1251 \\'c0}");
    ASSERT_EQ(runs.size(), 1u);
    // ansicpg chooses the code page used to turn the hex-escaped byte into UTF-8.
    EXPECT_EQ(runs[0].text, "\xD0\x90");
}

} // namespace
