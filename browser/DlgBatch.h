#pragma once

#include "browser/BatchRun.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class CGridCtrl;
class CPalWnd;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Project > Batch processing: the project's thermal files with a check box
// each, and up to four tasks run on every checked file, the outputs written
// beside it. The run is spread over one worker per core; its log and
// progress follow the files' order. The dialog stays open after a run.
class DlgBatch : public QDialog {
    Q_OBJECT
public:
    explicit DlgBatch(QWidget* parent = nullptr);
    ~DlgBatch() override;

    void OnInitDialog();
    int DoModal();

    void OnRun();
    void SetAllChecks(bool check);
    void OnCheckAll();
    void OnUncheckAll();
    void OnGridClick(int row, int col);
    // A click on the check column's header: every row checked when any is
    // not, else every row cleared.
    void OnCheckHeaderClick();
    int ReadChecks();
    void OnSelchangePalette();
    void OnSelchangeRange();
    void OnSelchangeFormat();
    bool IsRunning() const { return m_running; }
    // The log as the run wrote it, lines ending with "\r\n".
    const std::string& LogText() const { return m_logText; }
    // Workers of the next run (one per core unless set).
    void SetWorkers(int workers) { m_workers = workers; }
    const std::array<RGBQUAD, 256>& Palette() const { return m_colours; }

    // Runs the dialog in place of the user, for tests. Returns the one before.
    using ModalRunner = std::function<int(DlgBatch& dialog)>;
    static ModalRunner SetModalRunner(ModalRunner run);

    CPalWnd* m_palStrip;
    QComboBox *m_paletteCombo, *m_rangeCombo, *m_formatCombo;
    QLineEdit *m_maxEdit, *m_minEdit;
    QLabel *m_maxLabel, *m_minLabel, *m_selectLabel, *m_logLabel;
    QPushButton *m_allButton, *m_clearButton, *m_start, *m_cancel;
    CGridCtrl* m_grid;
    QPlainTextEdit* m_log;
    QProgressBar* m_progress;
    std::array<QCheckBox*, 4> m_tasks{}; // visible, palette, palette with scale, MatLab
    QRadioButton *m_scale1, *m_scale15, *m_scale2;
    std::vector<std::string> m_paths, m_names;
    std::vector<char> m_marks;

    // Refused while a run goes on (Esc and Cancel end up here).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void LoadProjectFiles();
    void FillGrid(int rows);
    void FillFileRows();
    void ColourRow(int row, bool checked);
    void Log(const std::string& text);
    void SetChoicesEnabled(bool on);

    int m_fileCount = 0;
    int m_workers = 0;
    bool m_running = false;
    QUVA_DATA m_display;
    std::array<RGBQUAD, 256> m_colours{};
    std::string m_paletteName;
    std::string m_logText;
};
