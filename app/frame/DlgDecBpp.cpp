/*
 * Asks how to reduce an image's colour depth: the target bits, standard or optimized palette,
 * error diffusion and an optional limit on the colour count. The constructor preselects the depth
 * and limit it is given, and Choice reads the controls back into a DecBppChoice once the dialog is
 * accepted.
 */
#include "app/frame/DlgDecBpp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

DlgDecBpp::DlgDecBpp(int bits, int maxColors, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Decrease Bpp"));
    auto* form = new QFormLayout(this);
    m_bits = new QComboBox(this);
    m_bits->addItems({"1", "4", "8"});
    // 1 selects index 0 and 8 selects index 2. Any other depth, 4 included, shows as 4.
    m_bits->setCurrentIndex(bits == 1 ? 0 : (bits == 8 ? 2 : 1));
    m_standard = new QRadioButton(QStringLiteral("Standard"), this);
    // Both radio buttons have the same parent, so Qt keeps them mutually exclusive. Optimized
    // starts checked.
    m_optimized = new QRadioButton(QStringLiteral("Optimized"), this);
    m_optimized->setChecked(true);
    m_diffusion = new QCheckBox(QStringLiteral(" Error Diffusion"), this);
    m_limit = new QCheckBox(QStringLiteral("Limit max colors:"), this);
    m_max = new QSpinBox(this);
    m_max->setRange(2, 256);
    // The spin box clamps the value to 2..256, so 300 shows as 256.
    m_max->setValue(maxColors);
    form->addRow(QStringLiteral("Bpp"), m_bits);
    form->addRow(m_standard, m_optimized);
    form->addRow(m_diffusion);
    form->addRow(m_limit, m_max);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

DecBppChoice DlgDecBpp::Choice() const {
    DecBppChoice c;
    static constexpr int depths[] = {1, 4, 8};
    // An index of -1 is clamped to 0, which gives 1 bit.
    c.bits = depths[std::max(0, m_bits->currentIndex())];
    c.optimized = m_optimized->isChecked();
    c.errorDiffusion = m_diffusion->isChecked();
    c.limitColors = m_limit->isChecked();
    // The count comes from ProcessChoices::DecBppColours, applied to the other choices plus the
    // spin box value, not from the spin box directly.
    c.maxColors = ProcessChoices::DecBppColours(
        DecBppChoice{c.bits, c.optimized, c.errorDiffusion, c.limitColors, m_max->value()});
    return c;
}
