#pragma once

#include "energy/AuditExcelExport.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QLabel;
class QProgressBar;
class QTableWidget;
class ReportFileGrid;

// "Export risultati su Excel": every file of the project and the kinds of
// sheet of the audit workbook, the results of the test areas among them.
class DlgOrxExcel : public QDialog, public AuditExcelExport {
    Q_OBJECT
public:
    explicit DlgOrxExcel(QWidget* parent = nullptr);
    ~DlgOrxExcel() override;

    int DoModal();
    bool OnInitDialog();
    void SetControlTexts();
    void ShowPage(int page);
    void ListProjectFiles();
    void CheckAllFiles(bool checked);
    void ShowSelectionCount(int n);
    int CountChecked() override;

    void OnNext();
    void OnSelect();
    void OnExport();

    QWidget* Control(int id) const;
    QCheckBox* Check(int id) const;

    bool m_bProject = true;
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
