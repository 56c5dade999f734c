/*
 * Tests the energy-audit Word and Excel reports, together with the dialogs and windows that start
 * them. Fixtures write synthetic wall shots with named test areas into a temporary folder and add
 * them to the application's project; TestAreaProcessing then fills theApp.m_orxGrids with the
 * results the reports read. QuietWord and QuietExcel override the status, progress, log and viewer
 * hooks, so each run records what it would show instead of showing it. Outputs are read back with
 * Python scripts using python-docx and openpyxl and compared as text. The dialog tests answer
 * modal dialogs through DialogAnswerer and inspect controls by their numeric IDs.
 */
#include "energy/AuditExcelExport.h"
#include "energy/AuditWordReport.h"
#include "energy/CDlgOrxDB.h"
#include "energy/DlgOrxExcel.h"
#include "energy/DlgOrxWord.h"
#include "energy/TestAreaProcessing.h"

#include "AuditFixture.h"
#include "AuditWindows.h"
#include "app/core/TickStep.h"
#include "energy/model/orxGrid.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "support/DialogAnswerer.h"
#include "support/FakeDesktop.h"
#include "support/MessageBoxes.h"
#include "support/OfficeFixtures.h"
#include "support/QtApp.h"
#include "support/ReportPictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
using namespace audit_run_test;

// Records every status line, progress value, log line and shown path. RememberTemplate does
// nothing, so runs store no template choice.
class QuietWord : public AuditWordReport {
public:
    std::vector<std::string> status, log, shown;
    std::vector<int> progress;
    CxImage* image = nullptr; // when set, the run's image

protected:
    void SetStatus(const std::string& text) override { status.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    bool ShowReport(const std::string& path, std::string&) override {
        shown.push_back(path);
        return true;
    }
    void RememberTemplate(int, const std::string&) override {}
    void WriteLog(const std::string& text) override { log.push_back(text); }
    // When image is set it stands in for the active document's image, which lets InsertImg be
    // driven on a chosen CxImage; otherwise the base class decides.
    CxImage* ActiveImage() const override { return image ? image : AuditWordReport::ActiveImage(); }
};

// Records the same hooks for Excel. noViewer makes ShowWorkbook fail as if no program could open
// the file.
class QuietExcel : public AuditExcelExport {
public:
    std::vector<std::string> status, shown;
    std::vector<int> progress;
    bool noViewer = false; // as on a machine with no program for the workbook

protected:
    void SetStatus(const std::string& text) override { status.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void WriteLog(const std::string&) override {}
    // The failing branch fills error and returns false. The export then still counts as complete
    // and shows a box naming where the workbook was saved.
    bool ShowWorkbook(const std::string& path, std::string& error) override {
        if (noViewer) {
            error = "no program is registered for " + path;
            return false;
        }
        shown.push_back(path);
        return true;
    }
};

// Reads a file's bytes whole, so a test can prove an earlier output was left untouched.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts occurrences of what, overlapping ones included, because each search restarts one
// character after the last hit.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Paragraphs joined by "|", then the number of pictures.
const char* kReadDoc = R"(
import sys, docx
d = docx.Document(sys.argv[1])
print('|'.join(p.text for p in d.paragraphs if p.text.strip()))
print(len(d.inline_shapes))
)";

// Each sheet's name and A1; the rows under the results header; the ROI
// sheets' mean temperatures.
const char* kReadBook = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
def text(v):
    return '' if v is None else (f'{v:g}' if isinstance(v, float) else str(v))
for ws in wb.worksheets:
    print(ws.title, ws['A1'].value)
    if ws.title.endswith('_ORX'):
        head = next(r for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value == 'TA')
        for r in range(head + 1, ws.max_row + 1):
            print(' ', ';'.join(text(ws.cell(r, c).value) for c in range(1, 12)))
    if ws.title.endswith('_ROI'):
        head = next(r for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value == 'N.')
        means = (text(ws.cell(r, 6).value) for r in range(head + 1, ws.max_row + 1))
        print('  TMed', ' '.join(m for m in means if m))
)";

// Builds a RECT from an origin and a size; right and bottom are x + w and y + h.
RECT Rect(long x, long y, long w, long h) {
    return RECT{x, y, x + w, y + h};
}

// Adds a point and a line ROI to a shot written with its test areas.
void AddPointAndLine(const fs::path& path) {
    CxImage img;
    ASSERT_TRUE(img.Load(path.string()));
    ASSERT_TRUE(img.LoadZYK(path.string(), true));
    POINT p{50, 40};
    // AddROI(1, &p) adds a single point, while the line ROI is built as an ROI_ELEM with two end
    // points and a name.
    ASSERT_GE(img.AddROI(1, &p), 0);
    ROI_ELEM line;
    line.m_kind = ROI_LINE;
    line.m_points = {POINT{40, 30}, POINT{60, 45}};
    line.m_text.SetText("profile");
    ASSERT_GE(img.AddROI(line), 0);
    // Only the analysis file is saved, so the .eir image itself stays as written.
    ASSERT_TRUE(img.SaveZYK(path.string()));
}

// The shot as its camera recorded it, at 0.95, after the user set the image's
// emissivity to 0.80 and saved it.
void EmissivitySetAfterTheShot(const fs::path& path) {
    CxImage img;
    ASSERT_TRUE(img.Load(path.string()));
    ASSERT_TRUE(img.LoadZYK(path.string(), true));
    // Takes the image's setup record when it has one, or a default one otherwise, and sets the
    // camera emissivity to 0.95.
    TSETUP_DATA setup = img.GetTSETUPData() ? *img.GetTSETUPData() : TSETUP_DATA{};
    setup.SetEmissivity(0.95);
    img.SetTSETUPData(setup);
    // MakeTempC recomputes the temperatures at 0.80 against the current background temperature.
    // The stored values now belong to 0.80 while the setup record still says 0.95, and the reports
    // must show 0.80.
    ASSERT_TRUE(img.MakeTempC(0.80, img.GetTBackGround())) << img.GetLastError();
    ASSERT_TRUE(img.Save(path.string(), kFormatIr)) << img.GetLastError();
    ASSERT_TRUE(img.SaveZYK(path.string())) << img.GetLastError();
}

