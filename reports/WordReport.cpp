#include "reports/WordReport.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/RegularFile.h"
#include "app/imaging/Utf8Text.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/ReportFormat.h"
#include "reports/RoiKindWord.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using report::Deviation;
using report::Int4;
using report::Temperature;

// What a ROI without an emissivity of its own is measured with, and what the
// tool window shows for it: the image's emissivity, not the camera's record.
double ImageEmissivity(const CxImage& image) {
    return image.GetEmissivity();
}

} // namespace

WordReport::WordReport() {
    const std::string folder = report::DataFolder();
    m_strBmpFile = report::JoinPath(folder, "quva.bmp");
    m_strDocFile = report::JoinPath(folder, "quva.docx");
    m_strDotFolder = theApp.m_expFolder;
}

WordReport::~WordReport() = default;

CxImage* WordReport::ActiveImage() const {
    if (m_runImage)
        return m_runImage;
    return theApp.GetActiveImage();
}

const Project* WordReport::ActiveProject() const {
    return theApp.m_project.get();
}

std::string WordReport::ActiveTextNoteFile() const {
    if (m_runImage)
        return m_runNote;
    return theApp.GetActiveTextNoteFile();
}

void WordReport::ReplaceAll(std::string find, std::string value) {
    m_Doc.Replace(find, Utf8Truncate(value, m_maxValue), true);
}

void WordReport::ReplaceOne(std::string find, std::string value) {
    m_Doc.Replace(find, Utf8Truncate(value, m_maxValue), false);
}

void WordReport::ReplaceImg(std::string find, std::string pictureFile) {
    if (!m_Doc.Contains(find))
        return;
    // The document takes a compressed copy, made in memory; the picture file
    // stays as it was made.
    std::string error;
    CxImage picture;
    if (CxFileName(pictureFile).GetExtensionLower() == "bmp" &&
        picture.Load(pictureFile, kFormatBmp)) {
        CxMemFile png;
        png.Open();
        if (picture.Encode(&png, kFormatPng)) {
            const auto* bytes = reinterpret_cast<const char*>(png.GetBuffer());
            if (!m_Doc.ReplaceWithPictureBytes(
                    find, std::string(bytes, static_cast<std::size_t>(png.Size())), error))
                WriteLog(m_logName + "::ReplaceImg() " + error);
            return;
        }
    }
    if (!m_Doc.ReplaceWithPicture(find, pictureFile, error))
        WriteLog(m_logName + "::ReplaceImg() " + error);
}

const char* WordReport::PicturePlaceholder(int kind) {
    switch (kind) {
    case 0:
        return "[QUVA_IMAGE]";
    case 1:
        return "[QUVA_IMGSCL]";
    case 2:
        return "[QUVA_IMGROI]";
    case 3:
        return "[QUVA_IMGPROF]";
    case 4:
        return "[QUVA_IMGVIS]";
    case 5:
        return "[QUVA_GFXPROF]";
    default:
        return nullptr;
    }
}

void WordReport::DrawPicture(CxImage& source, const std::string& path, int kind, int index,
                             CxImage& picture) const {
    const int strip = GetScaleBarWidth(&source, m_dImgScale);
    switch (kind) {
    case 0:
        MakeScaledPicture(&source, &picture, m_dImgScale);
        break;
    case 1:
        MakeScaledPictureWithScale(&source, &picture, m_dImgScale);
        DrawThermalScale(&source, &picture, strip);
        break;
    case 2:
        MakeScaledPictureWithScale(&source, &picture, m_dImgScale);
        DrawROIs(&source, &picture, m_dImgScale, m_bDrawProfile != 0, m_bRoiId != 0);
        DrawThermalScale(&source, &picture, strip);
        break;
    case 3:
        MakeScaledPictureWithScale(&source, &picture, m_dImgScale);
        DrawROI(&source, &picture, index, m_dImgScale, m_bDrawProfile != 0);
        DrawThermalScale(&source, &picture, strip);
        break;
    case 4:
        // The photograph stored in the image, its blend base or the companion file.
        source.GetVisible(path, picture);
        break;
    case 5:
        DrawProfileGraph(source.GetROI(index, ROI_LINE), &picture);
        break;
    default:
        break;
    }
}

