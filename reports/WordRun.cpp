#include "reports/WordRun.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/Utf8Text.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/export/ScaleDraw.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/OfficeServers.h"
#include "reports/ReportFormat.h"
#include "reports/RoiKindWord.h"
#include "view/NoteFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

namespace {

using report::Deviation;
using report::Int4;
using report::Temperature;

// Left out of a report: not a thermal image, with no page for other files;
// a thermal image for which none of the report's pages is.
constexpr unsigned kLeftOutNotThermal = 63395;
constexpr unsigned kLeftOutNoPage = 63396;

// A file of a picture format: a video or a sequence is none.
bool IsPictureFile(const std::string& path) {
    const int type = CxFileName(path).GetTypeFromExt();
    return type >= 1 && type <= 16;
}

// What a summary slot holds: the image's picture and its values.
constexpr const char* kSummarySlot[] = {
    "[QUVA_IMAGE]", "[QUVA_IMGSCL]", "[QUVA_IMGVIS]", "[QUVA_IMGROI]", "[QUVA_FNAME]",
    "[QUVA_DATE]",  "[QUVA_TIME]",   "[QUVA_TMAX]",   "[QUVA_TMIN]",   "[QUVA_TMED]",
    "[QUVA_TDEV]",  "[QUVA_EMISS]",  "[QUVA_MEMO]"};

// What a ROI without an emissivity of its own is measured with, and what the
// tool window shows for it: the image's emissivity, not the camera's record.
double ImageEmissivity(const CxImage& image) {
    return image.GetEmissivity();
}

} // namespace

WordRun::WordRun() {
    m_strDotFolder = theApp.m_expFolder;
}

WordRun::~WordRun() = default;

bool WordRun::RoiNumbers() const {
    return theApp.ROI_NOTE != 0;
}

std::string WordRun::ActiveTextNoteFile() const {
    if (m_runImage)
        return m_runNote;
    return theApp.GetActiveTextNoteFile();
}

void WordRun::ReplaceAll(std::string find, std::string value) {
    m_Doc.Replace(find, Utf8Truncate(value, m_maxValue), true);
}

void WordRun::ReplaceOne(std::string find, std::string value) {
    m_Doc.Replace(find, Utf8Truncate(value, m_maxValue), false);
}

bool WordRun::PutPng(const std::string& find, CxImage& picture) {
    // The document takes a compressed copy, made in memory.
    CxMemFile png;
    png.Open();
    if (!picture.Encode(&png, kFormatPng))
        return false;
    std::string error;
    const auto* bytes = reinterpret_cast<const char*>(png.GetBuffer());
    if (!m_Doc.ReplaceWithPictureBytes(
            find, std::string(bytes, static_cast<std::size_t>(png.Size())), error))
        WriteLog(m_logName + "::ReplaceImg() " + error);
    return true;
}

void WordRun::ReplaceImg(std::string find, std::string pictureFile) {
    if (!m_Doc.Contains(find))
        return;
    // The picture file stays as it was made.
    CxImage picture;
    if (CxFileName(pictureFile).GetExtensionLower() == "bmp" &&
        picture.Load(pictureFile, kFormatBmp) && PutPng(find, picture))
        return;
    std::string error;
    if (!m_Doc.ReplaceWithPicture(find, pictureFile, error))
        WriteLog(m_logName + "::ReplaceImg() " + error);
}

