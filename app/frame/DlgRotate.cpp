/*
 * Builds the rotation dialog with fixed defaults: 90 degrees, the second interpolation entry, the
 * first overflow entry and original size kept. Choice returns the angle as a float and the two
 * list positions as indices.
 */
#include "app/frame/DlgRotate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

DlgRotate::DlgRotate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rotate"));
    auto* form = new QFormLayout(this);
    m_angle = new QDoubleSpinBox(this);
    // The angle accepts -360 to 360 with four decimals.
    m_angle->setRange(-360.0, 360.0);
    m_angle->setDecimals(4);
    m_angle->setValue(90.0);
    m_interpolation = new QComboBox(this);
    m_interpolation->addItems({"Nearest neighbour", "Bilinear", "Bicubic (hard)",
                               "Bicubic 2 (soft)", "BSpline (blur)", "Lanzcos (sharp)", "Hermite"});
    // Index 1 is Bilinear in this list. This list lacks the resample dialog's second bilinear
    // entry, so the same index names different methods in the two dialogs.
    m_interpolation->setCurrentIndex(1);
    m_overflow = new QComboBox(this);
    m_overflow->addItems({"Background (or [0,0] color)", "Background (or Black)",
                          "Background (or White)", "Wrap", "Repeat", "Mirror", "Transparent"});
    m_overflow->setCurrentIndex(0);
    m_keep = new QCheckBox(QStringLiteral("Keep original size"), this);
    m_keep->setChecked(true);
    form->addRow(QStringLiteral("Angle [degrees]"), m_angle);
    form->addRow(QStringLiteral("Interpolation method"), m_interpolation);
    form->addRow(QStringLiteral("Overflow method"), m_overflow);
    form->addRow(m_keep);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

RotateChoice DlgRotate::Choice() const {
    RotateChoice c;
    c.angle = static_cast<float>(m_angle->value());
    c.interpolation = m_interpolation->currentIndex();
    c.overflow = m_overflow->currentIndex();
    c.keepSize = m_keep->isChecked();
    return c;
}
