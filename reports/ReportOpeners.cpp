/*
 * Opens the Word report or Excel export dialog with no parent and runs it modally until it closes.
 */
#include "reports/ReportOpeners.h"

#include "reports/DlgExcel.h"
#include "reports/DlgWord.h"

namespace report {

void OpenWordReport(bool project, bool openDocuments) {
    DlgWord dialog(nullptr);
    dialog.m_bProject = project ? 1 : 0;
    // A project report wins over open documents.
    dialog.m_bOpenDocs = !project && openDocuments ? 1 : 0;
    dialog.DoModal();
}

void OpenExcelExport(bool project) {
    DlgExcel dialog(nullptr);
    dialog.m_bProject = project;
    dialog.DoModal();
}

} // namespace report
