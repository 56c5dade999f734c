/*
 * Keeps a mosaic layout as a list of placed cells, plus a cursor on the next cell and the
 * directions it moves in. AddFile appends at the cursor, and Advance moves it by the order.
 * RemoveLast pops the last cell; it either reverses that move with StepBack or, on a full grid,
 * jumps to the freed cell and rebuilds the directions with RestoreStepsFor. Every clamp keeps the
 * cursor inside the grid, which is why a full grid keeps placing files on taken cells. Changing
 * columns, rows or order clears the cells and the cursor.
 */
#include "app/core/MatrixFile.h"

#include <utility>

namespace {

// Orders whose first cell is in the top row; the others start at the bottom.
bool StartsAtTop(int order) {
    return order == MATRIX_ROWS_FROM_LAST || order == MATRIX_ROWS_FROM_LAST_SNAKE ||
           order == MATRIX_COLS_FROM_LAST || order == MATRIX_COLS_FROM_LAST_SNAKE;
}

bool IsKnownOrder(int order) {
    // Relies on the eight orders being numbered 0 to 7 without gaps.
    return order >= MATRIX_ROWS_FROM_LAST && order <= MATRIX_COLS_FROM_FIRST_SNAKE;
}

} // namespace

MatrixFile::MatrixFile() {
    Clear();
}

MatrixFile::~MatrixFile() {
    Clear();
}

void MatrixFile::SetCol(int n) {
    m_Col = n;
    Clear();
}

void MatrixFile::SetLine(int n) {
    m_Line = n;
    Clear();
}

void MatrixFile::SetType(int order) {
    m_type = order;
    Clear();
}

// A 3 by 2 grid is full from its sixth cell on; a grid with a zero or negative size is never full.
bool MatrixFile::IsFull() const {
    // The settings are unchecked, so the product is taken wide.
    return IsValid() && static_cast<long long>(GetCount()) >=
                            static_cast<long long>(m_Col) * static_cast<long long>(m_Line);
}

void MatrixFile::Clear() {
    ResetCursor();
    m_cells.clear();
}

void MatrixFile::ResetCursor() {
    // An unknown order leaves the cursor and steps as they were.
    if (!IsKnownOrder(m_type))
        return;
    m_curCol = 0;
    m_stepCol = 1;
    if (StartsAtTop(m_type)) {
        m_curLine = m_Line - 1;
        m_stepLine = -1;
    } else {
        m_curLine = 0;
        m_stepLine = 1;
    }
}

void MatrixFile::AddCell(std::string file, int col, int line) {
    m_cells.push_back({col, line, std::move(file)});
}

void MatrixFile::AddFile(std::string file) {
    m_cells.push_back({m_curCol, m_curLine, std::move(file)});
    Advance();
}

void MatrixFile::RemoveLast() {
    if (m_cells.empty())
        return;
    // Before the grid is full, each Advance moved exactly one cell, so StepBack undoes it.
    if (!IsFull()) {
        m_cells.pop_back();
        StepBack();
        return;
    }
    // Past the last cell the advance was pulled back by the clamps and can
    // no longer be undone step by step: go to the freed cell and take the
    // steps with which the order reaches it.
    const MatrixCell cell = m_cells.back();
    // Example with 3 columns by 2 rows in MATRIX_ROWS_FROM_FIRST: the sixth file takes (2,1).
    // Advancing wraps to column 0 and clamps the line at 1, leaving the cursor on the taken cell
    // (0,1). From there StepBack would reach (2,0) rather than (2,1).
    m_cells.pop_back();
    m_curCol = cell.col;
    m_curLine = cell.line;
    RestoreStepsFor(cell);
}

void MatrixFile::RestoreStepsFor(const MatrixCell& cell) {
    if (!IsKnownOrder(m_type))
        return;
    // Start direction of the line: -1 for orders that start at the top, 1 for those that start at
    // the bottom.
    const int startLine = StartsAtTop(m_type) ? -1 : 1;
    switch (m_type) {
    case MATRIX_ROWS_FROM_LAST_SNAKE:
    case MATRIX_ROWS_FROM_FIRST_SNAKE: {
        // Rows counted in filling sequence from the start row: the 1st, 3rd
        // ... run left to right.
        const int k = startLine < 0 ? m_Line - 1 - cell.line : cell.line;
        m_stepLine = startLine;
        m_stepCol = k % 2 == 0 ? 1 : -1;
        break;
    }
    case MATRIX_COLS_FROM_LAST_SNAKE:
    case MATRIX_COLS_FROM_FIRST_SNAKE:
        m_stepCol = 1;
        // Columns always advance left to right; column 0 runs in the start direction, and each odd
        // column runs the other way.
        m_stepLine = cell.col % 2 == 0 ? startLine : -startLine;
        break;
    default:
        m_stepCol = 1;
        m_stepLine = startLine;
        break;
    }
}

bool MatrixFile::GetCell(int i, int& col, int& line, std::string& file) const {
    // An index out of range clears the outputs as well as returning false.
    if (i < 0 || i >= GetCount()) {
        col = 0;
        line = 0;
        file.clear();
        return false;
    }
    const MatrixCell& cell = m_cells[static_cast<size_t>(i)];
    col = cell.col;
    line = cell.line;
    file = cell.file;
    return true;
}