const char* WordRun::PicturePlaceholder(int kind) {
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

void WordRun::DrawPicture(CxImage& source, const std::string& path, int kind, int index,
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

bool WordRun::PutPicture(CxImage& picture, long dpi, const char* placeholder) {
    picture.SetXDPI(dpi);
    picture.SetYDPI(dpi);
    CxMemFile bmp;
    bmp.Open();
    if (!picture.Encode(&bmp, kFormatBmp))
        return false;
    // The picture file is left for the user and made anew for every picture:
    // no reason to wait for the disk.
    std::string error;
    if (!WriteScratchFileAtomically(m_strBmpFile, bmp.GetBuffer(),
                                    static_cast<std::size_t>(bmp.Size()), error))
        return picture.Fail(error);
    // The document takes the file's picture from memory, as it would read it.
    CxImage saved;
    if (!m_Doc.Contains(placeholder) ||
        (saved.Decode(bmp.GetBuffer(), static_cast<std::size_t>(bmp.Size()), kFormatBmp) &&
         PutPng(placeholder, saved)))
        return true;
    ReplaceImg(placeholder, m_strBmpFile);
    return true;
}

std::string WordRun::NoPictureReason(const CxImage* source, int kind) {
    if (!source)
        return "no image is open";
    if (kind == 4)
        return "the image holds no photograph";
    const std::string error = source->GetLastError();
    return error.empty() ? "it could not be drawn" : error;
}

void WordRun::InsertImg(std::string path, std::int16_t kind, int index) {
    const CxFileName file(path);
    const bool thermal = TakesAsThermal(path);
    // An attachment always goes to the image's place.
    const char* placeholder = thermal ? PicturePlaceholder(kind) : "[QUVA_IMAGE]";
    // A picture the page has no place for is neither made nor missed.
    if (!placeholder || !m_Doc.Contains(placeholder))
        return;
    CxImage picture;
    long dpi = 0;
    std::string why;
    if (thermal) {
        CxImage* source = ActiveImage();
        if (source)
            DrawPicture(*source, path, kind, index, picture);
        if (!picture.IsValid())
            why = NoPictureReason(source, kind);
        // A quarter of the height as resolution: the picture shows 4 inches high.
        dpi = static_cast<long>(picture.GetHeight() / 4);
    } else {
        const int type = file.GetTypeFromExt();
        if (type == 0)
            return;
        if (!picture.Load(path, type) || !picture.IsValid()) {
            const std::string error = picture.GetLastError();
            why = error.empty() ? "it could not be read" : error;
        }
        // A quarter of the width: an attachment shows 4 inches wide.
        dpi = static_cast<long>(picture.GetWidth() / 4);
    }
    if (why.empty() && PutPicture(picture, dpi, placeholder))
        return;
    if (why.empty())
        why = "the picture file [" + m_strBmpFile +
              "] could not be written: " + picture.GetLastError();
    WriteLog(m_logName + "::InsertImg() no picture of [" + path + "] in its place: " + why);
    // Its place is left empty, never filled by another image's picture.
    if (thermal)
        ReplaceOne(placeholder, "");
    else
        ReplaceAll(placeholder, "");
}

void WordRun::ImageTexts(const std::string& name, bool summary) {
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
        // Read as the note window reads it; a note that cannot be read stays out.
        std::string text, error;
        notefile::Read(ActiveTextNoteFile(), text, error);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            note += line + "\r\n";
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
        // The emissivity the temperatures beside it were computed with, not the
        // camera's record: the two differ once the user has set another.
        put("[QUVA_EMISS]",
            image->GetQUVAData() ? FormatC("%4.3f", image->GetEmissivity()) : std::string());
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

void WordRun::ReplaceData2Word(std::string name) {
    WriteLog(">> " + m_logName + "::ReplaceData2Word(" + name + ")");
    ImageTexts(name, false);
}

void WordRun::ReplaceIndexData2Word(std::string name) {
    ImageTexts(name, true);
}

void WordRun::ReplaceWrkData2Word() {
    WriteLog(">> " + m_logName + "::ReplaceWrkData2Word()");
    const Project* project = ActiveProject();
    ReplaceAll("[QUVA_WORK]", project ? project->GetName() : std::string());
    ReplaceAll("[QUVA_WDATA]", project ? project->GetDate() : std::string());
    ReplaceAll("[QUVA_WCUST]", project ? project->GetCustomer() : std::string());
    ReplaceAll("[QUVA_WNOTE]", project ? project->GetNotes() : std::string());
}

void WordRun::FillRoiRow(const CxImage& image, const ROI_ELEM& roi, int number) {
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

void WordRun::ReplaceROIData2Word(std::string) {
    CxImage* image = ActiveImage();
    if (!image || !image->IsThermalImage() || image->GetNumROI() <= 0)
        return;
    int n = 1;
    for (const ROI_ELEM* roi = image->GetROINext(nullptr); roi; roi = image->GetROINext(roi))
        FillRoiRow(*image, *roi, n++);
}

void WordRun::ReplaceProfData2Word(std::string, int index) {
    CxImage* image = ActiveImage();
    if (!image || !image->IsThermalImage() || image->GetNumROI(ROI_LINE) <= 0)
        return;
    if (const ROI_ELEM* roi = image->GetROI(index, ROI_LINE))
        FillRoiRow(*image, *roi, 1);
}

void WordRun::ClearROIRows() {
    for (const char* find : {"[R_N]", "[R_X]", "[R_Y]", "[R_T]", "[R_EM]", "[R_TMED]", "[R_TMAX]",
                             "[R_TMIN]", "[R_TDEV]", "[R_NOTE]"})
        ReplaceAll(find, "");
}

void WordRun::ClearPlaceholders() {
    for (const char* find :
         {"[QUVA_IMAGE]", "[QUVA_IMGSCL]", "[QUVA_IMGROI]", "[QUVA_IMGPROF]", "[QUVA_IMGVIS]",
          "[QUVA_FNAME]", "[QUVA_DX]", "[QUVA_DY]", "[QUVA_DATE]", "[QUVA_TIME]", "[QUVA_MEMO]",
          "[QUVA_TU]", "[QUVA_TMAX]", "[QUVA_TMIN]", "[QUVA_TDEV]", "[QUVA_TMED]", "[QUVA_EMISS]"})
        ReplaceAll(find, "");
}

bool WordRun::ScanDotImage(std::string templatePath, int section) {
    if (section < 0 || section >= 5)
        return true;
    WriteLog(">> " + m_logName + "::ScanDotImage(" + templatePath + ")");
    WordDocument dot;
    std::string error;
    if (!dot.Open(templatePath, error)) {
        WriteLog(m_logName + "::ScanDotImage() " + error);
        return false;
    }
    for (int i = 0; i < 6; ++i)
        m_bImgFound[i][section] = dot.Contains(kImgPlaceholders[i]) ? 1 : 0;
    return true;
}

void WordRun::ScanDocImage() {
    for (int i = 0; i < 5; ++i)
        m_bImgFound[i][0] = m_Doc.Contains(kImgPlaceholders[i]) ? 1 : 0;
}

bool WordRun::SaveCloseDocWord() {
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

void WordRun::QuitWord() {
    m_Doc.Close();
}

std::string WordRun::TemplatePath(int section) const {
    if (section < 0 || section >= kMaxSections)
        return {};
    const std::string& name = m_strDotName[section];
    return name.empty() ? std::string() : report::JoinPath(m_strDotFolder, name);
}

std::string WordRun::BinaryTemplateInUse() const {
    for (int s = 0; s < SectionCount(); ++s) {
        const std::uint8_t on = const_cast<WordRun*>(this)->SectionFlag(s);
        const std::string path = TemplatePath(s);
        if (on && !path.empty() && report::IsBinaryWordFile(path))
            return m_strDotName[s];
    }
    return {};
}

std::string WordRun::Prefix() const {
    return FilePrefix(m_nCurFile, m_nSelFiles, CxFileName(m_runFile).GetFileTitle());
}

bool WordRun::StartWord() {
    // Our document writer is always at hand; the version test stays for its message.
    if (m_Doc.IsOpen())
        QuitWord();
    if (!office::VersionSupported(office::kServerVersion)) {
        Message("Versione di Word precedente a Office XP \n Funzioni di Export non disponibili");
        return false;
    }
    return true;
}

bool WordRun::NewDocWord(std::string path) {
    std::string error;
    if (!m_Doc.Open(path, error)) {
        m_lastError = error;
        WriteLog(m_logName + "::NewDocWord() " + error);
        return false;
    }
    // The report stays in memory until the end of the run: an old report is
    // replaced only by a complete new one.
    WriteLog(">> " + m_logName + "::NewDocWord(" + m_strDocFile + ")");
    return true;
}

void WordRun::InsertPageBreak() {
    m_Doc.AppendPageBreak();
}

void WordRun::CopyDot2Doc(std::string path) {
    WriteLog(">> " + m_logName + "::CopyDot2Doc(" + path + ")");
    InsertPageBreak();
    std::string error;
    if (!m_Doc.AppendDocument(path, error))
        WriteLog(m_logName + "::CopyDot2Doc() " + error);
}

void WordRun::AppendPage(const std::string& path) {
    // A placeholder typed on an earlier page and left there never takes this page's value.
    if (m_bPageSearch)
        m_Doc.MarkSearchStart();
    CopyDot2Doc(path);
}

void WordRun::PlaceTemplate(const std::string& path) {
    if (!m_bFirstDot)
        AppendPage(path);
    m_bFirstDot = 0;
    ++m_nPagesPlaced;
}

void WordRun::SayLeftOut(const std::string& path, unsigned why) {
    const std::string text = report::FormatText(Text(why), path);
    WriteLog(m_logName + "::Export() " + text);
    SetStatus(text);
    NoteLeftOut(path);
}

void WordRun::EmptySpareSummarySlots() {
    for (const char* find : kSummarySlot)
        m_Doc.EmptyParagraphsWith(find);
}

void WordRun::ClearLeftPlaceholders() {
    m_Doc.ClearSearchStart();
    static const std::regex kPlaceholder(R"(\[(QUVA|R|E|F|EU|EC|ET|UG|CC)_[A-Z0-9]+\])",
                                         std::regex::icase);
    const std::string text = m_Doc.Text();
    std::set<std::string> left;
    for (std::sregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it)
        left.insert(it->str());
    for (const std::string& find : left) {
        WriteLog(m_logName + "::ExportPrj() placeholder left unfilled, cleared: " + find);
        ReplaceAll(find, "");
    }
}

void WordRun::OpenDocWord(std::string path) {
    ShowSaved(path);
}

void WordRun::AfterFilePages(const std::string&) {}

void WordRun::PagePictures(const std::string& path, int column) {
    static const std::int16_t kKinds[4] = {0, 1, 4, 2};
    for (int k = 0; k < 4; ++k)
        if (m_bImgFound[k][column])
            InsertImg(path, kKinds[k], 0);
}

void WordRun::AttachmentPage(int section, const std::string& path) {
    SetStatus(Prefix() + Text(254));
    const std::string dot = TemplatePath(section);
    if (!dot.empty()) {
        PlaceTemplate(dot);
        InsertImg(path, 0, 0);
        ReplaceData2Word(CxFileName(path).GetFileTitle());
    }
    ProgressStep();
}

void WordRun::Export2Word(std::string path) {
    const CxFileName file(path);
    const std::string title = file.GetFileTitle();
    WriteLog(m_logName + "::Export2Word(" + path + " , " + file.GetFileName() + " )");
    WriteLog(m_logName + "::ImageName(" + title + " )");
    if (TakesAsThermal(path)) {
        SetStatus(Prefix() + Text(253));
        ThermalPages(path, title);
    } else if (AttachmentSection() >= 0 && IsPictureFile(path)) {
        AttachmentPage(AttachmentSection(), path);
    }
}

void WordRun::ExportIndex2Word(std::string path) {
    const std::string title = CxFileName(path).GetFileTitle();
    SetStatus(Prefix() + Text(257));
    ScanDocImage();
    // A page is full when no slot is left: no picture and no name to fill.
    if (!(m_bImgFound[0][0] || m_bImgFound[1][0] || m_bImgFound[2][0] || m_bImgFound[3][0]) &&
        !m_Doc.Contains("[QUVA_FNAME]"))
        SummaryPageFull();
    PagePictures(path, 0);
    ReplaceIndexData2Word(title);
    ProgressStep();
}

std::string WordRun::FailureText(const std::string& why) const {
    return report::FormatText(Text(63372), UiWriteError(why));
}

bool WordRun::ExportPrj() {
    WriteLog(m_logName + "::ExportPrj() Start");
    m_bDrawProfile = 0;
    m_bRoiId = RoiNumbers() ? 1 : 0;
    m_dImgScale = ChosenScale();
    const int sections = SectionCount();
    for (int s = 0; s < sections; ++s)
        if (!m_strDotName[s].empty())
            RememberTemplate(s, m_strDotName[s]);

    // The first section on opens the report with its template.
    std::string opening;
    for (int s = 0; s < sections; ++s)
        if (SectionFlag(s)) {
            opening = TemplatePath(s);
            break;
        }
    if (opening.empty()) {
        SetProgress(100);
        SetStatus(Text(250));
        Message(Text(251));
        return false;
    }
    SetStatus(Text(252));
    m_nSelFiles = StartProgress(StepsPerFile());
    m_nCurFile = 0;
    if (!StartWord())
        return false;
    ScanTemplates();

    if (!NewDocWord(opening))
        return Fail(Text(250), FailureText(m_lastError), m_lastError);
    m_bFirstDot = 1;
    if (m_bCover) {
        ReplaceWrkData2Word();
        m_bFirstDot = 0;
    }
    int skipped = 0;
    // A file that is not a thermal image has a page only where the report has
    // one for other files; without, it is not even opened.
    auto number = [&](std::size_t at) {
        ++m_nCurFile;
        const std::string& path = m_aFilePath[at];
        if (!TakesAsThermal(path) && (AttachmentSection() < 0 || !IsPictureFile(path))) {
            SayLeftOut(path, kLeftOutNotThermal);
            ++skipped;
            return false;
        }
        WriteLog(m_logName + "::Export : " + path);
        return true;
    };
    std::vector<bool> opened(static_cast<std::size_t>(m_nFiles), true);
    m_nPagesPlaced = 0;
    if (FilePagesOn())
        skipped += EachCheckedFile(
            number,
            [&](std::size_t at) {
                const int before = m_nPagesPlaced;
                Export2Word(m_aFilePath[at]);
                // The summary still takes a thermal image without pages of its own.
                if (m_nPagesPlaced == before && !m_bSummary) {
                    SayLeftOut(m_aFilePath[at], kLeftOutNoPage);
                    ++skipped;
                }
            },
            &opened);
    AfterFilePages(opening);
    if (m_bSummary) {
        // The summary's pages are searched alone: its spare slots are found there.
        if (!m_bFirstDot)
            m_Doc.MarkSearchStart();
        StartSummary(opening);
        m_bFirstDot = 0;
        m_nCurFile = 0;
        // A summary entry for each thermal image that gave its pages.
        auto entry = [&](std::size_t at) {
            ++m_nCurFile;
            const std::string& path = m_aFilePath[at];
            if (!TakesAsThermal(path)) {
                // Told once: by the file pages when they were made.
                if (!FilePagesOn()) {
                    SayLeftOut(path, kLeftOutNotThermal);
                    ++skipped;
                }
                return false;
            }
            if (!opened[at])
                return false;
            WriteLog(m_logName + "::Export : " + path);
            return true;
        };
        skipped +=
            EachCheckedFile(entry, [&](std::size_t at) { ExportIndex2Word(m_aFilePath[at]); });
        EmptySpareSummarySlots();
        // The image placeholders left anywhere are cleared, as at the end of any report.
        m_Doc.ClearSearchStart();
        ClearPlaceholders();
    }
    ClearLeftPlaceholders();
    EndRunFiles();
    // The status says the write failed and why, as the box does.
    if (!SaveCloseDocWord())
        return Fail(UiWriteError(m_lastError), FailureText(m_lastError), m_lastError);
    SetProgress(100);
    SayComplete(std::max(0, m_nCurFile - skipped), m_nSelFiles);
    OpenDocWord(m_strDocFile);
    WriteLog(m_logName + "::ExportPrj() end");
    return true;
}