// [E2]'s worked pair on wall 1, processed: "TA1" on both sides, "TA2" outside
// only, and on the inside "ta1" (a name differing in case) before "TA1" and
// "TA9" without a partner.
class AuditReports : public AuditRun {
protected:
    void SetUp() override {
        AuditRun::SetUp();
        // The display unit and its text are global, and the Fahrenheit test changes both, so SetUp
        // saves them and TearDown puts them back.
        savedUnit = dllVar.unit;
        std::copy(std::begin(dllVar.unitText), std::end(dllVar.unitText), savedUnitText);
    }
    void TearDown() override {
        dllVar.unit = savedUnit;
        std::copy(std::begin(savedUnitText), std::end(savedUnitText), dllVar.unitText);
        AuditRun::TearDown();
    }
    // Builds the processed pair. The outside shot has TA1 and TA2 plus a point and a line ROI, the
    // inside shot of wall 1 has three areas, and wall 1 is north with U 0.5 over 20. Test-area
    // processing and the summary then run, giving two grids, the first valid.
    void Processed() {
        Add(OutsideWall("out.eir", {{"TA1", Rect(0, 0, 40, 20)}, {"TA2", Rect(0, 25, 30, 15)}}));
        AddPointAndLine(dir / "out.eir");
        Add(InsideWall("in.eir", 1,
                       {{"ta1", Rect(0, 25, 30, 15)},
                        {"TA1", Rect(0, 0, 40, 22)},
                        {"TA9", Rect(40, 0, 20, 10)}}));
        theApp.m_Pareti = {Wall(1, "north", 0.5, 20)};
        AuditLog log;
        TestAreaProcessing run(&log);
        run.ProcessTestAreas();
        run.ProcessSummary(false);
        ASSERT_EQ(theApp.m_orxGrids.size(), 2u);
        ASSERT_EQ(theApp.m_orxGrids[0].m_data.Status, orxGrid::kValid);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    Boxes boxes;
    int savedUnit = 0;
    // Sized from dllVar.unitText itself, so both copies always cover the whole array.
    char savedUnitText[sizeof dllVar.unitText] = {};
};

// --- Excel ---------------------------------------------------------------

class AuditExcel : public AuditReports {
protected:
    void SetUp() override {
        AuditReports::SetUp();
        // The workbook and its picture file go into the test folder.
        excel.m_xlsPath = Path("orx.xlsx");
        excel.m_bmpPath = Path("orx.bmp");
    }
    // Adds a file to the export list, already checked, labelled by its own name.
    void Check(const std::string& name) { excel.AddFile(Path(name), name, true); }
    std::string Read() { return RunPython(kReadBook, {excel.m_xlsPath}); }
    QuietExcel excel;
};

TEST_F(AuditExcel, ResultsSheetsAndEveryCheckedFilesSheets) {
    Processed();
    CxImage photo;
    ASSERT_TRUE(photo.Create(32, 24, 24));
    ASSERT_TRUE(photo.Save(Path("photo.png"), kFormatPng));
    // Not an image; the export must skip it and name it in the status.
    std::ofstream(dir / "broken.eir") << "not an image";
    for (const char* f : {"out.eir", "photo.png", "broken.eir", "in.eir"})
        Check(f);
    // All three sheet kinds: the image sheet, the _ROI sheet and the _ORX results sheet.
    excel.m_bKind[ExcelExport::KindImage] = true;
    excel.m_bKind[ExcelExport::KindRoi] = true;
    excel.m_bKind[ExcelExport::KindData] = true;
    // A Fahrenheit display: the ROI sheet converts, the results stay as stored.
    dllVar.unit = 1;
    std::strcpy(dllVar.unitText, "°F");
    ASSERT_TRUE(excel.Export());

    // The expected TA1 row rounds the areas to two decimals, and Hc and Ugrid to three, as %g
    // prints the cells. 20;17;5;2 are the inside air, inside wall, outside wall and outside air
    // temperatures from the two fixtures.
    const orxGridData& ta1 = theApp.m_orxGrids[0].m_data;
    char ta1Row[256];
    std::snprintf(ta1Row, sizeof ta1Row, "TA1;1;%g;%g;20;17;5;2;%g;%g;Valid process",
                  std::round(ta1.AreaOut * 100) / 100, std::round(ta1.AreaIn * 100) / 100,
                  std::round(ta1.Hc * 1000) / 1000, std::round(ta1.Ugrid * 1000) / 1000);
    // Sheets in the order made, an unopenable file left out, the picture file
    // only its image sheet; point and line ROIs have no row, ROIs without a
    // result an empty one, and the table's frame takes one row more.
    EXPECT_EQ(Read(), "out Export by ORX\n"
                      "out_ROI Export by ORX\n"
                      "  TMed 41 41 41 41\n"
                      "out_ORX Export by ORX\n"
                      "  " +
                          std::string(ta1Row) +
                          "\n"
                          "  TA2;0;0.04;0;0;0;5;2;0;0;Not process\n"
                          "  ;;;;;;;;;;\n"
                          "photo Export by ORX\n"
                          "in Export by ORX\n"
                          "in_ROI Export by ORX\n"
                          "  TMed 62.6 62.6 62.6\n"
                          "in_ORX Export by ORX\n"
                          "  ;;;;;;;;;;\n"
                          "  " +
                          std::string(ta1Row) +
                          "\n"
                          "  ;;;;;;;;;;\n"
                          "  ;;;;;;;;;;\n");
    // Three of the four files are exported; the broken one is counted and named.
    EXPECT_EQ(excel.status.back(), "Export complete 3/4 - 1 file left out: broken.eir");
    EXPECT_EQ(excel.shown, std::vector<std::string>{excel.m_xlsPath});
    // Every reported percentage stays between 0 and 100.
    for (int p : excel.progress)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

TEST_F(AuditExcel, AWorkbookNothingCanShowIsNamedInFull) {
    Add(OutsideWall("w.eir", {{"A", Rect(0, 0, 30, 15)}}));
    Check("w.eir");
    excel.m_bKind[ExcelExport::KindImage] = true;
    // The workbook is still written and the run counts as complete; only the message box tells
    // where it was saved.
    excel.noViewer = true;
    ASSERT_TRUE(excel.Export());
    EXPECT_EQ(excel.status.back(), "Export complete 1/1");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No program on this computer is registered "
                                                    "to open the file. It is saved as:\n" +
                                                    Path("orx.xlsx")});
}

