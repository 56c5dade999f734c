#include "app/controls/CColorButton.h"

#include "app/controls/CMyColorDialog.h"

#include <QPainter>
#include <QStyleOptionButton>

CColorButton::CColorButton(int id, QWidget* parent) : QPushButton(parent), m_id(id) {
    setObjectName(QStringLiteral("ctl%1").arg(id));
    connect(this, &QPushButton::clicked, this, [this] { ChooseColor(); });
}

void CColorButton::SetColor(std::uint32_t colour) {
    m_colour = colour & 0xFFFFFF;
    update();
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
    QPainter p(this);
    const QRect r = rect().adjusted(5, 5, -6, -6);
    p.setPen(isEnabled() ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
    p.setBrush(isEnabled() ? QColor(int(m_colour & 0xFF), int(m_colour >> 8 & 0xFF),
                                    int(m_colour >> 16 & 0xFF))
                           : palette().color(QPalette::Button));
    p.drawRect(r);
}
