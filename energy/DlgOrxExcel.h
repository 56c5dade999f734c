#pragma once

#include "energy/AuditExcelExport.h"
#include "reports/ExcelReportDialog.h"

// "Export risultati su Excel": every file of the project and the kinds of
// sheet of the audit workbook, the results of the test areas among them.
class DlgOrxExcel : public ExcelReportDialog {
    Q_OBJECT
public:
    explicit DlgOrxExcel(QWidget* parent = nullptr);
    ~DlgOrxExcel() override;

    AuditExcelExport& Report() { return m_report; }

    void ListProjectFiles() { ListFiles(); }

    bool m_bProject = true;

protected:
    bool HasFilePage() const override { return m_bProject; }
    QString Title() const override;
    QString KindText(int kind) const override;
    void ListFiles() override;

private:
    AuditExcelExport m_report;
};
