#pragma once

#include <QTableWidget>

#include <cstdint>

// A grid of text, check and colour cells with one fixed header row and one
// fixed first column. Rows and columns are counted as the grid shows them:
// row 0 is the header, column 0 the fixed column (a click there selects the
// row). A colour cell draws a swatch; a click inside the swatch opens the
// colour dialog. Colours are 0x00BBGGRR.
class CGridCtrl : public QTableWidget {
    Q_OBJECT
public:
    enum class CellType { Text, Check, Colour };
    // A rectangle of cells; all -1 when nothing is selected.
    struct CellRange {
        int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
        bool IsValid() const {
            return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol;
        }
        int Columns() const { return IsValid() ? maxCol - minCol + 1 : 0; }
        bool operator==(const CellRange&) const = default;
    };

    explicit CGridCtrl(QWidget* parent = nullptr);

    // Counts include the header row.
    void SetRowCount(int rows);
    int GetRowCount() const { return rowCount() + 1; }
    void SetColumnCount(int columns);
    int GetColumnCount() const { return columnCount(); }
    void SetHeaderText(int col, const QString& text);
    void SetColumnWidth(int col, int pixels);
    void DeleteRow(int row);

    void SetCellType(int row, int col, CellType type);
    CellType GetCellType(int row, int col) const;
    void SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    void SetCheck(int row, int col, bool checked);
    bool GetCheck(int row, int col) const;
    void SetCellColour(int row, int col, std::uint32_t colour);
    std::uint32_t GetCellColour(int row, int col) const;
    void SetItemReadOnly(int row, int col, bool readOnly);
    bool IsItemReadOnly(int row, int col) const;
    void SetItemBackground(int row, int col, std::uint32_t colour);
    // Background of cells made from now on.
    void SetDefaultBackground(std::uint32_t colour) { m_background = colour; }

    CellRange GetSelectedCellRange() const;
    bool IsCellSelected(int row, int col) const;
    // Selects the cells of a range (rows and columns as the grid counts them).
    void SetSelectedRange(const CellRange& range);
    // Makes a cell the current one, selected and scrolled into view.
    void SetFocusCell(int row, int col);

    // The swatch of a colour cell drawn in rect.
    QRect SwatchRect(const QRect& cell) const;
    // A click at pos (viewport coordinates) on a cell, handled as a mouse click would be.
    void ClickCell(int row, int col, QPoint pos);

signals:
    // A click on a data cell, after the cell handled it (check toggled, colour chosen).
    void gridClicked(int row, int col);
    // An edit of a cell's text ended.
    void editEnded(int row, int col);
    void selectionRangeChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QTableWidgetItem* Item(int row, int col) const;
    QTableWidgetItem* MakeItem(int row, int col);
    void OnClicked(int row, int col);

    std::uint32_t m_background = 0xFFFFFF;
    QPoint m_lastRelease{-1, -1};
};
