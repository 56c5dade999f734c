/*
 * Decides which report sections are on (the m_b flags, the user's choice) and which are available
 * (the m_bHas flags), and makes one thermal file's image, ROI and profile pages. The base run
 * calls these overrides during an export. SectionFlag gives the dialog and the run write access to
 * a section's on flag by index. StepsPerFile, ScanTemplates, FilePagesOn and ThermalPages all read
 * those same flags, so the flags must be set before a run starts.
 */
#include "reports/WordReport.h"

#include "app/core/BaseApp.h"
#include "app/imaging/CxFileName.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"

WordReport::WordReport() {
    const std::string folder = report::DataFolder();
    // The scratch picture and the finished report both live in the application's data folder under
    // fixed names, so every run writes to the same two files.
    m_strBmpFile = report::JoinPath(folder, "quva.bmp");
    m_strDocFile = report::JoinPath(folder, "quva.docx");
}

WordReport::~WordReport() = default;

void WordReport::RememberTemplate(int section, const std::string& name) {
    // An index outside 0..kSections-1 is ignored and nothing is remembered.
    if (section >= 0 && section < kSections)
        theApp.m_dotFormat[static_cast<std::size_t>(section)] = name;
}

std::uint8_t& WordReport::SectionFlag(int section) {
    // Pointers to members, indexed by Section value, so the order here must follow the enum.
    static constexpr std::uint8_t WordReport::*kFlags[kSections] = {
        &WordReport::m_bCover,   &WordReport::m_bImage,  &WordReport::m_bROI,
        &WordReport::m_bProfile, &WordReport::m_bAttach, &WordReport::m_bSummary};
    // Any index out of range falls back to Cover: SectionFlag(9) returns m_bCover.
    return this->*kFlags[section > 0 && section < kSections ? section : Cover];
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

// Starts from the cover alone and turns on what the image supports. A thermal image with two ROIs,
// none of them lines, gets Image and ROI but not Profile. A non-thermal file gets only Attach. A
// null image leaves just the cover.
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

int WordReport::StepsPerFile() const {
    // Cover and Attach take no steps of their own: without steps the bar stays.
    return (m_bImage ? 1 : 0) + (m_bROI ? 1 : 0) + (m_bProfile ? 1 : 0) + (m_bSummary ? 1 : 0);
}

// Each section that is on has its template scanned for picture placeholders into its own column of
// m_bImgFound. ThermalPages later reads the same columns through PagePictures: image 0, ROI 1,
// profile 2.
void WordReport::ScanTemplates() {
    const std::pair<int, int> scans[] = {{Image, 0}, {Roi, 1}, {Profile, 2}, {Summary, 3}};
    for (const auto& [section, column] : scans)
        if (SectionFlag(section))
            ScanDotImage(TemplatePath(section), column);
}

bool WordReport::FilePagesOn() const {
    // Cover and Summary are left out because neither makes a page per file.
    return m_bImage || m_bROI || m_bProfile || m_bAttach;
}

void WordReport::StartSummary(const std::string& opening) {
    // When the summary's template already opened the report, the document itself is that first
    // page and must not be appended again.
    if (TemplatePath(Summary) != opening)
        CopyDot2Doc(TemplatePath(Summary));
}

int WordReport::AttachmentSection() const {
    return m_bAttach ? Attach : -1;
}

void WordReport::ThermalPages(const std::string& path, const std::string& title) {
    if (m_bImage) {
        if (!TemplatePath(Image).empty()) {
            PlaceTemplate(TemplatePath(Image));
            PagePictures(path, 0);
            ReplaceData2Word(title);
        }
        // The step is taken whenever the section is on, even without a template, so each section
        // that is on uses up its step from StepsPerFile.
        ProgressStep();
    }
    CxImage* image = ActiveImage();
    if (m_bROI) {
        SetStatus(Prefix() + Text(255));
        if (!TemplatePath(Roi).empty() && image && image->GetNumROI() > 0) {
            PlaceTemplate(TemplatePath(Roi));
            PagePictures(path, 1);
            ReplaceROIData2Word(title);
            ClearROIRows();
            ReplaceData2Word(title);
        }
        ProgressStep();
    }
    if (m_bProfile) {
        if (image && image->IsThermalImage() && !TemplatePath(Profile).empty()) {
            const int n = image->GetNumROI(ROI_LINE);
            // One profile page per line ROI; k selects the line for the profile picture (kind 3),
            // the graph (kind 5) and the row values.
            for (int k = 0; k < n; ++k) {
                SetStatus(Prefix() + Text(256) + " (" + std::to_string(k + 1) + ")");
                PlaceTemplate(TemplatePath(Profile));
                PagePictures(path, 2);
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
}

void WordReport::SummaryPageFull() {
    // The records beyond the page's slots go on a continuation page laid out like the first.
    if (!TemplatePath(Summary).empty()) {
        CopyDot2Doc(TemplatePath(Summary));
        // The rescan lets the next summary entry see the slots of the page just appended.
        ScanDocImage();
    }
}
