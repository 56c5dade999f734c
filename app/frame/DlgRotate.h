/*
 * Declares the rotation dialog; the accessors expose its controls, and Choice reads them into a
 * RotateChoice.
 */
#pragma once

#include "document/ProcessChoices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

// Asks the angle, interpolation, overflow and size of a rotation.
class DlgRotate : public QDialog {
    Q_OBJECT
public:
    // No opening values are taken, so every control starts from the constructor's defaults.
    explicit DlgRotate(QWidget* parent = nullptr);
    RotateChoice Choice() const;
    QDoubleSpinBox* Angle() const { return m_angle; }
    QComboBox* Interpolation() const { return m_interpolation; }
    QComboBox* Overflow() const { return m_overflow; }
    QCheckBox* KeepSize() const { return m_keep; }

private:
    QDoubleSpinBox* m_angle;
    QComboBox* m_interpolation;
    QComboBox* m_overflow;
    QCheckBox* m_keep;
};
