/*
 * Tests the export commands: the DXF writer's call-order rules and locale-independent numbers, ROI
 * drawings checked by reading them back with the ezdxf library, names refused for their extension,
 * failed writes, MatLab text export of temperatures, and picture exports with their naming rules.
 * The Exports fixture points the application's template and export folder at a temporary
 * directory. It replaces both file-name prompts with one that records each proposed path and its
 * flags and answers with m_answer, or cancels when that is empty. Thermal builds an IR image whose
 * temperatures encode pixel positions, and DocWithAllKinds adds ROIs of every kind, plus one
 * unknown kind, for the exports to draw.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "document/CDxfFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/PictureExport.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"
#include "resources/EmbeddedStrings.h"
#include "support/FakeAppWindows.h"
#include "support/Locale.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <charconv>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using picture_export::Kind;

// Returns the file's raw bytes, CR characters included, which the DXF line-ending checks rely on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Temperature at (x, top-based y): 20 + x + y / 10.
std::unique_ptr<CxImage> Thermal(std::uint32_t w = 64, std::uint32_t h = 48) {
    // For example, pixel (3, 10) is 24.0. The 20–90 range covers the default 64×48 grid, whose
    // maximum is 20 + 63 + 4.7 = 87.7.
    auto img = std::make_unique<CxImage>();
    EXPECT_TRUE(img->Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img->SetThermalValue(x, img->GetYFlip(y), 20.0 + x + y / 10.0);
    img->GetQUVAData()->SetRangeMin(20.0);
    img->GetQUVAData()->SetRangeMax(90.0);
    img->GetQUVAData()->SetRoiFlag(1);
    img->MakeThermalGain(0, false);
    return img;
}

ROI_ELEM Roi(int kind, std::vector<POINT> points, const std::string& name = {},
             POINT label = {0, 0}) {
    // Builds an ROI of the given kind from its points. The label text is placed at label, and that
    // position is what the DXF TEXT entities report.
    ROI_ELEM r;
    r.m_kind = std::int16_t(kind);
    r.m_points = std::move(points);
    r.m_text.SetText(name);
    r.m_text.x = label.x;
    r.m_text.y = label.y;
    return r;
}

std::vector<POINT> Box(long l, long t, long r, long b) {
    // Five points that repeat the first, so the outline closes itself.
    return {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
}

// ezdxf reads the drawing and lists its entities after an audit.
std::string ReadBackWithEzdxf(const std::string& path) {
    // The script prints the audit's error count, the sorted layer names beginning with "Layer",
    // and one line per entity with coordinates to three decimals, so a whole drawing compares as a
    // single string.
    static const char* kScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("errors", len(auditor.errors))
print("layers", ",".join(sorted(l.dxf.name for l in doc.layers if l.dxf.name.startswith("Layer"))))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "POINT":
        print(t, e.dxf.layer, "%.3f %.3f" % (e.dxf.location.x, e.dxf.location.y))
    elif t == "LINE":
        print(t, e.dxf.layer, "%.3f %.3f %.3f %.3f" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif t == "CIRCLE":
        print(t, e.dxf.layer, "%.3f %.3f %.3f" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    elif t == "POLYLINE":
        print(t, e.dxf.layer, len(list(e.vertices)), int(e.is_closed))
    elif t == "TEXT":
        print(t, e.dxf.layer, "%.3f %.3f %.3f" % (e.dxf.insert.x, e.dxf.insert.y, e.dxf.height), repr(e.dxf.text))
    else:
        print(t, e.dxf.layer)
)";
    // A failed run is reported through the expectation, but whatever output was captured is still
    // returned for comparison.
    const ProgramRun py = RunProgram({"/usr/bin/python3", "-c", kScript, path});
    EXPECT_TRUE(py.Ok()) << "python3: " << py.Failure();
    return py.out;
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The export folder is the temporary directory, so proposed names and grabs without a
        // folder land there.
        theApp.m_pDocTemplate = &m_template;
        FakeWindows() = {};
        theApp.m_expFolder = Dir();
        // Some tests change the export type; it is saved here and restored in TearDown.
        m_savedExportType = theApp.m_nExportType;
        // Records each proposed path and the flags. An empty m_answer cancels, which makes the
        // export return false; otherwise the answer replaces the path.
        auto prompt = [this](std::string& path, unsigned flags, bool) {
            m_proposed.push_back(path);
            m_flags = flags;
            if (m_answer.empty())
                return false;
            path = m_answer;
            return true;
        };
        FakeWindows().promptTxtFileName = prompt;
        FakeWindows().promptDxfFileName = prompt;
    }
    void TearDown() override {
        // Removes documents from the back until none remain, so no document outlives the template.
        while (!m_template.GetDocuments().empty())
            m_template.RemoveDocument(m_template.GetDocuments().back());
        FakeWindows() = {};
        theApp.m_pDocTemplate = nullptr;
        theApp.m_nExportType = m_savedExportType;
    }
    std::string Dir(const std::string& name = {}) const {
        // Always ends in a slash, so Dir() is the directory itself and Dir(name) a file inside it.
        return (m_dir.path() + "/").toStdString() + name;
    }
    CQuvaDoc* DocWith(std::unique_ptr<CxImage> image, const std::string& path = {}) {
        CQuvaDoc* doc = m_template.CreateNewDocument();
        doc->SetImage(std::move(image));
        // An empty path leaves the document untitled by file, which the proposal tests use to fall
        // back on the title.
        if (!path.empty())
            doc->SetPathName(path, false);
        return doc;
    }
    // Covers points, two- and three-point lines, closed and open polylines, a rectangle, an
    // ellipse, a circle, an area of kind ROI_TAREA, and kind 9, which the expected drawing shows
    // produces no entity.
    CQuvaDoc* DocWithAllKinds() {
        auto img = Thermal();
        img->AddROI(Roi(ROI_POINT, {{10, 20}}, "P1", {14, 24}));
        img->AddROI(Roi(ROI_LINE, {{0, 0}, {20, 10}}, "L1", {0, 0}));
        img->AddROI(Roi(ROI_LINE, {{0, 0}, {20, 10}, {30, 5}}));
        img->AddROI(Roi(ROI_PLINE, {{1, 1}, {9, 1}, {9, 9}, {1, 1}}, "closed"));
        img->AddROI(Roi(ROI_PLINE, {{1, 1}, {9, 1}, {9, 9}, {2, 8}}));
        img->AddROI(Roi(ROI_RECT, Box(2, 3, 12, 13), "R"));
        img->AddROI(Roi(ROI_ELLIPSE, Box(10, 10, 30, 20), "E"));
        img->AddROI(Roi(ROI_CIRCLE, Box(5, 5, 15, 15), "C"));
        img->AddROI(Roi(ROI_TAREA, Box(40, 10, 50, 20), "T"));
        img->AddROI(Roi(9, {{3, 3}}, "unknown kind"));
        return DocWith(std::move(img), Dir("a.sit"));
    }

    QTemporaryDir m_dir;
    CMultiDocTemplate m_template{85};
    std::vector<std::string> m_proposed;
    std::string m_answer;
    unsigned m_flags = 0;
    int m_savedExportType = 6;
};

} // namespace

// Each writer call returns 1 when done and 0 when refused; a refused call leaves nothing in the
// file, as the exact text at the end proves.
TEST(DxfWriter, RefusesCallsOutOfPlaceAndWritesNothingForThem) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/w.dxf").toStdString();
    CDxfFile dxf;
    EXPECT_EQ(dxf.BeginSection(CDxfFile::kHeader), 0); // not open
    ASSERT_EQ(dxf.Open(path), 1);
    EXPECT_EQ(dxf.Line(0, 0, 1, 1), 0);             // outside ENTITIES
    EXPECT_EQ(dxf.BeginTable(CDxfFile::kLayer), 0); // outside TABLES
    EXPECT_EQ(dxf.BeginSection(3), 0);              // no such section
    ASSERT_EQ(dxf.BeginSection(CDxfFile::kTables), 1);
    EXPECT_EQ(dxf.BeginSection(CDxfFile::kEntities), 0); // one open already
    ASSERT_EQ(dxf.BeginTable(CDxfFile::kLayer), 1);
    EXPECT_EQ(dxf.AddTextStyle(DxfTextStyle{}), 0); // wrong table
    EXPECT_EQ(dxf.AddLayer("L", 1, "Continuous"), 1);
    EXPECT_EQ(dxf.EndTable(), 1);
    EXPECT_EQ(dxf.BeginTable(CDxfFile::kLayer), 0); // written already
    ASSERT_EQ(dxf.BeginTable(CDxfFile::kDimStyle), 1);
    DxfDimStyle dim;
    // Sixty dimension styles are added; the count stops at 49 and further additions overwrite the
    // last slot.
    for (int i = 0; i < 60; ++i) {
        std::snprintf(dim.name, sizeof dim.name, "D%d", i);
        EXPECT_EQ(dxf.AddDimStyle(dim), 1);
    }
    EXPECT_EQ(dxf.GetDimStyleCount(), 49);
    EXPECT_STREQ(dxf.GetDimStyle(49).name, "D59"); // the last slot keeps being replaced
    dxf.EndTable();
    // Nothing is on disk until Close succeeds, so the refused Close leaves no file.
    EXPECT_EQ(dxf.Close(), 0); // a section is open
    EXPECT_FALSE(fs::exists(path));
    dxf.EndSection();
    EXPECT_EQ(dxf.BeginSection(CDxfFile::kTables), 0);
    ASSERT_EQ(dxf.BeginSection(CDxfFile::kEntities), 1);
    EXPECT_EQ(dxf.Text(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(dxf.SetCurrent(nullptr), 0);
    // Layer names longer than 31 characters are cut to 31 in the file, as the expected text shows.
    EXPECT_EQ(dxf.SetCurrent("a-layer-name-well-beyond-thirty-one-characters"), 1);
    EXPECT_EQ(dxf.Point(1, 2, 0.5), 1);
    dxf.EndSection();
    ASSERT_EQ(dxf.Close(), 1);
    const std::string text = ReadFile(path);
    // Group codes and values alternate, one per CRLF line. The empty DIMSTYLE table is still
    // written, and code 39 carries the point's third argument, 0.5.
    EXPECT_EQ(
        text,
        "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nLAYER\r\n2\r\nL\r\n"
        "70\r\n0\r\n62\r\n1\r\n6\r\nContinuous\r\n0\r\nENDTAB\r\n0\r\nTABLE\r\n2\r\n"
        "DIMSTYLE\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n"
        "POINT\r\n8\r\na-layer-name-well-beyond-thirty\r\n10\r\n1.000000\r\n20\r\n2.000000\r\n"
        "39\r\n0.500000\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST(DxfWriter, PolylineClosedFlagAndLocaleFreeNumbers) {
    // A locale with a decimal comma must not reach the file.
    std::optional<ScopedLocale> comma(std::in_place, "de_DE.UTF-8", LC_NUMERIC);
    ASSERT_TRUE(comma->ok());
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/p.dxf").toStdString();
    CDxfFile dxf;
    ASSERT_EQ(dxf.Open(path), 1);
    dxf.BeginSection(CDxfFile::kEntities);
    struct Case {
        std::vector<DxfPoint> pts;
        const char* flag;
    } cases[] = {
        {{{0, 0, 0}, {1.5, 0, 0}}, "70\r\n1\r\n"},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}, "70\r\n1\r\n"},
        {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.5, 0}}, "70\r\n0\r\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(dxf.PolyLine(int(c.pts.size()), c.pts.data()), 1);
        expected += c.flag;
    }
    dxf.EndSection();
    ASSERT_EQ(dxf.Close(), 1);
    comma.reset();
    const std::string text = ReadFile(path);
    std::string flags;
    // Takes the seven characters "70\r\nN\r\n" that follow each POLYLINE, so the flags compare in
    // order.
    for (std::size_t at = text.find("POLYLINE"); at != std::string::npos;
         at = text.find("POLYLINE", at + 1))
        flags += text.substr(text.find("70\r\n", at), 7);
    EXPECT_EQ(flags, expected);
    EXPECT_NE(text.find("10\r\n1.500000\r\n"), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(Exports, DxfOfEveryRoiKindReadsBackCleanInEzdxf) {
    Boxes boxes;
    CQuvaDoc* doc = DocWithAllKinds();
    const std::string path = Dir("rois.dxf");
    ASSERT_TRUE(doc->WriteRoiDxf(path));
    EXPECT_TRUE(boxes.texts.empty());

    const std::string text = ReadFile(path);
    // Counts line feeds not preceded by CR; every line must end in CRLF.
    std::size_t bareLf = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        bareLf += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    EXPECT_EQ(bareLf, 0u);
    EXPECT_TRUE(text.ends_with("0\r\nEOF\r\n"));

    // Rows count from the bottom: row 20 of 48 is y 27.
    const std::string expected = "errors 0\n"
                                 "layers Layer1,Layer2,Layer3,Layer4,Layer5,Layer6,Layer7,Layer8\n"
                                 "POINT Layer1 10.000 27.000\n"
                                 "LINE Layer1 5.000 27.000 15.000 27.000\n"
                                 "LINE Layer1 10.000 22.000 10.000 32.000\n"
                                 "TEXT Layer1 14.000 23.000 6.000 'P1'\n"
                                 "LINE Layer3 0.000 47.000 20.000 37.000\n"
                                 "TEXT Layer3 0.000 47.000 6.000 'L1'\n"
                                 "POLYLINE Layer3 3 0\n"
                                 "POLYLINE Layer2 4 1\n"
                                 "TEXT Layer2 0.000 47.000 6.000 'closed'\n"
                                 "POLYLINE Layer2 4 0\n"
                                 "POLYLINE Layer4 5 1\n"
                                 "TEXT Layer4 0.000 47.000 6.000 'R'\n"
                                 "POLYLINE Layer6 61 1\n"
                                 "TEXT Layer6 0.000 47.000 6.000 'E'\n"
                                 "CIRCLE Layer5 10.000 37.000 5.000\n"
                                 "TEXT Layer5 0.000 47.000 6.000 'C'\n"
                                 "POLYLINE Layer7 5 1\n"
                                 "TEXT Layer7 0.000 47.000 6.000 'T'\n";
    EXPECT_EQ(ReadBackWithEzdxf(path), expected);
}

TEST_F(Exports, DxfNamesCannotInjectGroupsAndGeoreferenceNeedsAScale) {
    auto img = Thermal();
    // The name holds CR and LF characters; each one becomes a space in the written TEXT, so the
    // name cannot start new groups.
    img->AddROI(Roi(ROI_POINT, {{10, 20}}, "a\r\n0\r\nLINE\n8\nX", {10, 20}));
    QUVA_DATA* q = img->GetQUVAData();
    q->SetMeterScale(1);
    q->SetPixelsPerMetre(0.0); // switched on without a scale: pixels are written
    CQuvaDoc* doc = DocWith(std::move(img), Dir("g.sit"));
    ASSERT_TRUE(doc->WriteRoiDxf(Dir("g.dxf")));
    EXPECT_EQ(ReadBackWithEzdxf(Dir("g.dxf")),
              "errors 0\n"
              "layers Layer1,Layer2,Layer3,Layer4,Layer5,Layer6,Layer7,Layer8\n"
              "POINT Layer1 10.000 27.000\n"
              "LINE Layer1 5.000 27.000 15.000 27.000\n"
              "LINE Layer1 10.000 22.000 10.000 32.000\n"
              "TEXT Layer1 10.000 27.000 6.000 'a  0  LINE 8 X'\n");

    q = doc->GetImage()->GetQUVAData();
    // At 100 pixels per metre with origin (0, 0), the point (10, 27) becomes (0.1, 0.27) and the
    // text height 6 becomes 0.06.
    q->SetPixelsPerMetre(100.0);
    q->SetAxisOrigin({0, 0});
    ASSERT_TRUE(doc->WriteRoiDxf(Dir("m.dxf")));
    const std::string metres = ReadBackWithEzdxf(Dir("m.dxf"));
    EXPECT_NE(metres.find("POINT Layer1 0.100 0.270\n"), std::string::npos) << metres;
    EXPECT_NE(metres.find("LINE Layer1 0.050 0.270 0.150 0.270\n"), std::string::npos) << metres;
    EXPECT_NE(metres.find(" 0.060 'a"), std::string::npos) << metres;
}

TEST_F(Exports, DxfRefusalsAndFailuresLeaveOtherFilesAlone) {
    Boxes boxes;
    CQuvaDoc* doc = DocWithAllKinds();
    // A missing folder yields one box with the path and no file.
    EXPECT_FALSE(doc->WriteRoiDxf(Dir("missing/rois.dxf")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Errore in apertura file: \n" + Dir("missing/rois.dxf"));

    // The chosen name is a folder: the drawing cannot take its place, and
    // the command deletes nothing of what is there.
    fs::create_directory(Dir("taken.dxf"));
    std::ofstream(Dir("taken.dxf/keep.txt")) << "mine";
    m_answer = Dir("taken.dxf");
    // The prompt answers with a folder name; the export fails, reports a second box, and keeps the
    // folder's contents.
    EXPECT_FALSE(doc->OnExportDxf());
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(ReadFile(Dir("taken.dxf/keep.txt")), "mine");

    // Without ROIs the DXF export is disabled, and writing directly returns false and creates no
    // file.
    CQuvaDoc* empty = DocWith(Thermal(), Dir("none.sit"));
    EXPECT_FALSE(empty->IsExportDxfEnabled());
    EXPECT_FALSE(empty->WriteRoiDxf(Dir("none.dxf")));
    EXPECT_FALSE(fs::exists(Dir("none.dxf")));
}

// A name with another extension, which the all-files filter lets through:
// the export says why it writes nothing, in the interface's language, and a
// file the user has under that name keeps its bytes.
TEST_F(Exports, ANameWithAnotherExtensionIsRefusedWithItsReason) {
    CQuvaDoc* doc = DocWithAllKinds();
    const struct {
        const char* what;
        const char* typed;
        const char* ext;
        std::function<bool()> run;
    } exports[] = {
        {"DXF", "roi.flr", ".dxf", [doc] { return doc->OnExportDxf(); }},
        {"text", "mat.dat", ".txt", [doc] { return doc->ExportMatLab({}); }},
    };
    const struct {
        unsigned short language;
        const char* before;
        const char* after;
    } languages[] = {
        {kLangEnglish, "Nothing was written to ",
         ": this export writes only files whose names end in "},
        {kLangItalian, "Nulla è stato scritto in ",
         ": questa esportazione scrive solo file il cui nome termina in "},
    };
    const std::string kept = "the user's own file\n";
    // Lists the directory's entries, so before and after sets show that no file was created or
    // removed.
    const auto names = [this] {
        std::set<std::string> out;
        for (const auto& f : fs::directory_iterator(Dir()))
            out.insert(f.path().filename().string());
        return out;
    };
    for (const auto& e : exports)
        for (const auto& l : languages) {
            SCOPED_TRACE(std::string(e.what) + " " + std::to_string(l.language));
            SetThreadUiLanguage(l.language);
            m_answer = Dir(e.typed);
            // The user's file exists under the typed name, so a refusal can be shown to leave its
            // bytes alone.
            std::ofstream(m_answer, std::ios::binary) << kept;
            const std::set<std::string> before = names();
            Boxes boxes;
            EXPECT_FALSE(e.run());
            // The box is assembled from the language's two phrases around the typed path, then the
            // required extension and a full stop.
            EXPECT_EQ(boxes.texts,
                      std::vector<std::string>{l.before + m_answer + l.after + e.ext + "."});
            EXPECT_EQ(ReadFile(m_answer), kept);
            EXPECT_EQ(names(), before);
        }
    // Restores English so later tests see the default interface language.
    SetThreadUiLanguage(kLangEnglish);
}

TEST_F(Exports, ExportsProposeTheFileTitleInTheExportFolder) {
    struct Case {
        std::string path, title, txt, dxf;
    } cases[] = {
        {"/img/a.sit", "", "a.txt", "a.dxf"},
        {"", "Img4", "Img4.txt", "Img4.dxf"},
        {"", "Img#4", "Export.txt", "Export.dxf"},
        {"", "a/b", "Export.txt", "Export.dxf"},
    };
    for (const Case& c : cases) {
        m_proposed.clear();
        CQuvaDoc* doc = DocWith(Thermal(4, 3), c.path);
        if (!c.title.empty())
            doc->SetTitle(c.title);
        // m_answer is empty, so both prompts cancel and both exports return false after proposing
        // their names.
        EXPECT_FALSE(doc->ExportMatLab({}));
        EXPECT_FALSE(doc->OnExportDxf());
        ASSERT_EQ(m_proposed.size(), 2u);
        EXPECT_EQ(m_proposed[0], Dir(c.txt));
        EXPECT_EQ(m_proposed[1], Dir(c.dxf));
        EXPECT_EQ(m_flags, 0x806u);
    }
    // A picture that is not thermal offers no export at all.
    auto picture = std::make_unique<CxImage>();
    picture->Create(4, 4, 24);
    m_proposed.clear();
    CQuvaDoc* doc = DocWith(std::move(picture), Dir("p.bmp"));
    // Neither export prompts for a non-thermal picture, so nothing is proposed.
    EXPECT_FALSE(doc->ExportMatLab({}));
    EXPECT_FALSE(doc->OnExportDxf());
    EXPECT_TRUE(m_proposed.empty());
}

TEST_F(Exports, MatLabTextReadsBackAsTheTemperatureMatrix) {
    Boxes boxes;
    CQuvaDoc* doc = DocWith(Thermal(5, 3), Dir("m.sit"));
    // An uppercase .TXT is accepted as the required .txt extension.
    m_answer = Dir("M.TXT");
    ASSERT_TRUE(doc->ExportMatLab({}));
    const std::string text = ReadFile(Dir("M.TXT"));
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<double> values;
        const char* p = line.data();
        const char* end = p + line.size();
        // Values are parsed with from_chars, which ignores the locale, and may be separated by
        // spaces or tabs.
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            if (p == end)
                break;
            double v = 0;
            const auto r = std::from_chars(p, end, v);
            ASSERT_EQ(r.ec, std::errc()) << line;
            values.push_back(v);
            p = r.ptr;
        }
        if (!values.empty())
            rows.push_back(values);
    }
    // Three rows of five, top row first. For example, row 1, column 2 is 22.1; the 0.006 tolerance
    // leaves room for the written precision.
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t y = 0; y < 3; ++y) {
        ASSERT_EQ(rows[y].size(), 5u);
        for (std::size_t x = 0; x < 5; ++x)
            EXPECT_NEAR(rows[y][x], 20.0 + double(x) + double(y) / 10.0, 0.006) << x << "," << y;
    }
    // Writing into a missing folder fails and raises exactly one box.
    EXPECT_FALSE(doc->WriteMatLabText(Dir("missing/m.txt")));
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST(PictureNames, EveryKindAndFactor) {
    // The cases show the rule: factor 1.5 adds "1X5" and 2.0 adds "2X", while a factor of 1 adds
    // nothing. Type 6 gives .jpg and type 4 gives .bmp; the last argument numbers the 3-D and grab
    // names.
    struct Case {
        Kind kind;
        double f;
        int type;
        const char* name;
    } cases[] = {
        {Kind::Scaled, 1.5, 6, "/d/a_1X5.jpg"},
        {Kind::Scaled, 2.0, 4, "/d/a_2X.bmp"},
        {Kind::Scaled, 1.0, 6, "/d/a.jpg"},
        {Kind::WithScale, 1.5, 6, "/d/a_S1X5.jpg"},
        {Kind::WithScale, 2.0, 6, "/d/a_S2X.jpg"},
        {Kind::WithScale, 1.0, 4, "/d/a_S.bmp"},
        {Kind::WithScaleRoi, 1.5, 6, "/d/a_R1X5.jpg"},
        {Kind::WithScaleRoi, 2.0, 6, "/d/a_R2X.jpg"},
        {Kind::WithScaleRoi, 1.0, 6, "/d/a_R.jpg"},
        {Kind::WithScaleVisible, 1.5, 6, "/d/a_SV1X5.jpg"},
        {Kind::WithScaleVisible, 2.0, 6, "/d/a_SV2X.jpg"},
        {Kind::WithScaleVisible, 1.0, 6, "/d/a_SV.jpg"},
        {Kind::WithScaleRoiVisible, 2.0, 6, "/d/a_SV2X.jpg"},
        {Kind::WithScaleRoiVisible, 1.25, 6, "/d/a_SV.jpg"},
        {Kind::View3D, 2.0, 6, "/d/a_3D7.jpg"},
        {Kind::Grab, 1.0, 4, "/d/a_g7.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_export::OutputName(c.kind, "/d/a.sit", c.f, c.type, 7), c.name);
    // The stem is the real one, whatever the extension's length.
    EXPECT_EQ(picture_export::OutputName(Kind::WithScale, "/d/b.jpeg", 1.0, 6), "/d/b_S.jpg");
    EXPECT_EQ(picture_export::OutputName(Kind::WithScale, "/d.x/FOV", 1.0, 6), "/d.x/FOV_S.jpg");

    // The legend is 80 wide up to 600 pixels, 160 up to 1200, 240 above that, and 320 at 2001.
    for (auto [w, legend] : {std::pair{600, 80}, {601, 160}, {1200, 160}, {1201, 240}, {2001, 320}})
        EXPECT_EQ(picture_export::Legend3DWidth(w), legend) << w;

    // A companion has the same stem in any case, extension or path spelling, or the VB/IR name
    // pair; a derived name such as a_S.jpg is not a companion.
    EXPECT_TRUE(picture_export::IsSourceOrCompanion("/d/a.jpg", "/d/a.sit"));
    EXPECT_TRUE(picture_export::IsSourceOrCompanion("/d/a.SIT", "/d/a.sit"));
    EXPECT_TRUE(picture_export::IsSourceOrCompanion("/d/../d/a.zyk", "/d/a.sit"));
    EXPECT_TRUE(picture_export::IsSourceOrCompanion("/d/xVB.jpg", "/d/xIR.sit"));
    EXPECT_FALSE(picture_export::IsSourceOrCompanion("/d/a_S.jpg", "/d/a.sit"));
}

TEST_F(Exports, PictureWithScaleIsSavedBesideItsSource) {
    Boxes boxes;
    CxImage* source = DocWithAllKinds()->GetImage();
    const int counter = theApp.m_nDocCounter;
    // Each new picture uses one document number. Doubled, the 64×48 image becomes 128×96, with an
    // 80-wide legend beside it.
    CQuvaDoc* doc = picture_export::NewImageDoc(Kind::WithScaleRoi, source, Dir("a.sit"), 2.0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(theApp.m_nDocCounter, counter + 1);
    EXPECT_EQ(doc->GetPathName(), Dir("a_R2X.jpg"));
    EXPECT_TRUE(fs::exists(Dir("a_R2X.jpg")));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("a_R2X.jpg")));
    EXPECT_EQ(back.GetWidth(), 128u + 80u);
    EXPECT_EQ(back.GetHeight(), 96u);
    EXPECT_TRUE(boxes.texts.empty());

    // With export type 4 the scaled picture is written as .bmp.
    theApp.m_nExportType = 4;
    doc = picture_export::NewImageDoc(Kind::Scaled, source, Dir("a.sit"), 1.5);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(fs::exists(Dir("a_1X5.bmp")));

    // No photograph: the visible variants open nothing.
    const std::size_t docs = m_template.GetDocuments().size();
    EXPECT_EQ(picture_export::NewImageDoc(Kind::WithScaleVisible, source, Dir("a.sit"), 1.0),
              nullptr);
    EXPECT_EQ(m_template.GetDocuments().size(), docs);
}

TEST_F(Exports, APictureNeverReplacesItsSourceOrCompanions) {
    Boxes boxes;
    CxImage* source = DocWithAllKinds()->GetImage();
    std::ofstream(Dir("a.jpg")) << "the visible photograph";
    // At a factor without a suffix the scaled picture would take the
    // photograph's name.
    CQuvaDoc* doc = picture_export::NewImageDoc(Kind::Scaled, source, Dir("a.sit"), 1.0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(ReadFile(Dir("a.jpg")), "the visible photograph");
    // The refusal raises one box, and the picture stays unnamed on screen.
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(doc->GetPathName().empty());

    // Both batch functions refuse an output that is the source or one of its companions.
    EXPECT_FALSE(picture_export::BatchExtractVisible(Dir("a.sit"), Dir("a.jpg"), 1.0));
    EXPECT_FALSE(picture_export::BatchApplyPalette(Dir("a.sit"), Dir("a.sit"), nullptr, nullptr,
                                                   1.0, false, 6));
}

TEST_F(Exports, FailedSavesAndWritesAreReported) {
    Boxes boxes;
    auto picture = std::make_unique<CxImage>();
    picture->Create(8, 8, 32);
    CQuvaDoc* doc = DocWith(std::move(picture));
    EXPECT_FALSE(picture_export::SaveNewDoc(doc, Dir("missing/x.jpg")));
    EXPECT_TRUE(picture_export::SaveNewDoc(doc, Dir("x.jpg")));

    auto image = Thermal(8, 6);
    ASSERT_TRUE(image->Save(Dir("t.sit"), kFormatIr)) << image->GetLastError();
    // From the base t, two files are written: t_LAB.TXT and t_PAR.TXT. A missing output folder or
    // a missing source makes the export return false.
    EXPECT_TRUE(picture_export::BatchExportMatLab(Dir("t.sit"), Dir("t")));
    EXPECT_TRUE(fs::exists(Dir("t_LAB.TXT")));
    EXPECT_TRUE(fs::exists(Dir("t_PAR.TXT")));
    EXPECT_FALSE(picture_export::BatchExportMatLab(Dir("t.sit"), Dir("missing/t")));
    EXPECT_FALSE(picture_export::BatchExportMatLab(Dir("nothing.sit"), Dir("n")));

    // At factor 2 the 8-wide image becomes 16, plus the 80-wide legend.
    EXPECT_TRUE(picture_export::BatchApplyPalette(Dir("t.sit"), Dir("t_S.tif"), nullptr, nullptr,
                                                  2.0, true, 7));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("t_S.tif")));
    EXPECT_EQ(back.GetWidth(), 16u + 80u);
    EXPECT_FALSE(picture_export::BatchApplyPalette(Dir("t.sit"), Dir("missing/t_S.tif"), nullptr,
                                                   nullptr, 2.0, true, 7));
}

TEST_F(Exports, WrittenPicturesAreNotModifiedAndUnwrittenOnesAre) {
    Boxes boxes;
    CxImage view;
    ASSERT_TRUE(view.Create(120, 50, 24));
    RGBQUAD colours[256] = {};
    // Gives the first case's source an existing file beside which the 3-D picture is written.
    std::ofstream(Dir("v.sit")) << "source";
    struct Case {
        const char* source; // the 3-D view's source image
        bool written;
    };
    const Case cases[] = {
        {"v.sit", true}, {"missing/v.sit", false}, // no folder to write into
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CQuvaDoc* doc = picture_export::New3DPictureDoc(view, Dir(c.source), 0.0, 10.0, colours);
        ASSERT_NE(doc, nullptr);
        // A written picture is not modified; an unwritten one stays modified so that its loss
        // would be noticed on closing.
        EXPECT_EQ(fs::exists(doc->GetPathName()), c.written);
        EXPECT_EQ(doc->IsModified(), !c.written);
    }
    // A picture that would overwrite its source is kept on screen only.
    CQuvaDoc* kept =
        picture_export::NewImageDoc(Kind::Scaled, Thermal(8, 6).get(), Dir("v.sit"), 1.0);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsModified());
}

TEST_F(Exports, GrabWithoutAFolderGoesToTheExportFolder) {
    Boxes boxes;
    auto grab = std::make_unique<CxImage>();
    grab->Create(20, 10, 24);
    const int number = theApp.m_nDocCounter;
    // The name has no folder, so the grab goes to the export folder and is numbered with the
    // current document counter.
    CQuvaDoc* doc = picture_export::NewGrabDoc(std::move(grab), "FOV.sit");
    ASSERT_NE(doc, nullptr);
    const std::string expected = Dir("FOV_g" + std::to_string(number) + ".jpg");
    EXPECT_EQ(doc->GetPathName(), expected);
    EXPECT_TRUE(fs::exists(expected));

    CxImage view;
    view.Create(601, 50, 24);
    RGBQUAD colours[256] = {};
    // A 601-wide view passes the 600 threshold, so the legend is 160 wide.
    doc = picture_export::New3DPictureDoc(view, Dir("v.sit"), 0.0, 10.0, colours);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetImage()->GetWidth(), 601u + 160u);
}

TEST_F(Exports, VisiblePhotographBesideTheThermalPicture) {
    Boxes boxes;
    auto image = Thermal(64, 48);
    ASSERT_TRUE(image->Save(Dir("v.sit"), kFormatIr)) << image->GetLastError();
    CxImage photo;
    ASSERT_TRUE(photo.Create(100, 120, 24));
    ASSERT_TRUE(photo.Save(Dir("v.jpg"), 6));
    // The thermal image moves into the document, and source stays valid as that document's image.
    CxImage* source = DocWith(std::move(image), Dir("v.sit"))->GetImage();

    // At 1:1 the photograph is halved and, taller than the thermal picture,
    // sets the height.
    CQuvaDoc* doc = picture_export::NewImageDoc(Kind::WithScaleVisible, source, Dir("v.sit"), 1.0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), Dir("v_SV.jpg"));
    EXPECT_EQ(doc->GetImage()->GetWidth(), 64u + 80u + 50u);
    EXPECT_EQ(doc->GetImage()->GetHeight(), 60u);
    // At factor 2 the photograph stays 100×120 beside the 128×96 picture, and its 120 rows set the
    // height.
    doc = picture_export::NewImageDoc(Kind::WithScaleRoiVisible, source, Dir("v.sit"), 2.0);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetImage()->GetWidth(), 128u + 80u + 100u);
    EXPECT_EQ(doc->GetImage()->GetHeight(), 120u);

    // At factor 0.5 the extracted photograph is 50 wide. From a .jpg source, which has no thermal
    // data, extraction fails.
    ASSERT_TRUE(picture_export::BatchExtractVisible(Dir("v.sit"), Dir("v_Vis.jpg"), 0.5));
    CxImage back;
    ASSERT_TRUE(back.Load(Dir("v_Vis.jpg")));
    EXPECT_EQ(back.GetWidth(), 50u);
    EXPECT_FALSE(picture_export::BatchExtractVisible(Dir("v.jpg"), Dir("w_Vis.jpg"), 1.0));
    EXPECT_TRUE(boxes.texts.empty());
}
