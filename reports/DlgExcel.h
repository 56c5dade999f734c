#pragma once

#include "reports/ExcelExport.h"
#include "reports/ExcelReportDialog.h"

// "Export to Excel": the files of the project (or the active image) and the
// kinds of sheet of the workbook made for each file.
class DlgExcel : public ExcelReportDialog {
    Q_OBJECT
public:
    explicit DlgExcel(QWidget* parent = nullptr);
    ~DlgExcel() override;

    ExcelExport& Report() { return m_report; }

    bool m_bProject = false;

protected:
    bool HasFilePage() const override { return m_bProject; }
    QString Title() const override;
    void ListFiles() override;
    void EnableForActiveImage() override;

private:
    ExcelExport m_report;
};
