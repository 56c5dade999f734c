#pragma once

#include "app/core/BaseApp.h"
#include "app/core/UiText.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiElem.h"
#include "resources/EmbeddedStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace audit_run_test {
namespace fs = std::filesystem;

struct Area {
    std::string name;
    RECT rect;
};

struct Shot {
    std::string file;
    int side; // 1 inside wall, 2 outside wall
    int wallId;
    double air;  // air temperature on that side
    double wall; // uniform wall temperature
    std::vector<Area> areas;
    double height = 2.7;
    double pixelsPerMetre = 100.0;
};

// The audit fields of a shot and its named test areas, on an image.
inline void MarkShot(CxImage& img, const Shot& s) {
    QUVA_DATA q;
    q.SetEmissivity(0.95);
    q.SetAmbientTemp(20.0);
    q.SetWallSide(s.side);
    q.SetWallId(s.wallId);
    q.SetAirTemp(s.air);
    q.SetWallHeight(s.height);
    q.SetMeterScale(1);
    q.SetPixelsPerMetre(s.pixelsPerMetre);
    img.SetQUVAData(q);
    for (const Area& a : s.areas) {
        const long at = img.AddROI(a.rect, false, ROI_TAREA, -1.0);
        ASSERT_GE(at, 0);
        img.GetROI(at)->m_text.SetText(a.name);
    }
}

// A 64 x 48 thermal image of one uniform wall temperature with its audit
// fields and named test areas, written as .eir with its analysis file.
inline void WriteShot(const fs::path& dir, const Shot& s) {
    CxImage img;
    ASSERT_TRUE(img.Create(64, 48, 8, kFormatIr));
    for (long y = 0; y < 48; ++y)
        for (long x = 0; x < 64; ++x)
            ASSERT_TRUE(img.SetThermalValue(x, y, s.wall));
    ASSERT_TRUE(img.MakeTDib(s.wall - 1, s.wall + 1, false)) << img.GetLastError();
    MarkShot(img, s);
    const std::string path = (dir / s.file).string();
    ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
    ASSERT_TRUE(img.SaveZYK(path)) << img.GetLastError();
}

// Shots of one wall: outside at 5 °C in 2 °C air, inside at 17 °C in 20 °C.
inline Shot OutsideWall(const std::string& file, std::vector<Area> areas) {
    return Shot{file, 2, 0, 2.0, 5.0, std::move(areas)};
}
inline Shot InsideWall(const std::string& file, int wallId, std::vector<Area> areas) {
    return Shot{file, 1, wallId, 20.0, 17.0, std::move(areas)};
}

// A private project and audit state in the application object.
class AuditRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_audit_run_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        theApp.m_project = std::make_shared<Project>();
        theApp.m_orxGrids.clear();
        theApp.m_Pareti.clear();
        theApp.m_Finestre.clear();
        theApp.m_Progetto = Progetto{};
        theApp.m_bOrxResults = false;
        SetThreadUiLanguage(kLangEnglish);
    }
    void TearDown() override {
        theApp.m_project = std::make_shared<Project>();
        theApp.m_orxGrids.clear();
        theApp.m_Pareti.clear();
        theApp.m_Finestre.clear();
        SetThreadUiLanguage(kLangEnglish);
        fs::remove_all(dir);
    }
    void Add(const Shot& s) {
        WriteShot(dir, s);
        ASSERT_TRUE(theApp.m_project->AddFile((dir / s.file).string()));
    }
    static ParetiRecord Wall(int id, const std::string& name, double u, double surface) {
        ParetiRecord w;
        w.id_parete = id;
        w.descrizione = name;
        w.trasmittanza = u;
        w.superficie = surface;
        return w;
    }
    fs::path dir;
};

} // namespace audit_run_test
