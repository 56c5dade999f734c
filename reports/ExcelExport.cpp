/*
 * Builds the sheets of a spreadsheet export for one image at a time. Each writer takes a starting
 * row and writes into the active sheet of m_Workbook, using the image that ActiveImage gives. It
 * returns the row where the next block can start, or the same row when nothing could be written.
 * Pictures pass through a BMP at m_bmpPath that is overwritten for each picture. The numeric data
 * instead replaces m_Workbook with a new workbook parsed from the image's tab-separated export, to
 * be saved later under m_strWorkbookFile.
 */
#include "reports/ExcelExport.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/imaging/CxFileName.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/OfficeServers.h"
#include "reports/ReportFormat.h"
#include "reports/RoiKindWord.h"
#include "reports/WorksheetWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using WW = WorksheetWriter;

using report::Deviation;
using report::Int4;
using report::Temperature;

std::string Ref(int col, int row) {
    return WW::CellRef(col, row);
}

std::string Res(unsigned id) {
    return theApp.LoadResString(id);
}

// Zero-based column indices, A being 0 and J 9, passed wherever an int column is expected.
enum Col { A, B, C, D, E, F, G, H, I, J };

} // namespace

ExcelExport::ExcelExport() {
    m_logName = "DlgExcel";
    m_bmpPath = report::JoinPath(report::DataFolder(), "quva.bmp");
    m_expFolder = theApp.m_expFolder;
    // Set from the office server version, overriding the header's default of 1.
    m_bExcel12 = office::IsExcel12(office::kServerVersion) ? 1 : 0;
}

ExcelExport::~ExcelExport() = default;

// Gives null without a workbook; an empty workbook gets a first sheet, so writers never face one
// without sheets.
Worksheet* ExcelExport::ActiveSheet() {
    if (!m_Workbook)
        return nullptr;
    if (m_Workbook->SheetCount() == 0)
        m_Workbook->AddSheet("Sheet1");
    return &m_Workbook->Sheet(m_Workbook->ActiveSheet());
}

int ExcelExport::WriteImageSheet(std::string path, std::int16_t kind, int index, int row,
                                 bool numbered) {
    const CxFileName file(path);
    const int type = file.GetTypeFromExt();
    // An extension with no known type gives no picture and leaves row unchanged.
    if (type == 0)
        return row;
    CxImage picture;
    const bool thermal = TakesAsThermal(path);
    // For a thermal file the picture is drawn from the active image, not reloaded from path; only
    // other files are loaded from disk.
    if (thermal) {
        CxImage* source = ActiveImage();
        if (!source)
            return row;
        // Scale-bar width for the current scale, computed once for the kinds that draw the scale.
        const int strip = GetScaleBarWidth(source, m_dImgScale);
        switch (kind) {
        case PicPlain:
            MakeScaledPicture(source, &picture, m_dImgScale);
            break;
        case PicWithScale:
            MakeScaledPictureWithScale(source, &picture, m_dImgScale);
            DrawThermalScale(source, &picture, strip);
            break;
        case PicWithROIs:
            MakeScaledPictureWithScale(source, &picture, m_dImgScale);
            DrawROIs(source, &picture, m_dImgScale, m_bDrawProfile != 0, numbered);
            DrawThermalScale(source, &picture, strip);
            break;
        case PicWithProfileLine:
            MakeScaledPictureWithScale(source, &picture, m_dImgScale);
            DrawROI(source, &picture, index, m_dImgScale, m_bDrawProfile != 0);
            DrawThermalScale(source, &picture, strip);
            break;
        case PicVisible:
            // The photograph stored in the image, its blend base or the companion file.
            if (!source->GetVisible(path, picture))
                return row;
            break;
        case PicProfileGraph:
            DrawProfileGraph(source->GetROI(index, ROI_LINE), &picture);
            break;
        // An unknown kind leaves picture empty, and PlacePicture then places nothing.
        default:
            break;
        }
    } else {
        picture.Load(path, type);
    }
    return PlacePicture(picture, kind, thermal, row);
}

