/*
 * Implements a push button that shows a 0x00BBGGRR colour and changes it through the colour
 * dialog. With a label, UpdateSwatch turns the colour into a small framed icon beside the text,
 * and it is rerun whenever the colour or the text changes. Without a label, paintEvent draws the
 * colour as a rectangle over the button face. A click runs ChooseColor, which stores the picked
 * colour and emits colourPicked with the button's id.
 */
#include "app/controls/CColorButton.h"

#include "app/controls/CMyColorDialog.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <QStyleOptionButton>
#include <algorithm>

CColorButton::CColorButton(int id, QWidget* parent) : QPushButton(parent), m_id(id) {
    setObjectName(QStringLiteral("ctl%1").arg(id));
    connect(this, &QPushButton::clicked, this, [this] { ChooseColor(); });
}

void CColorButton::SetColor(std::uint32_t colour) {
    // Keeps only the low 24 bits, so 0xFF123456 is stored as 0x123456.
    m_colour = colour & 0xFFFFFF;
    UpdateSwatch();
    update();
}

void CColorButton::SetLabel(const QString& text) {
    setText(text);
    UpdateSwatch();
}

void CColorButton::UpdateSwatch() {
    if (text().isEmpty()) {
        setIcon({});
        return;
    }
    // A framed square of the colour before the text.
    const int side = std::max(8, fontMetrics().height() - 2);
    QPixmap swatch(side, side);
    swatch.fill(
        QColor(int(m_colour & 0xFF), int(m_colour >> 8 & 0xFF), int(m_colour >> 16 & 0xFF)));
    QPainter p(&swatch);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(0, 0, side - 1, side - 1);
    p.end();
    setIconSize(swatch.size());
    setIcon(QIcon(swatch));
}

bool CColorButton::ChooseColor() {
    CMyColorDialog dlg(m_colour, 0, window());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    SetColor(dlg.GetColor());
    emit colourPicked(m_colour, m_id);
    return true;
}

void CColorButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
    if (!text().isEmpty())
        return;
    QPainter p(this);
    const QRect r = rect().adjusted(5, 5, -6, -6);
    p.setPen(isEnabled() ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
    p.setBrush(isEnabled() ? QColor(int(m_colour & 0xFF), int(m_colour >> 8 & 0xFF),
                                    int(m_colour >> 16 & 0xFF))
                           : palette().color(QPalette::Button));
    p.drawRect(r);
}
