/*
 * Shows a list cell's whole text as a tool tip when the style shortens it. A tool tip the model
 * supplies is used instead.
 */
#include "app/controls/CutTextTips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

bool CutTextTipDelegate::TextCut(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // A copy, because the option is const; initStyleOption fills in this index's text and font.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    if (o.text.isEmpty())
        return false;
    const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget);
    // The style keeps this margin on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
    // For example, a 120-pixel text in a 118-pixel rect with a margin of 3 counts as cut, because
    // 120 > 112.
    return o.fontMetrics.horizontalAdvance(o.text) > room.width() - 2 * margin;
}

bool CutTextTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A cell's own tool tip goes first.
    if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A full text hides any tip still showing from another cell.
    if (!TextCut(option, index)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the cell rect makes Qt hide the tip when the cursor leaves the cell.
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                       option.rect);
    return true;
}