int ExcelExport::PlacePicture(CxImage& picture, std::int16_t kind, bool thermal, int row) {
    if (!picture.IsValid())
        return row;
    // Resolution so a thermal picture shows 4 inches high, the graph 6 inches
    // wide, and any other picture fits 6 x 4 inches.
    const long h4 = static_cast<long>(picture.GetHeight() / 4);
    const long w6 = static_cast<long>(picture.GetWidth() / 6);
    // Example: a thermal picture 480 pixels high gets 120 dpi, 4 inches. A non-thermal 1200 x 600
    // picture gets max(150, 200) = 200 dpi, 6 x 3 inches. The graph's width rule applies only when
    // thermal is true.
    const long dpi = kind == PicProfileGraph && thermal ? w6 : thermal ? h4 : std::max(h4, w6);
    picture.SetXDPI(dpi);
    picture.SetYDPI(dpi);
    // A failed save, or a missing sheet just below, leaves the row where it was.
    if (!picture.Save(m_bmpPath, kFormatBmp))
        return row;

    Worksheet* sheet = ActiveSheet();
    if (!sheet)
        return row;
    // Negative rows are clamped to row 0.
    row = std::max(0, row);
    PictureInfo info;
    int covered = 0;
    if (sheet->InsertPicture(row, 0, m_bmpPath, info, m_lastError)) {
        // Rows the picture covers at the standard row height, rounded up.
        const double rows = info.HeightPoints() / Worksheet::kRowHeightPoints;
        // Example: 2.3 rows of height cover 3 rows. If the insertion fails, covered stays 0 and
        // only the blank row below is added.
        covered = static_cast<int>(rows);
        if (rows - covered > 0.0)
            ++covered;
    }
    WW::SetCellText(*sheet, A, 0, "Export by ORX");
    // One blank row separates the picture from the next block.
    return row + covered + 1;
}

