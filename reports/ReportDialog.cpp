/*
 * Holds what the report windows share: the control map by id, page switching, the file grid, the
 * scale choice, and running a report with the window locked. Pages are shown additively: page 0
 * hides everything, and callers then show page 1, 2 or 3 on top of it. WireControls must run after
 * the controls are made and before anything that uses the file grid or the stored button ids.
 * RunLocked disables the window's buttons while the ReportRun runs and restores them afterwards.
 */
#include "reports/ReportDialog.h"

#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "reports/ReportControls.h"
#include "reports/ReportFileGrid.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

ReportDialog::ReportDialog(ReportRun& run, QWidget* parent) : QDialog(parent), m_run(run) {
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Closing writes nothing: the report was saved by the run and may be open
// in another program, whose edits a further save would overwrite.
ReportDialog::~ReportDialog() = default;

int ReportDialog::DoModal() {
    // Controls are filled and the page chosen before the modal loop starts.
    OnInitDialog();
    return exec();
}

QWidget* ReportDialog::Control(int id) const {
    const auto it = m_controls.find(id);
    // An unknown id gives null, so optional controls can be looked up without checks.
    return it == m_controls.end() ? nullptr : it->second;
}

void ReportDialog::WireControls(int checkAllId, int clearAllId) {
    m_checkAllId = checkAllId;
    m_clearAllId = clearAllId;
    // The grid wraps the table and status label that must already exist; m_run is shared so that
    // checks in the grid reach the run's file list.
    m_fileGrid = new ReportFileGrid(*qobject_cast<QTableWidget*>(Control(report::kFileGrid)),
                                    *qobject_cast<QLabel*>(Control(report::kStatusLine)), m_run);
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(checkAllId), &QPushButton::clicked, this, &ReportDialog::OnCheckAll);
    connect(button(clearAllId), &QPushButton::clicked, this, &ReportDialog::OnClearAll);
    connect(button(report::kSelectFiles), &QPushButton::clicked, this,
            &ReportDialog::OnSelectFiles);
    connect(button(report::kNextPage), &QPushButton::clicked, this, &ReportDialog::OnNext);
    connect(button(report::kCancel), &QPushButton::clicked, this, &QDialog::reject);
}

void ReportDialog::ShowControls(int page, std::initializer_list<int> formatPage, int keep) {
    auto visible = [this](int id, bool on) {
        if (QWidget* control = Control(id))
            control->setVisible(on);
    };
    switch (page) {
    case 0:
        // Page 0 hides every control except the one given as keep.
        for (const auto& [id, control] : m_controls)
            if (id != keep)
                control->setVisible(false);
        break;
    case 1:
        for (int id : {report::kFileGrid, m_checkAllId, m_clearAllId, report::kFilesCaption,
                       report::kStatusLine, report::kNextPage})
            visible(id, true);
        break;
    case 2:
        for (int id : formatPage)
            visible(id, true);
        // The back button appears only when there is a file page to return to.
        visible(report::kSelectFiles, HasFilePage());
        break;
    case 3:
        // While running, the way back to the files is hidden and the progress bar is shown.
        visible(report::kSelectFiles, false);
        visible(report::kProgressBar, true);
        break;
    default:
        break;
    }
}

void ReportDialog::SetCommonTexts(const QString& title) {
    setWindowTitle(title);
    auto text = [this](int id, unsigned textId) {
        report::SetControlText(Control(id), QString::fromStdString(theApp.LoadResString(textId)));
    };
    text(report::kFilesCaption, 190);
    text(m_checkAllId, 191);
    text(m_clearAllId, 192);
    text(report::kExportButton, 203);
    text(report::kCancel, 201);
    text(report::kSelectFiles, 204);
    text(report::kNextPage, 205);
}

void ReportDialog::ResetRunControls() {
    setWindowIcon(QApplication::windowIcon());
    auto* progress = qobject_cast<QProgressBar*>(Control(report::kProgressBar));
    // The bar works in percent.
    progress->setRange(0, 100);
    progress->setValue(0);
    qobject_cast<QRadioButton*>(Control(report::kScaleOne))->setChecked(true);
    Control(report::kExportButton)->setEnabled(true);
}

void ReportDialog::FillFilePage() {
    m_fileGrid->InitGrid();
    ListFiles();
    m_fileGrid->FillGrid();
    CheckAllFiles(true);
}

bool ReportDialog::TakeActiveFile() {
    // With a file page the run already holds the checked files.
    if (HasFilePage())
        return true;
    CQuvaDoc* doc = theApp.GetActiveDoc();
    if (!doc)
        return false;
    // Without a file page the run's list is replaced by the active document, checked; with no
    // active document the export stops.
    m_run.ClearFiles();
    m_run.AddFile(doc->GetPathName(), doc->GetTitle(), true);
    return true;
}

void ReportDialog::CheckAllFiles(bool checked) {
    m_fileGrid->CheckAllFiles(checked);
}

void ReportDialog::OnCheckAll() {
    CheckAllFiles(true);
}

void ReportDialog::OnClearAll() {
    CheckAllFiles(false);
}

void ReportDialog::ShowSelectionCount(int n) {
    m_fileGrid->ShowSelectionCount(n);
}

void ReportDialog::OnNext() {
    // Nothing happens until at least one file is checked.
    if (m_fileGrid->AnyChecked()) {
        ShowPage(0);
        ShowPage(2);
    }
}

void ReportDialog::OnSelectFiles() {
    ShowPage(0);
    ShowPage(1);
}

int ReportDialog::CountCheckedFiles() {
    // Without a file page there are no grid rows: the one file is checked by the list.
    if (!HasFilePage())
        return m_run.CheckedFiles();
    return m_fileGrid->CountChecked();
}

double ReportDialog::ChosenScale() const {
    // 1:1 is the answer whenever neither of the other two buttons is checked.
    if (qobject_cast<QRadioButton*>(Control(report::kScaleOneHalf))->isChecked())
        return 1.5;
    if (qobject_cast<QRadioButton*>(Control(report::kScaleTwo))->isChecked())
        return 2.0;
    return 1.0;
}

void ReportDialog::ShowRunStatus(const std::string& text, const std::string& folder) {
    report::PaintStatus(*qobject_cast<QLabel*>(Control(report::kStatusLine)), text, folder);
}

void ReportDialog::ShowRunProgress(int percent) {
    report::PaintProgress(*qobject_cast<QProgressBar*>(Control(report::kProgressBar)), percent);
}

void ReportDialog::RunLocked(const std::function<bool()>& run) {
    ShowPage(3);
    // The run keeps the window to itself: nothing else runs until it ends.
    QWidget* cancel = Control(report::kCancel);
    QWidget* exportButton = Control(report::kExportButton);
    cancel->setEnabled(false);
    exportButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The run blocks the event loop, so the wait cursor and disabled buttons stay until it
    // returns.
    const bool done = run();
    QApplication::restoreOverrideCursor();
    cancel->setEnabled(true);
    // After success the export button stays off so the same run cannot be repeated; after a
    // failure it can be retried.
    exportButton->setEnabled(!done);
}
