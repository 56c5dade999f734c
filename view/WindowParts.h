#pragma once

#include <QString>

#include <array>
#include <span>

class QLabel;
class QToolButton;
class QWidget;

// Parts the small image windows share.
namespace windowparts {

struct ButtonSpec {
    int icon;
    QString tip; // empty: none
};
// Buttons 2330, 2331, 2332 down a column starting at (x, y), size pixels
// square, step pixels apart.
std::array<QToolButton*, 3> ButtonColumn(QWidget* parent, const std::array<ButtonSpec, 3>& specs,
                                         int x, int y, int size, int step);
// Status panes in a row across bar, the first taking the spare width.
void PaneRow(QWidget* bar, std::span<QLabel*> panes);

} // namespace windowparts
