/*
 * Tests WordDocument, which opens a .docx or .dotx, replaces placeholder texts with values or
 * pictures, appends page breaks and other templates, and saves. Each test builds its input with
 * WriteDocx and Para, works through WordDocument, then checks Text(), Contains() or the saved file
 * as printed by kReadDocx in Python. Replace matches without regard to case, across runs, and
 * returns how many it replaced, and MarkSearchStart limits searches to what is appended later. A
 * failed Save must leave the target as it was and no extra file.
 */
#include "platform/office/WordDocument.h"

#include "support/FileSizeLimit.h"
#include "support/OfficeFixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

// Paragraph texts, one per line, then "shape <cx> <cy>" per inline picture.
const char* kReadDocx = R"(
import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    t = ''
    for r in p.runs:
        for c in r._r:
            if c.tag == qn('w:t'): t += c.text or ''
            elif c.tag == qn('w:br'): t += '|page|' if c.get(qn('w:type')) == 'page' else '|br|'
    print(t)
for s in d.inline_shapes:
    print('shape', s.width, s.height)
)";

class WordDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so concurrent runs and tests do
        // not share it; TearDown removes it with everything in it.
        m_dir = fs::temp_directory_path() /
                ("orx_word_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    fs::path m_dir;
};

TEST_F(WordDocumentTest, ReplacesTextSplitAcrossRunsIgnoringCase) {
    struct Case {
        std::vector<std::string> runs;
        std::string find, value;
        bool all;
        std::string expected;
        int count;
    };
    // Cases: a placeholder in three runs; two matches with different case; all = false stopping
    // after the first; an empty value across runs; a value holding the placeholder, counted once;
    // CR LF turned into line breaks, read back as |br|; and no match, count 0.
    const Case cases[] = {
        {{"[QUVA_", "DX", "]"}, "[QUVA_DX]", "320", true, "320", 1},
        {{"a [quva_dx] b [QUVA_DX]"}, "[QUVA_DX]", " 240", true, "a  240 b  240", 2},
        {{"[QUVA_DX][QUVA_DX]"}, "[QUVA_DX]", "1", false, "1[QUVA_DX]", 1},
        {{"x[Q", "UVA_D", "X]y"}, "[QUVA_DX]", "", true, "xy", 1},
        // A value holding the placeholder is put once, not again and again.
        {{"[QUVA_DX]"}, "[QUVA_DX]", "<[QUVA_DX]&>", true, "<[QUVA_DX]&>", 1},
        {{"[QUVA_NOTE]"}, "[QUVA_NOTE]", "one\r\ntwo\r\n", true, "one|br|two|br|", 1},
        {{"nothing here"}, "[QUVA_DX]", "1", true, "nothing here", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string in = Path("in.docx");
        ASSERT_TRUE(WriteDocx(in, Para(c.runs)));
        WordDocument doc;
        std::string error;
        ASSERT_TRUE(doc.Open(in, error)) << error;
        EXPECT_EQ(doc.Replace(c.find, c.value, c.all), c.count);
        ASSERT_TRUE(doc.Save(Path("out.docx"), error)) << error;
        // kReadDocx prints each paragraph on a line, so one paragraph gives its text plus a
        // newline.
        EXPECT_EQ(RunPython(kReadDocx, {Path("out.docx")}), c.expected + "\n");
    }
}

TEST_F(WordDocumentTest, ReplacesOnlyTheFirstOccurrenceInTheDocument) {
    const std::string in = Path("in.docx");
    ASSERT_TRUE(WriteDocx(in, Para({"[R_N]"}) + "<w:tbl><w:tr><w:tc>" + Para({"[R_", "N]"}) +
                                  "</w:tc></w:tr></w:tbl>"));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(in, error)) << error;
    // The body paragraph comes before the table cell, so the lower-case search takes it first and
    // leaves the split copy in the cell.
    EXPECT_EQ(doc.Replace("[r_n]", "   1", false), 1);
    // Text() gives each paragraph, the table cell's included, on a line of its own.
    EXPECT_EQ(doc.Text(), "   1\n[R_N]\n");
    EXPECT_TRUE(doc.Contains("[R_N]"));
    EXPECT_EQ(doc.Replace("[R_N]", "   2", false), 1);
    EXPECT_FALSE(doc.Contains("[R_N]"));
}

TEST_F(WordDocumentTest, AMarkKeepsSearchesToWhatIsAppendedAfterIt) {
    const std::string first = Path("first.docx"), page = Path("page.dotx");
    ASSERT_TRUE(WriteDocx(first, Para({"[X] one"})));
    ASSERT_TRUE(WriteDocx(page,
                          Para({"[X] two"}) + "<w:tbl><w:tr><w:tc>" + Para({"[X] three"}) +
                              "</w:tc></w:tr></w:tbl>",
                          true));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(first, error)) << error;
    // The mark is set before the break and page are appended, so only their paragraphs are
    // searched.
    doc.MarkSearchStart();
    doc.AppendPageBreak();
    ASSERT_TRUE(doc.AppendDocument(page, error)) << error;
    EXPECT_EQ(doc.Replace("[X]", "2", false), 1);
    // Count 1: "[X] one" lies before the mark and the first appended match is already gone.
    EXPECT_EQ(doc.Replace("[X]", "3", true), 1);
    EXPECT_FALSE(doc.Contains("[X]"));
    EXPECT_EQ(doc.Text(), "[X] one\n\n\n2 two\n3 three\n"); // the break is a line of its own
    doc.ClearSearchStart();
    // Clearing the mark brings the first paragraph back into reach.
    EXPECT_TRUE(doc.Contains("[X]"));
    EXPECT_EQ(doc.Replace("[X]", "1", true), 1);
}

