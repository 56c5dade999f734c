#pragma once

#include "document/ProcessChoices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

// Asks the depth, palette, error diffusion and colour limit of a reduction.
class DlgDecBpp : public QDialog {
    Q_OBJECT
public:
    DlgDecBpp(int bits, int maxColors, QWidget* parent = nullptr);
    // The colour count is the one the dialog settles on OK.
    DecBppChoice Choice() const;
    QComboBox* Bits() const { return m_bits; }
    QRadioButton* Optimized() const { return m_optimized; }
    QCheckBox* ErrorDiffusion() const { return m_diffusion; }
    QCheckBox* Limit() const { return m_limit; }
    QSpinBox* MaxColors() const { return m_max; }

private:
    QComboBox* m_bits;
    QRadioButton* m_standard;
    QRadioButton* m_optimized;
    QCheckBox* m_diffusion;
    QCheckBox* m_limit;
    QSpinBox* m_max;
};
