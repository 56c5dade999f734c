#pragma once

#include <string>
#include <vector>

// One placed file of a mosaic layout. Rows count from the bottom, as the
// rows of the imaging library's pictures do: line 0 is the bottom row.
struct MatrixCell {
    int col = 0;
    int line = 0;
    std::string file;
};

// Fill orders of a layout: rows or columns, starting in the top or the
// bottom row, each either returning to the same edge or turning back.
enum MatrixOrder {
    MATRIX_ROWS_FROM_LAST = 0,
    MATRIX_ROWS_FROM_LAST_SNAKE = 1,
    MATRIX_ROWS_FROM_FIRST = 2,
    MATRIX_ROWS_FROM_FIRST_SNAKE = 3,
    MATRIX_COLS_FROM_LAST = 4,
    MATRIX_COLS_FROM_LAST_SNAKE = 5,
    MATRIX_COLS_FROM_FIRST = 6,
    MATRIX_COLS_FROM_FIRST_SNAKE = 7,
};

// Layout of a planned mosaic: m_Col columns by m_Line rows filled file after
// file in one of eight orders, with a cursor on the cell the next file takes.
// It holds paths and cell positions only, no pictures. Cells need not be
// unique: once the grid is full the cursor stays on its last cell and
// further files land on taken positions (readers take the first one).
class MatrixFile {
public:
    MatrixFile();
    virtual ~MatrixFile();

    // Each setting is stored unchecked and empties the layout.
    void SetCol(int n);
    void SetLine(int n);
    void SetType(int order);
    int GetCol() const { return m_Col; }
    int GetLine() const { return m_Line; }
    int GetType() const { return m_type; }
    int GetCount() const { return static_cast<int>(m_cells.size()); }
    bool IsShowIR() const { return m_showIR; }
    void SetShowIR(bool show) { m_showIR = show; }

    bool IsValid() const { return m_Line > 0 && m_Col > 0; }
    bool IsFull() const;

    // Removes every cell and puts the cursor on the order's start cell.
    void Clear();
    void ResetCursor();

    // Appends a cell without moving the cursor: copies a finished layout.
    void AddCell(std::string file, int col, int line);
    // Places a file at the cursor and advances it; a full layout still takes it.
    void AddFile(std::string file);
    // Takes the last placed file away and puts the cursor back on its cell.
    void RemoveLast();

    bool GetCell(int i, int& col, int& line, std::string& file) const;
    bool GetFileAt(int col, int line, std::string& file) const;

    int GetCurCol() const { return m_curCol; }
    int GetCurLine() const { return m_curLine; }
    int GetStepCol() const { return m_stepCol; }
    int GetStepLine() const { return m_stepLine; }

    void ClampCol();
    void ClampLine();
    void StepCol();
    void StepLine();
    void StepBackCol();
    void StepBackLine();

private:
    void Advance();
    void StepBack();
    void RestoreStepsFor(const MatrixCell& cell);

    int m_curCol = 0;
    int m_curLine = 0;
    int m_stepCol = 1;
    int m_stepLine = -1;
    bool m_showIR = true;
    int m_type = 0;
    int m_Col = 0;
    int m_Line = 0;
    std::vector<MatrixCell> m_cells;
};