int ExcelExport::WritePixelSheet(int row) {
    CxImage* image = ActiveImage();
    Worksheet* sheet = ActiveSheet();
    if (!image || !sheet)
        return row;
    Worksheet& s = *sheet;
    // Left block, columns A to C: size, and for thermal images date, time, four statistics,
    // emissivity and memo. Right block, E to J: project name, date, customer and notes. L is the
    // last framed row, R + 12 for thermal images and R + 4 otherwise.
    const int R = row;
    WW::SetCellText(s, A, R, Res(225));
    WW::SetCellText(s, A, R + 1, "DX");
    WW::SetCellText(s, B, R + 1, Int4(image->GetWidth()));
    WW::SetCellText(s, C, R + 1, "pixel");
    WW::SetCellText(s, A, R + 2, "DY");
    WW::SetCellText(s, B, R + 2, Int4(image->GetHeight()));
    WW::SetCellText(s, C, R + 2, "pixel");
    const bool thermal = image->IsThermalImage();
    if (thermal) {
        const TSETUP_DATA* setup = image->GetTSETUPData();
        double max = 0, min = 0, mean = 0, dev = 0;
        const bool stats = image->GetThermalStat(&max, &min, &mean, &dev);
        WW::SetCellText(s, A, R + 3, Res(226));
        WW::SetCellText(s, B, R + 3, image->GetDateLog());
        WW::SetCellText(s, A, R + 4, Res(227));
        WW::SetCellText(s, B, R + 4, image->GetTimeLog());
        const struct {
            unsigned id;
            double value;
            bool unit;
        } temps[] = {{157, max, true}, {158, min, true}, {207, mean, true}, {208, dev, false}};
        for (int k = 0; k < 4; ++k) {
            WW::SetCellText(s, A, R + 5 + k, Res(temps[k].id));
            // Without statistics the value cells stay empty rather than show zeros.
            if (stats)
                WW::SetCellText(s, B, R + 5 + k,
                                temps[k].unit ? Temperature(temps[k].value)
                                              : Deviation(temps[k].value));
            if (temps[k].unit)
                WW::SetCellText(s, C, R + 5 + k, dllVar.unitText);
        }
        WW::SetCellText(s, A, R + 9, Res(434));
        // The temperatures' own emissivity, as in the Word report.
        WW::SetCellText(s, B, R + 9,
                        image->GetQUVAData() ? FormatC("%4.2f", image->GetEmissivity()) : "");
        WW::SetCellText(s, A, R + 10, Res(228));
        WW::SetCellText(s, B, R + 10, setup ? setup->GetMemo() : std::string());
        // The number format covers only the three temperature rows, B(R+5) to B(R+7), not the
        // deviation.
        WW::SetRangeNumberFormat(s, Ref(B, R + 5), Ref(B, R + 7), WW::kFormatImageData);
    }
    const int L = thermal ? R + 12 : R + 4;
    WW::SetRangeGrid(s, Ref(A, R + 1), Ref(C, L));
    WW::SetRangeFrame(s, Ref(A, R + 1), Ref(C, L), WW::kWeightMedium);
    WW::SetRangeFrame(s, Ref(A, R), Ref(C, R), WW::kWeightMedium);
    WW::SetRangeAlign(s, Ref(C, R), Ref(D, L), WW::kAlignCenter);

    const Project* project = ActiveProject();
    WW::SetCellText(s, G, R, Res(173) + ": " + (project ? project->GetName() : ""));
    WW::SetCellText(s, E, R + 1, Res(226));
    WW::SetCellText(s, F, R + 1, "'" + (project ? project->GetDate() : std::string()));
    WW::SetCellText(s, E, R + 2, Res(229));
    WW::SetCellText(s, F, R + 2, "'" + (project ? project->GetCustomer() : std::string()));
    WW::SetCellText(s, E, R + 3, Res(230));
    WW::SetCellText(s, F, R + 3, "'" + (project ? project->GetNotes() : std::string()));
    WW::SetRangeBottomLine(s, Ref(E, R + 1), Ref(J, R + 1));
    WW::SetRangeBottomLine(s, Ref(E, R + 2), Ref(J, R + 2));
    WW::SetRangeFrame(s, Ref(E, R), Ref(J, R), WW::kWeightMedium);
    WW::SetRangeFrame(s, Ref(E, R), Ref(J, L), WW::kWeightMedium);
    WW::SetCellText(s, A, 0, "Export by ORX");
    // The print area runs from A1 to column J of the last framed row.
    WW::SetPrintArea(s, "A1", Ref(J, L));
    return R + 4;
}

bool ExcelExport::RoiTableHead(int row, const std::vector<std::string>& titles, int& next) {
    CxImage* image = ActiveImage();
    Worksheet* sheet = ActiveSheet();
    next = row;
    if (!image || !sheet || !image->IsThermalImage())
        return false;
    WW::SetCellText(*sheet, E, row, Res(235));
    next = row + 1;
    // The heading is written even when the image has no ROIs, and next then points just below it.
    if (image->GetNumROI() <= 0)
        return false;
    for (std::size_t c = 0; c < titles.size(); ++c)
        WW::SetCellText(*sheet, static_cast<int>(c), row + 1, titles[c]);
    return true;
}

void ExcelExport::CloseTable(Worksheet& s, int lastCol, int R, int L, int alignLast, int numFirst,
                             int numLast) {
    WW::FrameTable(s, lastCol, R, L);
    WW::SetRangeAlign(s, Ref(A, R), Ref(alignLast, L), WW::kAlignCenter);
    WW::SetRangeNumberFormat(s, Ref(numFirst, R + 2), Ref(numLast, L), WW::kFormatTable);
    WW::SetCellText(s, A, 0, "Export by ORX");
}

