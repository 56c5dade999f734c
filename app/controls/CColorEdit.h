#pragma once

#include <QColor>
#include <QLineEdit>

// An edit field with its own background and text colours.
class CColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CColorEdit(QWidget* parent = nullptr);

    void SetBkColor(const QColor& color);
    void SetTextColor(const QColor& color);
    QColor BkColor() const { return m_crBkColor; }
    QColor TextColor() const { return m_crTextColor; }

private:
    void ApplyColors();

    QColor m_crBkColor;
    QColor m_crTextColor = Qt::black;
};
