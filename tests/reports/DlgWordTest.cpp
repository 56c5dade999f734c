/*
 * Tests the Word report against templates built in each test. TestWord overrides the active image,
 * project and note file, and keeps log lines in a vector. Open writes a body into section.dotx
 * with WriteDocx and opens it into m_Doc. The replace methods then fill placeholders, and the
 * result is read either through m_Doc.Text, one line per paragraph, or after SaveCloseDocWord
 * through python-docx. SetUp fixes the global unit settings to Celsius with two decimals and
 * TearDown restores them.
 */
#include "reports/WordReport.h"

#include "app/controls/QtTranslations.h"
#include "app/core/TickStep.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/roi/RoiElem.h"
#include "resources/EmbeddedStrings.h"
#include "support/OfficeFixtures.h"
#include "support/QtApp.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The report's placeholder work against a given image, project and note file.
class TestWord : public WordReport {
public:
    CxImage* image = nullptr;
    Project* project = nullptr;
    std::string noteFile;
    std::vector<std::string> log;

protected:
    CxImage* ActiveImage() const override { return image; }
    const Project* ActiveProject() const override { return project; }
    std::string ActiveTextNoteFile() const override { return noteFile; }
    void WriteLog(const std::string& text) override { log.push_back(text); }
};

// A thermal image at 25 degrees everywhere, with its camera set-up.
CxImage MakeThermal(std::uint32_t w, std::uint32_t h) {
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, 25.0);
    TSETUP_DATA setup;
    setup.SetEmissivity(0.95);
    setup.SetShotDate("120324");
    setup.SetShotTime("101500");
    // The memo holds XML special characters, which must read back as they were typed.
    setup.SetMemo("wall & <roof>");
    img.SetTSETUPData(setup);
    // Computed with what the camera recorded, as a camera file reads.
    img.GetQUVAData()->SetEmissivity(0.95);
    return img;
}

// Makes a two-point ROI from (x, y) to (x + 2, y + 1); a point keeps only its first corner.
void AddRoi(CxImage& img, int kind, long x, long y, const char* note, double emiss) {
    ROI_ELEM roi;
    roi.m_kind = static_cast<std::int16_t>(kind);
    roi.m_points = {POINT{x, y}, POINT{x + 2, y + 1}};
    if (kind == ROI_POINT)
        roi.m_points.resize(1);
    // An emissivity of -1 is shown in the tables as the image's own 0.95.
    roi.m_emiss = emiss;
    roi.m_text.SetText(note);
    ASSERT_GE(img.AddROI(roi), 0);
}

class DlgWordTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("orx_dlgword_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_saved = dllVar;
        dllVar.unit = 0;
        std::snprintf(dllVar.unitText, sizeof dllVar.unitText, "%s", "°C");
        dllVar.format = "%5.2f";
        m_word.m_strBmpFile = Path("quva.bmp");
        m_word.m_strDocFile = Path("report.docx");
    }
    void TearDown() override {
        dllVar = m_saved;
        fs::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    void Open(const std::string& body) {
        // The template is rewritten and reopened on every call, so each Open starts from the new
        // body.
        ASSERT_TRUE(WriteDocx(Path("section.dotx"), body, true));
        std::string error;
        ASSERT_TRUE(m_word.m_Doc.Open(Path("section.dotx"), error)) << error;
    }
    fs::path m_dir;
    tag_IRLIB m_saved;
    TestWord m_word;
};

