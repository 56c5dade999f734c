/*
 * Runs a whole Word export for WordReport. ExportPrj remembers the chosen templates and opens the
 * report from the first section that is on. It sizes the progress bar, scans templates for picture
 * placeholders into m_bImgFound, and fills the cover. It then makes each checked file's pages
 * through Export2Word and each thermal file's summary entry through ExportIndex2Word, clears the
 * remaining placeholders, saves and shows the report. m_bFirstDot, shared by ExportPrj and
 * PlaceTemplate, lets the first page use the document opened from its template instead of an
 * appended copy.
 */
#include "reports/WordReport.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/imaging/CxFileName.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"
#include "reports/OfficeServers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

bool WordReport::RoiNumbers() const {
    // Whether ROI numbers are drawn follows the application's ROI_NOTE setting.
    return theApp.ROI_NOTE != 0;
}

void WordReport::RememberTemplate(int section, const std::string& name) {
    if (section >= 0 && section < kSections)
        theApp.m_dotFormat[static_cast<std::size_t>(section)] = name;
}

bool WordReport::ShowReport(const std::string& path, std::string& error) {
    return office::ShowResult(path, error);
}

std::uint8_t& WordReport::SectionFlag(int section) {
    switch (section) {
    case Image:
        return m_bImage;
    case Roi:
        return m_bROI;
    case Profile:
        return m_bProfile;
    case Attach:
        return m_bAttach;
    case Summary:
        return m_bSummary;
    default:
        // Cover and any index outside the enum both return the cover flag.
        return m_bCover;
    }
}

bool WordReport::SectionAvailable(int section) const {
    switch (section) {
    case Image:
        return m_bHasImage;
    case Roi:
        return m_bHasROI;
    case Profile:
        return m_bHasProfile;
    case Attach:
        return m_bHasAttach;
    case Summary:
        return m_bHasSummary;
    default:
        return true;
    }
}

void WordReport::SetAllSections() {
    m_bCover = m_bImage = m_bROI = m_bProfile = m_bSummary = m_bAttach = 1;
    m_bHasImage = m_bHasROI = m_bHasProfile = m_bHasAttach = m_bHasSummary = 1;
}

// Same rules as in single-image mode: only the cover when there is no image, Attach for a
// non-thermal file, and Image, ROI and Profile as the thermal image's ROIs allow.
void WordReport::SetSingleImageSections(CxImage* image) {
    m_bCover = 1;
    m_bImage = m_bROI = m_bProfile = m_bSummary = m_bAttach = 0;
    m_bHasImage = m_bHasROI = m_bHasProfile = m_bHasAttach = m_bHasSummary = 0;
    if (!image)
        return;
    if (image->IsThermalImage()) {
        m_bImage = m_bHasImage = 1;
        if (image->GetNumROI() > 0) {
            m_bROI = m_bHasROI = 1;
            if (image->GetNumROI(ROI_LINE) > 0)
                m_bProfile = m_bHasProfile = 1;
        }
    } else {
        m_bAttach = m_bHasAttach = 1;
    }
}

std::string WordReport::TemplatePath(int section) const {
    // The section must be a valid index into m_strDotName; an empty name gives an empty path,
    // which callers take as "no page".
    const std::string& name = m_strDotName[section];
    return name.empty() ? std::string() : report::JoinPath(m_strDotFolder, name);
}

std::string WordReport::BinaryTemplateInUse() const {
    for (int s = 0; s < kSections; ++s) {
        // SectionFlag only has a non-const form and is read, not written, here; the first section
        // that is on and has a binary template wins.
        const std::uint8_t on = const_cast<WordReport*>(this)->SectionFlag(s);
        const std::string path = TemplatePath(s);
        if (on && !path.empty() && report::IsBinaryWordFile(path))
            return m_strDotName[s];
    }
    return {};
}

void WordReport::ProgressStep() {
    // Cover and Attach take no steps of their own: without steps the bar stays.
    if (m_nSteps <= 0)
        return;
    // Each step is 100/m_nSteps, capped at 100: with 6 steps the bar reads 16, 33, 50, 66, 83,
    // 100.
    m_dProgress = std::min(100.0, m_dProgress + 100.0 / m_nSteps);
    SetProgress(static_cast<int>(m_dProgress));
}

std::string WordReport::Prefix() const {
    char buf[64];
    // Gives, for example, "File 2/5 - " followed by the file title and " - ", ahead of each status
    // text.
    std::snprintf(buf, sizeof buf, "File %d/%d - ", m_nCurFile, m_nSelFiles);
    return buf + CxFileName(m_runFile).GetFileTitle() + " - ";
}

bool WordReport::StartWord() {
    // Our document writer is always at hand; the version test stays for its message.
    if (m_Doc.IsOpen())
        QuitWord();
    if (!office::VersionSupported(office::kServerVersion)) {
        Message("Versione di Word precedente a Office XP \n Funzioni di Export non disponibili");
        return false;
    }
    return true;
}

