#include "reports/ExcelExport.h"
#include "reports/WordReport.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/core/UiText.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/ReportFormat.h"
#include "support/DocumentFixture.h"
#include "support/MessageBoxes.h"
#include "support/OfficeFixtures.h"
#include "support/ReportPictures.h"
#include "support/StalePalette.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A thermal file with line ROIs and other ROIs, its analysis data beside it.
void WriteThermal(const std::string& path, int lines, int others) {
    CxImage img;
    ASSERT_TRUE(img.Create(40, 30, 8, kFormatIr));
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            img.SetThermalValue(x, y, 20.0 + x * 0.5);
    TSETUP_DATA setup;
    setup.SetEmissivity(0.95);
    img.SetTSETUPData(setup);
    for (int i = 0; i < lines + others; ++i) {
        ROI_ELEM roi;
        roi.m_kind = static_cast<std::int16_t>(i < lines ? ROI_LINE : ROI_RECT);
        roi.m_points = {POINT{2 + i, 3}, POINT{30, 10 + i}};
        roi.m_text.SetText("r" + std::to_string(i));
        ASSERT_GE(img.AddROI(roi), 0);
    }
    ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
    ASSERT_TRUE(img.SaveZYK(path)) << img.GetLastError();
}

void AddRoi(CxImage& img, int kind) {
    ROI_ELEM roi;
    roi.m_kind = static_cast<std::int16_t>(kind);
    roi.m_points = {POINT{1, 1}, POINT{4, 4}};
    ASSERT_GE(img.AddROI(roi), 0);
}

// A thermal file whose temperatures run from base to base + 19.5 left to right.
void WriteRamp(const std::string& path, double base) {
    CxImage img;
    ASSERT_TRUE(img.Create(40, 30, 8, kFormatIr));
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            img.SetThermalValue(x, y, base + x * 0.5);
    ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
}

// A camera's radiometric JPEG in folder and, beside it, the radiometric
// stream it carries as the thermal file the program extracts from it: the
// same image under two names. Their shared analysis file holds a ROI and the
// emissivity 0.80 set in the program.
void CameraPair(const fs::path& folder, const std::string& file) {
    const std::string title = fs::path(file).stem().string();
    const std::string jpg = (folder / (title + ".jpg")).string();
    fs::copy_file(fs::path(ORX_TESTDATA_DIR) / "thermal/flir" / file, jpg);
    CxImage img;
    ASSERT_TRUE(img.Load(jpg, kFormatJpg)) << img.GetLastError();
    const FFFfile* fff = img.GetFFFData();
    ASSERT_TRUE(fff && !fff->bytes.empty());
    std::ofstream(folder / (title + ".flr"), std::ios::binary)
        .write(reinterpret_cast<const char*>(fff->bytes.data()),
               static_cast<std::streamsize>(fff->bytes.size()));
    const RECT box{2, 2, static_cast<long>(img.GetWidth() / 2),
                   static_cast<long>(img.GetHeight() / 2)};
    ASSERT_EQ(img.AddROI(box, false, -1.0), 0);
    ASSERT_TRUE(img.MakeTempC(0.80, img.GetTBackGround())) << img.GetLastError();
    ASSERT_TRUE(img.SaveZYK(jpg)) << img.GetLastError();
}

void WritePicture(const std::string& path) {
    CxImage img;
    ASSERT_TRUE(img.Create(64, 48, 24));
    ASSERT_TRUE(img.Save(path, kFormatPng));
}

