#pragma once

#include "app/core/BaseApp.h"

#include <QRect>
#include <QString>

// The browser's dialogs are laid out in the dialog units of their templates
// and take their texts from the string table.
namespace dialog_text {

// Dialog units to pixels of an 8-point font.
inline QRect Dlu(int x, int y, int w, int h) {
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

inline QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

} // namespace dialog_text
