#pragma once

#include <QDialog>

class QComboBox;

// Asks the depth an indexed image is raised to.
class DlgIncBpp : public QDialog {
    Q_OBJECT
public:
    DlgIncBpp(int bits, QWidget* parent = nullptr);
    int Bits() const;
    QComboBox* BitsBox() const { return m_bits; }

private:
    QComboBox* m_bits;
};