TEST_F(DlgWordTest, ImageSectionTextsReadBack) {
    CxImage img = MakeThermal(320, 240);
    Project project;
    project.SetName("/jobs/Villa.prj");
    project.SetCustomer("Rossi & Figli");
    std::ofstream(Path("note.txt")) << "first line\nsecond line\n";
    m_word.image = &img;
    m_word.project = &project;
    m_word.noteFile = Path("note.txt");
    Open(
        Para({"[QUVA_FNAME] [quva_dx]x[QUVA_", "DY]"}) + Para({"[QUVA_DATE] [QUVA_TIME]"}) +
        Para({"[QUVA_TMAX][QUVA_TU] [QUVA_TMIN] [QUVA_TMED] [QUVA_TDEV]"}) +
        Para({"[QUVA_EMISS] [QUVA_MEMO]"}) + Para({"[QUVA_NOTE]"}) +
        Para({"[QUVA_WORK] [QUVA_WCUST] [QUVA_WDATA][QUVA_WNOTE]"}) +
        Para({"[QUVA_IMAGE][QUVA_IMGSCL][QUVA_IMGVIS][QUVA_IMGROI][QUVA_IMGPROF] [QUVA_GFXPROF]"}));
    // Only the image and project data are filled; of the six picture placeholders five are removed
    // and [QUVA_GFXPROF] stays.
    m_word.ReplaceData2Word("IR_0001.bmt");
    m_word.SaveCloseDocWord();
    EXPECT_FALSE(m_word.m_Doc.IsOpen());
    // Prints the text runs of each paragraph, with | in place of each line break.
    const char* read = R"(
import sys, docx
from docx.oxml.ns import qn
for p in docx.Document(sys.argv[1]).paragraphs:
    print(''.join(c.text or '' if c.tag == qn('w:t') else '|' for r in p.runs for c in r._r
                  if c.tag in (qn('w:t'), qn('w:br'))))
)";
    // Sizes are right-aligned in four places, the date 120324 becomes 24/03/2012, the project
    // shows only its file name, and each note line ends in a break.
    EXPECT_EQ(RunPython(read, {m_word.m_strDocFile}),
              "IR_0001.bmt  320x 240\n24/03/2012 10:15:00\n25.00°C 25.00 25.00  0.00\n"
              "0.950 wall & <roof>\nfirst line|second line|\nVilla.prj Rossi & Figli \n"
              " [QUVA_GFXPROF]\n");
    ASSERT_FALSE(m_word.log.empty());
    EXPECT_EQ(m_word.log.front(), ">> DlgWord::ReplaceData2Word(IR_0001.bmt)");
}

TEST_F(DlgWordTest, ValuesAreCutAndUnitsConvertedAsShown) {
    CxImage img = MakeThermal(4, 3);
    // A 300-character note is cut to its first 250 characters.
    const std::string note(300, 'n');
    std::ofstream(Path("note.txt")) << note;
    m_word.image = &img;
    m_word.noteFile = Path("note.txt");
    // 25 °C is 77 °F; with format %5.1f it is written as " 77.0".
    dllVar.unit = 1;
    std::snprintf(dllVar.unitText, sizeof dllVar.unitText, "%s", "°F");
    dllVar.format = "%5.1f";
    Open(Para({"[QUVA_TMAX] [QUVA_TDEV] [QUVA_TU]"}) + Para({"[QUVA_NOTE]"}));
    m_word.ReplaceData2Word("a");
    // The deviation is a difference: no offset of the unit.
    EXPECT_EQ(m_word.m_Doc.Text(), " 77.0   0.0 °F\n" + std::string(250, 'n') + "\n");

    // A non-thermal image: sizes filled, the rest emptied, the unit left as typed.
    CxImage plain;
    ASSERT_TRUE(plain.Create(8, 2, 24));
    m_word.image = &plain;
    Open(Para({"[QUVA_FNAME]:[QUVA_DX]:[QUVA_DY]:[QUVA_DATE][QUVA_TMAX][QUVA_EMISS]:[QUVA_TU]"}));
    m_word.ReplaceData2Word("photo.jpg");
    // Date, temperature and emissivity are emptied, but [QUVA_TU] stays because there is no
    // thermal data to give it a unit.
    EXPECT_EQ(m_word.m_Doc.Text(), "photo.jpg:   8:   2::[QUVA_TU]\n");

    // No active image: nothing changes.
    m_word.image = nullptr;
    Open(Para({"[QUVA_FNAME]"}));
    m_word.ReplaceData2Word("x");
    EXPECT_EQ(m_word.m_Doc.Text(), "[QUVA_FNAME]\n");
}

