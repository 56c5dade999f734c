/*
 * Spreadsheet export window that owns its ExcelExport run and adapts the shared report dialog to
 * it: the title, file listing from the project, and the enabling of the kind and option controls
 * for a single active image.
 */
#include "reports/DlgExcel.h"

#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "reports/ReportControls.h"

DlgExcel::DlgExcel(QWidget* parent) : ExcelReportDialog(m_report, parent, true) {
    m_report.SetWindow(this);
}

DlgExcel::~DlgExcel() = default;

QString DlgExcel::Title() const {
    return QString::fromStdString(theApp.LoadResString(188));
}

void DlgExcel::ListFiles() {
    m_report.ListProjectFiles();
}

void DlgExcel::EnableForActiveImage() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    const ExcelExport::Enabling e = ExcelExport::SingleImageEnabling(
        theApp.GetActiveImage(), doc ? doc->GetPathName() : std::string());
    // Kind check boxes are consecutive controls from kFirstKind, in Kind order.
    for (int k = 0; k < ExcelExport::kKinds; ++k)
        Control(report::kFirstKind + k)->setEnabled(e.kind[k]);
    Control(report::kVisibleUnderImage)->setEnabled(e.visible);
    Control(report::kVisibleUnderScale)->setEnabled(e.visible);
    Control(report::kDrawProfile)->setEnabled(e.drawProfile);
}