TEST_F(AuditExcel, BaseNamesEqualButForCaseKeepSheetsOfTheirOwn) {
    Add(OutsideWall("Wall.eir", {{"upper", Rect(0, 0, 30, 15)}}));
    // Wall.eir and wall.eir differ only in case. The second gets a _2 sheet, so each keeps its own
    // rows.
    Add(OutsideWall("wall.eir", {{"lower", Rect(0, 20, 30, 15)}}));
    AuditLog log;
    // Processing alone fills the grids; the results sheet needs no summary.
    TestAreaProcessing(&log).ProcessTestAreas();
    Check("Wall.eir");
    Check("wall.eir");
    excel.m_bKind[ExcelExport::KindData] = true;
    ASSERT_TRUE(excel.Export());
    const std::string text = Read();
    // The first file's sheet keeps the plain name.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Wall_ORX Export by ORX");
    EXPECT_NE(text.find("Wall_ORX Export by ORX\n  upper;"), std::string::npos) << text;
    EXPECT_NE(text.find("wall_2_ORX Export by ORX\n  lower;"), std::string::npos) << text;
}

TEST_F(AuditExcel, NothingWrittenKeepsThePreviousWorkbook) {
    std::ofstream(excel.m_xlsPath) << "previous workbook";
    std::ofstream(dir / "broken.eir") << "not an image";
    Check("broken.eir");
    excel.m_bKind[ExcelExport::KindImage] = true;
    // Only an unopenable file is checked, so nothing is written and the earlier workbook stays
    // byte for byte.
    EXPECT_FALSE(excel.Export());
    EXPECT_EQ(Bytes(excel.m_xlsPath), "previous workbook");

    // A workbook that cannot be written is said so, and never "complete".
    Add(OutsideWall("w.eir", {{"A", Rect(0, 0, 30, 15)}}));
    excel.ClearFiles();
    Check("w.eir");
    // A workbook path in a folder that does not exist makes the save fail.
    excel.m_xlsPath = Path("missing/orx.xlsx");
    boxes.texts.clear();
    EXPECT_FALSE(excel.Export());
    // Exactly one box, saying that the workbook was not created.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Workbook not created"), std::string::npos) << boxes.texts[0];
    for (const std::string& s : excel.status)
        EXPECT_EQ(s.find("Export complete"), std::string::npos) << s;
}

TEST_F(AuditExcel, TheImageSheetGivesTheEmissivityTheTemperaturesWereComputedWith) {
    Add(OutsideWall("out.eir", {{"A", Rect(0, 0, 30, 15)}}));
    EmissivitySetAfterTheShot(dir / "out.eir");
    Check("out.eir");
    excel.m_bKind[ExcelExport::KindImage] = true;
    ASSERT_TRUE(excel.Export());
    const char* emiss = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['out']
row = next(r for r in range(1, ws.max_row + 1) if ws.cell(r, 1).value == 'Emiss')
v = ws.cell(row, 2).value
print(f'{v:.2f}' if isinstance(v, float) else v)
)";
    // The image sheet's Emiss row reads 0.80, the emissivity the temperatures were recomputed
    // with, not the 0.95 in the setup record.
    EXPECT_EQ(RunPython(emiss, {excel.m_xlsPath}), "0.80\n");
}

// --- Word ----------------------------------------------------------------

class AuditWord : public AuditReports {
protected:
    void SetUp() override {
        AuditReports::SetUp();
        dots = dir / "dots";
        fs::create_directories(dots);
        // Each test writes its own templates into the dots folder. The bracketed words are the
        // placeholders a report fills, and the repeated ROW and WALL paragraphs are slots that
        // rows fill in order, leaving unused ones blank.
        word.m_strDotFolder = dots.string();
        word.m_strDocFile = Path("orx.docx");
        word.m_strBmpFile = Path("orx.bmp");
        Template(AuditWordReport::ACover, "cope.dotx", {"COVER [QUVA_WORK]"});
        Template(AuditWordReport::ATestArea, "ta.dotx",
                 {"TAPAGE [QUVA_FNAME] [E_ESPO] [E_AR] [CC_TRA] [QUVA_NOTE] [QUVA_IMGROI]",
                  "ROW [E_N] [E_NA] [E_ERR]", "ROW [E_N] [E_NA] [E_ERR]",
                  "ROW [E_N] [E_NA] [E_ERR]", "ROW [E_N] [E_NA] [E_ERR]"});
        Template(AuditWordReport::AResults, "rel.dotx",
                 {"RESULTS [E_GG] [EC_NOM] [E_ZON]", "WALL [E_N] [E_UP] [E_UL] [E_ERR]",
                  "WALL [E_N] [E_UP] [E_UL] [E_ERR]", "WALL [E_N] [E_UP] [E_UL] [E_ERR]",
                  "WALL [E_N] [E_UP] [E_UL] [E_ERR]", "WIN [F_N] [F_UF] [F_ERR]"});
        Template(AuditWordReport::ACertificate, "att.dotx", {"CERT [ET_NOM] [CC_TRA]"});
        Template(AuditWordReport::ASummary, "ind.dotx", {"SUMMARY [QUVA_FNAME] [QUVA_IMAGE]"});
    }
    // Writes a .dotx whose paragraphs are paras and registers it as the template for section.
    void Template(int section, const std::string& name, const std::vector<std::string>& paras) {
        std::string body;
        for (const std::string& p : paras)
            body += Para({p});
        ASSERT_TRUE(WriteDocx((dots / name).string(), body, true));
        word.m_strDotName[section] = name;
    }
    // Switches on just the listed sections and switches every other one off.
    void Sections(std::initializer_list<int> on) {
        for (int s = 0; s < AuditWordReport::kAuditSections; ++s)
            word.AuditFlag(s) = std::find(on.begin(), on.end(), s) != on.end();
    }
    void Check(const std::string& name) { word.AddFile(Path(name), name, true); }
    // Reads the report's non-blank paragraphs joined by |, followed by its number of inline
    // pictures.
    std::string Read() { return RunPythonOnReport(kReadDoc, {word.m_strDocFile}); }

