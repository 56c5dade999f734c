/*
 * Checks the report templates two ways: that the .dotx files kept under resources/templates match,
 * part by part, what the generator script writes, and that a report built from them keeps no
 * bracketed placeholder. ImageWord gives WordReport the test's own image and project, and TempDir
 * gives each test a scratch folder. The second test calls WordReport in report order: scan
 * templates for picture flags, open the cover, then for each section append it, insert its
 * pictures and replace its data, and finally clear placeholders and save.
 */
#include "reports/WordReport.h"

#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/roi/RoiElem.h"
#include "support/OfficeFixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kTemplates = fs::path(ORX_SOURCE_DIR) / "resources/templates";

// The overrides return the test's image and project pointers, an empty text note file name, and
// drop every log line.
class ImageWord : public WordReport {
public:
    CxImage* image = nullptr;
    Project* project = nullptr;

protected:
    CxImage* ActiveImage() const override { return image; }
    const Project* ActiveProject() const override { return project; }
    std::string ActiveTextNoteFile() const override { return {}; }
    void WriteLog(const std::string&) override {}
};

struct TempDir {
    // The process id in the name keeps parallel test processes apart, and the destructor removes
    // the folder even when an ASSERT leaves the test early.
    fs::path path = fs::temp_directory_path() / ("orx_dot_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

TEST(ReportTemplatesTest, KeptTemplatesAreWhatTheScriptMakes) {
    TempDir dir;
    const std::string script = std::string(ORX_SOURCE_DIR) + "/scripts/make-report-templates.py";
    // After the shift, argv[0] is the script and argv[1] the output folder; any output from the
    // run fails the test.
    ASSERT_EQ(RunPython("import runpy, sys\nsys.argv = sys.argv[1:]\nrunpy.run_path(sys.argv[0], "
                        "run_name='__main__')",
                        {script, dir.path.string()}),
              "");
    // Compared part by part: the compressed bytes depend on the zlib at hand.
    const char* compare = R"(
import sys, zipfile, os
for name in sorted(os.listdir(sys.argv[1])):
    a, b = zipfile.ZipFile(os.path.join(sys.argv[1], name)), zipfile.ZipFile(os.path.join(sys.argv[2], name))
    same = a.namelist() == b.namelist() and all(a.read(n) == b.read(n) for n in a.namelist())
    print(name, same)
)";
    // Names are printed in sorted order, so the expected text lists the eleven templates
    // alphabetically, and any part that differs prints False.
    EXPECT_EQ(RunPython(compare, {dir.path.string(), kTemplates.string()}),
              "all_orx.dotx True\ncope_orx.dotx True\nimg_orx.dotx True\nind_orx.dotx True\n"
              "orx_att.dotx True\norx_cope.dotx True\norx_ind.dotx True\norx_rel.dotx True\n"
              "orx_ta.dotx True\nprof_orx.dotx True\nroi_orx.dotx True\n");
}

TEST(ReportTemplatesTest, AFilledReportKeepsNoPlaceholder) {
    TempDir dir;
    CxImage img;
    ASSERT_TRUE(img.Create(32, 24, 8, kFormatIr));
    // Values rise along x from 20 at x=0 to 51 at x=31, so each row has a spread of temperatures.
    for (std::uint32_t y = 0; y < 24; ++y)
        for (std::uint32_t x = 0; x < 32; ++x)
            img.SetThermalValue(x, y, 20.0 + x);
    // Adds one ROI of each of three kinds, all using the points (2,3) and (20,10); a negative
    // index from AddROI fails the test.
    for (int kind : {ROI_POINT, ROI_LINE, ROI_RECT}) {
        ROI_ELEM roi;
        roi.m_kind = static_cast<std::int16_t>(kind);
        roi.m_points = {POINT{2, 3}, POINT{20, 10}};
        roi.m_text.SetText("roi");
        ASSERT_GE(img.AddROI(roi), 0);
    }
    Project project;
    project.SetName("Job.prj");

    ImageWord word;
    word.image = &img;
    word.project = &project;
    word.m_strBmpFile = (dir.path / "quva.bmp").string();
    word.m_strDocFile = (dir.path / "report.docx").string();
    auto dot = [](const char* name) { return (kTemplates / name).string(); };
    const char* sections[] = {"img_orx.dotx", "roi_orx.dotx", "prof_orx.dotx", "ind_orx.dotx"};
    // Section index s selects the column of m_bImgFound that the scan fills for that template.
    for (int s = 0; s < 4; ++s)
        word.ScanDotImage(dot(sections[s]), s);
    EXPECT_EQ(word.m_bImgFound[1][0], 1); // the image section shows the scale picture
    EXPECT_EQ(word.m_bImgFound[3][1], 1);
    EXPECT_EQ(word.m_bImgFound[5][2], 1);

    std::string error;
    ASSERT_TRUE(word.m_Doc.Open(dot("cope_orx.dotx"), error)) << error;
    word.ReplaceWrkData2Word();
    const std::string file = "IR_0001.sit";
    const std::int16_t kinds[] = {0, 1, 4, 2};
    const int flagOf[] = {0, 1, 2, 3}; // flag index of kinds 0, 1, 4, 2
    // Each section starts on a new page and gets one picture for each kind whose flag is set in
    // its column.
    auto section = [&](const char* name, int s) {
        word.m_Doc.AppendPageBreak();
        ASSERT_TRUE(word.m_Doc.AppendDocument(dot(name), error)) << error;
        for (int k = 0; k < 4; ++k)
            if (word.m_bImgFound[flagOf[k]][s])
                word.InsertImg(file, kinds[k], 0);
    };
    section("img_orx.dotx", 0);
    word.ReplaceData2Word(file);
    section("roi_orx.dotx", 1);
    word.ReplaceROIData2Word(file);
    word.ClearROIRows();
    word.ReplaceData2Word(file);
    section("prof_orx.dotx", 2);
    // The profile section also gets kinds 3 and 5, inserted without checking any flag.
    word.InsertImg(file, 3, 0);
    word.InsertImg(file, 5, 0);
    word.ReplaceProfData2Word(file, 0);
    word.ClearROIRows();
    word.ReplaceData2Word(file);
    word.m_Doc.AppendPageBreak();
    ASSERT_TRUE(word.m_Doc.AppendDocument(dot("ind_orx.dotx"), error)) << error;
    word.ScanDocImage();
    word.InsertImg(file, 0, 0);
    word.ReplaceIndexData2Word(file);
    // Leftover fields are removed here, since the check below fails on any word still holding '['.
    word.ClearPlaceholders();
    word.SaveCloseDocWord();

    // Words with '[' are gathered from body and table paragraphs; the count at the end takes only
    // paragraphs that are exactly the file name.
    const char* read = R"(
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
for t in d.tables:
    for row in t.rows:
        for c in row.cells: texts += [p.text for p in c.paragraphs]
left = sorted({w for t in texts for w in t.split() if '[' in w})
print(left, len(d.inline_shapes), any('Job.prj' in t for t in texts),
      sum(t.strip() == 'IR_0001.sit' for t in texts))
)";
    // Pictures: image section 1, ROI 1, profile 2, summary 1. The file is named in
    // the titles of three sections, the data tables of two and the summary record.
    EXPECT_EQ(RunPython(read, {word.m_strDocFile}), "[] 5 True 6\n");
}

} // namespace