// Searches keep the paragraphs' texts between calls: each change must show.
TEST_F(WordDocumentTest, SearchesSeeWhatEarlierChangesMade) {
    const std::string first = Path("first.docx"), page = Path("page.dotx");
    ASSERT_TRUE(WriteDocx(first, Para({"[A] [QUVA_IMAGE] [B]"})));
    ASSERT_TRUE(WriteDocx(page, Para({"[C]"}), true));
    const std::string bmp = WriteFile("quva.bmp", MakeBmp(10, 10, 0));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(first, error)) << error;
    EXPECT_FALSE(doc.Contains("[C]"));
    // A value brings a text to find, split over two lines.
    EXPECT_EQ(doc.Replace("[A]", "[Y]\r\n[Z]", true), 1);
    // The value's new lines are searchable at once: [Z] here and [Y] next are both found.
    EXPECT_EQ(doc.Replace("[Z]", "z", true), 1);
    EXPECT_EQ(doc.Replace("[Y]", "y", true), 1);
    ASSERT_TRUE(doc.ReplaceWithPicture("[QUVA_IMAGE]", bmp, error)) << error;
    EXPECT_FALSE(doc.Contains("[QUVA_IMAGE]"));
    EXPECT_EQ(doc.Replace("[B]", "b", true), 1);
    // Pages appended after the texts were first read.
    doc.AppendPageBreak();
    ASSERT_TRUE(doc.AppendDocument(page, error)) << error;
    ASSERT_TRUE(doc.AppendDocument(page, error)) << error;
    EXPECT_EQ(doc.Replace("[C]", "c", false), 1);
    EXPECT_EQ(doc.Replace("[C]", "d", true), 1);
    // "z  b" keeps the two spaces around the place the picture took; each appended copy of [C]
    // took one value, c from the all = false call and d from the next.
    EXPECT_EQ(doc.Text(), "y\nz  b\n\n\nc\nd\n"); // the break is a line of its own
}

TEST_F(WordDocumentTest, PictureTakesThePlaceholderAtItsResolution) {
    const std::string in = Path("in.dotx");
    // One placeholder is split over runs inside text, the other is a paragraph of its own.
    ASSERT_TRUE(
        WriteDocx(in, Para({"before [QUVA_", "IMAGE] after"}) + Para({"[QUVA_IMAGE]"}), true));
    // 240 pixels high at 60 dpi: four inches.
    const std::string bmp = WriteFile("quva.bmp", MakeBmp(320, 240, 60));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(in, error)) << error;
    ASSERT_TRUE(doc.ReplaceWithPicture("[quva_image]", bmp, error)) << error;
    // The picture is kept, so the file may be rewritten for the next one.
    WriteFile("quva.bmp", MakeBmp(100, 100, 0));
    ASSERT_TRUE(doc.ReplaceWithPicture("[QUVA_IMAGE]", bmp, error)) << error;
    // No placeholder is left, so a third picture is refused.
    EXPECT_FALSE(doc.ReplaceWithPicture("[QUVA_IMAGE]", bmp, error));
    ASSERT_TRUE(doc.Save(Path("out.docx"), error)) << error;
    // 914400 EMU an inch; 100 pixels at no resolution count 96 dpi.
    EXPECT_EQ(RunPython(kReadDocx, {Path("out.docx")}),
              "before  after\n\nshape 4876800 3657600\nshape 952500 952500\n");
}

TEST_F(WordDocumentTest, PictureOfAnUnreadableFileLeavesThePlaceholder) {
    const std::string in = Path("in.docx");
    ASSERT_TRUE(WriteDocx(in, Para({"[QUVA_IMAGE]"})));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(in, error)) << error;
    const std::string junk = WriteFile("junk.bmp", "BMxx");
    // A four-byte file starting with BM and a missing file both fail.
    EXPECT_FALSE(doc.ReplaceWithPicture("[QUVA_IMAGE]", junk, error));
    EXPECT_FALSE(doc.ReplaceWithPicture("[QUVA_IMAGE]", Path("missing.bmp"), error));
    EXPECT_TRUE(doc.Contains("[QUVA_IMAGE]"));
}

