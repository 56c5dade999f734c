#pragma once

#include "view/AxisDialogModel.h"
#include "view/ControlDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The coordinate-system dialog (template 4312): pixels, or metres from the
// reference segment placed with the meter-scale tool and its typed length.
// The caller fills m_data, runs DoModal and reads m_data back on OK.
class DlgAxis : public ControlDialog {
    Q_OBJECT
public:
    enum Id {
        IdLength = 1041,
        IdLog = 1044,
        IdMetres = 1070,
        IdPixels = 1071,
        IdLengthLabel = 1091,
        IdUnitLabel = 1093,
        IdOk = 1,
        IdCancel = 2
    };

    explicit DlgAxis(QWidget* parent = nullptr);

    AxisDialogModel m_data;

    void OnInitDialog() override;

private:
    void Recompute();
    void OnOK();

    QLineEdit* m_length;
    QPlainTextEdit* m_log;
    QRadioButton* m_metres;
    QRadioButton* m_pixels;
    QPushButton* m_ok;
};