bool WordReport::NewDocWord(std::string path) {
    std::string error;
    if (!m_Doc.Open(path, error)) {
        // The error is kept so ExportPrj can show it in its failure message.
        m_lastError = error;
        return false;
    }
    // The report stays in memory until the end of the run: an old report is
    // replaced only by a complete new one.
    WriteLog(">> DlgWord::NewDocWord m_Doc.SaveAs(" + m_strDocFile + ")");
    return true;
}

void WordReport::InsertPageBreak() {
    m_Doc.AppendPageBreak();
}

void WordReport::CopyDot2Doc(std::string path) {
    WriteLog(">> " + m_logName + "::CopyDot2Doc(" + path + ")");
    // Each appended template starts after a page break, so every section begins on a new page.
    InsertPageBreak();
    std::string error;
    if (!m_Doc.AppendDocument(path, error))
        WriteLog(m_logName + "::CopyDot2Doc() " + error);
}

void WordReport::PlaceTemplate(int section) {
    // The first page placed is the document opened from the opening template itself; every later
    // one is appended.
    if (!m_bFirstDot)
        CopyDot2Doc(TemplatePath(section));
    m_bFirstDot = 0;
}

void WordReport::Export2Word(std::string path) {
    const CxFileName file(path);
    const std::string title = file.GetFileTitle();
    WriteLog("DlgWord::Export2Word(" + path + " , " + file.GetFileName() + " )");
    WriteLog("DlgWord::ImageName(" + title + " )");
    // Row k of m_bImgFound is drawn as kind kKinds[k]: rows 0-3 become image, scale, visible
    // photograph and ROI pictures.
    static const std::int16_t kKinds[4] = {0, 1, 4, 2};
    auto pictures = [&](int column) {
        for (int k = 0; k < 4; ++k)
            if (m_bImgFound[k][column])
                InsertImg(path, kKinds[k], 0);
    };
    if (file.IsThermalExt()) {
        SetStatus(Prefix() + Text(253));
        if (m_bImage) {
            if (!TemplatePath(Image).empty()) {
                PlaceTemplate(Image);
                pictures(0);
                ReplaceData2Word(title);
            }
            ProgressStep();
        }
        CxImage* image = ActiveImage();
        if (m_bROI) {
            SetStatus(Prefix() + Text(255));
            if (!TemplatePath(Roi).empty() && image && image->GetNumROI() > 0) {
                PlaceTemplate(Roi);
                pictures(1);
                ReplaceROIData2Word(title);
                ClearROIRows();
                ReplaceData2Word(title);
            }
            ProgressStep();
        }
        if (m_bProfile) {
            if (image && image->IsThermalImage() && !TemplatePath(Profile).empty()) {
                const int n = image->GetNumROI(ROI_LINE);
                for (int k = 0; k < n; ++k) {
                    SetStatus(Prefix() + Text(256) + " (" + std::to_string(k + 1) + ")");
                    PlaceTemplate(Profile);
                    pictures(2);
                    // Rows 4 and 5 of the profile column are the profile picture and graph, drawn
                    // for line k rather than the first one.
                    if (m_bImgFound[4][2])
                        InsertImg(path, 3, k);
                    if (m_bImgFound[5][2])
                        InsertImg(path, 5, k);
                    ReplaceProfData2Word(path, k);
                    ClearROIRows();
                    ReplaceData2Word(title);
                }
            }
            ProgressStep();
        }
        // A thermal file never falls through to the attachment page.
        return;
    }
    if (m_bAttach) {
        SetStatus(Prefix() + Text(254));
        if (!TemplatePath(Attach).empty()) {
            PlaceTemplate(Attach);
            InsertImg(path, 0, 0);
            ReplaceData2Word(title);
        }
        ProgressStep();
    }
}

void WordReport::ExportIndex2Word(std::string path) {
    const std::string title = CxFileName(path).GetFileTitle();
    SetStatus(Prefix() + Text(257));
    ScanDocImage();
    auto anyLeft = [&] {
        return m_bImgFound[0][0] || m_bImgFound[1][0] || m_bImgFound[2][0] || m_bImgFound[3][0];
    };
    // When none of the four picture slots is left, the summary page is full; the Attach template
    // is appended and rescanned to get fresh slots.
    if (!anyLeft() && !TemplatePath(Attach).empty()) {
        CopyDot2Doc(TemplatePath(Attach));
        ScanDocImage();
    }
    static const std::int16_t kKinds[4] = {0, 1, 4, 2};
    for (int k = 0; k < 4; ++k)
        if (m_bImgFound[k][0])
            InsertImg(path, kKinds[k], 0);
    // The summary fills one occurrence of each field per file, so the next file takes the next
    // slot.
    ReplaceIndexData2Word(title);
    ProgressStep();
}

