#include "energy/DlgOrxExcel.h"

// The image export's window without its ROI-note option.
DlgOrxExcel::DlgOrxExcel(QWidget* parent) : ExcelReportDialog(m_report, parent, false) {
    m_report.SetWindow(this);
}

DlgOrxExcel::~DlgOrxExcel() = default;

QString DlgOrxExcel::Title() const {
    return QStringLiteral("Export risultati su Excel");
}

QString DlgOrxExcel::KindText(int kind) const {
    if (kind == ExcelExport::KindData)
        return QStringLiteral("Risutati TEST AREA dell'immagine");
    return ExcelReportDialog::KindText(kind);
}

void DlgOrxExcel::ListFiles() {
    // Every file of the project: the run decides what each one gives.
    m_report.ListProjectFiles(true);
}
