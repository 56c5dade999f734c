/*
 * Builds the resample dialog from an opening ResampleChoice and reads it back with Choice. The two
 * mode radio buttons share a parent, so checking one unchecks the other. The spin boxes clamp the
 * opening factor to -100 to 100 and the width and height to 1 to 65535.
 */
#include "app/frame/DlgResample.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>

DlgResample::DlgResample(const ResampleChoice& opening, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Ricampiona"));
    auto* form = new QFormLayout(this);
    m_byFactor = new QRadioButton(QStringLiteral("Size factor"), this);
    m_byPixels = new QRadioButton(QStringLiteral("Pixel Width x Height"), this);
    (opening.sizeFactor ? m_byFactor : m_byPixels)->setChecked(true);
    m_factor = new QDoubleSpinBox(this);
    m_factor->setRange(-100.0, 100.0);
    m_factor->setDecimals(3);
    m_factor->setValue(opening.factor);
    m_width = new QSpinBox(this);
    m_width->setRange(1, 65535);
    m_width->setValue(int(opening.width));
    m_height = new QSpinBox(this);
    m_height->setRange(1, 65535);
    m_height->setValue(int(opening.height));
    m_interpolation = new QComboBox(this);
    m_interpolation->addItems({"Nearest neighbour", "Bilinear (pixel corner)",
                               "Bilinear 2 (pixel center)", "Bicubic (hard)", "Bicubic 2 (soft)",
                               "BSpline (blur)", "Lanzcos (sharp)", "Hermite"});
    // The index is a position in the list above, and Choice returns that position, so reordering
    // the names changes what stored values mean.
    m_interpolation->setCurrentIndex(opening.interpolation);
    form->addRow(m_byFactor, m_factor);
    form->addRow(m_byPixels);
    form->addRow(QStringLiteral("Width"), m_width);
    form->addRow(QStringLiteral("Height"), m_height);
    form->addRow(QStringLiteral("Interpolation"), m_interpolation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ResampleChoice DlgResample::Choice() const {
    ResampleChoice c;
    c.sizeFactor = m_byFactor->isChecked();
    // The spin box's double, shown to three decimals, is narrowed to float.
    c.factor = static_cast<float>(m_factor->value());
    c.width = m_width->value();
    c.height = m_height->value();
    c.interpolation = m_interpolation->currentIndex();
    return c;
}
