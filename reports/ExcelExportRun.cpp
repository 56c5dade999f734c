/*
 * Builds one workbook per checked file and fills it with the chosen kinds of sheet. Export drives
 * the run: StartRun and StartExcel prepare it, then for each file that exists ExportFileData picks
 * a unique base name, writes the data sheet and adds the empty image sheets, ExportFile fills them
 * in a fixed order, and SaveWorkbook and CloseWorkbook end it. m_baseName, m_sheetNames and
 * m_Workbook hold the current file's state between those calls, so they must run in that order.
 * m_usedNames lasts the whole run, and SingleImageEnabling tells which kinds one image can give.
 */
#include "reports/ExcelExport.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/OfficeServers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

// Each step needs the one before it: a non-thermal image enables only the plain image sheet, a
// thermal one adds scale and data, visible only when a visible picture can be had, ROI when it has
// any ROI, and profile only when one of them is a line.
ExcelExport::Enabling ExcelExport::SingleImageEnabling(CxImage* image, const std::string& path) {
    Enabling e;
    if (!image)
        return e;
    e.kind[KindImage] = true;
    if (!image->IsThermalImage())
        return e;
    e.kind[KindScale] = e.kind[KindData] = true;
    CxImage photo;
    if (image->GetVisible(path, photo))
        e.visible = e.kind[KindVisible] = true;
    if (image->GetNumROI() > 0) {
        e.kind[KindRoi] = true;
        if (image->GetNumROI(ROI_LINE) > 0)
            e.drawProfile = e.kind[KindProfile] = true;
    }
    return e;
}

std::string ExcelExport::Prefix(const std::string& name) const {
    return FilePrefix(m_nDone, m_nTotal, name);
}

void ExcelExport::StartRun() {
    WriteLog(m_logName + "::Export() Start");
    // The profile choice and scale are read from the window once here and used for every file of
    // the run.
    m_bDrawProfile = ChosenDrawProfile() ? 1 : 0;
    m_dImgScale = ChosenScale();
    SetStatus(Text(211));
    // The progress total comes from the number of chosen kinds; for example three checked kinds
    // hand 3 to StartProgress, whose answer becomes m_nTotal.
    m_nTotal = StartProgress(static_cast<int>(std::count(m_bKind, m_bKind + kKinds, true)));
}

bool ExcelExport::StartExcel(std::string path) {
    // Our workbook writer is always at hand; the version test stays for its message.
    if (!office::VersionSupported(office::kServerVersion)) {
        Message("Versione di Excel precedente a Office XP \n Funzioni di Export non disponibili");
        return false;
    }
    // Chooses the newer workbook paths when the version's major number is above 11.
    m_bExcel12 = office::IsExcel12(office::kServerVersion) ? 1 : 0;
    if (!path.empty())
        OpenWorkbook(path);
    return true;
}

void ExcelExport::CreateWorkbook(std::string name) {
    // Any workbook still open is dropped and replaced.
    m_Workbook = std::make_unique<Workbook>();
    // A new workbook has its first sheet, empty, under the spreadsheet's name for it.
    m_Workbook->AddSheet("Sheet1");
    // The file lands in the export folder under the given name with the .xlsx extension.
    m_strWorkbookFile = report::JoinPath(m_expFolder, name + ".xlsx");
}

void ExcelExport::OpenWorkbook(std::string path) {
    // Workbooks are written, never read back: a named one starts empty.
    CreateWorkbook(CxFileName(path).GetFileTitle());
    // The given path replaces the one CreateWorkbook built in the export folder.
    m_strWorkbookFile = path;
}

bool ExcelExport::SelectSheet(std::string name) {
    if (!m_Workbook)
        return false;
    // A name that AddSheet had to change is found through its alias; any other name is looked up
    // as given.
    const auto given = m_sheetNames.find(name);
    const int index = m_Workbook->FindSheet(given != m_sheetNames.end() ? given->second : name);
    if (index < 0)
        return false;
    m_Workbook->SetActiveSheet(index);
    return true;
}

bool ExcelExport::AddSheet(std::string name) {
    // An existing sheet is only selected and reported as false, so a name is never added twice.
    if (!m_Workbook || SelectSheet(name))
        return false;
    const int index = m_Workbook->InsertSheetBeforeActive(name);
    // The name may have been made valid: the run still finds it by the one it asked for.
    m_sheetNames[name] = m_Workbook->Sheet(index).Name();
    return true;
}

