#include "app/controls/FittedText.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>

namespace {
constexpr const char* kFullText = "fittedFullText";
constexpr const char* kRunTime = "orxRunTimeText";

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

namespace {
// Shows the label's whole text, or as much as its width holds.
void Elide(QLabel* label) {
    const QString full = label->property(kFullText).toString();
    const int room = LabelTextRoom(label);
    const QFontMetrics fm = label->fontMetrics();
    QStringList lines = full.split(QLatin1Char('\n'));
    bool cut = false;
    // Not placed yet: its first resize shortens it.
    if (room > 0)
        for (QString& line : lines)
            if (fm.horizontalAdvance(line) > room) {
                line = fm.elidedText(line, Qt::ElideMiddle, room);
                cut = true;
            }
    label->setText(lines.join(QLatin1Char('\n')));
    label->setToolTip(cut ? full : QString());
}

// Shortens the label's text again when its width changes.
class ElideOnResize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            Elide(static_cast<QLabel*>(o));
        return false;
    }
};
} // namespace

void SetRunTimeText(QLabel* label, const QString& text) {
    if (!label->property(kRunTime).toBool()) {
        label->setProperty(kRunTime, true);
        // In a layout too the text asks for no room of its own.
        QSizePolicy policy = label->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
        label->installEventFilter(new ElideOnResize(label));
    }
    label->setProperty(kFullText, text);
    Elide(label);
}

bool ShowsRunTimeText(const QWidget* widget) {
    return widget->property(kRunTime).toBool();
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
