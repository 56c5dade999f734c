#pragma once

#include "reports/WordReport.h"
#include "reports/WordReportDialog.h"

// "Export to Word": the files, the section templates and the picture options
// of a Word report of one image, the open documents or the project.
class DlgWord : public WordReportDialog {
    Q_OBJECT
public:
    explicit DlgWord(QWidget* parent = nullptr);
    ~DlgWord() override;

    WordReport& Report() { return m_report; }

    void ListOpenDocuments();
    void OnRoiIdOption();

    std::uint8_t m_bProject = 0;
    std::uint8_t m_bOpenDocs = 0;

protected:
    bool HasFilePage() const override { return m_bProject || m_bOpenDocs; }
    QString Title() const override;
    QString TabLabel(int section) const override;
    QString SectionDescription(int section) const override;
    const char* SectionMask(int section) const override;
    std::string RememberedTemplate(int section) const override;
    bool SectionSwitchable(int section) const override;
    void SectionShown(int section) override;
    void InitSections() override;
    void ListFiles() override;

private:
    WordReport m_report;
};
