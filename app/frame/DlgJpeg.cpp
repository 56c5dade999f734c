/*
 * Builds the JPEG compression dialog. It has a level spin box that takes the caller's level,
 * clamped by the spin box to 0 to 255, and two radio buttons with the same parent, so only one
 * stays checked; standard JPEG starts checked. Choice reads the level and whether JPEG 2000 is
 * checked.
 */
#include "app/frame/DlgJpeg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>

DlgJpeg::DlgJpeg(int level, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("JPEG compression"));
    auto* form = new QFormLayout(this);
    m_level = new QSpinBox(this);
    m_level->setRange(0, 255);
    m_level->setValue(level);
    m_jpg = new QRadioButton(QStringLiteral("Jpeg standard (JPG)"), this);
    m_jp2 = new QRadioButton(QStringLiteral("Jpeg 2000 (JPC, JP2)"), this);
    m_jpg->setChecked(true);
    form->addRow(QStringLiteral("Level [0 ... 255]"), m_level);
    form->addRow(m_jpg);
    form->addRow(m_jp2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

JpegChoice DlgJpeg::Choice() const {
    return JpegChoice{m_level->value(), m_jp2->isChecked()};
}