int ExcelExport::WriteROISheet(int row) {
    const int R = row;
    int next = row;
    if (!RoiTableHead(
            R, {"N.", "X", "Y", "Emiss.", Res(236), "TMed", "TMax", "Tmin", "Dev", Res(230)}, next))
        return next;
    CxImage* image = ActiveImage();
    // RoiTableHead returns true only with a sheet and a thermal image, so both pointers are valid
    // here.
    Worksheet& s = *ActiveSheet();
    // Row R holds the heading and R + 1 the titles, so ROIs start at R + 2 and are numbered from
    // 1.
    int r = R + 2, n = 1;
    for (const ROI_ELEM* roi = image->GetROINext(nullptr); roi;
         roi = image->GetROINext(roi), ++r, ++n) {
        // An ROI without points is placed at 0, 0.
        const long x = roi->m_points.empty() ? 0 : roi->m_points.front().x;
        const long y = roi->m_points.empty() ? 0 : roi->m_points.front().y;
        // A negative emissivity stands for the image's own, as the tool window shows it.
        const double emiss = roi->m_emiss < 0 ? image->GetEmissivity() : roi->m_emiss;
        // Unmeasured ROIs keep their temperature cells empty.
        const bool measured = roi->m_mean != kRoiNoValue;
        WW::SetCellText(s, A, r, Int4(n));
        WW::SetCellText(s, B, r, Int4(x));
        WW::SetCellText(s, C, r, Int4(y));
        WW::SetCellText(s, D, r, FormatC("%5.2f", emiss));
        WW::SetCellText(s, E, r, RoiKindWord(roi->m_kind, true));
        WW::SetCellText(s, F, r, measured ? Temperature(roi->m_mean) : "");
        WW::SetCellText(s, G, r, measured ? Temperature(roi->m_max) : "");
        WW::SetCellText(s, H, r, measured ? Temperature(roi->m_min) : "");
        WW::SetCellText(s, I, r, measured ? Deviation(roi->m_dev) : "");
        WW::SetCellText(s, J, r, roi->GetName());
    }
    // L is one past the last ROI row. Example: R = 0 and 3 ROIs fill rows 2 to 4, and L is 5.
    const int L = r;
    CloseTable(s, J, R, L, J, D, I);
    return L;
}

int ExcelExport::WriteProfileSheet(int row, int index) {
    CxImage* image = ActiveImage();
    Worksheet* sheet = ActiveSheet();
    if (!image || !sheet)
        return row;
    const ROI_ELEM* roi = image->GetROI(index, ROI_LINE);
    // Only a line ROI with at least one segment and one sample gives a sheet; otherwise row comes
    // back unchanged.
    if (!roi || roi->m_profile.segments.empty() || roi->m_profile.GetNumSamples() == 0)
        return row;
    Worksheet& s = *sheet;
    const int R = row;
    const double emiss = roi->m_emiss < 0 ? image->GetEmissivity() : roi->m_emiss;
    char title[64];
    // The ROI number is 1-based and padded to four characters.
    std::snprintf(title, sizeof title, " n.%4d", index + 1);
    WW::SetCellText(s, F, R, Res(232) + title);
    WW::SetCellText(s, F, R + 1, Res(231));
    // One less than the line's point count.
    WW::SetCellText(s, G, R + 1, Int4(static_cast<long>(roi->m_points.size()) - 1));
    WW::SetCellText(s, F, R + 2, Res(233));
    WW::SetCellText(s, G, R + 2, Int4(static_cast<long>(roi->m_profile.GetNumSamples())));
    WW::SetCellText(s, F, R + 3, Res(434));
    WW::SetCellText(s, G, R + 3, FormatC("%4.2f", emiss));
    const bool measured = roi->m_mean != kRoiNoValue;
    const struct {
        unsigned id;
        double value;
    } temps[] = {{157, roi->m_max}, {158, roi->m_min}, {207, roi->m_mean}};
    for (int k = 0; k < 3; ++k) {
        WW::SetCellText(s, F, R + 4 + k, Res(temps[k].id));
        WW::SetCellText(s, G, R + 4 + k, measured ? Temperature(temps[k].value) : "");
        WW::SetCellText(s, H, R + 4 + k, dllVar.unitText);
    }
    WW::SetRangeNumberFormat(s, Ref(G, R + 3), Ref(G, R + 5), WW::kFormatTable);
    // The summary block in F to H is framed from R to R + 8.
    const int L1 = R + 8;
    WW::SetRangeGrid(s, Ref(F, R + 1), Ref(H, L1));
    WW::SetRangeFrame(s, Ref(F, R + 1), Ref(H, L1), WW::kWeightMedium);
    WW::SetRangeFrame(s, Ref(F, R), Ref(H, R), WW::kWeightMedium);

    WW::SetCellText(s, B, R, Res(234));
    WW::SetCellText(s, B, R + 1, "Seg.");
    WW::SetCellText(s, C, R + 1, "N.Pun.");
    WW::SetCellText(s, D, R + 1, std::string("Temp(") + dllVar.unitText + ")");
    // Samples are listed one per row with 1-based segment numbers, and sample numbers continue
    // across segments. Example: segments of 3 and 2 samples fill rows R + 2 to R + 6 with segments
    // 1, 1, 1, 2, 2 and samples 1 to 5, and L2 is R + 7.
    int r = R + 2, sample = 1;
    for (std::size_t seg = 0; seg < roi->m_profile.segments.size(); ++seg) {
        for (float t : roi->m_profile.segments[seg]) {
            WW::SetCellText(s, B, r, std::to_string(seg + 1));
            WW::SetCellText(s, C, r, std::to_string(sample++));
            WW::SetCellText(s, D, r, Temperature(t));
            ++r;
        }
    }
    const int L2 = r;
    WW::SetRangeGrid(s, Ref(B, R), Ref(D, L2));
    WW::SetRangeFrame(s, Ref(B, R), Ref(D, L2), WW::kWeightMedium);
    WW::SetRangeFrame(s, Ref(B, R), Ref(D, R), WW::kWeightMedium);
    WW::SetRangeAlign(s, Ref(C, R), Ref(D, L2), WW::kAlignCenter);
    WW::SetCellText(s, A, 0, "Export by ORX");
    return L2;
}

