#pragma once

#include <string>
#include <vector>

// Layout of a planned mosaic: m_Col columns by m_Line rows filled in one of
// eight orders. Only the settings and the cell list live here for now; the
// placing cursor comes with the mosaic tools.
struct MatrixCell {
    std::string file;
    int col = 0;
    int line = 0;
};

class MatrixFile {
public:
    MatrixFile() = default;
    virtual ~MatrixFile() = default;

    // Each setting is stored unchecked and empties the layout.
    void SetCol(int n) {
        m_Col = n;
        Clear();
    }
    void SetLine(int n) {
        m_Line = n;
        Clear();
    }
    void SetType(int order) {
        m_type = order;
        Clear();
    }
    int GetCol() const { return m_Col; }
    int GetLine() const { return m_Line; }
    int GetType() const { return m_type; }
    int GetCount() const { return static_cast<int>(m_cells.size()); }

    void Clear() { m_cells.clear(); }
    void AddCell(std::string file, int col, int line) {
        m_cells.push_back({std::move(file), col, line});
    }

private:
    int m_type = 0;
    int m_Col = 0;
    int m_Line = 0;
    std::vector<MatrixCell> m_cells;
};
