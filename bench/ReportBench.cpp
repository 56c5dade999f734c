/*
 * Creates fifty thermograms, each with a line and a rectangle ROI, in a temporary folder. It then
 * times the program's Word report and Excel export against references that write the same
 * pictures, texts and cells with libzip, libpng and libxlsxwriter directly. Shared inputs are lazy
 * statics: Dir sets the heap policy and the folder, Files writes the thermograms, and Pictures and
 * DataRows derive the finished pixels and numbers from them before any timed loop. Each case runs
 * one iteration per repetition, and the goals require each program run to take at most twice its
 * reference.
 */
#include "BenchGoal.h"
#include "DirectDocx.h"
#include "ReportBenchDir.h"
#include "app/core/BaseApp.h"
#include "platform/office/WordDocument.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/ExcelExport.h"
#include "reports/WordReport.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A Word report (cover, image, ROI, profile and summary pages, default
// templates) and an Excel export with every sheet kind of a 50-image project,
// each against writing the same pictures, texts and cells with libzip, libpng
// and libxlsxwriter alone (BM_WordReference, BM_ExcelReference). Target:
// within 2x of the reference, same run.
namespace {
namespace fs = std::filesystem;

// Image count shared by the setup and by every case; a single timed iteration handles all of them.
constexpr int kImages = 50;

fs::path Dir() {
    // The static initialiser makes KeepImageMemoryForReuse run once, on the first call to Dir.
    static const bool heap = [] {
        KeepImageMemoryForReuse(); // as the program does at start-up
        return true;
    }();
    (void)heap;
    // Removed at the program's end.
    static const BenchTempDir folder("orx_bench_report");
    // Statics initialise in order on the first pass, so folder exists before dir is derived from
    // it.
    static const fs::path dir = ReportBenchDir(folder);
    return dir;
}

const std::vector<std::string>& Files() {
    // Each image is 320x240 with temperature 15 + 0.05x + 0.01y + i; for example, image 3 at
    // (100,50) holds 15+5+0.5+3 = 23.5. Both ROIs span (20,30) to (200,150).
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kImages; ++i) {
            CxImage img;
            img.Create(320, 240, 8, kFormatIr);
            for (std::uint32_t y = 0; y < 240; ++y)
                for (std::uint32_t x = 0; x < 320; ++x)
                    img.SetThermalValue(x, y, 15.0 + 0.05 * x + 0.01 * y + i);
            for (int kind : {ROI_LINE, ROI_RECT}) {
                ROI_ELEM roi;
                roi.m_kind = static_cast<std::int16_t>(kind);
                roi.m_points = {POINT{20, 30}, POINT{200, 150}};
                roi.m_text.SetText("roi");
                img.AddROI(roi);
            }
            const std::string path = (Dir() / ("shot" + std::to_string(i) + ".eir")).string();
            // Both saves target the same path, and Pictures reads it back with Load and then
            // LoadZYK.
            img.Save(path, kFormatIr);
            img.SaveZYK(path);
            out.push_back(path);
        }
        return out;
    }();
    return files;
}

// ShowReport reports success without showing anything, and the template and log overrides do
// nothing, so the timed report has no interactive or logging side effects.
class QuietWord : public WordReport {
protected:
    bool ShowReport(const std::string&, std::string&) override { return true; }
    void RememberTemplate(int, const std::string&) override {}
    void WriteLog(const std::string&) override {}
};

class QuietExcel : public ExcelExport {
protected:
    void WriteLog(const std::string&) override {}
};

