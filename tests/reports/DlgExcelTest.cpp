/*
 * Tests the Excel export against a workbook held in memory. TestExcel overrides ActiveImage and
 * ActiveProject so each test chooses the image and project the exporter reads. Each test calls one
 * Write method, then Cells saves the workbook to book.xlsx and reads the cells back with openpyxl
 * through RunPython, comparing value, number format and the four border styles. SetUp replaces the
 * global dllVar with Celsius and a two-decimal format, and TearDown restores the saved copy so
 * later tests see the original settings.
 */
#include "reports/ExcelExport.h"

#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/roi/RoiElem.h"
#include "support/OfficeFixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class TestExcel : public ExcelExport {
public:
    CxImage* image = nullptr;
    Project* project = nullptr;

protected:
    CxImage* ActiveImage() const override { return image; }
    const Project* ActiveProject() const override { return project; }
};

// Fills the image with 25 + 0.5 x, so temperatures change along a row and stay the same down a
// column: a 4-pixel row holds 25, 25.5, 26 and 26.5.
CxImage MakeThermal(std::uint32_t w, std::uint32_t h) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, 25.0 + 0.5 * x);
    TSETUP_DATA setup;
    setup.SetEmissivity(0.95);
    // A memo that looks like a formula, so the export can be seen to write it as text.
    setup.SetMemo("=SUM(A1)");
    // Written as year, month, day; the table shows it as 29/02/2024.
    setup.SetShotDate("240229");
    setup.SetShotTime("235907");
    img.SetTSETUPData(setup);
    // Computed with what the camera recorded, as a camera file reads.
    img.GetQUVAData()->SetEmissivity(0.95);
    return img;
}

// Prints value, type, number format and borders (left top bottom right) of cells.
const char* kReadCells = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for ref in sys.argv[2:]:
    c = ws[ref]; b = c.border
    print(ref, repr(c.value), c.number_format, b.left.style, b.top.style, b.bottom.style, b.right.style)
)";

class DlgExcelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("orx_dlgexcel_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        // Every test changes the global unit settings, so a copy is kept for TearDown.
        m_saved = dllVar;
        dllVar.unit = 0;
        dllVar.format = "%5.2f";
        std::snprintf(dllVar.unitText, sizeof dllVar.unitText, "%s", "°C");
        m_excel.m_bmpPath = Path("quva.bmp");
        m_excel.m_expFolder = m_dir.string();
        m_excel.m_Workbook = std::make_unique<Workbook>();
        // The Write methods add to the workbook's active sheet, so one is made before any test
        // runs.
        m_excel.m_Workbook->AddSheet("IR_0001");
    }
    void TearDown() override {
        dllVar = m_saved;
        fs::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Cells(const std::vector<std::string>& refs) {
        std::string error;
        // The workbook is saved each time Cells is called, so it reads the cells as they stand
        // after the last Write call.
        EXPECT_TRUE(m_excel.m_Workbook->Save(Path("book.xlsx"), error)) << error;
        std::vector<std::string> args{Path("book.xlsx")};
        args.insert(args.end(), refs.begin(), refs.end());
        return RunPython(kReadCells, args);
    }
    fs::path m_dir;
    tag_IRLIB m_saved;
    TestExcel m_excel;
};

TEST_F(DlgExcelTest, PicturesCoverRowsByTheirHeight) {
    CxImage img = MakeThermal(320, 240);
    m_excel.image = &img;
    CxImage photo;
    ASSERT_TRUE(photo.Create(600, 300, 24));
    ASSERT_TRUE(photo.Save(Path("photo.bmp"), kFormatBmp));

    // 240 pixels at 60 dpi are 288 points: 19.2 rows of 15 points, so 20.
    EXPECT_EQ(m_excel.WriteImageSheet(Path("IR_0001.sit"), PicPlain, 0, 0, false), 21);
    // Another file fits 6 x 4 inches: 600 x 300 at 100 dpi, 216 points, 15 rows.
    EXPECT_EQ(m_excel.WriteImageSheet(Path("photo.bmp"), PicWithROIs, 0, 21, false), 37);
    // A visible photograph is asked for but the image holds none, so the row stays at 37.
    EXPECT_EQ(m_excel.WriteImageSheet(Path("IR_0001.sit"), PicVisible, 0, 37, false), 37);
    // A file of a kind the exporter cannot read adds nothing.
    EXPECT_EQ(m_excel.WriteImageSheet(Path("notes.xyz"), PicPlain, 0, 37, false), 37);
    m_excel.image = nullptr;
    // Without an active image the start row comes back unchanged.
    EXPECT_EQ(m_excel.WriteImageSheet(Path("IR_0001.sit"), PicPlain, 0, 5, false), 5);

    EXPECT_EQ(Cells({"A1"}), "A1 'Export by ORX' General None None None None\n");
    // Pairs each picture's anchor row with its height; heights are in EMU, and 12700 EMU make one
    // point.
    const char* read = R"py(
import sys, zipfile, re
x = zipfile.ZipFile(sys.argv[1]).read('xl/drawings/drawing1.xml').decode()
for row, cy in zip(re.findall(r'<xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>(\d+)', x),
                   re.findall(r'<a:ext cx="\d+" cy="(\d+)"', x)):
    print(row, int(cy) / 12700)
)py";
    // Only the two pictures that were written show up, anchored at rows 0 and 21.
    EXPECT_EQ(RunPython(read, {Path("book.xlsx")}), "0 288.0\n21 216.0\n");
}

