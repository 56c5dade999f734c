#pragma once

#include "reports/WordRun.h"

#include <cstdint>
#include <string>

// The audit's Word report without its window: a cover, a test-area page per
// wall thermogram with its test areas' results, the results and certificate
// pages filled from the audit records, and summary pages. Built like the
// image report, by the shared run from one template per section, with the
// shared placeholder work and the audit's own fillers.
class AuditWordReport : public WordRun {
public:
    enum AuditSection { ACover, ATestArea, AResults, ACertificate, ASummary, kAuditSections };
    struct AuditSectionInfo {
        const char* label; // a literal, or empty for the string id
        unsigned labelId;
        const char* mask;
    };
    static constexpr AuditSectionInfo kAuditSectionInfo[kAuditSections] = {
        {"", 240, "orx_cope*.dot"},
        {"Test Area", 0, "orx_ta*.dot"},
        {"Risultati", 0, "orx_rel*.dot"},
        {"Attestato", 0, "orx_att*.dot"},
        {"", 245, "orx_ind*.dot"}};

    AuditWordReport();
    ~AuditWordReport() override;

    std::uint8_t& AuditFlag(int section);
    int SectionCount() const override { return kAuditSections; }
    std::uint8_t& SectionFlag(int section) override { return AuditFlag(section); }

    // Kind 0 is the image as it is; a picture that cannot be made or saved
    // leaves its placeholder.
    void InsertImg(std::string path, std::int16_t kind, int index) override;

    void ReplaceTAData2Word(std::string name);
    void ReplaceProjectData2Word();
    void ClearAuditPlaceholders();

    std::uint8_t m_bTestArea = 1, m_bResults = 1, m_bCertificate = 1;

protected:
    int StepsPerFile() const override;
    void ScanTemplates() override;
    bool FilePagesOn() const override { return m_bTestArea != 0; }
    void ThermalPages(const std::string& path, const std::string& title) override;
    int AttachmentSection() const override;
    void AfterFilePages(const std::string& opening) override;
    void StartSummary(const std::string& opening) override;
    std::string FailureText(const std::string& why) const override;
    bool RoiNumbers() const override { return false; }
    // The audit takes only the program's own thermal files.
    bool TakesAsThermal(const std::string& path) const override;
    void RememberTemplate(int section, const std::string& name) override;

private:
    // A section appended (unless it opened the report) and filled from the records.
    void ProjectPage(int section, const std::string& opening);
    void One(const char* find, const std::string& value);
};