void BM_WordReportRun(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    // Indexed by section s, so WordReport::kSections must not exceed these six names.
    const char* names[] = {"cope_orx.dotx", "img_orx.dotx", "roi_orx.dotx",
                           "prof_orx.dotx", "all_orx.dotx", "ind_orx.dotx"};
    for (auto _ : state) {
        QuietWord word;
        word.m_strDotFolder = (Dir() / "dots").string();
        // Written under out/, the file whose size the counter reads after the loop.
        word.m_strDocFile = (Dir() / "out/report.docx").string();
        word.m_strBmpFile = (Dir() / "quva.bmp").string();
        for (int s = 0; s < WordReport::kSections; ++s) {
            word.m_strDotName[s] = names[s];
            // Every section is enabled except Attach.
            word.SectionFlag(s) = s != WordReport::Attach;
        }
        for (const std::string& f : files)
            word.AddFile(f, fs::path(f).filename().string(), true);
        benchmark::DoNotOptimize(word.ExportPrj());
    }
    // Measured after the loop, so it reports the size of the last iteration's report.
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/report.docx"));
}

// The report's pictures, made once before the timing through the report's own
// path (picture, BMP file, PNG file) and decoded by libpng: the references
// encode exactly these pixels.
struct ImagePictures {
    // Filled in this field order by make(1), make(2), make(3), make(5) and make(0) through
    // aggregate initialisation.
    direct::Pixels scaled, rois, profileLine, profileGraph, plain;
};

const std::vector<ImagePictures>& Pictures() {
    static const std::vector<ImagePictures> pictures = [] {
        std::vector<ImagePictures> out;
        for (const std::string& f : Files()) {
            CxImage img;
            img.Load(f);
            img.LoadZYK(f, true);
            // Kind 5 graphs the profile of the first line ROI, and kind 0 is the scaled picture
            // alone. Every other kind adds the scale strip, with all ROIs for kind 2 and ROI 0 for
            // kind 3; kind 1 draws no ROI.
            auto make = [&](int kind) {
                CxImage pic;
                const int strip = GetScaleBarWidth(&img, 1.0);
                if (kind == 5) {
                    DrawProfileGraph(img.GetROI(0, ROI_LINE), &pic);
                } else if (kind == 0) {
                    MakeScaledPicture(&img, &pic, 1.0);
                } else {
                    MakeScaledPictureWithScale(&img, &pic, 1.0);
                    if (kind == 2)
                        DrawROIs(&img, &pic, 1.0, false, false);
                    if (kind == 3)
                        DrawROI(&img, &pic, 0, 1.0, false);
                    DrawThermalScale(&img, &pic, strip);
                }
                return ReportPicture(pic, Dir());
            };
            out.push_back({make(1), make(2), make(3), make(5), make(0)});
        }
        return out;
    }();
    return pictures;
}

