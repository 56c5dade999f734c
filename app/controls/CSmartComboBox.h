#pragma once

#include <QComboBox>

// The drawing-scale box of the main toolbar: an editable list that keeps the
// last texts used on top, at most m_nMaxMRU of them.
class CSmartComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CSmartComboBox(QWidget* parent = nullptr);

    // Puts the text on top (moving it when listed, dropping the last entry when
    // full); the index it got, -1 for an empty text.
    int AddToMRU(const QString& text);

    int m_nMaxMRU = 10;
};
