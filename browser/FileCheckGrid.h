#pragma once

#include "browser/DialogText.h"

#include "app/controls/CGridCtrl.h"

#include <QHeaderView>

// The file grids of the browser's dialogs: a header row "N.", a check box
// column and "File name"; only the check boxes can be changed.
inline void ResetFileCheckGrid(CGridCtrl& grid, int rows) {
    grid.SetRowCount(1);
    grid.SetRowCount(rows);
    grid.SetColumnCount(3);
    for (int r = 1; r < rows; ++r) {
        grid.SetCellType(r, 1, CGridCtrl::CellType::Check);
        grid.SetItemReadOnly(r, 0, true);
        grid.SetItemReadOnly(r, 2, true);
    }
    grid.SetHeaderText(0, dialog_text::Text(143));
    grid.SetHeaderText(1, QString());
    grid.SetHeaderText(2, dialog_text::Text(133));
    grid.SetColumnWidth(0, 30);
    grid.SetColumnWidth(1, 24);
    grid.SetColumnWidth(2, 180);
    grid.horizontalHeader()->setStretchLastSection(true);
}
