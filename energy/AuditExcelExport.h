#pragma once

#include "reports/ExcelExport.h"

#include <map>
#include <string>
#include <vector>

// The audit's Excel export without its window: one workbook for the whole
// project, made in two passes. The first pass makes every checked file's
// sheets, each with the heading in A1; the second fills them with the image
// sheets of the image export and, for the results kind, the test areas'
// processing results of the last run. The workbook is written once at the
// end, over the previous one only when complete.
class AuditExcelExport : public ExcelExport {
public:
    AuditExcelExport();
    ~AuditExcelExport() override;

    // True when the workbook was written.
    bool Export() override;
    // The first pass over a file: its sheets made, each with its heading.
    void ExportFileData(std::string path) override;
    void CreateSheetFile(std::string name);
    // Finds a sheet of the file being filled by the name the first pass asked for.
    bool SelectSheet(std::string name) override;

    // Kind 0 is the image itself, unscaled; ROIs are labelled with their names.
    int WriteImageSheet(std::string path, std::int16_t kind, int index, int row);
    int WriteImageSheet(std::string path, std::int16_t kind, int index, int row,
                        bool numbered) override;
    // The results table of the active image's test areas below row; gives the
    // row after it.
    int WriteWallSheet(int row);

    std::string m_xlsPath; // the audit workbook

protected:
    void ExportDataSheet(const std::string& path) override;
    // The audit takes only the program's own thermal files.
    bool TakesAsThermal(const std::string& path) const override;
    // Shows the written workbook; false with a reason when it cannot.
    virtual bool ShowWorkbook(const std::string& path, std::string& error);
    bool ShowReport(const std::string& path, std::string& error) override;

private:
    int m_current = -1; // list index of the file being exported
    std::vector<std::map<std::string, std::string>> m_fileSheets; // per file: asked -> given
};
