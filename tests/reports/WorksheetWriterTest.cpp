/*
 * Checks WorksheetWriter in three ways. Cell references are converted both ways. Texts written
 * with SetCellText are saved, and openpyxl, run through a Python script, reads back whether each
 * became a number or stayed a string. The range setters, given two references in either order,
 * reach the cells they name.
 */
#include "reports/WorksheetWriter.h"

#include "platform/office/Workbook.h"
#include "support/OfficeFixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Columns and rows are 0-based here, so column 26 row 0 is "AA1" and column 702 is "AAA1". The
// cases also pin down that a negative column comes out as "A" and a negative row as "0".
TEST(WorksheetWriterTest, CellRefNamesEveryColumn) {
    const struct {
        int col, row;
        const char* ref;
    } cases[] = {
        {0, 0, "A1"},    {25, 9, "Z10"},   {26, 0, "AA1"},      {51, 0, "AZ1"},
        {52, 0, "BA1"},  {255, 3, "IV4"},  {240, 320, "IG321"}, {480, 640, "RM641"},
        {701, 0, "ZZ1"}, {702, 0, "AAA1"}, {703, 1, "AAB2"},    {16383, 0, "XFD1"},
        {-3, 4, "A5"},   {0, -1, "A0"},    {0, -7, "A0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WorksheetWriter::CellRef(c.col, c.row), c.ref);
        int col = -9, row = -9;
        // The round trip is checked only for non-negative input, because "A5" and "A0" from
        // negative input cannot parse back to the values that made them.
        if (c.row >= 0 && c.col >= 0) {
            ASSERT_TRUE(WorksheetWriter::ParseCellRef(c.ref, col, row)) << c.ref;
            EXPECT_EQ(col, c.col);
            EXPECT_EQ(row, c.row);
        }
    }
    int col = 0, row = 0;
    // Rejected references are: empty, letters or digits alone, row 0, a signed row, five letters,
    // letters after the row, and a non-ASCII letter.
    for (const char* bad : {"", "A", "1", "A0", "A-1", "AAAAA1", "A1B", "é1"})
        EXPECT_FALSE(WorksheetWriter::ParseCellRef(bad, col, row)) << bad;
}

// The cases show that plain numbers, with spaces or a sign around them, come back as numbers;
// "25.50" reads as 25.5 and "  -1.5e2 " as -150. A leading apostrophe, a formula, a comma decimal,
// "inf" or a unit keeps the text as a string, with the apostrophe kept, and empty text leaves the
// cell empty.
TEST(WorksheetWriterTest, CellTextsAreStoredAsTypedText) {
    const struct {
        const char* text;
        const char* read; // repr of openpyxl's value
    } cases[] = {
        {"25.50", "25.5"},     {" 320", "320"},
        {"  -1.5e2 ", "-150"}, {"+7", "7"},
        {"'0012", "'0012'"},   {"'=A1", "'=A1'"},
        {"=A1+1", "'=A1+1'"},  {"1,5", "'1,5'"},
        {"inf", "'inf'"},      {"12 pixel", "'12 pixel'"},
        {"°C", "'°C'"},        {"", "None"},
    };
    Workbook wb;
    Worksheet& ws = wb.Sheet(wb.AddSheet("T"));
    std::string expected;
    int row = 0;
    for (const auto& c : cases) {
        // Column 1 is B, which the script reads as openpyxl's 1-based column=2, and row 0 is its
        // row 1.
        WorksheetWriter::SetCellText(ws, 1, row++, c.text);
        expected += std::string(c.read) + "\n";
    }
    const std::string path =
        (fs::temp_directory_path() / ("orx_ww_" + std::to_string(::getpid()) + ".xlsx")).string();
    std::string error;
    ASSERT_TRUE(wb.Save(path, error)) << error;
    const std::string got = RunPython("import sys, openpyxl\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "for r in range(1, int(sys.argv[2]) + 1):\n"
                                      "    v = ws.cell(row=r, column=2).value\n"
                                      "    print(repr(v) if v is not None else None)",
                                      {path, std::to_string(row)});
    // The file is removed before the comparison, so a mismatch still cleans up.
    fs::remove(path);
    EXPECT_EQ(got, expected);
}

TEST(WorksheetWriterTest, RangesByReferenceReachTheCells) {
    Workbook wb;
    Worksheet& ws = wb.Sheet(wb.AddSheet("T"));
    // The corners are given reversed, C3 before A1, and the frame still covers A1:C3 with medium
    // edges on its outside only.
    WorksheetWriter::SetRangeFrame(ws, "C3", "A1", WorksheetWriter::kWeightMedium);
    WorksheetWriter::SetRangeBottomLine(ws, "E2", "J2");
    WorksheetWriter::SetRangeAlign(ws, "B1", "B2", WorksheetWriter::kAlignCenter);
    WorksheetWriter::SetRangeNumberFormat(ws, "B2", "B2", WorksheetWriter::kFormatTable);
    WorksheetWriter::SetRangeGrid(ws, "bad", "B2"); // no cell named: nothing happens
    const Worksheet::Cell* a1 = ws.FindCell(0, 0);
    const Worksheet::Cell* c3 = ws.FindCell(2, 2);
    // FindCell takes the row first, so J2 is row 1, column 9.
    const Worksheet::Cell* j2 = ws.FindCell(1, 9);
    const Worksheet::Cell* b2 = ws.FindCell(1, 1);
    ASSERT_TRUE(a1 && c3 && j2 && b2);
    const auto top = static_cast<int>(BorderEdge::Top), left = static_cast<int>(BorderEdge::Left),
               bottom = static_cast<int>(BorderEdge::Bottom),
               right = static_cast<int>(BorderEdge::Right);
    EXPECT_EQ(a1->style.borders[top], BorderWeight::Medium);
    EXPECT_EQ(a1->style.borders[left], BorderWeight::Medium);
    EXPECT_EQ(a1->style.borders[bottom], BorderWeight::None);
    EXPECT_EQ(c3->style.borders[bottom], BorderWeight::Medium);
    EXPECT_EQ(c3->style.borders[right], BorderWeight::Medium);
    // A bottom line with no weight given comes out thin.
    EXPECT_EQ(j2->style.borders[bottom], BorderWeight::Thin);
    EXPECT_EQ(j2->style.borders[top], BorderWeight::None);
    EXPECT_EQ(b2->style.align, HAlign::Center);
    EXPECT_EQ(b2->style.numberFormat, "###0.00");
    // Number format and alignment add no borders.
    EXPECT_EQ(b2->style.borders[top], BorderWeight::None);
}