// Outside libraries alone (DirectDocx.h): the same pages from the same
// templates, the same pictures encoded by libpng and a text for every
// placeholder, the XML written as text and the package by libzip. Reading the
// thermograms and drawing their pictures are left to the report: the
// reference starts from the finished pixels, so it is the stricter side.
void BM_WordReference(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const std::vector<ImagePictures>& pictures = Pictures();
    // Ends in a separator so that template names append directly.
    const std::string dots = (Dir() / "dots/").string();
    for (auto _ : state) {
        direct::Docx doc;
        // Cover page: its four work placeholders all get the same text.
        doc.Open(dots + "cope_orx.dotx");
        for (const char* p : {"[QUVA_WORK]", "[QUVA_WDATA]", "[QUVA_WCUST]", "[QUVA_WNOTE]"})
            doc.Replace(p, "work", true);
        // Fills every image and ROI placeholder of the current page with the image's name.
        auto texts = [&](const std::string& name) {
            for (const char* p :
                 {"[QUVA_FNAME]", "[QUVA_DX]",   "[QUVA_DY]",   "[QUVA_DATE]", "[QUVA_TIME]",
                  "[QUVA_TU]",    "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TMED]", "[QUVA_TDEV]",
                  "[QUVA_EMISS]", "[QUVA_MEMO]", "[QUVA_NOTE]", "[R_N]",       "[R_X]",
                  "[R_Y]",        "[R_EM]",      "[R_T]",       "[R_TMED]",    "[R_TMAX]",
                  "[R_TMIN]",     "[R_TDEV]",    "[R_NOTE]"})
                doc.Replace(p, name, true);
        };
        auto page = [&](const char* dot) { doc.Page(dots + dot); };
        // Three pages per image (image, ROI and profile), each with its pictures placed before the
        // texts; the [QUVA_IMGVIS] slot is emptied.
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ImagePictures& pic = pictures[i];
            const std::string name = fs::path(files[i]).stem().string();
            page("img_orx.dotx");
            doc.Picture("[QUVA_IMGSCL]", pic.scaled);
            doc.Replace("[QUVA_IMGVIS]", "", true);
            texts(name);
            page("roi_orx.dotx");
            doc.Picture("[QUVA_IMGROI]", pic.rois);
            texts(name);
            page("prof_orx.dotx");
            doc.Picture("[QUVA_IMGPROF]", pic.profileLine);
            doc.Picture("[QUVA_GFXPROF]", pic.profileGraph);
            texts(name);
        }
        // Summary: ind_orx opens it, and when the current page has no [QUVA_IMAGE] left, a fresh
        // all_orx page is added, so each image fills the next free slot.
        page("ind_orx.dotx");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!doc.Contains("[QUVA_IMAGE]"))
                page("all_orx.dotx");
            doc.Picture("[QUVA_IMAGE]", pictures[i].plain);
            doc.Replace("[QUVA_FNAME]", fs::path(files[i]).stem().string(), false);
            for (const char* p : {"[QUVA_DX]", "[QUVA_DY]", "[QUVA_DATE]", "[QUVA_TIME]",
                                  "[QUVA_TU]", "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TMED]",
                                  "[QUVA_TDEV]", "[QUVA_EMISS]", "[QUVA_MEMO]"})
                doc.Replace(p, "value", false);
        }
        // What the summary's last page leaves over.
        for (const char* p :
             {"[QUVA_IMAGE]", "[QUVA_FNAME]", "[QUVA_DX]", "[QUVA_DY]", "[QUVA_TU]", "[QUVA_DATE]",
              "[QUVA_TIME]", "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TMED]", "[QUVA_EMISS]"})
            doc.Replace(p, "", true);
        // A failed save marks the run as failed.
        if (!doc.Save((Dir() / "out/reference.docx").string()))
            state.SkipWithError("the reference was not written");
    }
    // Size of the reference written by the last iteration.
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/reference.docx"));
}

void BM_ExcelExportRun(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    for (auto _ : state) {
        QuietExcel excel;
        excel.m_expFolder = (Dir() / "out").string();
        excel.m_bmpPath = (Dir() / "quva.bmp").string();
        // Enables every sheet kind the export offers.
        for (bool& k : excel.m_bKind)
            k = true;
        for (const std::string& f : files)
            excel.AddFile(f, fs::path(f).filename().string(), true);
        benchmark::DoNotOptimize(excel.Export());
    }
    // Only the first image's workbook, shot0.xlsx, is measured.
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/shot0.xlsx"));
}

// Each image's temperatures as the export's data sheet holds them, read
// once before the timing.
const std::vector<std::vector<std::vector<double>>>& DataRows() {
    // Every image is exported into the same data.cvs, which is overwritten each time and read back
    // before the next export.
    static const std::vector<std::vector<std::vector<double>>> rows = [] {
        std::vector<std::vector<std::vector<double>>> out;
        const std::string text = (Dir() / "data.cvs").string();
        for (const std::string& f : Files()) {
            CxImage img;
            img.Load(f);
            img.ExportThermo(text, 4);
            std::ifstream in(text);
            std::vector<std::vector<double>> table;
            for (std::string line; std::getline(in, line);) {
                std::vector<double>& row = table.emplace_back();
                const char* p = line.c_str();
                char* end = nullptr;
                // strtod skips leading whitespace and stops where no number starts, so values must
                // be separated by whitespace. A line such as "15 15.05" gives {15, 15.05}, and a
                // line with no number still adds an empty row.
                for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
                    row.push_back(v);
                    p = end;
                }
            }
            out.push_back(std::move(table));
        }
        return out;
    }();
    return rows;
}

