#include "BenchGoal.h"
#include "DirectDocx.h"
#include "ReportBenchDir.h"
#include "app/core/BaseApp.h"
#include "document/Project.h"
#include "energy/AuditWordReport.h"
#include "energy/TestAreaProcessing.h"
#include "platform/office/WordDocument.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiElem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// The energy audit's Word report (cover, a test-area page per image, results,
// certificate and summary pages from the default templates) of a processed
// project of 25 outside- and 25 inside-wall thermograms, each with three test
// areas; against the same document written by libzip and libpng alone (see
// BM_AuditWordReference). Target: within 2x of the reference, same run.
namespace {
namespace fs = std::filesystem;

constexpr int kImages = 50;

fs::path Dir() {
    static const bool heap = [] {
        KeepImageMemoryForReuse(); // as the program does at start-up
        return true;
    }();
    (void)heap;
    // Removed at the program's end.
    static const BenchTempDir folder("orx_bench_audit_report");
    static const fs::path dir = ReportBenchDir(folder);
    return dir;
}

const std::vector<std::string>& Files() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kImages; ++i) {
            const bool outside = i % 2 == 0;
            CxImage img;
            img.Create(320, 240, 8, kFormatIr);
            for (std::uint32_t y = 0; y < 240; ++y)
                for (std::uint32_t x = 0; x < 320; ++x)
                    img.SetThermalValue(x, y, (outside ? 5.0 : 17.0) + 0.01 * x);
            QUVA_DATA q;
            q.SetEmissivity(0.95);
            q.SetAmbientTemp(20.0);
            q.SetWallSide(outside ? 2 : 1);
            q.SetWallId(1 + i / 10);
            q.SetAirTemp(outside ? 2.0 : 20.0);
            q.SetWallHeight(2.7);
            q.SetMeterScale(1);
            q.SetPixelsPerMetre(100.0);
            img.SetQUVAData(q);
            img.MakeTDib(0, 20, false);
            for (int a = 0; a < 3; ++a) {
                const long at =
                    img.AddROI(RECT{20 + 90 * a, 40, 100 + 90 * a, 160}, false, ROI_TAREA, -1.0);
                img.GetROI(at)->m_text.SetText("TA" + std::to_string(i / 2) + "_" +
                                               std::to_string(a));
            }
            const std::string path = (Dir() / ("shot" + std::to_string(i) + ".eir")).string();
            img.Save(path, kFormatIr);
            img.SaveZYK(path);
            out.push_back(path);
        }
        theApp.m_project = std::make_shared<Project>();
        for (const std::string& f : out)
            theApp.m_project->AddFile(f);
        theApp.m_Pareti.clear();
        for (int w = 1; w <= 5; ++w) {
            ParetiRecord wall;
            wall.id_parete = w;
            wall.trasmittanza = 0.5;
            wall.superficie = 20;
            theApp.m_Pareti.push_back(wall);
        }
        TestAreaProcessing run(nullptr);
        run.ProcessTestAreas();
        run.ProcessSummary(false);
        return out;
    }();
    return files;
}

class QuietAuditWord : public AuditWordReport {
protected:
    bool ShowReport(const std::string&, std::string&) override { return true; }
    void RememberTemplate(int, const std::string&) override {}
    void WriteLog(const std::string&) override {}
};