    fs::path dots;
    QuietWord word;
};

TEST_F(AuditWord, TestAreaPagesTakeTheirSidesResults) {
    Processed();
    // Not a wall image: no test-area page, though the status still says so.
    Add(Shot{"plain.eir", 0, 0, 2.0, 5.0, {{"TA1", Rect(0, 0, 30, 15)}}});
    // A file that cannot be opened gets no page and never another image's.
    std::ofstream(dir / "broken.eir") << "not an image";
    for (const char* f : {"out.eir", "plain.eir", "broken.eir", "in.eir"})
        Check(f);
    Sections({AuditWordReport::ATestArea});
    ASSERT_TRUE(word.ExportPrj());

    // The areas are printed with %5.2f, as the page shows them: five wide with two decimals.
    char area[2][16];
    std::snprintf(area[0], 16, "%5.2f", theApp.m_orxGrids[0].m_data.AreaOut);
    std::snprintf(area[1], 16, "%5.2f", theApp.m_orxGrids[0].m_data.AreaIn);
    // TA2 has no inside partner; its row shows whatever status text its grid holds.
    const std::string ta2 = theApp.GetProcessStatusText(theApp.m_orxGrids[1].m_data.Status);
    // The outside page numbers its point and line ROIs too; on the inside "ta1"
    // finds no record and takes only a number, so "TA1" fills the first row.
    // "[CC_TRA]" is not a test-area placeholder and the audit report has no
    // note field: neither takes a value, and neither shows.
    EXPECT_EQ(Read(), "TAPAGE out Parete esterna " + std::string(area[0]) +
                          "   |"
                          "ROW    1 TA1 Valid process|ROW    2 TA2 " +
                          ta2 +
                          "|ROW    3  |ROW    4  |"
                          "TAPAGE in Parete interna " +
                          std::string(area[1]) +
                          "   |"
                          "ROW    1 TA1 Valid process|ROW    2  |ROW    3  |ROW   \n2\n");
    EXPECT_EQ(
        std::count(word.status.begin(), word.status.end(), "File 2/4 - plain -  Export Test Area"),
        1);
    // The image that gave no page is said to be left out, and why.
    EXPECT_EQ(std::count(word.status.begin(), word.status.end(),
                         Path("plain.eir") + " is left out of the report: none of the chosen "
                                             "pages is made for this image."),
              1);
    // plain.eir and broken.eir are left out. The last status names the first of them in list order
    // and points to the log for the rest.
    EXPECT_EQ(
        word.status.back(),
        "Export complete 2/4 - 2 files left out, the first: plain.eir (the log names them all)");
    // The progress bar ends at 100.
    EXPECT_EQ(word.progress.back(), 100);
}

// With the program's own templates: a video and a picture have no page in
// the audit (the results page is the project's), are left out with their
// reason, and no page shows a placeholder.
TEST_F(AuditWord, NoPlaceholderPageForFilesTheAuditHasNoPageFor) {
    Processed();
    CxImage photo;
    ASSERT_TRUE(photo.Create(64, 48, 24));
    ASSERT_TRUE(photo.Save(Path("photo.png"), kFormatPng));
    std::ofstream(dir / "movie.AVI") << "RIFF";
    // Uses the program's own templates from the source tree instead of the test ones.
    word.m_strDotFolder = (fs::path(ORX_SOURCE_DIR) / "resources/templates").string();
    const char* names[] = {"orx_cope.dotx", "orx_ta.dotx", "orx_rel.dotx", "orx_att.dotx",
                           "orx_ind.dotx"};
    for (int s = 0; s < AuditWordReport::kAuditSections; ++s)
        word.m_strDotName[s] = names[s];
    for (const char* f : {"out.eir", "movie.AVI", "photo.png", "in.eir"})
        Check(f);
    Sections({AuditWordReport::ACover, AuditWordReport::ATestArea, AuditWordReport::AResults,
              AuditWordReport::ACertificate, AuditWordReport::ASummary});
    ASSERT_TRUE(word.ExportPrj());
    const std::string text = Read();
    // The results and certificate pages appear once each, however many files are checked.
    EXPECT_EQ(Count(text, "Risultati"), 1) << text;
    EXPECT_EQ(Count(text, "Attestato"), 1) << text;
    EXPECT_EQ(
        word.status.back(),
        "Export complete 2/4 - 2 files left out, the first: movie.AVI (the log names them all)");
    // The video and the picture each get exactly one status line and one log line giving the
    // reason.
    for (const char* f : {"movie.AVI", "photo.png"}) {
        const std::string said = Path(f) +
                                 " is left out of the report: it is not a thermal image, and the "
                                 "report has no page for other files.";
        EXPECT_EQ(std::count(word.status.begin(), word.status.end(), said), 1) << f;
        EXPECT_EQ(
            std::count_if(word.log.begin(), word.log.end(),
                          [&](const std::string& l) { return l.find(said) != std::string::npos; }),
            1)
            << f;
    }
}

// A camera's radiometric JPEG, a thermal image to the image reports, is no
// wall thermogram of the audit: it is left out as not a thermal image and
// has no summary entry.
TEST_F(AuditWord, ACameraJpegIsLeftOutAsNoThermalImage) {
    Processed();
    // A radiometric JPEG copied from the test camera files.
    CopyCameraFile("flir/FLIR_E40.jpg", dir / "cam.jpg");
    for (const char* f : {"cam.jpg", "out.eir"})
        Check(f);
    Sections({AuditWordReport::ATestArea, AuditWordReport::ASummary});
    ASSERT_TRUE(word.ExportPrj());
    const std::string text = Read();
    EXPECT_EQ(Count(text, "SUMMARY out"), 1) << text;
    // Nothing in the report mentions cam at all.
    EXPECT_EQ(Count(text, "cam"), 0) << text;
    EXPECT_EQ(std::count(word.status.begin(), word.status.end(),
                         Path("cam.jpg") + " is left out of the report: it is not a thermal "
                                           "image, and the report has no page for other files."),
              1);
    EXPECT_EQ(word.status.back(), "Export complete 1/2 - 1 file left out: cam.jpg");
}