// libxlsxwriter alone: a workbook per image with the same sheets, the same
// pictures encoded by libpng (DirectDocx.h) and placed from memory, a cell per
// table value and the data sheet's numbers. Reading the thermograms and
// drawing their pictures are left to the export: the reference starts from
// the finished pixels and numbers, so it is the stricter side.
void BM_ExcelReference(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const std::vector<ImagePictures>& pictures = Pictures();
    const auto& data = DataRows();
    for (auto _ : state) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string base = fs::path(files[i]).stem().string();
            const std::string book = (Dir() / "out" / (base + "_ref.xlsx")).string();
            // One workbook per image, named after its stem plus _ref; for example, shot0_ref.xlsx.
            lxw_workbook* wb = workbook_new(book.c_str());
            std::vector<std::string> keep; // the PNGs live until the workbook is closed
            keep.reserve(4);
            auto sheet = [&](const std::string& name, const direct::Pixels* picture,
                             const direct::Pixels* second) {
                lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
                // Pictures stack from row 1, each advancing height/20 + 1 rows (240 pixels high
                // gives 13). The 12x10 table of values 0..119 goes below them.
                int row = 1;
                for (const direct::Pixels* p : {picture, second}) {
                    if (!p)
                        continue;
                    // Each PNG is encoded inside the timed loop, as the export also has to encode
                    // its pictures.
                    const std::string& png = keep.emplace_back(direct::EncodePng(*p));
                    worksheet_insert_image_buffer(
                        ws, lxw_row_t(row), 0, reinterpret_cast<const unsigned char*>(png.data()),
                        png.size());
                    row += int(p->height) / 20 + 1;
                }
                for (int r = 0; r < 12; ++r)
                    for (int c = 0; c < 10; ++c)
                        worksheet_write_number(ws, lxw_row_t(row + r), lxw_col_t(c), r * 10 + c,
                                               nullptr);
                return ws;
            };
            // Six sheets per workbook, in this order; only the last one also receives the numbers
            // from DataRows, starting at cell (0,0).
            sheet(base + "_P1", &pictures[i].profileLine, &pictures[i].profileGraph);
            sheet(base + "_ROI", &pictures[i].rois, nullptr);
            sheet(base + "_V", nullptr, nullptr);
            sheet(base + "_S", &pictures[i].scaled, nullptr);
            sheet(base, &pictures[i].plain, nullptr);
            lxw_worksheet* sheetData = sheet(base + "_Dati", nullptr, nullptr);
            lxw_row_t r = 0;
            for (const std::vector<double>& values : data[i]) {
                lxw_col_t c = 0;
                for (const double v : values)
                    worksheet_write_number(sheetData, r, c++, v, nullptr);
                ++r;
            }
            // Closing writes the file, and a failure marks the run as failed.
            if (workbook_close(wb) != LXW_NO_ERROR)
                state.SkipWithError("the reference was not written");
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out" / "shot0_ref.xlsx"));
}

BENCHMARK(BM_WordReportRun)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench_goal::Repeated);
BENCHMARK(BM_WordReference)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench_goal::Repeated);
BENCHMARK(BM_ExcelExportRun)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench_goal::Repeated);
BENCHMARK(BM_ExcelReference)->Unit(benchmark::kSecond)->Iterations(1)->Apply(bench_goal::Repeated);
BENCH_GOAL_AT_MOST("BM_WordReportRun", "BM_WordReference", 2.0);
BENCH_GOAL_AT_MOST("BM_ExcelExportRun", "BM_ExcelReference", 2.0);

} // namespace