struct RunDir {
    fs::path path;
    RunDir() {
        path = fs::temp_directory_path() /
               ("orx_reportrun_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~RunDir() { fs::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

class RunWord : public WordReport {
public:
    std::vector<std::string> status, log, shown;
    std::vector<int> progress;
    bool noViewer = false; // as on a machine with no program for the report

protected:
    void SetStatus(const std::string& text) override { status.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    bool ShowReport(const std::string& path, std::string& error) override {
        if (noViewer) {
            error = "no program is registered for " + path;
            return false;
        }
        shown.push_back(path);
        return true;
    }
    void RememberTemplate(int, const std::string&) override {}
    void WriteLog(const std::string& text) override { log.push_back(text); }
};

// Paragraph texts joined by "|", then the number of pictures.
const char* kReadDoc = R"(
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
for t in d.tables:
    for r in t.rows:
        for c in r.cells:
            texts += [p.text for p in c.paragraphs]
print('|'.join(t for t in texts if t.strip()))
print(len(d.inline_shapes))
)";

// The page markers of the read text in order, each with the file it names.
std::string Pages(const std::string& text) {
    std::string out, segment;
    std::istringstream paragraphs(text.substr(0, text.find('\n')));
    while (std::getline(paragraphs, segment, '|')) {
        std::istringstream words(segment);
        std::string marker, file;
        words >> marker >> file;
        if (marker == "COVER" || (marker != "SUMMARY" && marker.find("PAGE") == std::string::npos))
            file.clear();
        if (marker != "COVER" && file.empty())
            continue;
        out += (out.empty() ? "" : "|") + marker + (file.empty() ? "" : " " + file);
    }
    return out;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class WordRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dots = m_dir / "dots";
        fs::create_directories(dots);
        m_word.m_strDotFolder = dots;
        m_word.m_strDocFile = m_dir / "report.docx";
        m_word.m_strBmpFile = m_dir / "quva.bmp";
        const char* bodies[WordReport::kSections][2] = {
            {"cope.dotx", "COVER [QUVA_WORK]"},
            {"img.dotx", "IMGPAGE [QUVA_FNAME] [QUVA_IMGSCL] [QUVA_TMAX]"},
            {"roi.dotx", "ROIPAGE [QUVA_FNAME] [QUVA_IMGROI] [R_N] [R_T]"},
            {"prof.dotx", "PROFPAGE [QUVA_FNAME] [QUVA_GFXPROF] [R_N]"},
            {"all.dotx", "ATTPAGE [QUVA_FNAME] [QUVA_IMAGE]"},
            {"ind.dotx", "SUMMARY [QUVA_IMAGE] [QUVA_FNAME]"}};
        for (int s = 0; s < WordReport::kSections; ++s) {
            ASSERT_TRUE(WriteDocx(dots + "/" + bodies[s][0], Para({bodies[s][1]}), true));
            m_word.m_strDotName[s] = bodies[s][0];
        }
    }
    void Check(const std::string& path) { m_word.AddFile(path, fs::path(path).filename(), true); }
    void Sections(std::initializer_list<int> on) {
        for (int s = 0; s < WordReport::kSections; ++s)
            m_word.SectionFlag(s) = std::find(on.begin(), on.end(), s) != on.end();
    }
    std::string Read() { return RunPythonOnReport(kReadDoc, {m_word.m_strDocFile}); }

    RunDir m_dir;
    RunWord m_word;
    Boxes m_boxes;
};

TEST_F(WordRunTest, OnlyTheCoverGivesTheCoverPageAndNoFileNumber) {
    WriteThermal(m_dir / "a.eir", 1, 0);
    Check(m_dir / "a.eir");
    Check(m_dir / "b.eir");
    Sections({WordReport::Cover});
    ASSERT_TRUE(m_word.ExportPrj());
    EXPECT_EQ(m_word.status.back(), "Export complete 0/2");
    EXPECT_EQ(Read(), "COVER \n0\n");
    EXPECT_EQ(m_word.shown, std::vector<std::string>{m_word.m_strDocFile});
    // Cover and Attach take no steps: the bar never divides by zero.
    for (int p : m_word.progress)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

TEST_F(WordRunTest, AReportNothingCanShowIsNamedInFull) {
    WriteThermal(m_dir / "a.eir", 0, 0);
    Check(m_dir / "a.eir");
    Sections({WordReport::Cover});
    m_word.noViewer = true;
    const fs::path cwd = fs::current_path();
    fs::current_path(m_dir.path);
    m_word.m_strDocFile = "report.docx"; // relative: the message gives it in full
    ASSERT_TRUE(m_word.ExportPrj());
    fs::current_path(cwd);
    EXPECT_EQ(m_boxes.texts,
              std::vector<std::string>{"No program on this computer is registered to open the "
                                       "file. It is saved as:\n" +
                                       m_dir / "report.docx"});
}

TEST_F(WordRunTest, SectionsPerFileAndTheSummaryOverflow) {
    WriteThermal(m_dir / "lines.eir", 3, 1);
    WriteThermal(m_dir / "plain.eir", 0, 0);
    WritePicture(m_dir / "photo.png");
    std::ofstream(m_dir / "broken.eir") << "not an image";
    for (const char* f : {"lines.eir", "broken.eir", "plain.eir", "photo.png"})
        Check(m_dir / f);
    Sections({WordReport::Cover, WordReport::Image, WordReport::Roi, WordReport::Profile,
              WordReport::Attach, WordReport::Summary});
    ASSERT_TRUE(m_word.ExportPrj());
    const std::string text = Read();
    // No ROI page without ROIs, one profile page per line ROI numbered 1, the
    // photograph's page, and a continuation page for the second summary record.
    EXPECT_EQ(Pages(text),
              "COVER|IMGPAGE lines|ROIPAGE lines|PROFPAGE lines|PROFPAGE lines|"
              "PROFPAGE lines|IMGPAGE plain|ATTPAGE photo|SUMMARY lines|SUMMARY plain");
    EXPECT_EQ(Count(text, "PROFPAGE lines     1"), 3) << text;
    EXPECT_EQ(Count(text, "broken"), 0) << "an unopenable file is left out: " << text;
    EXPECT_EQ(Count(text, "[QUVA_") + Count(text, "[R_"), 0) << text;
    EXPECT_EQ(m_word.status.back(), "Export complete 3/4 - 1 file left out: broken.eir");
    EXPECT_NE(std::find_if(m_word.log.begin(), m_word.log.end(),
                           [](const std::string& l) {
                               return l.find("broken.eir") != std::string::npos &&
                                      l.find("left out") != std::string::npos;
                           }),
              m_word.log.end());
    for (int p : m_word.progress)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
    EXPECT_EQ(m_word.progress.back(), 100);
}

TEST_F(WordRunTest, OpeningPageAttachAndCover) {
    WriteThermal(m_dir / "a.eir", 0, 0);
    WritePicture(m_dir / "p.png");
    Check(m_dir / "p.png");
    Check(m_dir / "a.eir");
    struct Case {
        std::initializer_list<int> on;
        const char* expected;
    } cases[] = {
        // Attach off: the picture adds nothing.
        {{WordReport::Cover, WordReport::Image}, "COVER|IMGPAGE a"},
        // Cover off: the opening image template takes the first file's page, an attachment here.
        {{WordReport::Image, WordReport::Attach}, "IMGPAGE p|IMGPAGE a"},
    };
    for (const Case& c : cases) {
        Sections(c.on);
        ASSERT_TRUE(m_word.ExportPrj());
        EXPECT_EQ(Pages(Read()), c.expected);
    }
}

// A camera's radiometric JPEG opened under its own name is the thermal image
// its extracted stream is: the same pages with the same numbers.
TEST_F(WordRunTest, CameraJpegReportHoldsThePagesAndNumbersOfItsFlr) {
    ASSERT_TRUE(WriteDocx(m_dir / "dots/img.dotx",
                          Para({"IMGPAGE [QUVA_FNAME] [QUVA_IMGSCL] [QUVA_DX] [QUVA_TMAX] "
                                "[QUVA_TMIN] [QUVA_TMED] [QUVA_EMISS]"}),
                          true));
    ASSERT_TRUE(WriteDocx(m_dir / "dots/roi.dotx",
                          Para({"ROIPAGE [QUVA_FNAME] [QUVA_IMGROI] [R_N] [R_EM] [R_TMAX]"}),
                          true));
    ASSERT_TRUE(WriteDocx(m_dir / "dots/ind.dotx",
                          Para({"SUMMARY [QUVA_IMAGE] [QUVA_FNAME] [QUVA_TMAX] [QUVA_EMISS]"}),
                          true));
    Sections({WordReport::Cover, WordReport::Image, WordReport::Roi, WordReport::Attach,
              WordReport::Summary});
    for (const char* file : {"test_image.jpg", "FLIR_E40.jpg", "ax8.jpg"}) {
        SCOPED_TRACE(file);
        const std::string title = fs::path(file).stem().string();
        CameraPair(m_dir.path, file);
        std::string texts[2];
        for (int k = 0; k < 2; ++k) {
            m_word.ClearFiles();
            Check(m_dir / (title + (k == 0 ? ".jpg" : ".flr")));
            ASSERT_TRUE(m_word.ExportPrj());
            EXPECT_EQ(m_word.status.back(), "Export complete 1/1");
            texts[k] = Read();
        }
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ(Pages(texts[0]),
                  "COVER|IMGPAGE " + title + "|ROIPAGE " + title + "|SUMMARY " + title);
        // The emissivity set in the program, on the image page and the summary.
        EXPECT_EQ(Count(texts[0], " 0.800"), 2) << texts[0];
        EXPECT_EQ(Count(texts[0], " 0.80 "), 1) << "the ROI row: " << texts[0];
        // Image with scale, ROIs, summary picture.
        EXPECT_EQ(texts[0].substr(texts[0].find('\n') + 1), "3\n");
    }
}

// A camera file without a photograph: a page with no place for one logs
// nothing about it; a page with its place keeps the place empty and the log
// tells why, as no error of the run.
TEST_F(WordRunTest, TheLogTellsOfAPictureOnlyWhereThePageHasItsPlace) {
    CameraPair(m_dir.path, "test_image.jpg");
    Sections({WordReport::Cover, WordReport::Image});
    const struct {
        const char* page;
        bool place;
    } cases[] = {{"IMGPAGE [QUVA_FNAME] [QUVA_IMGSCL]", false},
                 {"IMGPAGE [QUVA_FNAME] [QUVA_IMGSCL] [QUVA_IMGVIS]", true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteDocx(m_dir / "dots/img.dotx", Para({c.page}), true));
        for (const char* file : {"test_image.jpg", "test_image.flr"}) {
            SCOPED_TRACE(std::string(c.page) + " " + file);
            m_word.ClearFiles();
            m_word.log.clear();
            Check(m_dir / file);
            ASSERT_TRUE(m_word.ExportPrj());
            std::vector<std::string> said;
            for (const std::string& line : m_word.log)
                if (line.find("InsertImg()") != std::string::npos)
                    said.push_back(line);
            if (c.place)
                EXPECT_EQ(said, std::vector<std::string>{"DlgWord::InsertImg() no picture of [" +
                                                         m_dir / file +
                                                         "] in its place: the image holds no "
                                                         "photograph"});
            else
                EXPECT_EQ(said, std::vector<std::string>{});
            // The picture with its scale is on the page, the photograph's place empty.
            const std::string text = Read();
            EXPECT_EQ(text.substr(text.find('\n') + 1), "1\n");
            EXPECT_EQ(Count(text, "[QUVA_"), 0) << text;
        }
    }
}

// Every image of the summary has its values, on as many pages laid out like
// the first as it needs; a slot no image took shows nothing, not even its labels.
TEST_F(WordRunTest, TheSummaryKeepsEveryImagesNumbers) {
    fs::copy_file(fs::path(ORX_SOURCE_DIR) / "resources/templates/ind_orx.dotx",
                  m_dir / "dots/ind.dotx", fs::copy_options::overwrite_existing);
    Sections({WordReport::Cover, WordReport::Summary});
    const std::string unit = dllVar.unitText;
    for (const int n : {1, 3, 7}) {
        SCOPED_TRACE(n);
        m_word.ClearFiles();
        std::vector<std::string> rows;
        for (int i = 1; i <= n; ++i) {
            const std::string name = "s" + std::to_string(i) + ".eir";
            const double base = 10.0 * i;
            WriteRamp(m_dir / name, base);
            Check(m_dir / name);
            rows.push_back("T.max " + report::Temperature(base + 19.5) + " " + unit + "  T.min " +
                           report::Temperature(base) + " " + unit + "  T.med " +
                           report::Temperature(base + 9.75) + " " + unit + "  Emiss ");
        }
        ASSERT_TRUE(m_word.ExportPrj());
        const std::string text = Read();
        // The values' rows in image order, each with its emissivity.
        std::vector<std::string> found;
        std::istringstream paragraphs(text.substr(0, text.find('\n')));
        for (std::string p; std::getline(paragraphs, p, '|');)
            if (p.rfind("T.max", 0) == 0)
                found.push_back(p);
        ASSERT_EQ(found.size(), rows.size()) << text;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(found[i].substr(0, rows[i].size()), rows[i]);
            EXPECT_EQ(found[i].size(), rows[i].size() + 5) << found[i]; // "0.950" or the like
        }
        EXPECT_EQ(Count(text, "Summary"), (n + 1) / 2) << text;
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(Count(text, "|s" + std::to_string(i) + " "), 1) << text;
        EXPECT_EQ(text.substr(text.find('\n') + 1), std::to_string(n) + "\n");
    }
}

// A video never has a page; a picture has one only with the attachment page
// on. A file without a page is left out with its reason, and no page shows
// a placeholder, with the program's own templates too.
TEST_F(WordRunTest, NoPlaceholderPageForFilesWithoutOne) {
    WriteThermal(m_dir / "a.eir", 1, 1);
    WritePicture(m_dir / "photo.png");
    std::ofstream(m_dir / "movie.AVI") << "RIFF";
    for (const char* f : {"movie.AVI", "photo.png", "a.eir"})
        Check(m_dir / f);
    const std::string said = " is left out of the report: it is not a thermal image, and the "
                             "report has no page for other files.";
    auto saidOf = [&](const std::string& f) {
        const std::string text = m_dir / f + said;
        return std::count(m_word.status.begin(), m_word.status.end(), text) +
               std::count_if(m_word.log.begin(), m_word.log.end(), [&](const std::string& l) {
                   return l.find(text) != std::string::npos;
               });
    };
    struct Case {
        std::initializer_list<int> on;
        const char* pages;
        const char* complete;
        long pictureSaid; // times the picture is said left out, in status and log
    } cases[] = {
        {{WordReport::Cover, WordReport::Image, WordReport::Summary},
         "COVER|IMGPAGE a|SUMMARY a",
         "Export complete 1/3 - 2 files left out, the first: movie.AVI (the log names them all)",
         2},
        {{WordReport::Cover, WordReport::Image, WordReport::Attach, WordReport::Summary},
         "COVER|ATTPAGE photo|IMGPAGE a|SUMMARY a",
         "Export complete 2/3 - 1 file left out: movie.AVI",
         0},
        {{WordReport::Cover, WordReport::Summary},
         "COVER|SUMMARY a",
         "Export complete 1/3 - 2 files left out, the first: movie.AVI (the log names them all)",
         2},
    };
    for (const Case& c : cases) {
        m_word.status.clear();
        m_word.log.clear();
        Sections(c.on);
        ASSERT_TRUE(m_word.ExportPrj());
        EXPECT_EQ(Pages(Read()), c.pages);
        EXPECT_EQ(m_word.status.back(), c.complete);
        EXPECT_EQ(saidOf("movie.AVI"), 2);
        EXPECT_EQ(saidOf("photo.png"), c.pictureSaid);
    }

    // The program's own templates, every section on.
    m_word.m_strDotFolder = fs::path(ORX_SOURCE_DIR) / "resources/templates";
    const char* names[] = {"cope_orx.dotx", "img_orx.dotx", "roi_orx.dotx",
                           "prof_orx.dotx", "all_orx.dotx", "ind_orx.dotx"};
    for (int s = 0; s < WordReport::kSections; ++s) {
        m_word.m_strDotName[s] = names[s];
        m_word.SectionFlag(s) = 1;
    }
    ASSERT_TRUE(m_word.ExportPrj());
    const std::string text = Read();
    EXPECT_EQ(Count(text, "[QUVA_") + Count(text, "[R_"), 0) << text;
}

TEST_F(WordRunTest, AnEmptyOpeningTemplateStopsBeforeAnythingIsWritten) {
    std::ofstream(m_word.m_strDocFile) << "old report";
    Check(m_dir / "a.eir");
    Sections({WordReport::Cover, WordReport::Image});
    m_word.m_strDotName[WordReport::Cover].clear();
    EXPECT_FALSE(m_word.ExportPrj());
    EXPECT_EQ(m_word.status.back(), "Error selecting export format");
    EXPECT_EQ(m_boxes.texts, std::vector<std::string>{"No page format active"});
    std::ifstream in(m_word.m_strDocFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old report");
    EXPECT_TRUE(m_word.shown.empty());
}

// A report that cannot be written (its folder is gone) ends with a status
// that says so and why, in the interface's language, as the box does.
TEST_F(WordRunTest, AReportThatCannotBeWrittenSaysWhyInTheStatus) {
    WriteThermal(m_dir / "a.eir", 0, 0);
    Check(m_dir / "a.eir");
    Sections({WordReport::Cover});
    const std::string doc = m_dir / "gone/report.docx";
    m_word.m_strDocFile = doc;
    const std::string reason = std::strerror(ENOENT);
    const struct {
        unsigned short language;
        std::string status, box;
    } cases[] = {
        {kLangEnglish, "Cannot write " + doc + ": " + reason, "The report could not be made: "},
        {kLangItalian, "Impossibile scrivere " + doc + ": " + reason,
         "Impossibile creare il report: "},
    };
    for (const auto& c : cases) {
        SetThreadUiLanguage(c.language);
        m_word.status.clear();
        m_boxes.texts.clear();
        EXPECT_FALSE(m_word.ExportPrj());
        EXPECT_EQ(m_word.status.back(), c.status);
        EXPECT_EQ(m_boxes.texts, std::vector<std::string>{c.box + c.status});
    }
    SetThreadUiLanguage(kLangEnglish);
    EXPECT_FALSE(fs::exists(doc));
    EXPECT_TRUE(m_word.shown.empty());
}

TEST_F(WordRunTest, BinaryTemplatesAreFoundBeforeTheRun) {
    std::ofstream(m_dir / "dots/old.dot", std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "rest";
    Sections({WordReport::Cover, WordReport::Roi});
    m_word.m_strDotName[WordReport::Roi] = "old.dot";
    EXPECT_EQ(m_word.BinaryTemplateInUse(), "old.dot");
    m_word.m_bROI = 0;
    EXPECT_EQ(m_word.BinaryTemplateInUse(), "") << "a section that is off is not checked";
}

TEST(ReportSections, SingleImageFlags) {
    CxImage thermal, lines, rects, plain;
    for (CxImage* img : {&thermal, &lines, &rects})
        ASSERT_TRUE(img->Create(8, 6, 8, kFormatIr));
    ASSERT_TRUE(plain.Create(8, 6, 24));
    AddRoi(lines, ROI_LINE);
    AddRoi(rects, ROI_RECT);
    struct Case {
        CxImage* image;
        // cover, image, roi, profile, attach, summary; then availability of image..summary
        const char* on;
        const char* available;
    } cases[] = {{&thermal, "110000", "10000"},
                 {&rects, "111000", "11000"},
                 {&lines, "111100", "11100"},
                 {&plain, "100010", "00010"},
                 {nullptr, "100000", "00000"}};
    for (const Case& c : cases) {
        WordReport w;
        w.SetSingleImageSections(c.image);
        std::string on, available;
        for (int s : {0, 1, 2, 3, 4, 5})
            on += w.SectionFlag(s) ? '1' : '0';
        for (int s : {1, 2, 3, 4, 5})
            available += w.SectionAvailable(s) ? '1' : '0';
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(available, c.available);
    }
}

TEST(ReportTemplates, MasksListingAndTheRememberedName) {
    struct Mask {
        const char* name;
        const char* mask;
        bool match;
    } masks[] = {{"cope_a.dot", "cope*.dot", true}, {"COPE_B.DOTX", "cope*.dot", true},
                 {"cope.docx", "cope*.dot", false}, {"xcope.dot", "cope*.dot", false},
                 {"img1.dotm", "img*.dot", false},  {"ind.dotx", "ind*.dot", true}};
    for (const Mask& m : masks)
        EXPECT_EQ(report::MatchesTemplateMask(m.name, m.mask), m.match) << m.name;

    RunDir dir;
    for (const char* f : {"cope_b.dotx", "COPE_A.DOT", "cope_c.doc", "img.dot"})
        std::ofstream(dir / f) << "x";
    fs::create_directories(dir / "cope_dir.dot");
    const std::vector<std::string> names =
        report::ListTemplateNames(dir.path.string(), "cope*.dot");
    EXPECT_EQ(names, (std::vector<std::string>{"COPE_A.DOT", "cope_b.dotx"}));
    EXPECT_TRUE(report::ListTemplateNames(dir / "missing", "cope*.dot").empty());
    EXPECT_TRUE(report::ListTemplateNames("", "cope*.dot").empty());

    EXPECT_EQ(report::RememberedIndex(names, "cope_b.dotx"), 1);
    EXPECT_EQ(report::RememberedIndex(names, "COPE_A.DOT"), 0);
    EXPECT_EQ(report::RememberedIndex(names, "gone.dot"), 0);
    EXPECT_EQ(report::RememberedIndex(names, ""), 0);
    EXPECT_EQ(report::RememberedIndex({}, "cope_b.dotx"), -1);

    // Edit opens only a listed template of the folder itself.
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "sub/cope_s.dot") << "x";
    const std::string up = "cope_up_" + std::to_string(::getpid()) + ".dot";
    std::ofstream(dir.path.parent_path() / up) << "x";
    const std::string folder = dir.path.string();
    EXPECT_EQ(report::EditableTemplate(folder, "cope_b.dotx", "cope*.dot"), dir / "cope_b.dotx");
    for (const std::string& name : std::vector<std::string>{"img.dot", "sub/cope_s.dot", "../" + up,
                                                            "cope_gone.dot", "", "cope_dir.dot"})
        EXPECT_EQ(report::EditableTemplate(folder, name, "cope*.dot"), "") << name;
    fs::remove(dir.path.parent_path() / up);
}

// ---- Excel ----

class RunExcel : public ExcelExport {
public:
    std::vector<std::string> status;
    std::vector<int> progress;

protected:
    void SetStatus(const std::string& text) override { status.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void WriteLog(const std::string&) override {}
};

const char* kReadBook = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(' '.join(ws.title for ws in wb.worksheets), '/', wb.active.title)
)";

class ExcelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_excel.m_expFolder = m_dir / "out";
        fs::create_directories(m_excel.m_expFolder);
        m_excel.m_bmpPath = m_dir / "quva.bmp";
    }
    void Check(const std::string& path) { m_excel.AddFile(path, fs::path(path).filename(), true); }
    void Kinds(bool all) {
        for (bool& k : m_excel.m_bKind)
            k = all;
    }
    std::string Sheets(const std::string& base) {
        return RunPython(kReadBook, {m_dir / ("out/" + base + ".xlsx")});
    }
    RunDir m_dir;
    RunExcel m_excel;
    Boxes m_boxes;
};

TEST_F(ExcelRunTest, EveryKindGivesItsSheetsInOrder) {
    WriteThermal(m_dir / "a b.eir", 1, 1);
    WritePicture(m_dir / "p.png");
    Check(m_dir / "a b.eir");
    Check(m_dir / "p.png");
    Kinds(true);
    ASSERT_TRUE(m_excel.Export());
    EXPECT_EQ(Sheets("a_b"), "a_b_P1 a_b_ROI a_b_V a_b_S a_b a_b_Dati / a_b_Dati\n");
    // Not thermal: its image sheet, without numeric data the first empty sheet.
    m_excel.ClearFiles();
    Check(m_dir / "p.png");
    m_excel.m_bKind[ExcelExport::KindData] = false;
    ASSERT_TRUE(m_excel.Export());
    EXPECT_EQ(Sheets("p"), "p Sheet1 / p\n");
    // The workbooks are not opened: the end names their folder.
    EXPECT_EQ(m_excel.status.back(), "Export complete 1/1 - Workbooks in " + m_dir / "out");
    for (int p : m_excel.progress)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

// A camera's radiometric JPEG under its own name gives the workbook its
// extracted stream gives: the same sheets, cells and pictures.
TEST_F(ExcelRunTest, CameraJpegReportHoldsTheSheetsAndNumbersOfItsFlr) {
    const char* dump = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print(ws.title, len(ws._images))
    for row in ws.iter_rows(values_only=True):
        print(row)
)";
    Kinds(true);
    for (const char* file : {"test_image.jpg", "FLIR_E40.jpg", "ax8.jpg"}) {
        SCOPED_TRACE(file);
        const std::string title = fs::path(file).stem().string();
        CameraPair(m_dir.path, file);
        std::string books[2];
        for (int k = 0; k < 2; ++k) {
            m_excel.ClearFiles();
            const std::string out = m_dir / (title + (k == 0 ? "_jpg" : "_flr"));
            fs::create_directories(out);
            m_excel.m_expFolder = out;
            Check(m_dir / (title + (k == 0 ? ".jpg" : ".flr")));
            ASSERT_TRUE(m_excel.Export());
            books[k] = RunPython(dump, {out + "/" + title + ".xlsx"});
        }
        EXPECT_EQ(books[0], books[1]);
        const std::string sheets =
            RunPython(kReadBook, {m_dir / (title + "_jpg/" + title + ".xlsx")});
        EXPECT_EQ(sheets, title + "_ROI " + title + "_V " + title + "_S " + title + " " + title +
                              "_Dati / " + title + "_Dati\n");
        // The emissivity set in the program, for the image and its ROI.
        EXPECT_NE(books[0].find("('Emiss', 0.8"), std::string::npos) << books[0];
    }
}

TEST_F(ExcelRunTest, MissingSameNamedAndOddFiles) {
    fs::create_directories(m_dir / "one");
    fs::create_directories(m_dir / "two");
    WriteThermal(m_dir / "one/x.eir", 0, 1);
    WriteThermal(m_dir / "two/x.eir", 0, 1);
    WriteThermal(m_dir / "c[1]'.eir", 0, 0);
    std::ofstream(m_dir / "bad.eir") << "not an image";
    Check(m_dir / "one/x.eir");
    Check(m_dir / "gone.eir");
    Check(m_dir / "two/x.eir");
    Check(m_dir / "c[1]'.eir");
    Check(m_dir / "bad.eir");
    m_excel.m_bKind[ExcelExport::KindImage] = true;
    m_excel.m_bKind[ExcelExport::KindRoi] = true;
    ASSERT_TRUE(m_excel.Export());
    // The missing file and the one that is no image are left out, and said so.
    EXPECT_EQ(m_excel.status.back(), "Export complete 3/5 - 2 files left out, the first: gone.eir "
                                     "(the log names them all) - Workbooks in " +
                                         m_dir / "out");
    // The second x gets its own workbook instead of overwriting the first.
    EXPECT_EQ(Sheets("x"), "x_ROI x Sheet1 / x_ROI\n");
    EXPECT_EQ(Sheets("x_2"), "x_2_ROI x_2 Sheet1 / x_2_ROI\n");
    // Brackets go; an apostrophe may not end a name but may stand inside one.
    EXPECT_EQ(Sheets("c[1]'"), "c_1_'_ROI c_1__ Sheet1 / c_1_'_ROI\n");
    EXPECT_FALSE(fs::exists(m_dir / "out/bad.xlsx"));
}

TEST_F(ExcelRunTest, AWorkbookThatCannotBeSavedEndsTheRunWithItsError) {
    WriteThermal(m_dir / "a.eir", 0, 1);
    WriteThermal(m_dir / "b.eir", 0, 1);
    Check(m_dir / "a.eir");
    Check(m_dir / "b.eir");
    m_excel.m_bKind[ExcelExport::KindImage] = true;
    // The export folder is a plain file: no workbook can go there.
    std::ofstream(m_dir / "blocked") << "x";
    m_excel.m_expFolder = m_dir / "blocked";
    EXPECT_FALSE(m_excel.Export());
    ASSERT_EQ(m_boxes.texts.size(), 2u);
    for (const std::string& text : m_boxes.texts)
        EXPECT_EQ(text.rfind("WorkBook not open\n", 0), 0u) << text;
    EXPECT_EQ(m_excel.status.back(), "Error: Workbook not created");
    for (const std::string& text : m_excel.status)
        EXPECT_EQ(text.find("Export complete"), std::string::npos) << text;
}

TEST_F(ExcelRunTest, NoFileToExport) {
    Check(m_dir / "gone.eir");
    m_excel.m_bKind[ExcelExport::KindImage] = true;
    EXPECT_FALSE(m_excel.Export());
    EXPECT_EQ(m_boxes.texts,
              std::vector<std::string>{"Export errato: La selezione non contiene file validi"});
}

TEST(ExcelEnabling, WhatOneImageOffers) {
    CxImage plain, thermal, rois, lines;
    ASSERT_TRUE(plain.Create(8, 6, 24));
    for (CxImage* img : {&thermal, &rois, &lines})
        ASSERT_TRUE(img->Create(8, 6, 8, kFormatIr));
    AddRoi(rois, ROI_RECT);
    AddRoi(lines, ROI_LINE);
    RunDir dir;
    {
        CxImage jpg;
        ASSERT_TRUE(jpg.Create(8, 6, 24));
        ASSERT_TRUE(jpg.Save(dir / "shot.jpg", kFormatJpg));
    }
    struct Case {
        CxImage* image;
        std::string path;
        const char* kinds; // 1050..1055, then visible and profile drawing
    } cases[] = {{nullptr, "", "000000 00"},
                 {&plain, "", "100000 00"},
                 {&thermal, "", "110001 00"},
                 {&rois, "", "110101 00"},
                 {&lines, "", "110111 01"},
                 // A companion photograph beside the file counts as its visible image.
                 {&thermal, dir / "shot.eir", "111001 10"}};
    for (const Case& c : cases) {
        const ExcelExport::Enabling e = ExcelExport::SingleImageEnabling(c.image, c.path);
        std::string got;
        for (bool k : e.kind)
            got += k ? '1' : '0';
        got += std::string(" ") + (e.visible ? '1' : '0') + (e.drawProfile ? '1' : '0');
        EXPECT_EQ(got, c.kinds) << c.path;
    }
}

} // namespace

