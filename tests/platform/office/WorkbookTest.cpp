/*
 * Builds workbooks through Workbook and Worksheet, saves them as .xlsx and checks most results by
 * reading the saved file back in Python through RunPython, either with openpyxl or by unzipping
 * it. The fixture gives every test its own directory, named from the process id and the test name,
 * and removes it afterwards. The save tests list that directory to check that nothing but the
 * intended files is left. Cells are addressed as zero-based (row, column) pairs. Ranges are given
 * as first row, first column, last row, last column, all inclusive.
 */
#include "platform/office/Workbook.h"

#include "support/FileSizeLimit.h"
#include "support/OfficeFixtures.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

class WorkbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel test processes, and the tests of this
        // suite, from sharing a folder. create_directories throws if it cannot make it.
        m_dir = fs::temp_directory_path() /
                ("orx_xlsx_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    // remove_all also deletes anything a save left behind, so a leftover can only be caught by the
    // directory listings inside the tests.
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(WorkbookTest, SheetNamesAreCutAndMadeUnique) {
    Workbook wb;
    // The long name is 36 characters and the first case keeps its first 31. A duplicate keeps the
    // same 31-character limit with its suffix: 28 characters plus "(2)". The third name differs
    // from the first only in case and still counts as taken, so it gets "(3)".
    const std::string longName = "IR_0001_with_a_rather_long_name_Dati";
    // Slashes, colons, asterisks, question marks, brackets and the apostrophes become underscores,
    // and an empty name becomes "Sheet". The last case shows that the limit counts characters, not
    // UTF-8 bytes: five groups of six characters plus one letter make 31.
    const struct {
        std::string asked, given;
    } cases[] = {
        {longName, "IR_0001_with_a_rather_long_name"},
        {longName, "IR_0001_with_a_rather_long_n(2)"},
        {"ir_0001_WITH_a_rather_long_name", "ir_0001_WITH_a_rather_long_n(3)"},
        {"a/b:c*d?[e]", "a_b_c_d__e_"},
        {"'quoted'", "_quoted_"},
        {"", "Sheet"},
        {"àèìòù_àèìòù_àèìòù_àèìòù_àèìòù_àèìòù", "àèìòù_àèìòù_àèìòù_àèìòù_àèìòù_à"},
    };
    std::string expected;
    for (const auto& c : cases) {
        // AddSheet returns the new sheet's index, which Sheet turns into a reference. expected
        // collects the names in the order they were added, for the read-back.
        EXPECT_EQ(wb.Sheet(wb.AddSheet(c.asked)).Name(), c.given);
        expected += c.given + "\n";
    }
    // Index 5 is the sheet that got "Sheet". Renaming it to the name index 3 already holds goes
    // through the same suffixing. FindSheet matches regardless of case and returns 3.
    wb.RenameSheet(5, "a_b_c_d__e_");
    EXPECT_EQ(wb.Sheet(5).Name(), "a_b_c_d__e_(2)");
    EXPECT_EQ(wb.FindSheet("A_B_C_D__E_"), 3);
    std::string error;
    ASSERT_TRUE(wb.Save(Path("names.xlsx"), error)) << error;
    // "Sheet\n" is 6 characters, so the replace swaps exactly that line for the renamed title
    // before comparing with openpyxl's list.
    expected.replace(expected.find("Sheet\n"), 6, "a_b_c_d__e_(2)\n");
    EXPECT_EQ(RunPython("import sys, openpyxl\n"
                        "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets: print(ws.title)",
                        {Path("names.xlsx")}),
              expected);
}

TEST_F(WorkbookTest, CellsFormatsBordersAndPageSetUpReadBack) {
    Workbook wb;
    Worksheet& ws = wb.Sheet(wb.AddSheet("Data"));
    ws.SetString(0, 0, "Export by ORX");
    ws.SetNumber(1, 1, 25.5);
    ws.SetString(2, 1, "0012");
    ws.SetFormula(3, 1, "=B2*2", 51.0);
    // 1,1,3,1 is B2:B4, so B2, B3 and B4 carry the format while A1 stays General.
    ws.SetNumberFormat(1, 1, 3, 1, "####.00");
    // SetGrid draws every edge inside A2:C3 thin. SetOutline then draws only the outer edge of
    // A2:C4 medium, which overrides the grid on row 2's top and column A's left, as the A2 and B2
    // lines expect.
    ws.SetGrid(1, 0, 2, 2, BorderWeight::Thin);
    ws.SetOutline(1, 0, 3, 2, BorderWeight::Medium);
    ws.SetAlign(1, 2, 3, 3, HAlign::Center);
    // Rows 0 to 12 and columns 0 to 9 inclusive give $A$1:$J$13.
    ws.SetPrintArea(0, 0, 12, 9);
    ws.FitToPages(1, 1);
    std::string error;
    ASSERT_TRUE(wb.Save(Path("cells.xlsx"), error)) << error;

    const char* read = R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in ['A1', 'B2', 'B3', 'B4', 'A2', 'B3', 'C4', 'D3']:
    c = ws[ref]; b = c.border
    print(ref, repr(c.value), c.data_type, c.number_format, c.alignment.horizontal,
          b.left.style, b.top.style, b.bottom.style, b.right.style)
print(ws.print_area, ws.sheet_properties.pageSetUpPr.fitToPage,
      ws.page_setup.fitToWidth, ws.page_setup.fitToHeight)
)py";
    // Each line lists the value, the openpyxl data type, the number format, the alignment, and the
    // left, top, bottom and right border styles. The text "0012" stays a string with its leading
    // zeros.
    EXPECT_EQ(RunPython(read, {Path("cells.xlsx")}),
              "A1 'Export by ORX' s General None None None None None\n"
              "B2 25.5 n ####.00 None thin medium thin thin\n"
              "B3 '0012' s ####.00 None thin thin thin thin\n"
              "B4 '=B2*2' f ####.00 None None None medium None\n"
              "A2 None n General None medium medium thin thin\n"
              "B3 '0012' s ####.00 None thin thin thin thin\n"
              "C4 None n General center None None medium medium\n"
              "D3 None n General center None None None None\n"
              "['$A$1:$J$13'] True None None\n"); // one page wide and tall is the default
    // The computed value of the formula is stored for readers that do not calculate.
    EXPECT_EQ(
        RunPython("import sys, openpyxl\n"
                  "print(openpyxl.load_workbook(sys.argv[1], data_only=True).active['B4'].value)",
                  {Path("cells.xlsx")}),
        "51\n");
}

