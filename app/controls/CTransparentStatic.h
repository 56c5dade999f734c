#pragma once

#include <QLabel>

// A label drawn over its parent's background; a new text repaints the parent
// under it so no trace of the old text stays.
class CTransparentStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    void SetWindowText(const QString& text);
};
