#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class CPalWnd;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// File > Config: units, decimals, project options, working folders, palette,
// range modes and language. The caller fills the values, runs the dialog and
// reads them back after OK.
class DlgConfig : public QDialog {
    Q_OBJECT
public:
    explicit DlgConfig(QWidget* parent = nullptr);

    // Fills the controls from the values; run once before the dialog shows.
    void OnInitDialog();
    // OK: the controls into the values, then the dialog ends.
    void OnOK();

    // The modal run; tests replace it. Returns the dialog's result.
    using ModalRunner = std::function<int(DlgConfig&)>;
    static ModalRunner SetModalRunner(ModalRunner runner);
    int DoModal();

    int m_unit = 0; // 0 Celsius, 1 Fahrenheit
    short m_decimals = 0;
    bool m_autoPrjAdd = false;
    bool m_autoLoadPrj = false;
    bool m_mixLoadOn = false;
    QString m_palFolder, m_prjFolder, m_expFolder;
    QString m_lngName;
    QString m_palName;
    std::array<RGBQUAD, 256> m_palColors{};
    int m_autoGainDef = 1; // 1 automatic range, 2 view range
    int m_prjGainDef = 0;  // 0 custom, 1 automatic, 2 view, 3 set-up range
    // The palette folder in force when the dialog opened: the list and the
    // preview use it, whatever the edit says.
    QString m_appPalFolder;
    // The language in force, against which a choice is compared.
    QString m_currentLanguage;

    // Controls, named by their template ids.
    CPalWnd* m_strip = nullptr;          // 1123
    QComboBox* m_palList = nullptr;      // 1301
    QComboBox* m_iconRange = nullptr;    // 1336
    QComboBox* m_prjRange = nullptr;     // 1340
    QComboBox* m_language = nullptr;     // 1332
    QLabel* m_languageWarning = nullptr; // 1102
    QRadioButton *m_celsius = nullptr, *m_fahrenheit = nullptr;
    QRadioButton *m_dec0 = nullptr, *m_dec1 = nullptr, *m_dec2 = nullptr;
    QCheckBox *m_addBox = nullptr, *m_lastPrjBox = nullptr, *m_mixBox = nullptr;
    QLineEdit *m_palEdit = nullptr, *m_prjEdit = nullptr, *m_expEdit = nullptr;
    QPushButton *m_palBrowse = nullptr, *m_prjBrowse = nullptr, *m_expBrowse = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr;

private:
    void OnPaletteSelected();
    void OnLanguageSelected();
    void OnRangeSelected();
    void Browse(QLineEdit* edit, QString& value, unsigned titleId);
};

// Runs the dialog on the application's settings and puts an OK into force.
void RunConfigDialog(QWidget* parent);
// The dialog's values into the application (the step after OK).
void ApplyConfigDialog(const DlgConfig& dlg);
