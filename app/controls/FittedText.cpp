#include "app/controls/FittedText.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace {
constexpr const char* kFullText = "fittedFullText";
constexpr const char* kOwnTip = "fittedOwnTip";

void SetTip(QWidget* w, const QString& text, const QString& tip, bool cut) {
    w->setProperty(kFullText, text);
    w->setProperty(kOwnTip, tip);
    if (!cut)
        w->setToolTip(tip);
    else if (tip.isEmpty() || tip == text)
        w->setToolTip(text);
    else
        w->setToolTip(text + QLatin1Char('\n') + tip);
}

// What a button needs besides its text: indicator, spacing, margins.
int ButtonOverhead(const QAbstractButton* button, const QString& text) {
    const QFontMetrics fm(button->font());
    if (qobject_cast<const QPushButton*>(button)) {
        const QStyle* style = button->style();
        return 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                    style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    }
    // Check boxes and radio buttons: their size hint is the text and the rest.
    auto* probe = const_cast<QAbstractButton*>(button);
    const QString shown = probe->text();
    probe->setText(text);
    const int overhead = probe->sizeHint().width() - fm.horizontalAdvance(text);
    probe->setText(shown);
    return overhead;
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
    const QFontMetrics fm(label->font());
    const int room = LabelTextRoom(label);
    bool cut = false;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (fm.horizontalAdvance(line) <= room)
            continue;
        line = fm.elidedText(line, Qt::ElideRight, std::max(room, 0));
        cut = true;
    }
    label->setText(lines.join(QLatin1Char('\n')));
    SetTip(label, text, tip, cut);
}

void SetFittedText(QAbstractButton* button, const QString& text, const QString& tip) {
    const QFontMetrics fm(button->font());
    const int room = button->width() - ButtonOverhead(button, text);
    const bool cut = fm.horizontalAdvance(text) > room;
    button->setText(cut ? fm.elidedText(text, Qt::ElideRight, std::max(room, 0)) : text);
    SetTip(button, text, tip, cut);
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
