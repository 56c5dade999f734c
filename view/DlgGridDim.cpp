/*
 * Offers grid sizes 8, 16, 24 and 32 as exclusive radio buttons, a custom size in an edit box, and
 * a check box for whether the grid is shown. OnInitDialog maps m_gridSize through previewlogic to
 * a preset or to custom and fills the controls. accept maps the checked radio and the edit text
 * back to a size through previewlogic. Run sets both members, calls OnInitDialog, runs the dialog
 * and copies the members back on OK.
 */
#include "view/DlgGridDim.h"

#include "app/core/BaseApp.h"
#include "view/PreviewLogic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString Text(int id) {
    return QString::fromStdString(theApp.LoadResString(unsigned(id)));
}
} // namespace

DlgGridDim::DlgGridDim(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    setWindowTitle(Text(578));
    m_custom = new QRadioButton(Text(577), this);
    m_8 = new QRadioButton(QStringLiteral("8x8"), this);
    m_16 = new QRadioButton(QStringLiteral("16x16"), this);
    m_24 = new QRadioButton(QStringLiteral("24x24"), this);
    m_32 = new QRadioButton(QStringLiteral("32x32"), this);
    m_shown = new QCheckBox(Text(576), this);
    m_size = new QLineEdit(this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {m_custom, m_8, m_16, m_24, m_32})
        group->addButton(r);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(200), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(201), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgGridDim::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgGridDim::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_8, 0, 0);
    grid->addWidget(m_16, 1, 0);
    grid->addWidget(m_24, 2, 0);
    grid->addWidget(m_32, 3, 0);
    grid->addWidget(m_custom, 4, 0);
    grid->addWidget(m_size, 4, 1);
    grid->addWidget(m_shown, 5, 0, 1, 2);
    grid->addWidget(buttons, 6, 0, 1, 2);
}

// The ids do not rise with the size: 1381 is 24x24 and 1383 is 8x8. Unknown ids give nullptr.
QRadioButton* DlgGridDim::Radio(int id) const {
    switch (id) {
    case 1381:
        return m_24;
    case 1382:
        return m_16;
    case 1383:
        return m_8;
    case 1385:
        return m_32;
    case 1387:
        return m_custom;
    default:
        return nullptr;
    }
}

void DlgGridDim::OnInitDialog() {
    // The incoming size is passed through InitialGridSize first, and that result is what the
    // controls and the edit show.
    m_gridSize = previewlogic::InitialGridSize(m_gridSize);
    switch (previewlogic::ChoiceForSize(m_gridSize)) {
    case previewlogic::kGrid8:
        m_8->setChecked(true);
        break;
    case previewlogic::kGrid16:
        m_16->setChecked(true);
        break;
    case previewlogic::kGrid24:
        m_24->setChecked(true);
        break;
    case previewlogic::kGrid32:
        m_32->setChecked(true);
        break;
    default:
        m_custom->setChecked(true);
        break;
    }
    // The edit shows the size even when a preset radio is checked.
    m_size->setText(QString::number(m_gridSize));
    // Any nonzero value counts as shown; accept always writes it back as 0 or 1.
    m_shown->setChecked(m_gridShown != 0);
}

void DlgGridDim::accept() {
    // Custom is used when none of the four preset radios is checked, including when no radio is
    // checked at all.
    previewlogic::GridChoice choice = previewlogic::kGridCustom;
    if (m_8->isChecked())
        choice = previewlogic::kGrid8;
    else if (m_16->isChecked())
        choice = previewlogic::kGrid16;
    else if (m_24->isChecked())
        choice = previewlogic::kGrid24;
    else if (m_32->isChecked())
        choice = previewlogic::kGrid32;
    // The edit text is always passed; GridSizeFromChoice decides whether it is used.
    m_gridSize = previewlogic::GridSizeFromChoice(choice, m_size->text().toStdString());
    m_gridShown = m_shown->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool DlgGridDim::Run(int& size, int& shown, QWidget* parent) {
    DlgGridDim dialog(parent);
    dialog.m_gridSize = size;
    dialog.m_gridShown = shown;
    // The members must be set before this call, because it reads them to fill the controls.
    dialog.OnInitDialog();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    size = dialog.m_gridSize;
    shown = dialog.m_gridShown;
    return true;
}