void ExcelExport::CloseWorkbook() {
    m_Workbook.reset();
    m_sheetNames.clear();
}

void ExcelExport::CloseExcel() {
    CloseWorkbook();
}

std::string ExcelExport::ExportFolder() const {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(m_expFolder, ec);
    // When the absolute path cannot be made, the folder is shown as stored.
    return ec ? m_expFolder : full.lexically_normal().string();
}

bool ExcelExport::SaveWorkbook() {
    // Without a workbook nothing is saved and no message is shown.
    if (!m_Workbook)
        return false;
    std::string error;
    if (m_Workbook->Save(m_strWorkbookFile, error))
        return true;
    WriteLog(m_logName + "::Export() " + error);
    Message(Text(221) + "\n" + UiWriteError(error));
    return false;
}

void ExcelExport::TakeBaseName(const std::string& path, bool ignoreCase) {
    auto key = [&](std::string name) {
        if (ignoreCase)
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    const std::string wanted = report::WorkbookBaseName(path);
    m_baseName = wanted;
    // Tries the wanted name, then _2, _3 and on until a free one is found; with "scan" and
    // "scan_2" both taken, the third file gets "scan_3".
    for (int n = 2; m_usedNames.count(key(m_baseName)); ++n)
        m_baseName = wanted + "_" + std::to_string(n);
    // The name is kept in its compared form so that later files of the run see it as taken.
    m_usedNames.insert(key(m_baseName));
}

void ExcelExport::ExportFileData(std::string path) {
    const CxFileName file(path);
    // A later file with a base name taken in this run gets its own workbook.
    TakeBaseName(path, false);
    const std::string& base = m_baseName;
    // Aliases belong to one workbook, so they are cleared before the next one starts.
    m_sheetNames.clear();
    SetStatus(Prefix(file.GetFileName()) + Text(213));
    m_Workbook.reset();
    if (m_bKind[KindData]) {
        SetStatus(Prefix(base) + Text(214));
        // This step is expected to leave a workbook open with its data sheet active; the real
        // sheet name is then kept under base_Dati so that ExportDataSheet can find it.
        WriteThermalData(base);
        if (m_Workbook) {
            m_sheetNames[base + "_Dati"] = m_Workbook->Sheet(m_Workbook->ActiveSheet()).Name();
        } else {
            // No numeric data: the file still gets its workbook with the other sheets.
            WriteLog(m_logName + "::ExportFileData() no thermal data for " + path + " " +
                     m_lastError);
        }
    }
    // When no data was written, an empty workbook is made so that the image sheets still have a
    // place.
    if (!m_Workbook)
        CreateWorkbook(base);
    for (const std::string& name : ImageSheetNames(path))
        AddSheet(name);
}

std::vector<std::string> ExcelExport::ImageSheetNames(const std::string& path) {
    std::vector<std::string> names;
    const std::string& base = m_baseName;
    // A non-thermal file gets only the plain image sheet.
    if (m_bKind[KindImage])
        names.push_back(base);
    if (!TakesAsThermal(path))
        return names;
    if (m_bKind[KindScale])
        names.push_back(base + "_S");
    if (m_bKind[KindVisible])
        names.push_back(base + "_V");
    if (m_bKind[KindRoi])
        names.push_back(base + "_ROI");
    CxImage* image = ActiveImage();
    if (m_bKind[KindProfile] && image && image->IsThermalImage()) {
        const int n = image->GetNumROI(ROI_LINE);
        // One sheet per line ROI, numbered from 1: two lines give base_P1 and base_P2.
        for (int k = 1; k <= n; ++k)
            names.push_back(base + "_P" + std::to_string(k));
    }
    return names;
}

void ExcelExport::ExportFile(std::string path, std::string) {
    const std::string& base = m_baseName;
    const bool thermal = TakesAsThermal(path);
    // The ROI numbers are drawn when the app-wide note flag is set, which the window's ROI note
    // box writes.
    const bool numbered = theApp.ROI_NOTE != 0;
    auto start = [&](int kind, const std::string& sheet) {
        SetStatus(Prefix(base) + Text(kKindText[kind]));
        return SelectSheet(sheet);
    };
    if (m_bKind[KindImage]) {
        // A sheet that cannot be selected is left unwritten, but the kind still counts one
        // progress step.
        if (start(KindImage, base)) {
            // Each picture writer returns the row below what it wrote, so a visible picture and
            // the pixel table follow on under the image.
            int row = WriteImageSheet(path, PicPlain, 0, 0, false);
            if (m_bVisUnderImage)
                row = WriteImageSheet(path, PicVisible, 0, row, false);
            WritePixelSheet(row);
        }
        ProgressStep();
    }
    // Scale, visible, ROI, profile and data sheets exist only for thermal files, as in
    // ImageSheetNames.
    if (!thermal)
        return;
    if (m_bKind[KindScale]) {
        if (start(KindScale, base + "_S")) {
            int row = WriteImageSheet(path, PicWithScale, 0, 0, false);
            if (m_bVisUnderScale)
                row = WriteImageSheet(path, PicVisible, 0, row, false);
            WritePixelSheet(row);
        }
        ProgressStep();
    }
    if (m_bKind[KindVisible]) {
        if (start(KindVisible, base + "_V"))
            WritePixelSheet(WriteImageSheet(path, PicVisible, 0, 0, false));
        ProgressStep();
    }
    if (m_bKind[KindRoi]) {
        if (start(KindRoi, base + "_ROI"))
            WriteROISheet(WriteImageSheet(path, PicWithROIs, 0, 0, numbered));
        ProgressStep();
    }
    if (m_bKind[KindProfile]) {
        CxImage* image = ActiveImage();
        // The profile count is taken again here from the active image, not from ImageSheetNames,
        // and all profile sheets share a single progress step.
        m_nProfiles = image && image->IsThermalImage() ? image->GetNumROI(ROI_LINE) : 0;
        for (int i = 0; i < m_nProfiles; ++i) {
            const std::string n = std::to_string(i + 1);
            SetStatus(Prefix(base) + Text(219) + " (" + n + ")");
            if (!SelectSheet(base + "_P" + n))
                continue;
            int row = WriteImageSheet(path, PicWithProfileLine, i, 0, false);
            row = WriteImageSheet(path, PicProfileGraph, i, row, false);
            WriteProfileSheet(row, i);
        }
        ProgressStep();
    }
    if (m_bKind[KindData])
        ExportDataSheet(path);
}

void ExcelExport::ExportDataSheet(const std::string&) {
    // The numbers were written by the first step; the sheet is shown last.
    SetStatus(Prefix(m_baseName) + Text(214));
    // Makes the data sheet the active one, through its alias.
    SelectSheet(m_baseName + "_Dati");
}

bool ExcelExport::Export() {
    StartRun();
    if (!StartExcel({}))
        return false;
    m_nDone = 0;
    // Base names are kept unique within a run only, so a new run may reuse them.
    m_usedNames.clear();
    int unsaved = 0;
    // A file that is not there is passed over: no message stops the run, the
    // log and the closing status tell it.
    auto there = [&](std::size_t at) {
        std::error_code ec;
        if (std::filesystem::exists(m_aFilePath[at], ec))
            return true;
        WriteLog(report::FormatText(Text(63371), m_aFilePath[at]));
        NoteLeftOut(m_aFilePath[at]);
        return false;
    };
    // Every file that passes the existence check gets its own workbook, which is saved and closed
    // before the next file starts, so only one workbook is open at a time.
    EachCheckedFile(there, [&](std::size_t at) {
        ++m_nDone;
        ExportFileData(m_aFilePath[at]);
        ExportFile(m_aFilePath[at], m_aFileName[at]);
        if (!SaveWorkbook())
            ++unsaved;
        CloseWorkbook();
    });
    EndRunFiles();
    // With no file exported the run ends as a failure after telling the user.
    if (m_nDone == 0) {
        CloseExcel();
        Message(Text(63374));
        return false;
    }
    SetProgress(100);
    if (unsaved > 0) {
        // Each failed save has shown its error; the run does not end as a success.
        SetStatus(Text(206) + ": " + Text(237));
        WriteLog(m_logName + "::Export() end, workbooks not saved: " + std::to_string(unsaved));
        return false;
    }
    // The workbooks are not opened: the user is told where they are.
    const std::string folder = ExportFolder();
    SayComplete(m_nDone, m_nTotal, " - " + report::FormatText(Text(63121), folder), folder);
    WriteLog(m_logName + "::Export() end");
    return true;
}
