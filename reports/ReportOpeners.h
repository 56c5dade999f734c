#pragma once

// The report dialogs run modally on their own: the Word report of the active
// image, the open documents or the project, and the Excel export of the
// active image or the project.
namespace report {

void OpenWordReport(bool project, bool openDocuments);
void OpenExcelExport(bool project);

} // namespace report