// Reference: BM_AuditWordReference. Goal: at most 2x it.
void BM_AuditWordReportRun(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const char* names[] = {"orx_cope.dotx", "orx_ta.dotx", "orx_rel.dotx", "orx_att.dotx",
                           "orx_ind.dotx"};
    for (auto _ : state) {
        QuietAuditWord word;
        word.m_strDotFolder = (Dir() / "dots").string();
        word.m_strDocFile = (Dir() / "out/orx.docx").string();
        word.m_strBmpFile = (Dir() / "orx.bmp").string();
        for (int s = 0; s < AuditWordReport::kAuditSections; ++s) {
            word.m_strDotName[s] = names[s];
            word.AuditFlag(s) = 1;
        }
        for (const std::string& f : files)
            word.AddFile(f, fs::path(f).filename().string(), true);
        benchmark::DoNotOptimize(word.ExportPrj());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/orx.docx"));
}

// The report's pictures of each image (test areas with the scale; the image
// itself for the summary), made once before the timing through the report's
// own path (picture, BMP file, PNG file) and decoded by libpng.
struct ImagePictures {
    direct::Pixels areas, plain;
};

const std::vector<ImagePictures>& Pictures() {
    static const std::vector<ImagePictures> pictures = [] {
        std::vector<ImagePictures> out;
        for (const std::string& f : Files()) {
            CxImage img;
            img.Load(f);
            img.LoadZYK(f, true);
            auto make = [&](bool areas) {
                CxImage pic;
                if (areas) {
                    MakeScaledPictureWithScale(&img, &pic, 1.0);
                    DrawROIs(&img, &pic, 1.0, false, false);
                    DrawThermalScale(&img, &pic, GetScaleBarWidth(&img, 1.0));
                } else {
                    pic.Copy(img, true, true, true);
                }
                return ReportPicture(pic, Dir());
            };
            out.push_back({make(true), make(false)});
        }
        return out;
    }();
    return pictures;
}

// Outside libraries alone (DirectDocx.h): the same pages from the same
// templates, the same pictures encoded by libpng and a text for every
// placeholder occurrence the report fills, the XML written as text and the
// package by libzip. Reading the thermograms, their test-area results and
// drawing the pictures are left to the report: the reference starts from
// the finished pixels, so it is the stricter side.
void BM_AuditWordReference(benchmark::State& state) {
    const std::vector<std::string>& files = Files();
    const std::vector<ImagePictures>& pictures = Pictures();
    const std::string dots = (Dir() / "dots/").string();
    const char* taPlaceholders[] = {
        "[E_N]",   "[E_NA]",   "[E_CP]", "[E_C2]", "[E_AR]", "[E_TAI]", "[E_TAE]", "[E_TPI]",
        "[E_TPE]", "[E_HCOR]", "[E_KS]", "[E_HI]", "[E_HE]", "[E_U]",   "[E_Q]",   "[E_ERR]"};
    const char* projectPlaceholders[] = {
        "[EU_COM]",  "[EU_IND]", "[EU_CAP]", "[EU_PRO]",  "[EU_ANNO]", "[EU_DEST]", "[EU_TIPC]",
        "[EU_TIPE]", "[E_ZON]",  "[E_GG]",   "[E_VOL]",   "[E_SUP]",   "[E_SCA]",   "[E_SV]",
        "[EC_PRP]",  "[EC_NOM]", "[EC_IND]", "[EC_COM]",  "[EC_CAP]",  "[EC_PRO]",  "[EC_CF]",
        "[UG_MED]",  "[UG_LIM]", "[CC_TRA]", "[CC_SUP]",  "[ET_ALBO]", "[ET_NOM]",  "[ET_IND]",
        "[ET_COM]",  "[ET_CAP]", "[ET_PRO]", "[ET_DATA]", "[ET_CF]",   "[F_N]",     "[F_UF]",
        "[F_UL]",    "[F_SP]",   "[F_ERR]"};
    for (auto _ : state) {
        direct::Docx doc;
        doc.Open(dots + "orx_cope.dotx");
        doc.Replace("[QUVA_WORK]", "work", true);
        auto page = [&](const char* dot) { doc.Page(dots + dot); };
        for (std::size_t i = 0; i < files.size(); ++i) {
            page("orx_ta.dotx");
            doc.Picture("[QUVA_IMGROI]", pictures[i].areas);
            doc.Replace("[E_ESPO]", "Parete esterna", false);
            for (int a = 0; a < 3; ++a)
                for (const char* p : taPlaceholders)
                    doc.Replace(p, "value", false);
            for (const char* p : taPlaceholders)
                doc.Replace(p, "", true);
            for (const char* p : {"[QUVA_FNAME]", "[QUVA_DATE]", "[QUVA_TIME]", "[QUVA_TMAX]",
                                  "[QUVA_TMIN]", "[QUVA_TU]", "[QUVA_EMISS]"})
                doc.Replace(p, "value", true);
        }
        for (const char* dot : {"orx_rel.dotx", "orx_att.dotx"}) {
            page(dot);
            for (const char* p : projectPlaceholders)
                doc.Replace(p, "value", false);
            for (int w = 0; w < 5; ++w)
                for (const char* p : {"[E_N]", "[E_UP]", "[E_UL]", "[E_SP]", "[E_ERR]"})
                    doc.Replace(p, "value", false);
            for (const char* p : projectPlaceholders)
                doc.Replace(p, "", true);
            for (const char* p : taPlaceholders)
                doc.Replace(p, "", true);
        }
        page("orx_ind.dotx");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (doc.Contains("[QUVA_IMAGE]"))
                doc.Picture("[QUVA_IMAGE]", pictures[i].plain);
            doc.Replace("[QUVA_FNAME]", fs::path(files[i]).stem().string(), false);
        }
        if (!doc.Save((Dir() / "out/reference.docx").string()))
            state.SkipWithError("the reference was not written");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(Dir() / "out/reference.docx"));
}

BENCHMARK(BM_AuditWordReportRun)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCHMARK(BM_AuditWordReference)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->Apply(bench_goal::Repeated);
BENCH_GOAL_AT_MOST("BM_AuditWordReportRun", "BM_AuditWordReference", 2.0);

} // namespace
