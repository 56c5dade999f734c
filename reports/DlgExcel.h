#pragma once

#include "reports/ExcelExport.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class ReportFileGrid;

namespace report {
// The controls of the Excel export window at their places, by id; the ROI
// note option only when asked for.
void MakeExcelControls(QDialog& dialog, std::map<int, QWidget*>& controls, bool roiNote);
// Pages: 0 hides both, 1 the files, 2 the sheet kinds, 3 the run's progress.
void ShowExcelPage(const std::map<int, QWidget*>& controls, int page, bool project);
} // namespace report

// "Export to Excel": the files of the project (or the active image) and the
// kinds of sheet of the workbook made for each file.
class DlgExcel : public QDialog, public ExcelExport {
    Q_OBJECT
public:
    explicit DlgExcel(QWidget* parent = nullptr);
    ~DlgExcel() override;

    int DoModal();
    bool OnInitDialog();
    void SetControlTexts();
    void ShowPage(int page);
    void CheckAllFiles(bool checked);
    void ShowSelectionCount(int n);
    int CountChecked() override;

    void OnNext();
    void OnSelect();
    void OnRoiNote();
    void OnExport();

    QWidget* Control(int id) const;
    QCheckBox* Check(int id) const;

    bool m_bProject = false;
    ReportFileGrid* m_fileGrid = nullptr;

protected:
    double ChosenScale() const override;
    bool ChosenDrawProfile() const override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;

private:
    std::map<int, QWidget*> m_controls;
    QTableWidget* m_grid = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
};
