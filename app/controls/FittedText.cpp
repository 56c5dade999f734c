/*
 * Keeps each widget's whole text in a dynamic property and shows either that text or a form of it
 * shortened in the middle. SetFittedText only sets and records the text. SetRunTimeText and
 * SetRunTimeItems mark a label or box once, stop it asking for width, and install a filter that
 * shortens the text again on every resize or font change. Labels keep their whole text and folder
 * in properties. Combo entries keep theirs under a private item-data role, and the tool-tip role
 * holds the whole text only when the entry is shortened. FittedFullText and RunTimeItemText read
 * these whole texts back.
 */
#include "app/controls/FittedText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {
// kRunTime marks a widget already set up, so its size policy and event filter are applied only on
// the first call.
constexpr const char* kFullText = "fittedFullText";
constexpr const char* kRunTime = "orxRunTimeText";
constexpr const char* kRunTimeFolder = "orxRunTimeFolder";

// Stores text under kFullText so that FittedFullText returns it exactly as given, whatever the
// widget shows later.
void SetTip(QWidget* w, const QString& text, const QString& tip) {
    w->setProperty(kFullText, text);
    w->setToolTip(tip);
}
} // namespace

int LabelTextRoom(const QLabel* label) {
    // A negative indent means none was set on the label.
    int indent = label->indent();
    // A framed label without an indent of its own indents by half an "x".
    if (indent < 0)
        indent = label->frameWidth() > 0
                     ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    // Example: contents 200 px wide, margin 2, a framed label with no indent and an 'x' 8 px wide,
    // so indent 4 and room 200 - 4 - 4 = 192.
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
// A line too long for room: its folder shortened in the middle where that
// is enough, else the line in its middle.
QString ShortenLine(const QString& line, const QString& folder, const QFontMetrics& fm, int room) {
    // Uses the last occurrence of folder; an empty folder, or one not found, goes straight to
    // eliding the whole line.
    const qsizetype at = folder.isEmpty() ? -1 : line.lastIndexOf(folder);
    if (at >= 0) {
        const QString head = line.left(at), tail = line.mid(at + folder.size());
        // left is the width the folder may take once head and tail are shown whole.
        const int left = room - fm.horizontalAdvance(head) - fm.horizontalAdvance(tail);
        // Example: room 300, head 120 px, tail 100 px gives left 80, so the folder is elided to 80
        // px. If not even an ellipsis fits, the whole line is elided instead.
        if (left >= fm.horizontalAdvance(QChar(0x2026)))
            return head + fm.elidedText(folder, Qt::ElideMiddle, left) + tail;
    }
    return fm.elidedText(line, Qt::ElideMiddle, room);
}

// Shows the label's whole text, or as much as its width holds.
void Elide(QLabel* label) {
    // Starts each time from the whole text, so narrowing and then widening the label brings back
    // the full text.
    const QString full = label->property(kFullText).toString();
    const QString folder = label->property(kRunTimeFolder).toString();
    const int room = LabelTextRoom(label);
    const QFontMetrics fm = label->fontMetrics();
    // Each line is measured and shortened on its own; a line that fits stays whole.
    QStringList lines = full.split(QLatin1Char('\n'));
    bool cut = false;
    // Not placed yet: its first resize shortens it.
    if (room > 0)
        for (QString& line : lines)
            if (fm.horizontalAdvance(line) > room) {
                line = ShortenLine(line, folder, fm, room);
                cut = true;
            }
    // The tool tip holds the whole text only when something was cut and is cleared otherwise,
    // which replaces any tip set before.
    label->setText(lines.join(QLatin1Char('\n')));
    label->setToolTip(cut ? full : QString());
}

// Shortens the label's text again when its width changes.
class ElideOnResize : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets the label handle the event too. The filter is installed only on labels,
    // which is what makes the cast hold.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            Elide(static_cast<QLabel*>(o));
        return false;
    }
};
} // namespace

