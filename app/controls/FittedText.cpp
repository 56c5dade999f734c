#include "app/controls/FittedText.h"

#include <QAbstractButton>
#include <QLabel>

namespace {
constexpr const char* kFullText = "fittedFullText";

void SetTip(QWidget* w, const QString& text, const QString& tip) {
    w->setProperty(kFullText, text);
    w->setToolTip(tip);
}
} // namespace

int LabelTextRoom(const QLabel* label) {
    int indent = label->indent();
    // A framed label without an indent of its own indents by half an "x".
    if (indent < 0)
        indent = label->frameWidth() > 0
                     ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

void SetFittedText(QLabel* label, const QString& text, const QString& tip) {
    label->setText(text);
    SetTip(label, text, tip);
}

void SetFittedText(QAbstractButton* button, const QString& text, const QString& tip) {
    button->setText(text);
    SetTip(button, text, tip);
}

QString FittedFullText(const QWidget* widget) {
    const QVariant full = widget->property(kFullText);
    if (full.isValid())
        return full.toString();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}