void WordReport::InsertImg(std::string path, std::int16_t kind, int index) {
    const CxFileName file(path);
    const char* placeholder = PicturePlaceholder(kind);
    if (file.IsThermalExt()) {
        CxImage* source = ActiveImage();
        CxImage picture;
        if (source && placeholder)
            DrawPicture(*source, path, kind, index, picture);
        bool saved = false;
        if (picture.IsValid()) {
            // A quarter of the height as resolution: the picture shows 4 inches high.
            const long dpi = static_cast<long>(picture.GetHeight() / 4);
            picture.SetXDPI(dpi);
            picture.SetYDPI(dpi);
            saved = picture.Save(m_strBmpFile, kFormatBmp);
        }
        if (saved) {
            ReplaceImg(placeholder, m_strBmpFile);
        } else {
            WriteLog(m_logName + "::InsertImg() Error creating bmp image from [" +
                     (picture.IsValid() ? m_strBmpFile : path) + "]");
            if (placeholder)
                ReplaceOne(placeholder, "");
        }
        return;
    }
    const int type = file.GetTypeFromExt();
    if (type == 0)
        return;
    CxImage picture;
    if (picture.Load(path, type) && picture.IsValid()) {
        // A quarter of the width: an attachment shows 4 inches wide.
        const long dpi = static_cast<long>(picture.GetWidth() / 4);
        picture.SetXDPI(dpi);
        picture.SetYDPI(dpi);
        picture.Save(m_strBmpFile, kFormatBmp);
        ReplaceImg("[QUVA_IMAGE]", m_strBmpFile);
    } else {
        WriteLog(m_logName + "::InsertImg() Error creating bmp image from [" + path + "]");
        ReplaceAll("[QUVA_IMAGE]", "");
    }
}

void WordReport::ImageTexts(const std::string& name, bool summary) {
    CxImage* image = ActiveImage();
    if (!image)
        return;
    auto put = [&](const char* find, const std::string& value) {
        if (summary)
            ReplaceOne(find, value);
        else
            ReplaceAll(find, value);
    };
    std::string note;
    if (!summary && m_bNoteField) {
        constexpr std::uint64_t kMaxNoteBytes = 16u << 20;
        std::string text;
        regular_file::Read(ActiveTextNoteFile(), kMaxNoteBytes, text);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            note += line + "\r\n";
        }
    }
    put("[QUVA_FNAME]", name);
    put("[QUVA_DX]", Int4(image->GetWidth()));
    put("[QUVA_DY]", Int4(image->GetHeight()));
    if (image->IsThermalImage()) {
        const TSETUP_DATA* setup = image->GetTSETUPData();
        double max = 0, min = 0, mean = 0, dev = 0;
        const bool stats = image->GetThermalStat(&max, &min, &mean, &dev);
        put("[QUVA_DATE]", image->GetDateLog());
        put("[QUVA_TIME]", image->GetTimeLog());
        ReplaceAll("[QUVA_TU]", dllVar.unitText);
        // Without statistics the fields stay empty rather than show zeros.
        put("[QUVA_TMAX]", stats ? Temperature(max) : std::string());
        put("[QUVA_TMIN]", stats ? Temperature(min) : std::string());
        put("[QUVA_TMED]", stats ? Temperature(mean) : std::string());
        put("[QUVA_TDEV]", stats ? Deviation(dev) : std::string());
        put("[QUVA_EMISS]", setup ? FormatC("%4.3f", setup->GetEmissivity()) : std::string());
        put("[QUVA_MEMO]", setup ? setup->GetMemo() : std::string());
        if (!summary && m_bNoteField)
            put("[QUVA_NOTE]", note);
    } else {
        for (const char* find : {"[QUVA_DATE]", "[QUVA_TIME]", "[QUVA_TMAX]", "[QUVA_TMIN]",
                                 "[QUVA_TMED]", "[QUVA_TDEV]", "[QUVA_EMISS]", "[QUVA_MEMO]"})
            put(find, "");
        if (!summary && m_bNoteField)
            put("[QUVA_NOTE]", "");
    }
    ReplaceWrkData2Word();
    if (!summary)
        for (const char* find :
             {"[QUVA_IMAGE]", "[QUVA_IMGSCL]", "[QUVA_IMGVIS]", "[QUVA_IMGROI]", "[QUVA_IMGPROF]"})
            ReplaceAll(find, "");
}

void WordReport::ReplaceData2Word(std::string name) {
    WriteLog(">> " + m_logName + "::ReplaceData2Word(" + name + ")");
    ImageTexts(name, false);
}

void WordReport::ReplaceIndexData2Word(std::string name) {
    ImageTexts(name, true);
}