void ExcelExport::WriteThermalData(std::string name) {
    CxImage* image = ActiveImage();
    if (!image)
        return;
    const int h = static_cast<int>(image->GetHeight());
    const int w = static_cast<int>(image->GetWidth());
    // A slash is added only to a non-empty folder without one; an empty folder leaves both paths
    // relative.
    std::string folder = m_expFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string textPath = folder + name + "_Dati.cvs";
    const std::string bookPath = folder + name + ".xlsx";
    // A failed text export returns without touching the current workbook or m_lastError.
    if (!image->ExportThermo(textPath, 4))
        return;

    // The text is read as a spreadsheet reads tab-separated text: runs of tabs
    // are one separator, a field in double quotes is text, numbers use ".".
    std::ifstream in(textPath, std::ios::binary);
    if (!in) {
        m_lastError = "cannot read " + textPath;
        return;
    }
    auto book = std::make_unique<Workbook>();
    Worksheet& sheet = book->Sheet(book->AddSheet(name + "_Dati"));
    int r = 0;
    // Row and column indices stop at 1,048,575 and 16,383, the last row and column of the newer
    // workbook format; input beyond them is dropped.
    for (std::string line; std::getline(in, line) && r <= 1048575; ++r) {
        // Drops the carriage return of CRLF lines.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        int c = 0;
        std::size_t at = 0;
        while (at <= line.size() && c <= 16383) {
            const std::size_t tab = std::min(line.find('\t', at), line.size());
            std::string field = line.substr(at, tab - at);
            at = tab + 1;
            // An empty field followed by another tab is skipped, so leading tabs and runs of tabs
            // make no empty cells. Example: a, tab, tab, b puts a in column 0 and b in column 1.
            if (field.empty() && tab < line.size())
                continue;
            // An empty field at the line end ends the row, so a trailing tab adds no cell.
            if (field.empty())
                break;
            // A quoted field is stored as a string without its quotes; anything else goes through
            // SetCellText.
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
                sheet.SetString(r, c, field.substr(1, field.size() - 2));
            else
                WW::SetCellText(sheet, c, r, field);
            ++c;
        }
    }
    WW::SetPrintArea(sheet, "A1", Ref(h, w));
    // Saved once, with the file's other sheets, by the run.
    m_Workbook = std::move(book);
    m_strWorkbookFile = bookPath;
}
