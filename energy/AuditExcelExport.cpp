/*
 * Builds the energy audit's workbook on top of the generic Excel export, adding a per-file "_ORX"
 * sheet that holds the annotated picture and a table of wall results. Export runs two passes over
 * the checked files. The first creates each file's sheets and records, per file, the name asked
 * for against the name the workbook gave. The second pass restores each file's base name and
 * index, then fills the sheets, finding them through SelectSheet. m_current must name the file
 * being handled for sheets to be recorded or found.
 */
#include "energy/AuditExcelExport.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/imaging/CxFileName.h"
#include "energy/model/orxGrid.h"
#include "platform/office/Workbook.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/ReportFormat.h"
#include "reports/WorksheetWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

using WW = WorksheetWriter;

// Column indices: A is 0 through K is 10.
enum Col { A, B, C, D, E, F, G, H, I, J, K };

// Written to column A, row 0 of every sheet the export creates.
const char* const kHeading = "Export by ORX";

} // namespace

AuditExcelExport::AuditExcelExport() {
    m_logName = "DlgOrxExcel";
    const std::string folder = report::DataFolder();
    m_xlsPath = report::JoinPath(folder, "orx.xlsx");
    m_bmpPath = report::JoinPath(folder, "orx.bmp");
}

AuditExcelExport::~AuditExcelExport() = default;

// The override of ShowReport routes through this virtual, so a subclass can change how the
// workbook is shown.
bool AuditExcelExport::ShowWorkbook(const std::string& path, std::string& error) {
    return ReportRun::ShowReport(path, error);
}

bool AuditExcelExport::ShowReport(const std::string& path, std::string& error) {
    return ShowWorkbook(path, error);
}

void AuditExcelExport::CreateSheetFile(std::string name) {
    // The workbook is created on first use if Export has not made one.
    if (!m_Workbook)
        m_Workbook = std::make_unique<Workbook>();
    const int index = m_Workbook->AddSheet(name);
    Worksheet& sheet = m_Workbook->Sheet(index);
    WW::SetCellText(sheet, A, 0, kHeading);
    // The given name is read back from the sheet and may differ from the one asked for. It is
    // recorded only while a valid file index is current.
    if (m_current >= 0 && m_current < static_cast<int>(m_fileSheets.size()))
        m_fileSheets[static_cast<std::size_t>(m_current)][name] = sheet.Name();
}

// Returns false when there is no workbook or current file, when this file never asked for the
// name, or when the sheet can no longer be found.
bool AuditExcelExport::SelectSheet(std::string name) {
    if (!m_Workbook || m_current < 0 || m_current >= static_cast<int>(m_fileSheets.size()))
        return false;
    // Only the sheets this file's first pass made: never another file's.
    const auto& sheets = m_fileSheets[static_cast<std::size_t>(m_current)];
    const auto given = sheets.find(name);
    if (given == sheets.end())
        return false;
    const int index = m_Workbook->FindSheet(given->second);
    if (index < 0)
        return false;
    m_Workbook->SetActiveSheet(index);
    return true;
}

void AuditExcelExport::ExportFileData(std::string path) {
    const CxFileName file(path);
    // Base names equal but for case still get sheets of their own: the
    // spreadsheet compares sheet names without case.
    TakeBaseName(path, true);
    SetStatus(Prefix(file.GetFileName()) + Text(213));
    for (const std::string& name : ImageSheetNames(path))
        CreateSheetFile(name);
    // The results sheet is made only when the data kind is checked and the file has a thermal
    // extension.
    if (m_bKind[KindData] && TakesAsThermal(path))
        CreateSheetFile(m_baseName + "_ORX");
}

bool AuditExcelExport::TakesAsThermal(const std::string& path) const {
    return CxFileName(path).IsThermalExt();
}

void AuditExcelExport::ExportDataSheet(const std::string& path) {
    SetStatus(Prefix(m_baseName) + Text(210));
    // The picture with ROIs goes at row 0, and the wall table starts at the row after it. The
    // progress step is taken even when the sheet is missing.
    if (SelectSheet(m_baseName + "_ORX"))
        WriteWallSheet(WriteImageSheet(path, PicWithROIs, 0, 0));
    ProgressStep();
}

// The numbered flag is ignored, so both overloads behave the same.
int AuditExcelExport::WriteImageSheet(std::string path, std::int16_t kind, int index, int row,
                                      bool) {
    return WriteImageSheet(std::move(path), kind, index, row);
}

int AuditExcelExport::WriteImageSheet(std::string path, std::int16_t kind, int index, int row) {
    const CxFileName file(path);
    // Any other kind, a non-thermal file, or an extension of type 0 falls back to the base export,
    // with numbering off.
    if (kind != PicPlain || !TakesAsThermal(path) || file.GetTypeFromExt() == 0)
        return ExcelExport::WriteImageSheet(path, kind, index, row, false);
    // The plain picture is the image as it is: neither scaled nor blended.
    CxImage* source = ActiveImage();
    // With no active image nothing is placed and the row is returned unchanged.
    if (!source)
        return row;
    CxImage picture;
    // The picture is placed from a copy, so the active image itself is not passed on.
    picture.Copy(*source, true, true, true);
    return PlacePicture(picture, kind, true, row);
}