void WordReport::OpenDocWord(std::string path) {
    std::string error;
    if (ShowReport(path, error))
        return;
    WriteLog(m_logName + "::OpenDocWord() " + error);
    std::error_code ec;
    // With the report missing, text 298 names the path that was expected.
    if (!std::filesystem::exists(path, ec)) {
        Message(report::FormatText(Text(298), path));
        return;
    }
    // The report is there but nothing shows it: the user must learn where it is.
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // The message gives the normalized absolute path, or the path as passed when it cannot be made
    // absolute.
    Message(report::FormatText(Text(63120), ec ? path : full.lexically_normal().string()));
}

bool WordReport::ExportPrj() {
    WriteLog("DlgWord::ExportPrj() Start");
    m_bDrawProfile = 0;
    m_bRoiId = RoiNumbers() ? 1 : 0;
    m_dImgScale = ChosenScale();
    for (int s = 0; s < kSections; ++s)
        if (!m_strDotName[s].empty())
            RememberTemplate(s, m_strDotName[s]);

    std::string opening;
    // The loop stops at the first section that is on even if its template name is empty; the run
    // then ends with text 251.
    for (int s : {Cover, Image, Roi, Profile, Attach, Summary})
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
    // One step per section that is on and per checked file: Image, ROI and Summary over 4 files
    // give 3 x 4 = 12 steps.
    m_nSteps = (m_bImage ? 1 : 0) + (m_bROI ? 1 : 0) + (m_bProfile ? 1 : 0) + (m_bSummary ? 1 : 0);
    m_dProgress = 0;
    // At least one file is counted, so the step count never becomes zero through the file count.
    m_nSelFiles = std::max(1, CountChecked());
    m_nCurFile = 0;
    m_nSteps *= m_nSelFiles;
    SetProgress(0);
    if (!StartWord())
        return false;

    const std::pair<int, int> scans[] = {{Image, 0}, {Roi, 1}, {Profile, 2}, {Summary, 3}};
    for (const auto& [section, column] : scans)
        if (SectionFlag(section))
            ScanDotImage(TemplatePath(section), column);

    if (!NewDocWord(opening)) {
        SetProgress(100);
        SetStatus(Text(250));
        Message(report::FormatText(Text(63372), m_lastError));
        WriteLog("DlgWord::ExportPrj() " + m_lastError);
        return false;
    }
    m_bFirstDot = 1;
    // The cover is the opening page itself; clearing m_bFirstDot makes the next page an appended
    // copy.
    if (m_bCover) {
        ReplaceWrkData2Word();
        m_bFirstDot = 0;
    }
    int skipped = 0;
    auto openFile = [&](const std::string& path) {
        WriteLog("DlgWord::Export : " + path);
        if (OpenOrLeaveOut(path))
            return true;
        ++skipped;
        return false;
    };
    // All entries start true, so when no file pages are made, the summary still tries every
    // thermal file.
    std::vector<bool> opened(static_cast<std::size_t>(m_nFiles), true);
    if (m_bImage || m_bROI || m_bProfile || m_bAttach) {
        for (int i = 0; i < m_nFiles; ++i) {
            // Only files whose selection text is exactly "1" are exported.
            if (m_aFileSel[static_cast<std::size_t>(i)] != "1")
                continue;
            ++m_nCurFile;
            const std::string& path = m_aFilePath[static_cast<std::size_t>(i)];
            if (openFile(path))
                Export2Word(path);
            else
                opened[static_cast<std::size_t>(i)] = false;
        }
    }
    if (m_bSummary) {
        if (TemplatePath(Summary) != opening)
            CopyDot2Doc(TemplatePath(Summary));
        m_bFirstDot = 0;
        // The summary numbers the checked files from 1 again for its status prefix.
        m_nCurFile = 0;
        for (int i = 0; i < m_nFiles; ++i) {
            if (m_aFileSel[static_cast<std::size_t>(i)] != "1")
                continue;
            ++m_nCurFile;
            const std::string& path = m_aFilePath[static_cast<std::size_t>(i)];
            // Non-thermal files and files that failed to open for their pages get no summary
            // entry.
            if (!CxFileName(path).IsThermalExt() || !opened[static_cast<std::size_t>(i)])
                continue;
            if (openFile(path))
                ExportIndex2Word(path);
        }
        // Placeholders left on the last summary page after the final entry are emptied.
        ClearPlaceholders();
    }
    EndRunFiles();
    if (!SaveCloseDocWord()) {
        SetStatus(Text(250));
        Message(report::FormatText(Text(63372), m_lastError));
        return false;
    }
    SetProgress(100);
    char counts[48];
    // Files that could not be opened are taken off the count, which is kept from going below zero.
    std::snprintf(counts, sizeof counts, " %d/%d", std::max(0, m_nCurFile - skipped), m_nSelFiles);
    SetStatus(Text(212) + counts);
    OpenDocWord(m_strDocFile);
    WriteLog("DlgWord::ExportPrj() end");
    return true;
}
