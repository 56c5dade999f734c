#pragma once

#include "reports/ExcelExport.h"
#include "reports/ReportDialog.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace report {
// The controls of the Excel export window at their places, by id; the ROI
// note option only when asked for.
void MakeExcelControls(QDialog& dialog, std::map<int, QWidget*>& controls, bool roiNote);
} // namespace report

// The Excel export window: the files (a project's, or the active image),
// the kinds of sheet with their picture options, and the run's progress.
class ExcelReportDialog : public ReportDialog {
    Q_OBJECT
public:
    // roiNote: whether the window offers the ROI-number option.
    ExcelReportDialog(ExcelExport& run, QWidget* parent, bool roiNote);
    ~ExcelReportDialog() override;

    bool OnInitDialog() override;
    void SetControlTexts();
    void ShowPage(int page) override;

    void OnSelect() { OnSelectFiles(); }
    void OnRoiNote();
    void OnExport();

    QCheckBox* Check(int id) const;
    bool ChosenDrawProfile() const override;

protected:
    // What a report's window supplies: its title, the text of a sheet kind's
    // box, and which of them one image can give when there is no file page.
    virtual QString Title() const = 0;
    virtual QString KindText(int kind) const;
    virtual void EnableForActiveImage() {}

private:
    ExcelExport& m_excel;
};
