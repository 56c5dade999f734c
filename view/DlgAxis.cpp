/*
 * Builds the coordinate-system dialog's widgets and registers each one under its id, so
 * Control(id) finds it. Every edit of the length and every unit click calls Recompute. Recompute
 * passes the text and the pixels choice to m_data, enables OK from the model's answer and refills
 * the read-only log from the model's log. OnInitDialog sets the resource texts, selects metres and
 * loads the model's length text, then recomputes once. OK hands the unit choice to the model
 * before accepting.
 */
#include "view/DlgAxis.h"

#include "app/controls/EditText.h"
#include "app/core/BaseApp.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}
} // namespace

DlgAxis::DlgAxis(QWidget* parent) : ControlDialog(parent) {
    auto* grid = new QGridLayout(this);
    auto* lengthLabel = new QLabel(this);
    m_length = new QLineEdit(this);
    auto* unitLabel = new QLabel(this);
    m_metres = new QRadioButton(this);
    // Only the pixel choice has fixed text; the metres text comes from resources in OnInitDialog.
    m_pixels = new QRadioButton(QStringLiteral("pixel"), this);
    // The group makes the two radio buttons exclusive.
    auto* group = new QButtonGroup(this);
    group->addButton(m_metres);
    group->addButton(m_pixels);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    const int line = m_log->fontMetrics().lineSpacing();
    // Tall enough for four lines of text plus the frame on both sides and an 8-pixel margin.
    m_log->setFixedHeight(line * 4 + 2 * m_log->frameWidth() + 8);
    m_ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    m_ok->setDefault(true);

    grid->addWidget(lengthLabel, 0, 0);
    grid->addWidget(m_length, 0, 1);
    grid->addWidget(unitLabel, 1, 0);
    auto* units = new QHBoxLayout;
    units->addWidget(m_metres);
    units->addWidget(m_pixels);
    grid->addLayout(units, 1, 1);
    grid->addWidget(m_log, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Maps each dialog id to its widget, for Control(id).
    m_controls = {{IdLength, m_length},
                  {IdLog, m_log},
                  {IdMetres, m_metres},
                  {IdPixels, m_pixels},
                  {IdLengthLabel, lengthLabel},
                  {IdUnitLabel, unitLabel},
                  {IdOk, m_ok},
                  {IdCancel, cancel}};

    connect(m_length, &QLineEdit::textChanged, this, [this] { Recompute(); });
    connect(m_metres, &QRadioButton::clicked, this, [this] { Recompute(); });
    connect(m_pixels, &QRadioButton::clicked, this, [this] { Recompute(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgAxis::OnInitDialog() {
    // OK stays disabled until the Recompute at the end of this method decides on it.
    m_ok->setEnabled(false);
    setWindowTitle(Text(619));
    m_ok->setText(Text(200));
    static_cast<QPushButton*>(Control(IdCancel))->setText(Text(201));
    m_metres->setText(Text(616));
    static_cast<QLabel*>(Control(IdLengthLabel))->setText(Text(618));
    static_cast<QLabel*>(Control(IdUnitLabel))->setText(Text(617));
    // Metres at every opening, whatever the image had.
    m_metres->setChecked(true);
    {
        // Blocking the signal keeps this setText from running Recompute before the log is cleared;
        // the single Recompute below does that work once.
        const QSignalBlocker block(m_length);
        m_length->setText(QString::fromStdString(m_data.LengthText()));
    }
    m_log->clear();
    Recompute();
}

void DlgAxis::Recompute() {
    m_ok->setEnabled(m_data.Recompute(m_length->text().toStdString(), m_pixels->isChecked()));
    m_log->clear();
    const QString log = QString::fromStdString(m_data.Log());
    // The model separates log lines with CR LF; empty pieces are skipped, so no blank lines are
    // appended.
    for (const QString& line : log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        AppendEditText(m_log, "%s", line.toUtf8().constData());
}

void DlgAxis::OnOK() {
    // The model is told whether pixels was chosen before the dialog closes as Accepted.
    m_data.Accept(m_pixels->isChecked());
    accept();
}
