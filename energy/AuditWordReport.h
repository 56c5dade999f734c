#pragma once

#include "reports/WordReport.h"

#include <cstdint>
#include <string>

// The audit's Word report without its window: a cover, a test-area page per
// wall thermogram with its test areas' results, the results and certificate
// pages filled from the audit records, and summary pages. Built like the
// image report, from one template per section, on the shared placeholder work.
class AuditWordReport : public WordReport {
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

    // The run: true when the report was saved and shown.
    bool ExportPrj();
    bool StartWord();
    bool NewDocWord(std::string path);
    void Export2Word(std::string path);
    void ExportIndex2Word(std::string path);
    // Kind 0 is the image as it is; a picture that cannot be made or saved
    // leaves its placeholder.
    void InsertImg(std::string path, std::int16_t kind, int index);

    void ScanDotImage(std::string templatePath, int section);
    void ReplaceTAData2Word(std::string name);
    void ReplaceProjectData2Word();
    void ClearAuditPlaceholders();

    std::uint8_t m_bTestArea = 1, m_bResults = 1, m_bCertificate = 1;

protected:
    void RememberTemplate(int section, const std::string& name) override;

private:
    void ProgressStep();
    std::string Prefix() const;
    void AppendPage(const std::string& path);
    void PlaceTemplate(const std::string& path);
    // A section appended (unless it opened the report) and filled from the records.
    void ProjectPage(int section, const std::string& opening);
    void One(const char* find, const std::string& value);
};