TEST_F(DlgExcelTest, ImageDataTableAndProjectBlock) {
    CxImage img = MakeThermal(4, 3);
    Project project;
    project.SetName("Job.prj");
    project.SetDate("0012");
    m_excel.image = &img;
    m_excel.project = &project;
    // The image is 4 pixels wide, so the maximum is 26.5 and the values 25, 25.5, 26 and 26.5 have
    // mean 25.75 and standard deviation sqrt(0.3125), about 0.559, shown as 0.56.
    EXPECT_EQ(m_excel.WritePixelSheet(2), 6);
    // Outer edges of the frame are medium and inner ones thin; the project block beside the table
    // has its own frame from F4 to J15.
    EXPECT_EQ(Cells({"A3", "B4", "C4", "B6", "B7", "B8", "C8", "B11", "B12", "B13", "A14", "C14",
                     "G3", "F4", "J4", "J15"}),
              "A3 'Image data' General medium medium medium None\n"
              "B4 4 General thin medium thin thin\n"
              "C4 'pixel' General thin medium thin medium\n"
              "B6 '29/02/2024' General thin thin thin thin\n"
              "B7 '23:59:07' General thin thin thin thin\n"
              "B8 26.5 ####.00 thin thin thin thin\n"
              "C8 '°C' General thin thin thin medium\n"
              "B11 0.56 General thin thin thin thin\n"
              "B12 0.95 General thin thin thin thin\n"
              "B13 '=SUM(A1)' General thin thin thin thin\n"
              "A14 None General medium thin thin thin\n"
              "C14 None General thin thin thin medium\n"
              "G3 'Project: Job.prj' General None medium medium None\n"
              "F4 '0012' General None None thin None\n"
              "J4 None General None None thin medium\n"
              "J15 None General None None medium medium\n");
    // The print area covers both the image table and the project block.
    EXPECT_EQ(
        RunPython(
            "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active.print_area)",
            {Path("book.xlsx")}),
        "['$A$1:$J$15']\n");

    // A picture without temperatures: sizes only, the frame ends four rows down.
    CxImage plain;
    ASSERT_TRUE(plain.Create(8, 2, 24));
    m_excel.image = &plain;
    // A fresh workbook, so the earlier table is not in the way of these cells.
    m_excel.m_Workbook = std::make_unique<Workbook>();
    EXPECT_EQ(m_excel.WritePixelSheet(0), 4);
    // The frame's bottom edge is on row 5 and row 6 is left blank.
    EXPECT_EQ(Cells({"A4", "A5", "A6"}), "A4 None General medium thin thin thin\n"
                                         "A5 None General medium thin medium thin\n"
                                         "A6 None General None None None None\n");
}

TEST_F(DlgExcelTest, InFahrenheitTheDeviationTakesTheScaleButNotTheOffset) {
    CxImage img = MakeThermal(4, 3);
    m_excel.image = &img;
    // The unit number chooses the conversion, and the unit text is written as it is into C8.
    dllVar.unit = 1;
    std::snprintf(dllVar.unitText, sizeof dllVar.unitText, "%s", "°F");
    EXPECT_EQ(m_excel.WritePixelSheet(2), 6);
    // 26.5 °C is 79.7 °F; a deviation of 0.56 °C is 1.01 °F.
    EXPECT_EQ(Cells({"B8", "C8", "B11"}), "B8 79.7 ####.00 thin thin thin thin\n"
                                          "C8 '°F' General thin thin thin medium\n"
                                          "B11 1.01 General thin thin thin thin\n");
}

