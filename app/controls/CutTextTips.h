#pragma once

#include <QStyledItemDelegate>

// The item painter of the program's lists and grids: a text shortened to fit
// its cell (a long file name, with "…") shows whole in the cell's tool tip,
// so that two names alike at their start can be told apart.
class CutTextTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the cell's text is shortened to fit, as the style draws it.
    bool TextCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