TEST_F(AuditWord, APlaceholderTypedOnAnEarlierPageTakesNoLaterPagesValue) {
    Processed();
    // The results template carries [CC_TRA], which the test-area page before it also holds but may
    // not fill.
    Template(AuditWordReport::AResults, "rel.dotx", {"RESULTS [CC_TRA] [QUVA_FNAME]"});
    Check("out.eir");
    Sections({AuditWordReport::ATestArea, AuditWordReport::AResults});
    ASSERT_TRUE(word.ExportPrj());
    const std::string text = Read();
    // The results page takes the building's ratio; the test-area page before it
    // does not, and shows no placeholder either.
    EXPECT_EQ(text.substr(0, text.find('|')), "TAPAGE out Parete esterna  0.08   ");
    // The results page prints UgRatio with two decimals through FormatC. [QUVA_FNAME] has no value
    // there and shows as nothing.
    EXPECT_NE(text.find("|RESULTS " + FormatC("%.2f", theApp.m_Progetto.UgRatio) + " \n"),
              std::string::npos)
        << text;
}

TEST_F(AuditWord, PagesGiveTheEmissivityTheTemperaturesWereComputedWith) {
    Add(OutsideWall("out.eir", {{"A", Rect(0, 0, 30, 15)}}));
    EmissivitySetAfterTheShot(dir / "out.eir");
    Template(AuditWordReport::ATestArea, "ta.dotx", {"TAPAGE [QUVA_FNAME] [QUVA_EMISS]"});
    Template(AuditWordReport::ASummary, "ind.dotx", {"SUMMARY [QUVA_FNAME] [QUVA_EMISS]"});
    Check("out.eir");
    Sections({AuditWordReport::ATestArea, AuditWordReport::ASummary});
    ASSERT_TRUE(word.ExportPrj());
    // Both pages print 0.800, with three decimals; the trailing 0 is the count of pictures.
    EXPECT_EQ(Read(), "TAPAGE out 0.800|SUMMARY out 0.800\n0\n");
}

TEST_F(AuditWord, TheSummaryAddsNoPageBeyondItsSlots) {
    Add(OutsideWall("a.eir", {{"A", Rect(0, 0, 30, 15)}}));
    Add(OutsideWall("b.eir", {{"B", Rect(0, 0, 30, 15)}}));
    Check("a.eir");
    Check("b.eir");
    Sections({AuditWordReport::ACover, AuditWordReport::ASummary});
    ASSERT_TRUE(word.ExportPrj());
    // The summary template has one slot, so only a fills it and no page is added for b; the 1 is
    // a's picture.
    EXPECT_EQ(Read(), "COVER |SUMMARY a \n1\n");
    EXPECT_EQ(word.progress.back(), 100);
}

TEST_F(AuditWord, ResultsRowsLimitsAndWholeValues) {
    Progetto& p = theApp.m_Progetto;
    // 2404.9 prints as 2404: the degree days are cut to a whole number.
    p.com_gradigiorno = 2404.9;
    p.com_zonaclima = "E";
    p.WallLimit = 0.40;
    p.WindowLimit = 2.0;
    // A 300-character customer name is printed whole.
    p.cli_nominativo = std::string(290, 'x') + "0123456789";
    theApp.m_Tecnico.tec_nominativo = "Ro\x01ssi"; // a control character typed into a record
    // Wall 11's U is NaN; it is printed as nan and still marked OK.
    theApp.m_Pareti = {Wall(7, "a", 0.50, 12), Wall(9, "b", 0.40, 8), Wall(11, "c", NAN, 3)};
    FinestreRecord win;
    win.id_finestra = 2;
    win.trasmittanza = 2.5;
    theApp.m_Finestre = {win};
    Sections({AuditWordReport::ACover, AuditWordReport::AResults, AuditWordReport::ACertificate});
    ASSERT_TRUE(word.ExportPrj());
    const std::string customer = std::string(290, 'x') + "0123456789";
    // 0.50 is over the 0.40 limit and is marked, 0.40 equals the limit and is OK, and the fourth
    // WALL slot stays blank. The window's 2.50 exceeds 2.0, and the control character is dropped
    // from the technician's name.
    EXPECT_EQ(Read(), "COVER |RESULTS 2404 " + customer +
                          " E|"
                          "WALL 7 0.50 0.40 U supera il valore limite di zona|"
                          "WALL 9 0.40 0.40 OK|WALL 11 nan 0.40 OK|WALL    |"
                          "WIN 2 2.50 U supera il valore limite di zona|CERT Rossi 0.00\n0\n");
    // Cover and Results count no steps: the bar never divides by zero.
    for (int v : word.progress)
        EXPECT_TRUE(v >= 0 && v <= 100) << v;

    // Results as the opening template is filled in place, the certificate appended.
    Sections({AuditWordReport::AResults, AuditWordReport::ACertificate});
    ASSERT_TRUE(word.ExportPrj());
    const std::string text = Read();
    EXPECT_EQ(Count(text, "RESULTS 2404"), 1) << text;
    // With no cover, the document starts with the results page.
    EXPECT_EQ(text.substr(0, 8), "RESULTS ") << text;
    EXPECT_EQ(Count(text, "CERT Rossi"), 1) << text;
}