TEST_F(DlgExcelTest, RoiTableRowsAndFormats) {
    CxImage img = MakeThermal(8, 6);
    m_excel.image = &img;
    // With no ROIs only the start row is given back, plus one.
    EXPECT_EQ(m_excel.WriteROISheet(0), 1);
    for (int kind : {ROI_POINT, ROI_TAREA}) {
        ROI_ELEM roi;
        roi.m_kind = static_cast<std::int16_t>(kind);
        roi.m_points = {POINT{2, 1}, POINT{5, 4}};
        if (kind == ROI_TAREA)
            roi.m_rect = RECT{2, 1, 5, 4};
        roi.m_text.SetText("12");
        ASSERT_GE(img.AddROI(roi), 0);
    }
    m_excel.m_Workbook = std::make_unique<Workbook>();
    // Title, header and one row per ROI: two ROIs from row 0 end at 4.
    EXPECT_EQ(m_excel.WriteROISheet(0), 4);
    // F3 is the point's temperature at x = 2, 25 + 0.5 * 2 = 26; the note "12" is written as a
    // number.
    EXPECT_EQ(Cells({"E1", "E2", "A3", "D3", "E4", "F3", "J4"}),
              "E1 'Region of interest data' General None medium medium None\n"
              "E2 'Type' General thin medium medium thin\n"
              "A3 1 General medium thin thin thin\n"
              "D3 0.95 ###0.00 thin thin thin thin\n"
              "E4 'TEST AREA' ###0.00 thin thin thin thin\n"
              "F3 26 ###0.00 thin thin thin thin\n"
              "J4 12 General thin thin thin medium\n");
}

TEST_F(DlgExcelTest, ProfileTablesNumberSamplesBySegment) {
    CxImage img = MakeThermal(8, 6);
    m_excel.image = &img;
    // With no line ROI the start row comes back unchanged.
    EXPECT_EQ(m_excel.WriteProfileSheet(0, 0), 0); // no line
    ROI_ELEM line;
    line.m_kind = ROI_LINE;
    line.m_points = {POINT{0, 0}, POINT{2, 0}, POINT{5, 0}};
    ASSERT_GE(img.AddROI(line), 0);
    ROI_ELEM* roi = img.GetROI(0, ROI_LINE);
    ASSERT_NE(roi, nullptr);
    // Two segments of 3 and 4 samples, 7 in all; the values are set directly so the table does not
    // depend on sampling along the line.
    roi->m_profile.segments = {{25, 25.5f, 26}, {26, 26.5f, 27, 27.5f}};
    EXPECT_EQ(m_excel.WriteProfileSheet(3, 0), 12);
    // There is only one line, so asking for the second gives back the start row 3.
    EXPECT_EQ(m_excel.WriteProfileSheet(3, 1), 3); // no second line
    // Column B holds the segment number and column C the running sample number: the first sample
    // is 1 of segment 1 and the last is 7 of segment 2, with value 27.5, and row 13 closes the
    // frame.
    EXPECT_EQ(Cells({"F4", "G5", "G6", "B6", "C6", "B12", "C12", "D12", "D13"}),
              "F4 'Profile n.   1' General medium medium medium None\n"
              "G5 2 General thin medium thin thin\n"
              "G6 7 General thin thin thin thin\n"
              "B6 1 General medium thin thin thin\n"
              "C6 1 General thin thin thin thin\n"
              "B12 2 General medium thin thin thin\n"
              "C12 7 General thin thin thin thin\n"
              "D12 27.5 General thin thin thin medium\n"
              "D13 None General thin thin medium medium\n");
}

TEST_F(DlgExcelTest, ThermalDataBecomesItsOwnWorkbook) {
    CxImage img = MakeThermal(320, 240);
    m_excel.image = &img;
    Workbook* before = m_excel.m_Workbook.get();
    // The name is longer than 31 characters, which is Excel's limit for a sheet title.
    m_excel.WriteThermalData("IR_0001_with_a_long_name_over_31");
    ASSERT_NE(m_excel.m_Workbook.get(), before) << m_excel.m_lastError;
    // A data file is written beside the workbook with _Dati.cvs appended to the name.
    EXPECT_TRUE(fs::exists(Path("IR_0001_with_a_long_name_over_31_Dati.cvs")));
    ASSERT_EQ(m_excel.m_strWorkbookFile, Path("IR_0001_with_a_long_name_over_31.xlsx"));
    std::string error;
    ASSERT_TRUE(m_excel.m_Workbook->Save(m_excel.m_strWorkbookFile, error)) << error;
    const char* read = R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, ws.max_column, ws.max_row, ws.print_area, repr(ws['A1'].value), ws['B2'].value, ws['A321'].value)
)py";
    // Columns follow the height and rows the width: no cut at 256 columns.
    EXPECT_EQ(RunPython(read, {m_excel.m_strWorkbookFile}),
              "IR_0001_with_a_long_name_over_3 241 321 ['$A$1:$IG$321'] 'x\\\\y' 25 319\n");

    // Without an image nothing changes.
    m_excel.image = nullptr;
    Workbook* kept = m_excel.m_Workbook.get();
    m_excel.WriteThermalData("other");
    // The workbook pointer stays the same and no file is written.
    EXPECT_EQ(m_excel.m_Workbook.get(), kept);
    EXPECT_FALSE(fs::exists(Path("other.xlsx")));
}

} // namespace
