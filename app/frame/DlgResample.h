/*
 * Declares the resample dialog. Besides Choice, the accessors hand out the dialog's own controls
 * so callers can read or set them directly.
 */
#pragma once

#include "document/ProcessChoices.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;

// Asks a new size, by factor or in pixels, and the interpolation.
class DlgResample : public QDialog {
    Q_OBJECT
public:
    // opening sets every control at once; values outside a control's range are clamped by that
    // control.
    DlgResample(const ResampleChoice& opening, QWidget* parent = nullptr);
    ResampleChoice Choice() const;
    QRadioButton* FactorMode() const { return m_byFactor; }
    QRadioButton* PixelMode() const { return m_byPixels; }
    QDoubleSpinBox* Factor() const { return m_factor; }
    QSpinBox* NewWidth() const { return m_width; }
    QSpinBox* NewHeight() const { return m_height; }
    QComboBox* Interpolation() const { return m_interpolation; }

private:
    QRadioButton* m_byFactor;
    QRadioButton* m_byPixels;
    QDoubleSpinBox* m_factor;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QComboBox* m_interpolation;
};
