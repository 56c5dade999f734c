#pragma once

#include <QObject>

#include <string>

class QLabel;
class QProgressBar;
class QString;
class QTableWidget;
class QWidget;
class QTableWidgetItem;
class ReportFiles;

// The file grid of the report dialogs: one row per listed file with its
// number, a check box and its name, kept in step with the dialog's lists.
// A click on the check column's header checks every file, or clears them
// all when all are checked.
class ReportFileGrid : public QObject {
    Q_OBJECT
public:
    ReportFileGrid(QTableWidget& grid, QLabel& status, ReportFiles& files);

    void InitGrid();
    void SetupGrid(int rows);
    void FillGrid();
    // Brings the check flags up to date from the grid; gives the number checked.
    int CountChecked();
    void CheckAllFiles(bool checked);
    void ShowSelectionCount(int n);
    // True when a file is checked; otherwise says that one must be.
    bool AnyChecked();

private:
    void OnItemChanged(QTableWidgetItem* item);
    void OnHeaderClicked(int column);
    void PaintRow(int row, bool checked);

    QTableWidget& m_grid;
    QLabel& m_status;
    ReportFiles& m_files;
    bool m_filling = false;
};

namespace report {

// The text of a label, button or group box.
void SetControlText(QWidget* control, const QString& text);
// A run's status and progress, painted at once: the run keeps the event loop waiting.
void PaintStatus(QLabel& status, const std::string& text, const std::string& folder = {});
void PaintProgress(QProgressBar& bar, int percent);

} // namespace report
