/*
 * Turns an editable combo box into a most-recently-used list, with the newest text at index 0 and
 * the typed text kept.
 */
#include "app/controls/CSmartComboBox.h"

CSmartComboBox::CSmartComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Enter adds nothing by itself; only AddToMRU fills the list.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(m_nMaxMRU);
}

int CSmartComboBox::AddToMRU(const QString& text) {
    if (text.isEmpty())
        return -1;
    // The edit text survives the list changes below.
    const QString edit = currentText();
    const int found = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        removeItem(found);
    // After a duplicate is removed, the list is full only when it held m_nMaxMRU entries, and then
    // the oldest, last entry goes.
    if (count() >= m_nMaxMRU)
        removeItem(count() - 1);
    insertItem(0, text);
    setEditText(edit);
    return 0;
}
