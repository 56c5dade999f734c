#include "view/DlgText.h"

DlgText::DlgText(QWidget* parent) : TextLabelDialog(true, true, parent) {
    setWindowTitle(QStringLiteral("Inserimento Testo"));
}

void DlgText::SetRecord(const tagCxTextInfo& record) {
    m_record = record;
    m_model.m_fields = TextLabelModel::FieldsOf(m_record);
}

void DlgText::StoreRecord() {
    TextLabelModel::StoreFields(m_model.m_fields, m_record);
}