// Deviations are spreads of temperatures: in Fahrenheit they take the
// unit's scale and not its offset, for the image as for its ROIs.
TEST_F(DlgWordTest, DeviationsAreInTheUnitOfTheTemperaturesBesideThem) {
    // Half the image at 20, half at 30: mean 25, deviation 5.
    CxImage img = MakeThermal(4, 3);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            img.SetThermalValue(x, y, x < 2 ? 20.0 : 30.0);
    // A rectangle over pixels holding both 20 and 30; its deviation must be over 1 so that scaling
    // by 1.8 shows in the text.
    ASSERT_GE(img.AddROI(RECT{0, 0, 3, 2}, false, -1.0), 0);
    const double roiDev = img.GetROINext(nullptr)->m_dev;
    ASSERT_GT(roiDev, 1.0);
    m_word.image = &img;
    const struct {
        int unit;
        const char* unitText;
        const char* imageLine;
        double scale;
    } cases[] = {{0, "°C", "25.00  5.00 °C\n", 1.0}, {1, "°F", "77.00  9.00 °F\n", 1.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitText);
        dllVar.unit = c.unit;
        std::snprintf(dllVar.unitText, sizeof dllVar.unitText, "%s", c.unitText);
        Open(Para({"[QUVA_TMED] [QUVA_TDEV] [QUVA_TU]"}));
        m_word.ReplaceData2Word("a");
        EXPECT_EQ(m_word.m_Doc.Text(), c.imageLine);
        Open("<w:tbl><w:tr><w:tc>" + Para({"[R_TDEV]"}) + "</w:tc></w:tr></w:tbl>");
        m_word.ReplaceROIData2Word("ignored");
        // The ROI's deviation is scaled by the same factor and printed with the set format.
        EXPECT_EQ(m_word.m_Doc.Text(), FormatC("%5.2f", roiDev * c.scale) + "\n");
    }
}

// The Italian interface makes Italian the default locale of Qt's widgets; the
// figures of a report and the bytes of a project file stay as in English.
TEST_F(DlgWordTest, AReportAndAProjectFileKeepTheCLocaleUnderTheItalianInterface) {
    TestApp();
    CxImage img = MakeThermal(4, 3);
    m_word.image = &img;
    Project project;
    project.SetName("Villa");
    // Values with fractions, so a comma used as decimal separator would show in the saved bytes.
    project.GetQuvaData().SetRangeMax(120.5);
    project.GetQuvaData().SetRangeMin(-3.25);
    auto write = [&] {
        Open(Para({"[QUVA_TMAX][QUVA_TU] [QUVA_TDEV] [QUVA_EMISS]"}));
        m_word.ReplaceData2Word("a");
        EXPECT_TRUE(project.Save(Path("site.prj")));
        std::ifstream in(Path("site.prj"), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Returns the report text and the saved project bytes, to compare the two languages.
        return std::pair{m_word.m_Doc.Text(), bytes.str()};
    };
    const auto english = write();
    EXPECT_EQ(english.first, "25.00°C  0.00 0.950\n");
    InstallQtTranslations(kLangItalian);
    // Read while Italian is on; the check comes after English is put back, so a failure does not
    // leave later tests in Italian.
    const bool italianDefault = QLocale().language() == QLocale::Italian;
    const auto italian = write();
    InstallQtTranslations(kLangEnglish);
    ASSERT_TRUE(italianDefault);
    EXPECT_EQ(italian.first, english.first);
    EXPECT_EQ(italian.second, english.second);
    Project back;
    ASSERT_TRUE(back.Load(Path("site.prj")));
    // The value written under Italian loads back exactly.
    EXPECT_DOUBLE_EQ(back.GetQuvaData().GetRangeMax(), 120.5);
}

TEST_F(DlgWordTest, TheNoteIsReadAsTheNoteWindowReadsIt) {
    CxImage img = MakeThermal(4, 3);
    m_word.image = &img;
    m_word.noteFile = Path("note.txt");
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        // Every line ends in a break.
        {"older note in Windows-1252", "Citt\xe0\r\nperch\xe9", "Città\nperché\n"},
        {"byte-order mark and a lone CR", "\xEF\xBB\xBFx\ry\n", "x\ny\n"},
        {"no note", "", ""},
    };
    for (const auto& c : cases) {
        std::ofstream(Path("note.txt"), std::ios::binary) << c.bytes;
        Open(Para({"[QUVA_NOTE]"}));
        m_word.ReplaceData2Word("a");
        // Text adds a newline for each paragraph after the note's own breaks.
        EXPECT_EQ(m_word.m_Doc.Text(), c.text + "\n") << c.what;
    }
}

