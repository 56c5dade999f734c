#pragma once

#include "energy/AuditWordReport.h"
#include "reports/WordReportDialog.h"

// "Export risultati su Word": the project's files and the section templates
// of the audit's Word report; always on the whole project.
class DlgOrxWord : public WordReportDialog {
    Q_OBJECT
public:
    explicit DlgOrxWord(QWidget* parent = nullptr);
    ~DlgOrxWord() override;

    AuditWordReport& Report() { return m_report; }

    void ShowKindDescription() { ShowSectionDescription(); }
    void ListProjectFiles() { ListFiles(); }
    void OnSelectKind() { OnActiveFormat(); }

    std::uint8_t m_bProject = 1;

protected:
    bool HasFilePage() const override { return m_bProject != 0; }
    QString Title() const override;
    QString TabLabel(int section) const override;
    QString SectionDescription(int section) const override;
    const char* SectionMask(int section) const override;
    std::string RememberedTemplate(int section) const override;
    // Every section can be switched on or off, whatever the project holds.
    bool SectionSwitchable(int) const override { return true; }
    void InitSections() override;
    void ListFiles() override;

private:
    AuditWordReport m_report;
};