int AuditExcelExport::WriteWallSheet(int row) {
    const int R = row;
    int next = row;
    // If the header cannot be written, the row it reports back is returned and no table follows.
    if (!RoiTableHead(R,
                      {"TA", "ID Parete", "AreaE.", "AreaI.", "TAi", "TWi", "TWe", "TAe",
                       "HintCorr", "Tr.(U)", "Errori"},
                      next))
        return next;
    CxImage* image = ActiveImage();
    Worksheet& s = *ActiveSheet();
    // Data rows start two rows below the header. Point, line and kind-0 ROIs are skipped, and
    // every other ROI takes a row even without a result. With R = 10 and three area ROIs, rows 12
    // to 14 are used and 15 is returned.
    int r = R + 2;
    for (const ROI_ELEM* roi = image->GetROINext(nullptr); roi; roi = image->GetROINext(roi)) {
        if (roi->m_kind == 0 || roi->m_kind == ROI_POINT || roi->m_kind == ROI_LINE)
            continue;
        // The first result of the same name, case counting; none leaves the row empty.
        const std::string name = roi->GetName();
        const auto grid = std::find_if(theApp.m_orxGrids.begin(), theApp.m_orxGrids.end(),
                                       [&](const orxGrid& g) { return g.m_data.TAName == name; });
        if (grid != theApp.m_orxGrids.end()) {
            const orxGridData& d = grid->m_data;
            // Temperatures as the run stored them, in Celsius whatever the display unit.
            WW::SetCellText(s, A, r, d.TAName);
            WW::SetCellText(s, B, r, report::Int4(d.WallId));
            WW::SetCellText(s, C, r, FormatC("%5.2f", d.AreaOut));
            WW::SetCellText(s, D, r, FormatC("%5.2f", d.AreaIn));
            WW::SetCellText(s, E, r, FormatC("%.2f", d.Tai));
            WW::SetCellText(s, F, r, FormatC("%.2f", d.Twi));
            WW::SetCellText(s, G, r, FormatC("%.2f", d.Twe));
            WW::SetCellText(s, H, r, FormatC("%.2f", d.Tae));
            WW::SetCellText(s, I, r, FormatC("%.3f", d.Hc));
            WW::SetCellText(s, J, r, FormatC("%.3f", d.Ugrid));
            WW::SetCellText(s, K, r, theApp.GetProcessStatusText(d.Status));
        }
        ++r;
    }
    const int L = r;
    // The status texts keep the sheet's own alignment.
    CloseTable(s, K, R, L, J, C, J);
    return L;
}

bool AuditExcelExport::Export() {
    StartRun();
    // One workbook in memory; the previous file stays until this one is written.
    m_Workbook = std::make_unique<Workbook>();
    // One map of sheet names per listed file, so a file's second pass sees only its own sheets.
    m_fileSheets.assign(static_cast<std::size_t>(m_nFiles), {});
    std::vector<std::string> bases(static_cast<std::size_t>(m_nFiles));
    // Filled by the first pass; the second pass handles only the files marked here.
    std::vector<bool> opened(static_cast<std::size_t>(m_nFiles), false);
    m_usedNames.clear();

    // The first pass makes each file's sheets, the second fills them.
    auto number = [&](std::size_t) {
        ++m_nDone;
        return true;
    };
    m_nDone = 0;
    EachCheckedFile(
        number,
        [&](std::size_t at) {
            m_current = static_cast<int>(at);
            ExportFileData(m_aFilePath[at]);
            // Kept per file because the second pass sets m_baseName back to each file's own base
            // name.
            bases[at] = m_baseName;
        },
        &opened);
    // Our workbook writer needs no server: the second pass fills the
    // workbook the first one made.

    m_nDone = 0;
    int exported = 0;
    auto madeSheets = [&](std::size_t at) {
        ++m_nDone;
        return static_cast<bool>(opened[at]);
    };
    EachCheckedFile(madeSheets, [&](std::size_t at) {
        m_current = static_cast<int>(at);
        m_baseName = bases[at];
        ExportFile(m_aFilePath[at], m_aFileName[at]);
        ++exported;
    });
    // Reset so later sheet calls record and find nothing.
    m_current = -1;
    EndRunFiles();

    // With no file filled or no sheet made, nothing is saved and a message is shown.
    if (exported == 0 || m_Workbook->SheetCount() == 0) {
        CloseExcel();
        Message(Text(63374));
        return false;
    }
    std::string error;
    const bool saved = m_Workbook->Save(m_xlsPath, error);
    CloseExcel();
    if (!saved)
        return Fail(Text(237), Text(206) + ": " + Text(237) + "\n" + m_xlsPath + "\n" + error,
                    error);
    SetProgress(100);
    SayComplete(exported, m_nTotal);
    ShowSaved(m_xlsPath);
    WriteLog(m_logName + "::Export() end");
    return true;
}
