/*
 * Builds the widgets the small image windows share: a column of three icon buttons placed at fixed
 * positions, and a row of status labels in a horizontal layout. Each widget is created with the
 * given parent, so Qt deletes it with that parent. ButtonColumn returns its buttons, and PaneRow
 * writes its labels into the caller's span.
 */
#include "view/WindowParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace windowparts {

std::array<QToolButton*, 3> ButtonColumn(QWidget* parent, const std::array<ButtonSpec, 3>& specs,
                                         int x, int y, int size, int step) {
    std::array<QToolButton*, 3> buttons{};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(parent);
        // The names run button2330 to button2332 in spec order.
        b->setObjectName(QStringLiteral("button%1").arg(2330 + i));
        const ButtonSpec& spec = specs[std::size_t(i)];
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(spec.icon)));
        // The icon is 6 pixels smaller than the button, leaving a 3-pixel margin on each side.
        b->setIconSize(QSize(size - 6, size - 6));
        if (!spec.tip.isEmpty()) {
            b->setToolTip(spec.tip);
            b->setAccessibleName(spec.tip);
        }
        b->setProperty("iconId", spec.icon);
        b->setGeometry(x, y + step * i, size, size);
        buttons[std::size_t(i)] = b;
    }
    return buttons;
}

void PaneRow(QWidget* bar, std::span<QLabel*> panes) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    for (std::size_t i = 0; i < panes.size(); ++i) {
        panes[i] = new QLabel(bar);
        // Only the first pane gets stretch 1, so it alone takes the spare width.
        row->addWidget(panes[i], i == 0 ? 1 : 0);
    }
}

} // namespace windowparts
