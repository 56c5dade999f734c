#pragma once

#include "reports/WordRun.h"

#include <cstdint>
#include <string>

class CxImage;

// The Word report of images: a cover, for each file its image, ROI and
// profile pages (or an attachment's page), and summary pages, each section
// from its own template.
class WordReport : public WordRun {
public:
    enum Section { Cover, Image, Roi, Profile, Attach, Summary, kSections };
    // Tab order: label id, template mask.
    struct SectionInfo {
        unsigned label;
        const char* mask;
    };
    static constexpr SectionInfo kSectionInfo[kSections] = {{240, "cope*.dot"}, {241, "img*.dot"},
                                                            {242, "roi*.dot"},  {243, "prof*.dot"},
                                                            {244, "all*.dot"},  {245, "ind*.dot"}};

    WordReport();
    ~WordReport() override;

    // Sections on and available for one image (single-image mode).
    void SetSingleImageSections(CxImage* image);
    void SetAllSections();
    int SectionCount() const override { return kSections; }
    std::uint8_t& SectionFlag(int section) override;
    bool SectionAvailable(int section) const;

    std::uint8_t m_bImage = 0, m_bROI = 0, m_bProfile = 0, m_bAttach = 0;
    std::uint8_t m_bHasImage = 0, m_bHasROI = 0, m_bHasProfile = 0, m_bHasAttach = 0,
                 m_bHasSummary = 0;

protected:
    int StepsPerFile() const override;
    void ScanTemplates() override;
    bool FilePagesOn() const override;
    void ThermalPages(const std::string& path, const std::string& title) override;
    int AttachmentSection() const override;
    void StartSummary(const std::string& opening) override;
    void SummaryPageFull() override;
    void RememberTemplate(int section, const std::string& name) override;
};
