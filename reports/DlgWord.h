#pragma once

#include "reports/WordReport.h"

#include <QDialog>
#include <QIcon>

#include <map>

class CTransparentStatic;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableWidget;
class ReportFileGrid;

namespace report {
// The controls of the Word report window, by id and by role.
struct WordControls {
    std::map<int, QWidget*> byId;
    QTableWidget* grid = nullptr;
    QTabBar* tabs = nullptr;
    QComboBox* combo[6] = {};
    CTransparentStatic* description = nullptr;
    QCheckBox* active = nullptr;
    QCheckBox* roiId = nullptr; // only with the ROI-number option
    QRadioButton* scale[3] = {};
    QLabel* status = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* refresh = nullptr;
};
// Makes them at their places (dialog units); description: x, y, cx, cy of 1166.
void MakeWordControls(QDialog& dialog, WordControls& controls, bool roiIdOption,
                      const int description[4]);
// Pages: 0 hides everything, 1 the files, 2 the formats, 3 the run's progress.
// The combos and the description are the caller's.
void ShowWordPage(const WordControls& controls, int page, bool selectButton);
// A tab's mark: a green tick for a section on, a red cross for one off.
QIcon WordTabIcon(bool on);
} // namespace report

// "Export to Word": the files, the section templates and the picture options
// of a Word report of one image, the open documents or the project. A wizard
// of two pages on one window (files, formats) and the run's progress.
class DlgWord : public QDialog, public WordReport {
    Q_OBJECT
public:
    explicit DlgWord(QWidget* parent = nullptr);
    ~DlgWord() override;

    int DoModal();
    bool OnInitDialog();

    void SetControlTexts();
    void ShowPage(int page);
    void SetupTabs();
    void ShowSectionDescription();
    void ListTemplates();
    void ListOpenDocuments();
    void CheckAllFiles(bool checked);
    void OnCheckAll();
    void OnClearAll();
    void ShowSelectionCount(int n);
    int CountChecked() override;

    void OnNext();
    void OnSelectFiles();
    void OnTabChange();
    void OnActiveFormat();
    void OnRoiIdOption();
    void OnEditTemplate();
    void OnExport();

    // A control by its id, for the pages and the tests.
    QWidget* Control(int id) const;
    int CurrentTab() const;
    void SetCurrentTab(int tab);

    std::uint8_t m_bProject = 0;
    std::uint8_t m_bOpenDocs = 0;
    ReportFileGrid* m_fileGrid = nullptr;

protected:
    double ChosenScale() const override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;

private:
    report::WordControls m_ui;
    std::map<int, QWidget*> m_controls;
    QTableWidget* m_grid = nullptr;
    QTabBar* m_tabs = nullptr;
    QComboBox* m_combo[kSections] = {};
    CTransparentStatic* m_description = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_roiId = nullptr;
    QRadioButton* m_scale[3] = {};
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
};