void WordReport::ReplaceWrkData2Word() {
    WriteLog(">> " + m_logName + "::ReplaceWrkData2Word()");
    const Project* project = ActiveProject();
    ReplaceAll("[QUVA_WORK]", project ? project->GetName() : std::string());
    ReplaceAll("[QUVA_WDATA]", project ? project->GetDate() : std::string());
    ReplaceAll("[QUVA_WCUST]", project ? project->GetCustomer() : std::string());
    ReplaceAll("[QUVA_WNOTE]", project ? project->GetNotes() : std::string());
}

void WordReport::FillRoiRow(const CxImage& image, const ROI_ELEM& roi, int number) {
    const long x = roi.m_points.empty() ? 0 : roi.m_points.front().x;
    const long y = roi.m_points.empty() ? 0 : roi.m_points.front().y;
    // A negative emissivity stands for the image's own.
    const double emiss = roi.m_emiss < 0 ? ImageEmissivity(image) : roi.m_emiss;
    auto temp = [](double v) { return v == kRoiNoValue ? std::string() : Temperature(v); };
    ReplaceOne("[R_N]", Int4(number));
    ReplaceOne("[R_X]", Int4(x));
    ReplaceOne("[R_Y]", Int4(y));
    ReplaceOne("[R_EM]", FormatC("%5.2f", emiss));
    ReplaceOne("[R_T]", RoiKindWord(roi.m_kind, false));
    ReplaceOne("[R_TMED]", temp(roi.m_mean));
    ReplaceOne("[R_TMAX]", temp(roi.m_max));
    ReplaceOne("[R_TMIN]", temp(roi.m_min));
    ReplaceOne("[R_TDEV]", roi.m_mean == kRoiNoValue ? std::string() : Deviation(roi.m_dev));
    ReplaceOne("[R_NOTE]", roi.GetName());
}

void WordReport::ReplaceROIData2Word(std::string) {
    CxImage* image = ActiveImage();
    if (!image || !image->IsThermalImage() || image->GetNumROI() <= 0)
        return;
    int n = 1;
    for (const ROI_ELEM* roi = image->GetROINext(nullptr); roi; roi = image->GetROINext(roi))
        FillRoiRow(*image, *roi, n++);
}

void WordReport::ReplaceProfData2Word(std::string, int index) {
    CxImage* image = ActiveImage();
    if (!image || !image->IsThermalImage() || image->GetNumROI(ROI_LINE) <= 0)
        return;
    if (const ROI_ELEM* roi = image->GetROI(index, ROI_LINE))
        FillRoiRow(*image, *roi, 1);
}

void WordReport::ClearROIRows() {
    for (const char* find : {"[R_N]", "[R_X]", "[R_Y]", "[R_T]", "[R_EM]", "[R_TMED]", "[R_TMAX]",
                             "[R_TMIN]", "[R_TDEV]", "[R_NOTE]"})
        ReplaceAll(find, "");
}

void WordReport::ClearPlaceholders() {
    for (const char* find :
         {"[QUVA_IMAGE]", "[QUVA_IMGSCL]", "[QUVA_IMGROI]", "[QUVA_IMGPROF]", "[QUVA_IMGVIS]",
          "[QUVA_FNAME]", "[QUVA_DX]", "[QUVA_DY]", "[QUVA_DATE]", "[QUVA_TIME]", "[QUVA_MEMO]",
          "[QUVA_TU]", "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TDEV]", "[QUVA_TMED]", "[QUVA_EMISS]"})
        ReplaceAll(find, "");
}

void WordReport::ScanDotImage(std::string templatePath, int section) {
    if (section < 0 || section >= 5)
        return;
    WordDocument dot;
    std::string error;
    if (!dot.Open(templatePath, error)) {
        WriteLog(m_logName + "::ScanDotImage() " + error);
        return;
    }
    for (int i = 0; i < 6; ++i)
        m_bImgFound[i][section] = dot.Contains(kImgPlaceholders[i]) ? 1 : 0;
}

void WordReport::ScanDocImage() {
    for (int i = 0; i < 5; ++i)
        m_bImgFound[i][0] = m_Doc.Contains(kImgPlaceholders[i]) ? 1 : 0;
}

bool WordReport::SaveCloseDocWord() {
    if (!m_Doc.IsOpen())
        return false;
    std::string error;
    const bool saved = m_Doc.Save(m_strDocFile, error);
    if (!saved) {
        m_lastError = error;
        WriteLog(m_logName + "::SaveCloseDocWord() " + error);
    }
    m_Doc.Close();
    return saved;
}

void WordReport::QuitWord() {
    m_Doc.Close();
}