TEST_F(DlgWordTest, RoiRowsFillTheTableInOrder) {
    const std::string row = "<w:tr><w:tc>" +
                            Para({"[R_N]|[R_X]|[R_Y]|[R_EM]|[R_T]|[R_TMED]|[R_TMAX]|[R_TMIN]|[R_"
                                  "TDEV]|[R_NOTE]"}) +
                            "</w:tc></w:tr>";
    // Three rows of the same template: one per ROI, in the order they were added.
    const std::string table = "<w:tbl>" + row + row + row + "</w:tbl>";
    struct Case {
        int rois;
        std::string expected;
    };
    // The library corrects a ROI's temperatures for its own emissivity.
    const std::string r1 = "   1|   1|   2| 0.90|POINT|25.54|25.54|25.54| 0.00|a & b\n";
    const std::string r2 = "   2|   3|   1| 0.95|LINE|25.00|25.00|25.00| 0.00|\n";
    const std::string r3 = "   3|   0|   0| 0.80|RECT|26.21|26.21|26.21| 0.00|c\n";
    // Five ROIs fill only the three rows; two ROIs leave the third row emptied by ClearROIRows;
    // with none the table is left as it was.
    const Case cases[] = {{5, r1 + r2 + r3}, {2, r1 + r2 + "|||||||||\n"}, {0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rois);
        CxImage img = MakeThermal(6, 4);
        const struct {
            int kind;
            long x, y;
            const char* note;
            double emiss;
        } rois[] = {{ROI_POINT, 1, 2, "a & b", 0.9},
                    {ROI_LINE, 3, 1, "", -1},
                    {ROI_RECT, 0, 0, "c", 0.8},
                    {ROI_CIRCLE, 1, 1, "d", 0.8},
                    {ROI_ELLIPSE, 1, 1, "e", 0.8}};
        for (int i = 0; i < c.rois; ++i)
            AddRoi(img, rois[i].kind, rois[i].x, rois[i].y, rois[i].note, rois[i].emiss);
        m_word.image = &img;
        Open(table);
        m_word.ReplaceROIData2Word("ignored");
        // ClearROIRows empties the placeholders left in rows that got no ROI.
        if (c.rois > 0) {
            m_word.ClearROIRows();
            EXPECT_EQ(m_word.m_Doc.Text(), c.expected);
        } else {
            EXPECT_TRUE(m_word.m_Doc.Contains("[R_N]")); // nothing to fill
        }
    }

    // A profile section fills one row with the chosen line, numbered 1.
    CxImage img = MakeThermal(6, 4);
    AddRoi(img, ROI_LINE, 0, 0, "first", 0.9);
    AddRoi(img, ROI_POINT, 1, 1, "point", 0.9);
    AddRoi(img, ROI_LINE, 4, 3, "second", 0.9);
    m_word.image = &img;
    Open(table);
    // Index 1 picks the second line ROI, skipping the point between them; it is numbered 1 in the
    // table.
    m_word.ReplaceProfData2Word("ignored", 1);
    m_word.ClearROIRows();
    EXPECT_EQ(m_word.m_Doc.Text(),
              "   1|   4|   3| 0.90|LINE|25.54|25.54|25.54| 0.00|second\n|||||||||\n|||||||||\n");
}

TEST_F(DlgWordTest, SummaryRecordsFillOneAtATimeAndLeftoversGo) {
    CxImage img = MakeThermal(4, 3);
    m_word.image = &img;
    const std::string record = Para({"[QUVA_FNAME] [QUVA_TMAX][QUVA_TU] [QUVA_NOTE]"});
    Open(record + record + record);
    // Each call fills the first record that still holds placeholders, so a and b take the first
    // two in order.
    m_word.ReplaceIndexData2Word("a");
    m_word.ReplaceIndexData2Word("b");
    m_word.ClearPlaceholders();
    // [QUVA_NOTE] is not filled in these records; after ClearPlaceholders the third record has
    // lost its name and temperature but still shows the unit.
    EXPECT_EQ(m_word.m_Doc.Text(),
              "a 25.00°C [QUVA_NOTE]\nb 25.00°C [QUVA_NOTE]\n °C [QUVA_NOTE]\n");
}

// A picture kind the page has no place for is neither made nor missed: no
// log line, and the other places stay for their own pictures.
TEST_F(DlgWordTest, APictureWithoutItsPlaceIsNeitherMadeNorLogged) {
    CxImage img = MakeThermal(32, 24);
    m_word.image = &img;
    Open(Para({"[QUVA_IMAGE] [QUVA_IMGSCL]"}));
    for (int kind : {2, 3, 4, 5})
        m_word.InsertImg(Path("IR_0001.sit"), static_cast<std::int16_t>(kind), 0);
    EXPECT_EQ(m_word.log, std::vector<std::string>{});
    EXPECT_TRUE(m_word.m_Doc.Contains("[QUVA_IMAGE]"));
    EXPECT_TRUE(m_word.m_Doc.Contains("[QUVA_IMGSCL]"));
    EXPECT_FALSE(fs::exists(m_word.m_strBmpFile));
}

