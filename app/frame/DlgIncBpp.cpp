/*
 * Asks the depth an indexed image is raised to, offering 4, 8 or 24 bits, and maps the list entry
 * back to a bit count.
 */
#include "app/frame/DlgIncBpp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

#include <algorithm>

DlgIncBpp::DlgIncBpp(int bits, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Increase Bpp"));
    auto* form = new QFormLayout(this);
    m_bits = new QComboBox(this);
    m_bits->addItems({"4", "8", "24"});
    // 4 selects index 0 and 8 selects index 1. Any other value selects 24.
    m_bits->setCurrentIndex(bits == 4 ? 0 : (bits == 8 ? 1 : 2));
    form->addRow(QStringLiteral("Bpp"), m_bits);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int DlgIncBpp::Bits() const {
    static constexpr int depths[] = {4, 8, 24};
    // An index of -1 is clamped to 0, which gives 4 bits.
    return depths[std::max(0, m_bits->currentIndex())];
}