TEST_F(AuditWord, APictureThatCannotBeMadeLeavesNoStaleOne) {
    Add(OutsideWall("w.eir", {{"A", Rect(0, 0, 30, 15)}}));
    // The picture file of an earlier report.
    CxImage old;
    ASSERT_TRUE(old.Create(16, 16, 24));
    ASSERT_TRUE(old.Save(word.m_strBmpFile, kFormatBmp));
    // A document holding only the two image placeholders, opened directly so that InsertImg can be
    // driven on its own.
    ASSERT_TRUE(WriteDocx(word.m_strDocFile, Para({"[QUVA_IMAGE] [QUVA_IMGVIS]"})));
    std::string error;
    ASSERT_TRUE(word.m_Doc.Open(word.m_strDocFile, error)) << error;
    CxImage empty;
    word.image = &empty;
    // An empty image cannot make a picture: both placeholders stay, and the old bitmap on disk is
    // not inserted.
    word.InsertImg(Path("w.eir"), 0, 0);
    EXPECT_EQ(word.m_Doc.Text(), "[QUVA_IMAGE] [QUVA_IMGVIS]\n");

    // The photograph is read without reloading the analysis data: the open
    // document's ROI added since its last save stays.
    CxImage open;
    ASSERT_TRUE(open.Load(Path("w.eir")));
    ASSERT_TRUE(open.LoadZYK(Path("w.eir"), true));
    POINT p{3, 3};
    ASSERT_GE(open.AddROI(1, &p), 0);
    word.image = &open;
    word.InsertImg(Path("w.eir"), 4, 0);
    // Still two ROIs, the area from the file and the point just added; reloading the analysis data
    // would drop the point.
    EXPECT_EQ(open.GetNumROI(), 2);
    EXPECT_EQ(word.m_Doc.Text(), "[QUVA_IMAGE] [QUVA_IMGVIS]\n") << "no photograph, no picture";
    CxImage photo;
    ASSERT_TRUE(photo.Create(32, 24, 24));
    // A w.jpg beside the shot is its photograph. Now [QUVA_IMGVIS] is replaced by a picture while
    // [QUVA_IMAGE] stays.
    ASSERT_TRUE(photo.Save(Path("w.jpg"), kFormatJpg));
    word.InsertImg(Path("w.eir"), 4, 0);
    EXPECT_EQ(open.GetNumROI(), 2);
    EXPECT_EQ(word.m_Doc.Text(), "[QUVA_IMAGE] \n");
    word.m_Doc.Close();
}

TEST_F(AuditWord, ANewDocumentThatCannotBeOpenedOrSavedEndsTheRun) {
    Add(OutsideWall("w.eir", {{"A", Rect(0, 0, 30, 15)}}));
    Check("w.eir");
    std::ofstream(word.m_strDocFile) << "previous report";
    // A cover template that is not a real .dotx makes the template scan fail.
    std::ofstream(dots / "cope.dotx") << "not a template";
    EXPECT_FALSE(word.ExportPrj());
    // The template scan says so first, then the run ends.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Error  scan Dot format Word");
    EXPECT_EQ(boxes.texts[1].rfind("Error creating new Word file", 0), 0u) << boxes.texts[1];
    // The earlier report is left untouched and nothing is shown.
    EXPECT_EQ(Bytes(word.m_strDocFile), "previous report");
    EXPECT_TRUE(word.shown.empty());

    Template(AuditWordReport::ACover, "cope.dotx", {"COVER"});
    // With a valid template, a document path in a missing folder still fails at creation, with a
    // single box.
    word.m_strDocFile = Path("missing/orx.docx");
    boxes.texts.clear();
    EXPECT_FALSE(word.ExportPrj());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("Error creating new Word file", 0), 0u) << boxes.texts[0];
    for (const std::string& s : word.status)
        EXPECT_EQ(s.find("Export complete"), std::string::npos) << s;
}

// The office suite prints the report made from the default templates.
TEST_F(AuditWord, TheDefaultTemplatesPrintTheAudit) {
    Processed();
    theApp.m_Progetto.WallLimit = 0.40;
    // U 0.55 is over the 0.40 limit, so the exceeds text must appear in print.
    theApp.m_Pareti[0].trasmittanza = 0.55;
    // Copies the shipped templates whose names start with orx_ into the test folder.
    for (const auto& e : fs::directory_iterator(fs::path(ORX_SOURCE_DIR) / "resources/templates"))
        if (e.path().filename().string().rfind("orx_", 0) == 0)
            fs::copy_file(e.path(), dots / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    const char* names[] = {"orx_cope.dotx", "orx_ta.dotx", "orx_rel.dotx", "orx_att.dotx",
                           "orx_ind.dotx"};
    for (int s = 0; s < AuditWordReport::kAuditSections; ++s) {
        word.m_strDotName[s] = names[s];
        word.AuditFlag(s) = 1;
    }
    Check("out.eir");
    Check("in.eir");
    ASSERT_TRUE(word.ExportPrj());
    const char* print = R"(
import subprocess, sys
d, doc = sys.argv[1], sys.argv[2]
subprocess.run(['soffice', '-env:UserInstallation=file://' + d + '/profile', '--headless',
                '--convert-to', 'pdf', '--outdir', d, doc],
               check=True, capture_output=True, timeout=office_timeout)
text = subprocess.run(['pdftotext', doc.rsplit('.', 1)[0] + '.pdf', '-'],
                      check=True, capture_output=True, text=True).stdout
print([v for v in ('Parete esterna', 'Parete interna', 'Valid',
                   'U supera il valore limite di zona', 'Attestato') if v not in text])
print(any(p in text for p in ('[E_', '[EU_', '[EC_', '[ET_', '[F_', '[QUVA_', '[UG_', '[CC_')))
# Rows no test area, wall or window filled stay blank: no unit is left in them.
import docx
doc_ = docx.Document(doc)
print(sorted({c.text for t in doc_.tables for r in t.rows[1:] if not r.cells[0].text.strip()
              for c in r.cells if c.text.strip()}))
s = doc_.sections[0]
room = (s.page_width - s.left_margin - s.right_margin) / 914400
widths = pdf_picture_widths(doc.rsplit('.', 1)[0] + '.pdf', d)
print(len(widths), max(widths) <= room + 0.02)
)";
    // The script prints the report to PDF with the office suite in headless mode. It lists any
    // expected words missing from the text, checks that no placeholder prefix remains, lists
    // values left in otherwise empty rows, and checks that there are four pictures and that each
    // fits the page width.
    EXPECT_EQ(RunPython(OfficeTimeoutPython() + kPdfPictureWidths + print,
                        {dir.string(), word.m_strDocFile}),
              "[]\nFalse\n[]\n4 True\n");

    // The test-area pages show their test areas over the picture with scale.
    bool fitting = false;
    // ReportPictures extracts the report's pictures; the first two belong to the test-area pages.
    const std::vector<CxImage> pictures = ReportPictures(word.m_strDocFile, fitting);
    EXPECT_TRUE(fitting);
    ASSERT_EQ(pictures.size(), 4u); // two test-area pages, two summary records
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const std::string path = Path(side == 0 ? "out.eir" : "in.eir");
        CxImage image, plain;
        ASSERT_TRUE(image.Load(path));
        ASSERT_TRUE(image.LoadZYK(path, true));
        // Rebuilds each side's page picture without test areas, as the scaled image plus its scale
        // bar, at the same size as the page's picture.
        ASSERT_TRUE(MakeScaledPictureWithScale(&image, &plain, word.m_dImgScale));
        DrawThermalScale(&image, &plain, GetScaleBarWidth(&image, word.m_dImgScale));
        const CxImage& page = pictures[std::size_t(side)];
        ASSERT_EQ(page.GetWidth(), plain.GetWidth());
        ASSERT_EQ(page.GetHeight(), plain.GetHeight());
        // The columns where the page differs from the plain picture are the drawn test areas, and
        // they must all lie left of the scale bar, which starts at the scaled image's width.
        const std::vector<long> columns = DifferingColumns(page, plain);
        ASSERT_FALSE(columns.empty()) << "no test area drawn";
        EXPECT_LT(columns.back(), long(image.GetWidth() * word.m_dImgScale)) << "on the scale";
    }
}