bool MatrixFile::GetFileAt(int col, int line, std::string& file) const {
    // A linear search that returns the first match, so on a layout filled past full a position
    // reads as its earliest file.
    for (const MatrixCell& cell : m_cells) {
        if (cell.col == col && cell.line == line) {
            file = cell.file;
            return true;
        }
    }
    file.clear();
    return false;
}

void MatrixFile::ClampCol() {
    if (m_curCol < 0)
        m_curCol = 0;
    else if (m_curCol >= m_Col)
        m_curCol = m_Col - 1;
}

void MatrixFile::ClampLine() {
    if (m_curLine < 0)
        m_curLine = 0;
    else if (m_curLine >= m_Line)
        m_curLine = m_Line - 1;
}

void MatrixFile::StepCol() {
    m_curCol += m_stepCol;
    ClampCol();
}

void MatrixFile::StepLine() {
    m_curLine += m_stepLine;
    ClampLine();
}

void MatrixFile::StepBackCol() {
    m_curCol -= m_stepCol;
    ClampCol();
}

void MatrixFile::StepBackLine() {
    m_curLine -= m_stepLine;
    ClampLine();
}

void MatrixFile::Advance() {
    switch (m_type) {
    case MATRIX_ROWS_FROM_LAST:
    case MATRIX_ROWS_FROM_FIRST:
        m_curCol += m_stepCol;
        // At the right edge the cursor returns to column 0 of the next row. On the last row,
        // StepLine's clamp keeps the line, so the cursor lands on a taken cell.
        if (m_curCol >= m_Col) {
            m_curCol = 0;
            StepLine();
        }
        ClampCol();
        break;
    case MATRIX_ROWS_FROM_LAST_SNAKE:
    case MATRIX_ROWS_FROM_FIRST_SNAKE:
        m_curCol += m_stepCol;
        // Passing an edge turns the direction and moves one row; ClampCol pulls the column back,
        // so in 3 columns column 3 becomes 2 and the next row starts in the edge column just
        // filled.
        if (m_curCol >= m_Col) {
            m_stepCol = -1;
            StepLine();
        } else if (m_curCol < 0) {
            m_stepCol = 1;
            StepLine();
        }
        ClampCol();
        break;
    case MATRIX_COLS_FROM_LAST:
    case MATRIX_COLS_FROM_FIRST:
        m_curLine += m_stepLine;
        // Running off one edge restarts the column at the opposite edge, one column to the right,
        // since columns always step by 1.
        if (m_curLine < 0) {
            m_curLine = m_Line - 1;
            StepCol();
        } else if (m_curLine >= m_Line) {
            m_curLine = 0;
            StepCol();
        }
        ClampLine();
        break;
    case MATRIX_COLS_FROM_LAST_SNAKE:
    case MATRIX_COLS_FROM_FIRST_SNAKE:
        m_curLine += m_stepLine;
        // At either edge the line direction flips and the cursor moves one column; ClampLine then
        // returns it to the edge row.
        if (m_curLine < 0 || m_curLine >= m_Line) {
            m_stepLine = -m_stepLine;
            StepCol();
        }
        ClampLine();
        break;
    default:
        break; // an unknown order places every file on the same cell
    }
}

void MatrixFile::StepBack() {
    switch (m_type) {
    case MATRIX_ROWS_FROM_LAST:
    case MATRIX_ROWS_FROM_FIRST:
        // Mirrors Advance: crossing the left edge goes to the last column of the previous row.
        m_curCol -= m_stepCol;
        if (m_curCol < 0) {
            m_curCol = m_Col - 1;
            StepBackLine();
        } else if (m_curCol >= m_Col) {
            m_curCol = 0;
            StepBackLine();
        }
        ClampCol();
        break;
    case MATRIX_ROWS_FROM_LAST_SNAKE:
    case MATRIX_ROWS_FROM_FIRST_SNAKE:
        m_curCol -= m_stepCol;
        // When the undone step crosses an edge, the direction flips back and the cursor returns a
        // row. The clamp then puts it on the edge column the last file took.
        if (m_curCol < 0 || m_curCol >= m_Col) {
            m_stepCol = -m_stepCol;
            StepBackLine();
        }
        ClampCol();
        break;
    case MATRIX_COLS_FROM_LAST:
    case MATRIX_COLS_FROM_FIRST:
        // Mirrors Advance for columns: crossing an edge wraps the line to the other edge and goes
        // back one column.
        m_curLine -= m_stepLine;
        if (m_curLine < 0) {
            m_curLine = m_Line - 1;
            StepBackCol();
        } else if (m_curLine >= m_Line) {
            m_curLine = 0;
            StepBackCol();
        }
        ClampLine();
        break;
    case MATRIX_COLS_FROM_LAST_SNAKE:
    case MATRIX_COLS_FROM_FIRST_SNAKE:
        m_curLine -= m_stepLine;
        if (m_curLine < 0 || m_curLine >= m_Line) {
            m_stepLine = -m_stepLine;
            StepBackCol();
        }
        ClampLine();
        break;
    default:
        break;
    }
}