void SetRunTimeText(QLabel* label, const QString& text, const QString& folder) {
    if (!label->property(kRunTime).toBool()) {
        label->setProperty(kRunTime, true);
        // In a layout too the text asks for no room of its own.
        QSizePolicy policy = label->sizePolicy();
        // With an Ignored horizontal policy the layout does not size the label from its text, so a
        // long text never widens the window.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        label->setSizePolicy(policy);
        // The filter is parented to the label and is destroyed with it.
        label->installEventFilter(new ElideOnResize(label));
    }
    label->setProperty(kFullText, text);
    label->setProperty(kRunTimeFolder, folder);
    // Before placement the room is 0, so the text stays whole until the first resize shortens it.
    Elide(label);
}

namespace {
// Where a run-time entry keeps its whole text.
constexpr int kWholeRole = Qt::UserRole + 1000;

// This is the width of the style's edit-field area, the part that shows the current entry without
// the arrow.
int ComboTextRoom(const QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

// The box's tool tip is the whole text of the entry it shows, when shortened.
void UpdateItemTip(QComboBox* combo) {
    // currentIndex is -1 in an empty box, which gives no tip.
    const int at = combo->currentIndex();
    const QString tip = at >= 0 ? combo->itemData(at, Qt::ToolTipRole).toString() : QString();
    // The value is compared first because this runs on every paint event.
    if (combo->toolTip() != tip)
        combo->setToolTip(tip);
}

void ElideItems(QComboBox* combo) {
    const int room = ComboTextRoom(combo);
    const QFontMetrics fm = combo->fontMetrics();
    for (int i = 0; i < combo->count(); ++i) {
        // Each pass starts from the whole text, so repeated resizes never shorten an already
        // shortened entry.
        const QString whole = combo->itemData(i, kWholeRole).toString();
        const bool cut = room > 0 && fm.horizontalAdvance(whole) > room;
        combo->setItemText(i, cut ? fm.elidedText(whole, Qt::ElideMiddle, room) : whole);
        // An empty ToolTipRole marks an entry shown whole; UpdateItemTip then gives the box no tip
        // for it.
        combo->setItemData(i, cut ? whole : QString(), Qt::ToolTipRole);
    }
    UpdateItemTip(combo);
}

class ElideItemsOnResize : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::FontChange)
            ElideItems(static_cast<QComboBox*>(o));
        // The choice may change with its signals blocked: the tip follows it
        // before it is shown.
        else if (e->type() == QEvent::Paint || e->type() == QEvent::ToolTip)
            UpdateItemTip(static_cast<QComboBox*>(o));
        return false;
    }
};
} // namespace

void SetRunTimeItems(QComboBox* combo, const QStringList& items) {
    if (!combo->property(kRunTime).toBool()) {
        combo->setProperty(kRunTime, true);
        // With a minimum contents length of 1, the box's size hint comes from one character, not
        // from its longest entry.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(1);
        combo->installEventFilter(new ElideItemsOnResize(combo));
        // Keeps the tip in step with choices made while signals are enabled.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [combo] { UpdateItemTip(combo); });
    }
    // Blocks the signals that clear and addItem would send for each entry; ElideItems sets the tip
    // once at the end.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const QString& item : items) {
        combo->addItem(item);
        // count() - 1 is the entry just added; its whole text is saved before any shortening.
        combo->setItemData(combo->count() - 1, item, kWholeRole);
    }
    ElideItems(combo);
}

QString RunTimeItemText(const QComboBox* combo, int index) {
    // Entries not added through SetRunTimeItems have no whole-text data, so their shown text is
    // returned.
    const QVariant whole = combo->itemData(index, kWholeRole);
    return whole.isValid() ? whole.toString() : combo->itemText(index);
}

// Compares whole texts, so an entry is found even while it is shown shortened; the first match
// wins.
int FindRunTimeItem(const QComboBox* combo, const QString& text, Qt::CaseSensitivity cs) {
    for (int i = 0; i < combo->count(); ++i)
        if (RunTimeItemText(combo, i).compare(text, cs) == 0)
            return i;
    return -1;
}

bool ShowsRunTimeText(const QWidget* widget) {
    return widget->property(kRunTime).toBool();
}

QString FittedFullText(const QWidget* widget) {
    // Set by SetFittedText or SetRunTimeText. Without it, a label's or button's current text is
    // used, and any other widget gives an empty string.
    const QVariant full = widget->property(kFullText);
    if (full.isValid())
        return full.toString();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}
