#pragma once

#include "view/ControlDialog.h"
#include "view/ShotParamModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The shot-parameter dialog (template 2307): another emissivity and
// background temperature, or the camera's recorded ones, recalculate the
// temperatures of the active thermal image or of every open one. The opener
// fills m_data and runs DoModal; OK means the temperatures were recalculated.
class DlgEmiss : public ControlDialog {
    Q_OBJECT
public:
    enum Id {
        IdEmissLabel = 1091,
        IdBackLabel = 1092,
        IdHint = 1093,
        IdUnit = 1094,
        IdEmissivity = 1041,
        IdBackground = 1042,
        IdRestore = 1050,
        IdApplyAll = 1051,
        IdProgress = 1163,
        IdLog = 1180,
        IdOk = 1,
        IdCancel = 2
    };

    explicit DlgEmiss(QWidget* parent = nullptr);

    ShotParamModel m_data;

    void OnInitDialog() override;
    // The pauses before the dialog closes after a recalculation.
    static void SetPauseMs(int ms);

private:
    void ShowEdits(const ShotParamModel::Edits& edits);
    void UpdateOk();
    void OnRestore(bool on);
    void OnOK();
    void Log(const std::string& text);
    void EndAfterPauses(int pauses);

    QLineEdit* m_emissivity;
    QLineEdit* m_background;
    QCheckBox* m_restore;
    QCheckBox* m_applyAll;
    QProgressBar* m_progress;
    QPlainTextEdit* m_log;
    QLabel* m_hint;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