TEST_F(WordDocumentTest, AppendsTemplatesWithTheirPicturesAfterPageBreaks) {
    // The length is given because the bytes hold NUL characters that would otherwise end the
    // string early; the check below expects all 45.
    const std::string png(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03\x08\x02\0\0\0\0\0\0\0"
        "\0\0\0\0IEND\xae\x42\x60\x82",
        45);
    // The drawing's blip refers to rId7, which rel maps to media/logo.png, the part added with the
    // png bytes.
    const std::string picture =
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/>"
        "<wp:docPr id=\"1\" name=\"p\"/><a:graphic "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
        "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
        "<pic:cNvPr id=\"1\" name=\"logo.png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        "<a:blip r:embed=\"rId7\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData>"
        "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
    const std::string rel = "<Relationship Id=\"rId7\" "
                            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/image\" Target=\"media/logo.png\"/>";
    const std::string cover = Path("cover.dotx");
    const std::string section = Path("section.dotx");
    ASSERT_TRUE(WriteDocx(cover, Para({"[QUVA_WORK]"}), true));
    ASSERT_TRUE(WriteDocx(section, picture + Para({"[QUVA_FNAME]"}), true,
                          {{"word/media/logo.png", png}}, rel));

    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(cover, error)) << error;
    // Each pass adds a break and a fresh copy of the section; its placeholder is the only one not
    // yet replaced, so the count is 1 each time.
    for (const char* name : {"a.bmt", "b.bmt"}) {
        doc.AppendPageBreak();
        ASSERT_TRUE(doc.AppendDocument(section, error)) << error;
        EXPECT_EQ(doc.Replace("[QUVA_FNAME]", name, true), 1);
    }
    EXPECT_EQ(doc.Replace("[QUVA_WORK]", "Job.prj", true), 1);
    EXPECT_FALSE(doc.AppendDocument(Path("missing.dotx"), error));
    const std::string out = Path("report.docx");
    ASSERT_TRUE(doc.Save(out, error)) << error;

    // Each copy's picture refers to a part of its own holding the same bytes.
    const char* check = R"(
import sys, docx
d = docx.Document(sys.argv[1])
part = d.part
blobs = [part.related_parts[s._inline.graphic.graphicData.pic.blipFill.blip.embed].blob
         for s in d.inline_shapes]
print(len(blobs), len(set(s._inline.graphic.graphicData.pic.blipFill.blip.embed
                           for s in d.inline_shapes)), all(len(b) == 45 for b in blobs))
)";
    // Each page break reads as |page|; the empty line after it is the picture's paragraph, which
    // has no text.
    EXPECT_EQ(RunPython(kReadDocx, {out}),
              "Job.prj\n|page|\n\na.bmt\n|page|\n\nb.bmt\nshape 914400 914400\n"
              "shape 914400 914400\n");
    // Two pictures, two distinct relationship ids, each part holding 45 bytes: each appended copy
    // got a part of its own.
    EXPECT_EQ(RunPython(check, {out}), "2 2 True\n");
}

TEST_F(WordDocumentTest, FailedSaveLeavesNoHalfFile) {
    const std::string in = Path("in.docx");
    ASSERT_TRUE(WriteDocx(in, Para({"[QUVA_DX]"})));
    WordDocument doc;
    std::string error;
    EXPECT_FALSE(doc.Save(in, error)); // nothing open
    ASSERT_TRUE(doc.Open(in, error)) << error;
    doc.Replace("[QUVA_DX]", "1", true);
    // A folder in the way cannot be replaced by the document.
    fs::create_directory(m_dir / "taken.docx");
    // The folder stays a folder, and the save into a missing folder fails as well.
    EXPECT_FALSE(doc.Save(Path("taken.docx"), error));
    EXPECT_TRUE(fs::is_directory(m_dir / "taken.docx"));
    EXPECT_FALSE(doc.Save(Path("no/such/folder/out.docx"), error));
    std::set<std::string> names;
    // Only the two names made by the test may remain, so neither failed save left a temporary file
    // behind.
    for (const auto& e : fs::directory_iterator(m_dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"in.docx", "taken.docx"})) << "no temporary file left";
    // A file that is no package is refused, not taken as an empty document.
    WordDocument bad;
    EXPECT_FALSE(bad.Open(WriteFile("bad.docx", "not a zip"), error));
    EXPECT_FALSE(bad.Open(Path("missing.docx"), error));
    EXPECT_FALSE(bad.IsOpen());
}

TEST_F(WordDocumentTest, SavingOverAFileKeepsItsModeAndAFailedSaveKeepsTheFile) {
    const std::string in = Path("in.docx");
    ASSERT_TRUE(WriteDocx(in, Para({"[QUVA_DX]"})));
    WordDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(in, error)) << error;
    doc.Replace("[QUVA_DX]", "12.5", true);
    const std::string out = WriteFile("report.docx", "old");
    // Owner read-write and group read; the save over the file must keep exactly these bits,
    // compared through perms::all.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(doc.Save(out, error)) << error;
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(RunPython(kReadDocx, {out}), "12.5\n");

    // The successful save replaced the content, so "old" is written again before the failing save.
    WriteFile("report.docx", "old");
    {
        // While full exists the save must fail, and the file must still hold "old" with no extra
        // file beside it.
        const FileSizeLimit full(64);
        EXPECT_FALSE(doc.Save(out, error));
    }
    std::ifstream kept(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"in.docx", "report.docx"}));
}

} // namespace
