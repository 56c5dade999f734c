/*
 * Line edit whose colours are applied through its palette's Base and Text roles. It starts with
 * the palette's button colour behind black text.
 */
#include "app/controls/CColorEdit.h"

CColorEdit::CColorEdit(QWidget* parent) : QLineEdit(parent) {
    m_crBkColor = palette().color(QPalette::Button);
    ApplyColors();
}

void CColorEdit::SetBkColor(const QColor& color) {
    m_crBkColor = color;
    ApplyColors();
}

void CColorEdit::SetTextColor(const QColor& color) {
    m_crTextColor = color;
    ApplyColors();
}

void CColorEdit::ApplyColors() {
    QPalette p = palette();
    // Sets all three groups so the colours also hold when the field is unfocused or disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, m_crBkColor);
        p.setColor(group, QPalette::Text, m_crTextColor);
    }
    setPalette(p);
    update();
}