namespace {

// The image page's picture with scale and the ROI page's picture differ only
// where the ROIs are drawn; both are shrunk to the page's text width.
TEST(ReportPictures, TheRoiPictureShowsTheRoisAndEveryPictureFitsThePage) {
    RunDir dir;
    WriteThermal(dir / "wall.eir", 0, 1); // one segment from (2, 3) to (30, 10)
    Boxes boxes;
    RunWord word;
    word.m_strDotFolder = fs::path(ORX_SOURCE_DIR) / "resources/templates";
    word.m_strDocFile = dir / "report.docx";
    word.m_strBmpFile = dir / "quva.bmp";
    word.m_strDotName[WordReport::Image] = "img_orx.dotx";
    word.m_strDotName[WordReport::Roi] = "roi_orx.dotx";
    for (int s = 0; s < WordReport::kSections; ++s)
        word.SectionFlag(s) = s == WordReport::Image || s == WordReport::Roi;
    word.AddFile(dir / "wall.eir", "wall.eir", true);
    ASSERT_TRUE(word.ExportPrj());

    bool fitting = false;
    const std::vector<CxImage> pictures = ReportPictures(word.m_strDocFile, fitting);
    // 40 x 30 pixels shown 4 inches high would be 16 inches wide with the scale.
    EXPECT_TRUE(fitting);
    ASSERT_EQ(pictures.size(), 2u);
    const CxImage &scale = pictures[0], &rois = pictures[1];
    ASSERT_EQ(scale.GetWidth(), rois.GetWidth());
    ASSERT_EQ(scale.GetHeight(), rois.GetHeight());
    const std::vector<long> columns = DifferingColumns(scale, rois);
    ASSERT_FALSE(columns.empty()) << "the ROI picture is the plain one";
    // The segment and its label lie on the image, never on the scale at its right.
    EXPECT_LE(columns.front(), 2);
    EXPECT_GE(columns.back(), 30);
    EXPECT_LT(columns.back(), 40);
}

class ClosedImageReport : public DocumentFixture {};

// A closed image goes into the report in the palette its window shows: the
// one chosen on the bar (here reversed), even where the analysis file's
// display record still holds the palette the image first had.
TEST_F(ClosedImageReport, ThePictureIsInThePaletteTheImageIsShownIn) {
    const std::string eir = Dir("wall.eir");
    WriteThermal(eir, 0, 0); // 20 C on the left to 39.5 C on the right
    CxImage img;
    ASSERT_TRUE(img.Load(eir));
    const RGBQUAD blue = stale_palette::kHotChosen;
    ThermPal pal = stale_palette::LagTheRecord(img);
    pal.SetReverseOn(true);
    img.SetThermPal(pal);
    ASSERT_TRUE(img.SaveZYK(eir)) << img.GetLastError();

    Boxes boxes;
    RunWord word;
    word.m_strDotFolder = fs::path(ORX_SOURCE_DIR) / "resources/templates";
    word.m_strDocFile = Dir("report.docx");
    word.m_strBmpFile = Dir("quva.bmp");
    word.m_strDotName[WordReport::Image] = "img_orx.dotx";
    for (int s = 0; s < WordReport::kSections; ++s)
        word.SectionFlag(s) = s == WordReport::Image;
    word.AddFile(eir, "wall.eir", true);
    ASSERT_TRUE(word.ExportPrj());
    bool fitting = false;
    const std::vector<CxImage> pictures = ReportPictures(word.m_strDocFile, fitting);
    ASSERT_EQ(pictures.size(), 1u);
    const CxImage& picture = pictures[0];
    const auto colour = [&](long x) {
        const RGBQUAD c = picture.GetPixelColor(x, long(picture.GetHeight() / 2));
        return RGBQUAD{c.rgbBlue, c.rgbGreen, c.rgbRed, 0};
    };
    EXPECT_EQ(colour(1), blue); // the cold side, reversed
    long greens = 0;
    for (long y = 0; y < long(picture.GetHeight()); ++y)
        for (long x = 0; x < long(picture.GetWidth()); ++x) {
            const RGBQUAD c = picture.GetPixelColor(x, y);
            greens += c.rgbGreen > 200 && c.rgbRed < 60 && c.rgbBlue < 60;
        }
    EXPECT_EQ(greens, 0);
}

// The office suite prints both files; the PDF text shows what a reader sees.
TEST(ReportPdf, AReportAndAWorkbookPrintTheirValues) {
    RunDir dir;
    WriteThermal(dir / "wall.eir", 1, 1);
    fs::create_directories(dir / "dots");
    for (const auto& entry :
         fs::directory_iterator(fs::path(ORX_SOURCE_DIR) / "resources/templates"))
        fs::copy_file(entry.path(), dir.path / "dots" / entry.path().filename());
    Boxes boxes;
    RunWord word;
    word.m_strDotFolder = dir / "dots";
    word.m_strDocFile = dir / "report.docx";
    word.m_strBmpFile = dir / "quva.bmp";
    const char* names[] = {"cope_orx.dotx", "img_orx.dotx", "roi_orx.dotx",
                           "prof_orx.dotx", "all_orx.dotx", "ind_orx.dotx"};
    for (int s = 0; s < WordReport::kSections; ++s) {
        word.m_strDotName[s] = names[s];
        word.SectionFlag(s) = 1;
    }
    word.AddFile(dir / "wall.eir", "wall.eir", true);
    ASSERT_TRUE(word.ExportPrj());

    RunExcel excel;
    excel.m_expFolder = dir.path.string();
    excel.m_bmpPath = dir / "quva.bmp";
    excel.m_bKind[ExcelExport::KindRoi] = true;
    excel.AddFile(dir / "wall.eir", "wall.eir", true);
    ASSERT_TRUE(excel.Export());

    const char* print = R"(
import subprocess, sys
d = sys.argv[1]
# The file name and the image maximum in the report, the ROI table in the workbook.
for name, values in (('report.docx', ('wall', '39.50')), ('wall.xlsx', ('Region of interest data', '28.00'))):
    subprocess.run(['soffice', '-env:UserInstallation=file://' + d + '/profile', '--headless',
                    '--convert-to', 'pdf', '--outdir', d, d + '/' + name],
                   check=True, capture_output=True, timeout=office_timeout)
    text = subprocess.run(['pdftotext', d + '/' + name.rsplit('.', 1)[0] + '.pdf', '-'],
                          check=True, capture_output=True, text=True).stdout
    print(name, all(v in text for v in values), '[QUVA_' in text or '[R_' in text)
# Every picture of the printed report stays within the text width of its page.
import docx
s = docx.Document(d + '/report.docx').sections[0]
room = (s.page_width - s.left_margin - s.right_margin) / 914400
widths = pdf_picture_widths(d + '/report.pdf', d)
print(len(widths), max(widths) <= room + 0.02, max(widths) > room - 0.05)
)";
    // Two conversions and the reading around them.
    EXPECT_EQ(RunPython(OfficeTimeoutPython() + kPdfPictureWidths + print, {dir.path.string()}),
              "report.docx True False\nwall.xlsx True False\n5 True True\n");
}

} // namespace
namespace {

class RoiWord : public WordReport {
public:
    CxImage* image = nullptr;

protected:
    CxImage* ActiveImage() const override { return image; }
    const Project* ActiveProject() const override { return nullptr; }
    std::string ActiveTextNoteFile() const override { return {}; }
    void WriteLog(const std::string&) override {}
};

class RoiExcel : public ExcelExport {
public:
    CxImage* image = nullptr;

protected:
    CxImage* ActiveImage() const override { return image; }
    void WriteLog(const std::string&) override {}
};

std::string Trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

// A camera file's ROIs, one on the image's emissivity and one with its own,
// after the image's emissivity was set in the program: the Word ROI table and
// the Excel ROI sheet give what the tool window shows, not the camera's record.
TEST(ReportEmissivity, RoiRowsCarryTheEmissivityTheToolWindowShows) {
    RunDir dir;
    CxImage img;
    ASSERT_TRUE(img.Load(std::string(ORX_TESTDATA_DIR) + "/thermal/flir/IR_2412.jpg"));
    const RECT box{10, 10, 40, 30};
    ASSERT_EQ(img.AddROI(box, false, -1.0), 0);
    ASSERT_EQ(img.AddROI(box, false, 0.7), 1);
    ASSERT_TRUE(img.MakeTempC(0.80, img.GetTBackGround()));
    ASSERT_NEAR(img.GetSetupEmissivity(), 0.95, 1e-6) << "the camera's record is kept";

    // The tool window's ROI grid shows a ROI without its own emissivity with
    // the image's (CxImage::GetEmissivity), the temperatures' own.
    const std::vector<std::string> tool{FormatC("%4.2f", img.GetEmissivity()), "0.70"};
    ASSERT_EQ(tool[0], "0.80");

    RoiWord word;
    word.image = &img;
    ASSERT_TRUE(WriteDocx(dir / "roi.docx", Para({"[R_EM];[R_EM]"})));
    std::string error;
    ASSERT_TRUE(word.m_Doc.Open(dir / "roi.docx", error)) << error;
    word.ReplaceROIData2Word("IR_2412");
    std::string text = word.m_Doc.Text();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    EXPECT_EQ(text.substr(0, text.find('\n')), tool[0] + ";" + tool[1]);

    RoiExcel excel;
    excel.image = &img;
    excel.CreateWorkbook("roi");
    excel.WriteROISheet(0);
    const Worksheet& sheet = excel.m_Workbook->Sheet(excel.m_Workbook->ActiveSheet());
    for (int i = 0; i < 2; ++i) {
        const Worksheet::Cell* cell = sheet.FindCell(2 + i, 3);
        ASSERT_NE(cell, nullptr);
        const std::string shown = cell->kind == Worksheet::Cell::Kind::Number
                                      ? FormatC("%.2f", cell->number)
                                      : Trimmed(cell->text);
        EXPECT_EQ(shown, tool[std::size_t(i)]) << "ROI " << i + 1;
    }
}

// A camera file after the image's emissivity was set to 0.80 in the program:
// wherever a report prints the image's values, the emissivity beside them is
// the one they were computed with, not the camera's record.
TEST(ReportEmissivity, ImageValuesComeWithTheEmissivityTheyWereComputedWith) {
    for (const char* file : {"IR_2412.jpg", "test_image.jpg"}) {
        SCOPED_TRACE(file);
        RunDir dir;
        CxImage img;
        ASSERT_TRUE(img.Load(std::string(ORX_TESTDATA_DIR) + "/thermal/flir/" + file));
        const double camera = img.GetSetupEmissivity();
        ASSERT_GT(std::fabs(camera - 0.80), 0.01) << "the camera recorded another emissivity";
        ASSERT_TRUE(img.MakeTempC(0.80, img.GetTBackGround()));
        ASSERT_NEAR(img.GetSetupEmissivity(), camera, 1e-9) << "the camera's record is kept";

        // The image page's table and the summary's row.
        RoiWord word;
        word.image = &img;
        ASSERT_TRUE(WriteDocx(dir / "img.docx",
                              Para({"[QUVA_EMISS];[QUVA_EMISS]"}) + Para({"[QUVA_EMISS]"})));
        std::string error;
        ASSERT_TRUE(word.m_Doc.Open(dir / "img.docx", error)) << error;
        word.ReplaceIndexData2Word("summary row");
        EXPECT_EQ(word.m_Doc.Text(), "0.800;[QUVA_EMISS]\n[QUVA_EMISS]\n");
        word.ReplaceData2Word("image page");
        EXPECT_EQ(word.m_Doc.Text(), "0.800;0.800\n0.800\n");

        // The Excel image sheet's "Emiss" row.
        RoiExcel excel;
        excel.image = &img;
        excel.CreateWorkbook("img");
        excel.WritePixelSheet(0);
        const Worksheet& sheet = excel.m_Workbook->Sheet(excel.m_Workbook->ActiveSheet());
        const Worksheet::Cell* label = sheet.FindCell(9, 0);
        const Worksheet::Cell* value = sheet.FindCell(9, 1);
        ASSERT_TRUE(label && value);
        EXPECT_EQ(label->text, "Emiss");
        EXPECT_EQ(value->kind == Worksheet::Cell::Kind::Number ? FormatC("%.2f", value->number)
                                                               : Trimmed(value->text),
                  "0.80");
    }
}

} // namespace
