#pragma once

#include "AuditFixture.h"
#include "energy/TestAreaProcessing.h"
#include "energy/model/orxGrid.h"
#include "support/DialogAnswerer.h"
#include "support/OfficeFixtures.h"
#include "support/ReportWindows.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace audit_run_test {

// Two camera frames marked as the outside and inside shots of wall 1 with
// the test area "TA1" on both and "TA2" outside only, and a radiometric JPEG
// of the camera beside them, all in the project.
inline void AddCameraShots(const fs::path& dir) {
    const struct {
        const char* camera;
        Shot shot;
    } shots[] = {
        {"fff/frame_000000.fff", Shot{"north_out.fff",
                                      2,
                                      0,
                                      2.0,
                                      0,
                                      {{"TA1", {10, 10, 70, 50}}, {"TA2", {100, 100, 140, 130}}}}},
        {"fff/frame_000000_le.fff",
         Shot{"north_in.fff", 1, 1, 30.0, 0, {{"TA1", {10, 10, 70, 50}}}}},
    };
    for (const auto& s : shots) {
        CopyCameraFile(s.camera, dir / s.shot.file, [&](CxImage& img) { MarkShot(img, s.shot); });
        ASSERT_TRUE(theApp.m_project->AddFile((dir / s.shot.file).string()));
    }
    CopyCameraFile("flir/FLIR_E40.jpg", dir / "north_photo.jpg");
    ASSERT_TRUE(theApp.m_project->AddFile((dir / "north_photo.jpg").string()));
}

// The results row of a test area as the results sheet shows it.
inline std::string ResultRow(const std::string& name) {
    const auto grid = std::find_if(theApp.m_orxGrids.begin(), theApp.m_orxGrids.end(),
                                   [&](const orxGrid& g) { return g.m_data.TAName == name; });
    if (grid == theApp.m_orxGrids.end())
        return "  no result for " + name + "\n";
    const orxGridData& d = grid->m_data;
    char row[300];
    std::snprintf(row, sizeof row, "  %s;%.2f;%.2f;%.2f;%.3f;%s\n", d.TAName.c_str(), d.Tai, d.Twi,
                  d.Twe, d.Ugrid, theApp.GetProcessStatusText(d.Status).c_str());
    return row;
}

// The audit workbook of AddCameraShots with the image, scale, ROI and
// results sheets: every checked file's sheets, filled, and the results of
// the processed pair on both shots.
inline std::string ExpectedAuditBook() {
    return "north_out Export by ORX 1\n"
           "north_out_S Export by ORX 1\n"
           "north_out_ROI Export by ORX 1\n"
           "  ROIs 2\n"
           "north_out_ORX Export by ORX 1\n" +
           ResultRow("TA1") + ResultRow("TA2") +
           "north_in Export by ORX 1\n"
           "north_in_S Export by ORX 1\n"
           "north_in_ROI Export by ORX 1\n"
           "  ROIs 1\n"
           "north_in_ORX Export by ORX 1\n" +
           ResultRow("TA1") + "north_photo Export by ORX 1\n";
}

// The check boxes of the audit Excel window: image, scale and ROI sheets and
// the results, no visible or profile sheets.
inline const std::vector<std::pair<int, bool>> kAuditSheets = {
    {1050, true}, {1051, true}, {1052, false}, {1053, true}, {1054, false}, {1055, true}};

// The audit Excel window opened by open, run as a user runs it.
inline ReportWindowRun RunAuditExcelWindow(const std::function<void()>& open) {
    ReportWindowRun seen;
    DialogAnswerer<ReportDialog> answer(
        [&](ReportDialog& d) { PressExport(d, kAuditSheets, seen); });
    open();
    return seen;
}

} // namespace audit_run_test
