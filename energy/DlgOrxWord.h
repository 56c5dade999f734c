#pragma once

#include "energy/AuditWordReport.h"
#include "reports/DlgWord.h"

#include <QDialog>

// "Export risultati su Word": the project's files and the section templates
// of the audit's Word report; a wizard of two pages (files, formats) and the
// run's progress, always on the whole project.
class DlgOrxWord : public QDialog, public AuditWordReport {
    Q_OBJECT
public:
    explicit DlgOrxWord(QWidget* parent = nullptr);
    ~DlgOrxWord() override;

    int DoModal();
    bool OnInitDialog();

    void SetControlTexts();
    void ShowPage(int page);
    void SetupTabs();
    void ShowKindDescription();
    void ListTemplates();
    void ListProjectFiles();
    void CheckAllFiles(bool checked);
    void OnCheckAll();
    void OnClearAll();
    void ShowSelectionCount(int n);
    int CountChecked() override;

    void OnNext();
    void OnSelectFiles();
    void OnTabChange();
    void OnSelectKind();
    void OnEditTemplate();
    void OnExport();

    QWidget* Control(int id) const;
    int CurrentTab() const;
    void SetCurrentTab(int tab);

    std::uint8_t m_bProject = 1;
    ReportFileGrid* m_fileGrid = nullptr;

protected:
    double ChosenScale() const override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;

private:
    QString TabLabel(int section) const;

    report::WordControls m_ui;
};