TEST_F(WorkbookTest, PicturesSitAtTheirCellAtTheirResolution) {
    const std::string bmp = Path("quva.bmp");
    std::ofstream(bmp, std::ios::binary) << MakeBmp(320, 240, 60);
    Workbook wb;
    Worksheet& ws = wb.Sheet(wb.AddSheet("Pictures"));
    PictureInfo info;
    std::string error;
    ASSERT_TRUE(ws.InsertPicture(0, 0, bmp, info, error)) << error;
    // 240 rows at 60 dpi are 4 inches, and 4 × 72 points is 288.
    EXPECT_DOUBLE_EQ(info.HeightPoints(), 288.0);
    // The next picture goes through the same file: the first keeps its bytes.
    std::ofstream(bmp, std::ios::binary) << MakeBmp(600, 240, 100);
    ASSERT_TRUE(ws.InsertPicture(21, 0, bmp, info, error)) << error;
    // A missing file fails without adding a picture, so the count stays at two.
    EXPECT_FALSE(ws.InsertPicture(0, 0, Path("missing.bmp"), info, error));
    EXPECT_EQ(ws.PictureCount(), 2);
    ASSERT_TRUE(wb.Save(Path("pictures.xlsx"), error)) << error;

    // Each anchor gives its top-left cell and its extent in EMU, at 914400 per inch: 4 inches is
    // 3657600 and 6 inches is 5486400.
    const char* read = R"py(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
x = z.read('xl/drawings/drawing1.xml').decode()
for a in re.findall(r'<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>', x, re.S):
    col, row = re.search(r'<xdr:from><xdr:col>(\d+)</xdr:col><xdr:colOff>\d+</xdr:colOff><xdr:row>(\d+)', a).groups()
    cx, cy = re.search(r'<a:ext cx="(\d+)" cy="(\d+)"', a).groups()
    print(row, col, cx, cy)
)py";
    // 320 x 240 at 60 dpi is 5.33 x 4 inches; 600 x 240 at 100 dpi 6 x 2.4 inches.
    EXPECT_EQ(RunPython(read, {Path("pictures.xlsx")}),
              "0 0 4876800 3657600\n21 0 5486400 2194560\n");
}

TEST_F(WorkbookTest, FailedSaveLeavesNoHalfFile) {
    const std::string path = Path("book.xlsx");
    std::ofstream(path) << "old";
    Workbook wb;
    wb.AddSheet("A");
    std::string error;
    fs::create_directory(m_dir / "taken.xlsx");
    // A directory in the way makes the save fail, and the directory itself is neither replaced nor
    // removed.
    EXPECT_FALSE(wb.Save(Path("taken.xlsx"), error));
    EXPECT_TRUE(fs::is_directory(m_dir / "taken.xlsx"));
    // Cells beyond the sheet are dropped, not written as a broken file.
    wb.Sheet(0).SetString(-1, 0, "x");
    wb.Sheet(0).SetString(0, 20000, "x");
    // Saving over the "old" file succeeds even though two cells were set outside the sheet.
    ASSERT_TRUE(wb.Save(path, error)) << error;
    EXPECT_EQ(wb.Sheet(0).FindCell(0, 20000), nullptr);
    // A missing parent folder is not created, so the save fails.
    EXPECT_FALSE(wb.Save(Path("no/such/folder/b.xlsx"), error));
    // After the four saves, only the overwritten book and the blocking directory may remain.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"book.xlsx", "taken.xlsx"}))
        << "no temporary file left";
}

TEST_F(WorkbookTest, SavingOverAFileKeepsItsModeAndAFailedSaveKeepsTheFile) {
    const std::string path = Path("book.xlsx");
    std::ofstream(path) << "old";
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(path, mode);
    Workbook wb;
    wb.Sheet(wb.AddSheet("A")).SetNumber(0, 0, 0.8);
    std::string error;
    ASSERT_TRUE(wb.Save(path, error)) << error;
    // After saving over the file, its permission bits must still be exactly mode. A size above 3
    // bytes shows that the "old" text was replaced.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, mode);
    EXPECT_GT(fs::file_size(path), 3u);

    std::ofstream(path, std::ios::trunc) << "old";
    {
        // The 64-byte FileSizeLimit is in force only inside these braces, and the save must fail
        // under it. The file is read back only after the limit has ended.
        const FileSizeLimit full(64);
        EXPECT_FALSE(wb.Save(path, error));
    }
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
        names.insert(e.path().filename().string());
    // A failed save must leave the earlier content in place and no other file beside it.
    EXPECT_EQ(names, std::set<std::string>{"book.xlsx"});
}

} // namespace
