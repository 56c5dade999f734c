#include "ReportBenchDir.h"
#include "app/core/BaseApp.h"
#include "platform/office/WordDocument.h"
#include "platform/thalix/CxImage.h"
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
// each against writing the same pictures, texts and cells with the document
// layer or libxlsxwriter alone. Target: within 2x of the reference, same run.
namespace {
namespace fs = std::filesystem;

constexpr int kImages = 50;

fs::path Dir() {
    // Removed at the program's end.
    static const BenchTempDir folder("orx_bench_report");
    static const fs::path dir = ReportBenchDir(folder);
    return dir;
}

const std::vector<std::string>& Files() {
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
            img.Save(path, kFormatIr);
            img.SaveZYK(path);
            out.push_back(path);
        }
        return out;
    }();
    return files;
}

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
    const char* names[] = {"cope_orx.dotx", "img_orx.dotx", "roi_orx.dotx",
                           "prof_orx.dotx", "all_orx.dotx", "ind_orx.dotx"};
    for (auto _ : state) {
        QuietWord word;
        word.m_strDotFolder = (Dir() / "dots").string();
        word.m_strDocFile = (Dir() / "out/report.docx").string();
        word.m_strBmpFile = (Dir() / "quva.bmp").string();
        for (int s = 0; s < WordReport::kSections; ++s) {
            word.m_strDotName[s] = names[s];
            word.SectionFlag(s) = s != WordReport::Attach;
        }
        for (const std::string& f : files)
            word.AddFile(f, fs::path(f).filename().string(), true);
        benchmark::DoNotOptimize(word.ExportPrj());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/report.docx"));
}

// The document layer alone: the same pages, pictures and a text per placeholder.
void BM_WordReference(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const std::string dots = (Dir() / "dots/").string();
    const std::string bmp = (Dir() / "ref.bmp").string(), png = (Dir() / "ref.png").string();
    for (auto _ : state) {
        WordDocument doc;
        std::string error;
        doc.Open(dots + "cope_orx.dotx", error);
        auto picture = [&](CxImage& source, int kind, const char* placeholder) {
            CxImage pic;
            const int strip = GetScaleBarWidth(&source, 1.0);
            if (kind == 5) {
                DrawProfileGraph(source.GetROI(0, ROI_LINE), &pic);
            } else {
                MakeScaledPictureWithScale(&source, &pic, 1.0);
                if (kind == 2)
                    DrawROIs(&source, &pic, 1.0, false, false);
                if (kind == 3)
                    DrawROI(&source, &pic, 0, 1.0, false);
                DrawThermalScale(&source, &pic, strip);
            }
            pic.SetXDPI(static_cast<long>(pic.GetHeight() / 4));
            pic.SetYDPI(static_cast<long>(pic.GetHeight() / 4));
            pic.Save(bmp, kFormatBmp);
            CxImage back;
            back.Load(bmp, kFormatBmp);
            back.Save(png, kFormatPng);
            doc.ReplaceWithPicture(placeholder, png, error);
        };
        auto texts = [&](const std::string& name) {
            for (const char* p :
                 {"[QUVA_FNAME]", "[QUVA_DX]",   "[QUVA_DY]",   "[QUVA_DATE]", "[QUVA_TIME]",
                  "[QUVA_TU]",    "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TMED]", "[QUVA_TDEV]",
                  "[QUVA_EMISS]", "[QUVA_MEMO]", "[QUVA_NOTE]", "[R_N]",       "[R_X]",
                  "[R_Y]",        "[R_EM]",      "[R_T]",       "[R_TMED]",    "[R_TMAX]",
                  "[R_TMIN]",     "[R_TDEV]",    "[R_NOTE]"})
                doc.Replace(p, name, true);
        };
        auto page = [&](const char* dot) {
            doc.AppendPageBreak();
            doc.AppendDocument(dots + dot, error);
        };
        std::vector<CxImage> images(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            CxImage& img = images[i];
            img.Load(files[i]);
            img.LoadZYK(files[i], true);
            const std::string name = fs::path(files[i]).stem().string();
            page("img_orx.dotx");
            picture(img, 1, "[QUVA_IMGSCL]");
            texts(name);
            page("roi_orx.dotx");
            picture(img, 2, "[QUVA_IMGROI]");
            texts(name);
            page("prof_orx.dotx");
            picture(img, 3, "[QUVA_IMGPROF]");
            picture(img, 5, "[QUVA_GFXPROF]");
            texts(name);
        }
        page("ind_orx.dotx");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!doc.Contains("[QUVA_IMAGE]"))
                page("all_orx.dotx");
            picture(images[i], 0, "[QUVA_IMAGE]");
            doc.Replace("[QUVA_FNAME]", fs::path(files[i]).stem().string(), false);
        }
        doc.Save((Dir() / "out/reference.docx").string(), error);
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/reference.docx"));
}

void BM_ExcelExportRun(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    for (auto _ : state) {
        QuietExcel excel;
        excel.m_expFolder = (Dir() / "out").string();
        excel.m_bmpPath = (Dir() / "quva.bmp").string();
        for (bool& k : excel.m_bKind)
            k = true;
        for (const std::string& f : files)
            excel.AddFile(f, fs::path(f).filename().string(), true);
        benchmark::DoNotOptimize(excel.Export());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/shot0.xlsx"));
}

// libxlsxwriter alone: the numeric data from the same text file, the same
// pictures and a cell per table value.
void BM_ExcelReference(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const std::string bmp = (Dir() / "xref.bmp").string(), png = (Dir() / "xref.png").string();
    for (auto _ : state) {
        for (const std::string& f : files) {
            CxImage img;
            img.Load(f);
            img.LoadZYK(f, true);
            const std::string base = fs::path(f).stem().string();
            const std::string text = (Dir() / "out" / (base + "_ref.cvs")).string();
            img.ExportThermo(text, 4);
            const std::string book = (Dir() / "out" / (base + "_ref.xlsx")).string();
            lxw_workbook* wb = workbook_new(book.c_str());
            auto sheet = [&](const std::string& name, int kind) {
                lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
                if (kind >= 0) {
                    CxImage pic;
                    if (kind == 5) {
                        DrawProfileGraph(img.GetROI(0, ROI_LINE), &pic);
                    } else {
                        MakeScaledPictureWithScale(&img, &pic, 1.0);
                        DrawThermalScale(&img, &pic, GetScaleBarWidth(&img, 1.0));
                    }
                    pic.Save(bmp, kFormatBmp);
                    CxImage back;
                    back.Load(bmp, kFormatBmp);
                    back.Save(png, kFormatPng);
                    worksheet_insert_image(ws, 1, 0, png.c_str());
                }
                for (int r = 0; r < 12; ++r)
                    for (int c = 0; c < 10; ++c)
                        worksheet_write_number(ws, 20 + r, c, r * 10 + c, nullptr);
                return ws;
            };
            sheet(base + "_P1", 3);
            sheet(base + "_ROI", 2);
            sheet(base + "_V", -1);
            sheet(base + "_S", 1);
            sheet(base, 0);
            lxw_worksheet* data = sheet(base + "_Dati", -1);
            std::ifstream in(text);
            int r = 0;
            for (std::string line; std::getline(in, line); ++r) {
                int c = 0;
                const char* p = line.c_str();
                char* end = nullptr;
                for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
                    worksheet_write_number(data, r, c++, v, nullptr);
                    p = end;
                }
            }
            workbook_close(wb);
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out" / "shot0_ref.xlsx"));
}

BENCHMARK(BM_WordReportRun)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_WordReference)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_ExcelExportRun)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_ExcelReference)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
