/*
 * Copies a ROI_TEXT into the label dialog's model fields and writes them back into that copy on
 * store.
 */
#include "view/DlgROIText.h"

DlgROIText::DlgROIText(QWidget* parent) : TextLabelDialog(false, false, parent) {
    setWindowTitle(QStringLiteral("Visualizzazione Testo"));
}

void DlgROIText::SetRecord(const ROI_TEXT& record) {
    m_record = record;
    m_model.m_fields = TextLabelModel::FieldsOf(m_record);
}

void DlgROIText::StoreRecord() {
    TextLabelModel::StoreFields(m_model.m_fields, m_record);
}