// --- The dialogs ---------------------------------------------------------

class AuditReportDialogs : public AuditReports {
protected:
    void SetUp() override {
        AuditReports::SetUp();
        TestApp();
        // The export folder and the remembered template names are global and some tests change
        // them, so both are saved here and restored in TearDown.
        savedExport = theApp.m_expFolder;
        savedNames = theApp.m_dotNFormat;
        theApp.m_expFolder = dir.string();
        // Files of every kind, the video and the sequence included.
        for (const char* n : {"a.eir", "b.png", "c.avi", "d.svt"}) {
            // The files' content does not matter: the dialogs only list them.
            std::ofstream(dir / n) << "x";
            ASSERT_TRUE(theApp.m_project->AddFile((dir / n).string()));
        }
    }
    void TearDown() override {
        theApp.m_expFolder = savedExport;
        theApp.m_dotNFormat = savedNames;
        AuditReports::TearDown();
    }
    // Describes each row as its column-2 text, followed by + when column 1 is checked and by -
    // otherwise.
    static std::string Rows(QTableWidget* grid) {
        std::string out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* check = grid->item(r, 1);
            out += grid->item(r, 2)->text().toStdString() +
                   (check && check->checkState() == Qt::Checked ? "+ " : "- ");
        }
        return out;
    }
    std::string savedExport;
    std::array<std::string, 5> savedNames;
};

TEST_F(AuditReportDialogs, TheOpenersRunTheirDialogsOnTheWholeProject) {
    struct Case {
        void (*open)();
        const char* title;
    } cases[] = {{&CDlgOrxDB::ExportCalcToWord, "Export risultati su Word"},
                 {&CDlgOrxDB::ExportCalcToExcel, "Export risultati su Excel"}};
    for (const Case& c : cases) {
        std::string title, rows;
        // The answerer runs when the dialog opens; it records the title and, if the grid is shown,
        // its rows, then rejects the dialog.
        DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) {
            title = d.windowTitle().toStdString();
            QWidget* grid = d.Control(1120);
            if (grid && !grid->isHidden())
                rows = Rows(qobject_cast<QTableWidget*>(grid));
            d.reject();
        });
        c.open();
        EXPECT_EQ(title, c.title);
        // Every project file is listed and checked, the video and the sequence included.
        EXPECT_EQ(rows, "a.eir+ b.png+ c.avi+ d.svt+ ") << c.title;
    }
}

TEST_F(AuditReportDialogs, WordSectionsTabsAndTemplates) {
    const char* names[] = {"orx_cope_b.dotx", "orx_ta_b.dotx", "orx_rel_b.dotx", "orx_att_b.dotx",
                           "orx_ind_b.dotx"};
    for (int s = 0; s < 5; ++s) {
        // Turns each _b.dotx name into its _a.dotx sibling and writes both, so every combo offers
        // two templates.
        const std::string first = std::string(names[s]).replace(std::strlen(names[s]) - 6, 1, "a");
        std::ofstream(dir / first) << "x";
        std::ofstream(dir / names[s]) << "x";
        // The _b templates are the remembered choices, which the combos must preselect.
        theApp.m_dotNFormat[static_cast<std::size_t>(s)] = names[s];
    }
    std::ofstream(dir / "cope_orx.dotx") << "x"; // the image report's, not listed here
    DlgOrxWord d;
    d.OnInitDialog();
    const AuditWordReport& report = d.Report();
    // Four sections start switched on, and the summary starts off.
    EXPECT_EQ(report.m_bCover + report.m_bTestArea + report.m_bResults + report.m_bCertificate, 4);
    EXPECT_EQ(report.m_bSummary, 0);
    d.OnNext();
    auto* tabs = d.findChild<QTabBar*>();
    auto* active = qobject_cast<QCheckBox*>(d.Control(1050));
    std::string labels;
    for (int t = 0; t < tabs->count(); ++t) {
        d.SetCurrentTab(t);
        labels += tabs->tabText(t).toStdString() + "|";
        // The tab's own combo with its remembered template; 1065 never.
        auto* combo = qobject_cast<QComboBox*>(d.Control(1060 + t));
        EXPECT_FALSE(combo->isHidden()) << t;
        EXPECT_EQ(combo->count(), 2) << t;
        EXPECT_EQ(combo->currentText().toStdString(), names[t]);
        EXPECT_TRUE(d.Control(1065)->isHidden()) << t;
        EXPECT_TRUE(active->isEnabled()) << t;
        EXPECT_EQ(active->isChecked(), t != AuditWordReport::ASummary) << t;
    }
    EXPECT_EQ(labels, "Cover|Test Area|Risultati|Attestato|Summary|");
    // This dialog has no control 1051.
    EXPECT_EQ(d.Control(1051), nullptr);

    // Every section off: the run does not start.
    for (int t = 0; t < tabs->count(); ++t) {
        d.SetCurrentTab(t);
        if (active->isChecked())
            active->click();
    }
    // Exporting with every section off shows resource string 249 once, keeps control 1163 hidden
    // and writes no document.
    d.OnExport();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], theApp.LoadResString(249));
    EXPECT_TRUE(d.Control(1163)->isHidden());
    EXPECT_FALSE(fs::exists(d.Report().m_strDocFile));
}

