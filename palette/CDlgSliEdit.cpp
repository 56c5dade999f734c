/*
 * Shows the palette bar slider's top and bottom temperatures in two edits, backed by an
 * SliEditModel. Typing or the arrow buttons change the model through the edits' change handlers.
 * ShowValues writes the model back with m_showing raised, so those writes are not parsed again.
 * The best-range button lets the model choose the limits; Apply sends the model's two values to
 * the palette bar.
 */
#include "palette/CDlgSliEdit.h"

#include "app/core/BaseApp.h"
#include "app/core/Utilities.h"
#include "palette/PaletteBarModel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <cmath>

CDlgSliEdit::CDlgSliEdit(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Estremi scala cursore"));
    setProperty("templateId", 5005);
    auto* grid = new QGridLayout(this);
    // Builds one row: label, edit, and up and down buttons that step that same edit. The edit's
    // change signal is routed to the max or min handler.
    auto addRow = [&](int row, const char* label, QLineEdit*& edit, bool isMax) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        edit = new QLineEdit(this);
        edit->setObjectName(isMax ? QStringLiteral("edit1501") : QStringLiteral("edit1496"));
        grid->addWidget(edit, row, 1);
        auto* up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        grid->addWidget(up, row, 2);
        grid->addWidget(down, row, 3);
        QLineEdit* e = edit;
        connect(up, &QToolButton::clicked, this, [this, e] { Step(e, 1); });
        connect(down, &QToolButton::clicked, this, [this, e] { Step(e, -1); });
        connect(edit, &QLineEdit::textChanged, this,
                isMax ? &CDlgSliEdit::OnChangeMax : &CDlgSliEdit::OnChangeMin);
    };
    addRow(0, "T. Max", m_maxEdit, true);
    addRow(1, "T. min", m_minEdit, false);
    m_best = new QPushButton(QString::fromStdString(theApp.LoadResString(792)), this);
    grid->addWidget(m_best, 2, 0, 1, 2);
    m_apply = new QToolButton(this);
    InitApplyButton();
    grid->addWidget(m_apply, 2, 2, 1, 2);
    connect(m_best, &QPushButton::clicked, this, &CDlgSliEdit::OnBestRange);
    connect(m_apply, &QToolButton::clicked, this, &CDlgSliEdit::OnApply);
    ShowValues();
}

void CDlgSliEdit::InitApplyButton() {
    m_apply->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_apply->setIconSize(QSize(32, 32));
    m_apply->setToolTip(QString::fromStdString(theApp.LoadResString(791)));
}

void CDlgSliEdit::OnChangeMax() {
    // Only the leading number of the text is kept.
    if (!m_showing)
        m_values.m_max = ParseLeadingDouble(m_maxEdit->text().toStdString());
}

void CDlgSliEdit::OnChangeMin() {
    if (!m_showing)
        m_values.m_min = ParseLeadingDouble(m_minEdit->text().toStdString());
}

// The model takes the new limits together with the image's own extremes, and the edits are
// refreshed from it.
void CDlgSliEdit::SetRange(double max, double min, double imgMax, double imgMin) {
    m_values.SetRange(max, min, imgMax, imgMin);
    ShowValues();
}

void CDlgSliEdit::ShowValues() {
    m_showing = true;
    m_maxEdit->setText(QString::fromStdString(m_values.MaxText()));
    m_minEdit->setText(QString::fromStdString(m_values.MinText()));
    m_showing = false;
}

// Truncates toward zero, then adds delta: "12.7" up gives "13", "-3.5" down gives "-4". The new
// text goes through textChanged into the model.
void CDlgSliEdit::Step(QLineEdit* edit, int delta) {
    const double v = ParseLeadingDouble(edit->text().toStdString());
    edit->setText(QString::number(static_cast<long long>(std::trunc(v)) + delta));
}

void CDlgSliEdit::OnBestRange() {
    m_values.BestRange();
    ShowValues();
}

void CDlgSliEdit::OnApply() {
    // Sends the model's values, which can differ from the edits' text if it does not start with a
    // number.
    theApp.SetPaletteBarRange(m_values.m_max, m_values.m_min);
}

void CDlgSliEdit::closeEvent(QCloseEvent* e) {
    theApp.RedrawActiveFrame();
    QDialog::closeEvent(e);
}
