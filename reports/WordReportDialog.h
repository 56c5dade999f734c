#pragma once

#include "reports/ReportDialog.h"
#include "reports/WordRun.h"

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
// A tab's mark: a green tick for a section on, a red cross for one off.
QIcon WordTabIcon(bool on);
} // namespace report

// The Word report window: a wizard of two pages on one window (files,
// section templates with the picture options) and the run's progress. A tab
// per section of the report it holds, each with its template and whether it
// is on.
class WordReportDialog : public ReportDialog {
    Q_OBJECT
public:
    // description: x, y, cx, cy of the section description in dialog units.
    WordReportDialog(WordRun& run, QWidget* parent, bool roiIdOption, const int description[4]);
    ~WordReportDialog() override;

    bool OnInitDialog() override;
    void SetControlTexts();
    void ShowPage(int page) override;
    void SetupTabs();
    void ShowSectionDescription();
    void ListTemplates();

    void OnTabChange();
    void OnActiveFormat();
    void OnEditTemplate();
    void OnExport();

    int CurrentTab() const;
    void SetCurrentTab(int tab);

protected:
    // What a report's window supplies: its title, each section's tab label,
    // description lines, template mask and remembered template, whether a
    // section can be switched, and the sections and files at the start.
    virtual QString Title() const = 0;
    virtual QString TabLabel(int section) const = 0;
    virtual QString SectionDescription(int section) const = 0;
    virtual const char* SectionMask(int section) const = 0;
    virtual std::string RememberedTemplate(int section) const = 0;
    virtual bool SectionSwitchable(int section) const = 0;
    // After a section's tab was shown.
    virtual void SectionShown(int) {}
    virtual void InitSections() = 0;

    report::WordControls m_ui;

private:
    WordRun& m_word;
};
