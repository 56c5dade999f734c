#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// Grid size in pixels and whether the grid is drawn.
class DlgGridDim : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2141;

    explicit DlgGridDim(QWidget* parent = nullptr);

    // The opener sets both before running the dialog and reads them after OK.
    int m_gridSize = 4;
    int m_gridShown = 0;

    // Shows the members in the controls (done again each time it is run).
    void OnInitDialog();
    void accept() override;
    QRadioButton* Radio(int id) const; // 1381, 1382, 1383, 1385, 1387
    QCheckBox* ShownCheck() const { return m_shown; }
    QLineEdit* SizeEdit() const { return m_size; }

    // Runs the dialog modally on size and shown; true on OK.
    static bool Run(int& size, int& shown, QWidget* parent);

private:
    QRadioButton* m_custom = nullptr;
    QRadioButton* m_8 = nullptr;
    QRadioButton* m_16 = nullptr;
    QRadioButton* m_24 = nullptr;
    QRadioButton* m_32 = nullptr;
    QCheckBox* m_shown = nullptr;
    QLineEdit* m_size = nullptr;
};