TEST_F(AuditReportDialogs, ExcelOffersTheResultsSheetAndNoRoiNote) {
    DlgOrxExcel d;
    d.OnInitDialog();
    d.OnNext();
    EXPECT_EQ(qobject_cast<QCheckBox*>(d.Control(1055))->text().toStdString(),
              "Risutati TEST AREA dell'immagine");
    EXPECT_EQ(d.Control(1056), nullptr);
    for (int id : {1050, 1051, 1052, 1053, 1054, 1055})
        EXPECT_TRUE(d.Control(id)->isEnabled()) << id;
    // The workbook takes the default name orx.xlsx.
    EXPECT_EQ(fs::path(d.Report().m_xlsPath).filename(), "orx.xlsx");
}

// --- The windows as their commands open them, on camera files --------------

class AuditReportWindows : public AuditReports {
protected:
    void SetUp() override {
        AuditReports::SetUp();
        TestApp();
        // ReportFolders provides data and export folders under the test folder. AddCameraShots
        // adds camera files, which processing turns into a valid TA1 grid against wall 1.
        folders = std::make_unique<ReportFolders>(dir);
        AddCameraShots(dir);
        theApp.m_Pareti = {Wall(1, "north", 0.5, 20)};
        AuditLog log;
        TestAreaProcessing run(&log);
        run.ProcessTestAreas();
        run.ProcessSummary(false);
        ASSERT_EQ(theApp.m_orxGrids.at(0).m_data.TAName, "TA1");
        ASSERT_EQ(theApp.m_orxGrids.at(0).m_data.Status, orxGrid::kValid);
    }
    void TearDown() override {
        folders.reset();
        AuditReports::TearDown();
    }
    // "It is saved as" the report, when nothing can show it.
    std::vector<std::string> SavedAs(const std::string& name) const {
        return {"No program on this computer is registered to open the file. It is saved as:\n" +
                (folders->Data() / name).string()};
    }
    // No program is registered, so no viewer starts and each run ends with the saved-as box.
    FakeDesktop desktop{""}; // nothing registered: no viewer is started
    std::unique_ptr<ReportFolders> folders;
};

TEST_F(AuditReportWindows, AuditExcelWindowWritesOneWorkbookWithTheResults) {
    const ReportWindowRun seen = RunAuditExcelWindow(&CDlgOrxDB::ExportCalcToExcel);
    EXPECT_EQ(seen.title, "Export risultati su Excel");
    EXPECT_EQ(seen.status, "Export complete 3/3");
    EXPECT_FALSE(seen.exportStaysOn);
    // One workbook in the data folder, none per image in the export folder.
    EXPECT_EQ(ReportFolders::Files(folders->Data(), ".xlsx"), std::vector<std::string>{"orx.xlsx"});
    EXPECT_EQ(ReportFolders::Files(folders->Export(), ".xlsx"), std::vector<std::string>{});
    // The workbook's content must match the shared expectation for the audit book.
    EXPECT_EQ(RunPython(kReadWorkbook, {(folders->Data() / "orx.xlsx").string()}),
              ExpectedAuditBook());
    EXPECT_EQ(boxes.texts, SavedAs("orx.xlsx"));
}

TEST_F(AuditReportWindows, AuditWordWindowWritesTheReport) {
    // The photograph left out: the report is of the wall shots.
    ReportWindowRun seen;
    DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) { PressExport(d, {}, seen, {2}); });
    CDlgOrxDB::ExportCalcToWord();
    EXPECT_EQ(seen.title, "Export risultati su Word");
    EXPECT_EQ(seen.status, "Export complete 2/2");
    EXPECT_FALSE(seen.exportStaysOn);
    // A test-area page with its picture for each shot, the results filled.
    const std::string doc = (folders->Data() / "orx.docx").string();
    // Each shot's name appears once, and the valid status appears on both pages.
    EXPECT_EQ(RunPythonOnReport(kReadDocument, {doc, "north_out", "north_in", "Valid process"}),
              "2 []\nnorth_out 1\nnorth_in 1\nValid process 2\n");
    EXPECT_EQ(boxes.texts, SavedAs("orx.docx"));
}

// An AVI and a PNG beside the audit's shots: each window's run ends with a
// status that says how many files were left out and names the first.
TEST_F(AuditReportWindows, TheLastStatusNamesWhatWasLeftOut) {
    CxImage picture;
    ASSERT_TRUE(picture.Create(64, 48, 24));
    ASSERT_TRUE(picture.Save((dir / "photo.png").string(), kFormatPng));
    std::ofstream(dir / "movie.avi") << "x";
    for (const char* name : {"movie.avi", "photo.png"})
        ASSERT_TRUE(theApp.m_project->AddFile((dir / name).string()));

    // The Excel run leaves out only the video: 4 of 5 files.
    EXPECT_EQ(RunAuditExcelWindow(&CDlgOrxDB::ExportCalcToExcel).status,
              "Export complete 4/5 - 1 file left out: movie.avi");
    ReportWindowRun seen;
    {
        DialogAnswerer<ReportDialog> answer([&](ReportDialog& d) { PressExport(d, {}, seen); });
        CDlgOrxDB::ExportCalcToWord();
    }
    // The camera's photograph, the video and the picture have no audit page.
    EXPECT_EQ(seen.status, "Export complete 2/5 - 3 files left out, the first: north_photo.jpg "
                           "(the log names them all)");
}

} // namespace
