/*
 * Sets icons on the OK button and both colour buttons, and moves a tagCxTextInfo record into and
 * out of the model's fields.
 */
#include "view/DlgText.h"

#include <QAbstractButton>
#include <QIcon>

DlgText::DlgText(QWidget* parent) : TextLabelDialog(true, true, parent) {
    setWindowTitle(QStringLiteral("Inserimento Testo"));
    // Image buttons here, unlike the ROI label's plain ones.
    for (auto [id, icon] : {std::pair{IdOk, 2150}, {IdTextColour, 2154}, {IdBackColour, 2154}}) {
        // Each id must name an existing button, because the cast result is dereferenced directly.
        auto* b = qobject_cast<QAbstractButton*>(Control(id));
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
        b->setIconSize(QSize(16, 16));
        // The icon number is also stored on the button as the property "iconId".
        b->setProperty("iconId", icon);
    }
}

void DlgText::SetRecord(const tagCxTextInfo& record) {
    m_record = record;
    m_model.m_fields = TextLabelModel::FieldsOf(m_record);
}

void DlgText::StoreRecord() {
    TextLabelModel::StoreFields(m_model.m_fields, m_record);
}