TEST_F(DlgWordTest, PicturesGoWherePlaceholdersStand) {
    CxImage img = MakeThermal(320, 240);
    m_word.image = &img;
    const std::string attachment = Path("photo.bmp");
    CxImage photo;
    ASSERT_TRUE(photo.Create(800, 600, 24));
    ASSERT_TRUE(photo.Save(attachment, kFormatBmp));
    std::ofstream(Path("broken.bmp")) << "BM broken";
    std::ofstream(Path("notes.xyz")) << "?";

    // Four [QUVA_IMAGE] occurrences and one [QUVA_IMGVIS]; each InsertImg takes the first
    // occurrence of its kind.
    Open(Para({"[QUVA_IMAGE]"}) + Para({"[QUVA_IMGVIS]"}) + Para({"[QUVA_IMAGE]"}) +
         Para({"[QUVA_IMAGE] [QUVA_IMAGE]"}));
    m_word.InsertImg(Path("IR_0001.sit"), 0, 0);
    // No visible photograph: this occurrence goes, with a log line.
    m_word.InsertImg(Path("IR_0001.sit"), 4, 0);
    m_word.InsertImg(attachment, 3, 0); // an attachment always goes to [QUVA_IMAGE]
    m_word.InsertImg(Path("notes.xyz"), 0, 0);
    // After the unreadable .xyz file a [QUVA_IMAGE] is still there; after the broken bitmap none
    // is left.
    EXPECT_TRUE(m_word.m_Doc.Contains("[QUVA_IMAGE]"));
    m_word.InsertImg(Path("broken.bmp"), 0, 0);
    EXPECT_FALSE(m_word.m_Doc.Contains("[QUVA_IMAGE]"));
    EXPECT_FALSE(m_word.m_Doc.Contains("[QUVA_IMGVIS]"));
    // Only the missing photograph and one of the two failed files are logged, and only two
    // pictures reach the document.
    ASSERT_EQ(m_word.log.size(), 2u);
    EXPECT_EQ(m_word.log[0], "DlgWord::InsertImg() no picture of [" + Path("IR_0001.sit") +
                                 "] in its place: the image holds no photograph");
    EXPECT_TRUE(fs::exists(m_word.m_strBmpFile));
    m_word.SaveCloseDocWord();

    // 240 pixels high at 60 dpi and 800 wide at 200 dpi: both 4 inches.
    const char* read = R"(
import sys, docx
for s in docx.Document(sys.argv[1]).inline_shapes: print(s.width, s.height)
)";
    // One inch is 914400 EMU: 320 pixels at 60 dpi are 5.33 inches, 4876800 EMU.
    EXPECT_EQ(RunPython(read, {m_word.m_strDocFile}), "4876800 3657600\n3657600 2743200\n");
}

TEST_F(DlgWordTest, ScansTellWhichPicturesATemplateHolds) {
    ASSERT_TRUE(WriteDocx(Path("roi.dotx"), Para({"[quva_imgroi] [QUVA_", "GFXPROF]"}), true));
    // Flags for section 1 are set for the ROI picture and the profile graph, found through lower
    // case and a split run as well.
    m_word.ScanDotImage(Path("roi.dotx"), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_word.m_bImgFound[i][1], i == 3 || i == 5) << i;
    // A missing template or a section out of range changes no flag.
    m_word.ScanDotImage(Path("missing.dotx"), 1);
    m_word.ScanDotImage(Path("roi.dotx"), 7);
    m_word.ScanDotImage(Path("roi.dotx"), -1);
    // The flag set by the first scan is still set after the three scans that are rejected.
    EXPECT_EQ(m_word.m_bImgFound[3][1], 1);

    Open(Para({"[QUVA_IMGVIS] [QUVA_GFXPROF]"}));
    m_word.m_bImgFound[0][0] = 1;
    // The scan of the open document first clears column 0, since the flag set by hand goes, and
    // then only [QUVA_IMGVIS], index 2, is set, though [QUVA_GFXPROF] is in the text.
    m_word.ScanDocImage();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(m_word.m_bImgFound[i][0], i == 2) << i;
}

} // namespace
