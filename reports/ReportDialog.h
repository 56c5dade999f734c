#pragma once

#include "reports/ReportRun.h"

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <map>

class ReportFileGrid;

// What the Word and Excel report windows share: the controls by id, the file
// page's grid, the pages' buttons, the scale, the run's status and progress
// shown as it goes, and the run itself with the window kept to it. The window
// holds the report it runs (made after this base: it is only stored here, and
// the window is given to it once it is made); the report tells the window what it does.
class ReportDialog : public QDialog, public ReportWindow {
    Q_OBJECT
public:
    ReportDialog(ReportRun& run, QWidget* parent);
    ~ReportDialog() override;

    int DoModal();
    virtual bool OnInitDialog() = 0;
    // Pages: 0 hides everything, 1 the files, 2 the formats, 3 the run's progress.
    virtual void ShowPage(int page) = 0;

    // A control by its id, for the pages and the tests.
    QWidget* Control(int id) const;
    void CheckAllFiles(bool checked);
    // The file page's "all" and "none" buttons.
    void OnCheckAll();
    void OnClearAll();
    void ShowSelectionCount(int n);
    void OnNext();
    void OnSelectFiles();

    void ShowRunStatus(const std::string& text, const std::string& folder = {}) override;
    void ShowRunProgress(int percent) override;
    int CountCheckedFiles() override;
    double ChosenScale() const override;

    ReportFileGrid* m_fileGrid = nullptr;

protected:
    // Whether the window has a file page (a project or the open documents)
    // rather than the one image that is active.
    virtual bool HasFilePage() const = 0;
    // Called once the controls are made: the grid, the status line and the
    // buttons both windows have are wired.
    void WireControls(int checkAllId, int clearAllId);
    // The files the file page lists.
    virtual void ListFiles() = 0;
    // The file page's grid filled from the list, every file checked.
    void FillFilePage();
    // Without a file page, the run's one file is the active image's; false without one.
    bool TakeActiveFile();
    // The controls of a page shown (see ShowPage): page 0 hides all but keep,
    // page 1 shows the file page, page 2 the formats (formatPage) with the way
    // back to the files when there is a file page, page 3 the progress bar.
    void ShowControls(int page, std::initializer_list<int> formatPage, int keep = -1);
    // The window's title and the texts of the controls both windows have.
    void SetCommonTexts(const QString& title);
    // The progress bar empty, the scale 1:1 and the export button on.
    void ResetRunControls();
    // The run, with the window kept to it until it ends; the export button
    // stays on when it did not complete.
    void RunLocked(const std::function<bool()>& run);

    std::map<int, QWidget*> m_controls;
    ReportRun& m_run;

private:
    int m_checkAllId = 0, m_clearAllId = 0;
};
