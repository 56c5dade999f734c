#pragma once

#include "platform/office/PictureInfo.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Cell look of a worksheet cell; all parts default to the sheet's own.
enum class HAlign { General, Left, Center, Right };
enum class BorderWeight { None, Thin, Medium };
enum class BorderEdge { Left, Top, Bottom, Right };

struct CellStyle {
    HAlign align = HAlign::General;
    BorderWeight borders[4] = {BorderWeight::None, BorderWeight::None, BorderWeight::None,
                               BorderWeight::None}; // by BorderEdge
    std::string numberFormat;
    auto operator<=>(const CellStyle&) const = default;
};

class Worksheet {
public:
    // Rows keep the standard height: pictures are placed by it.
    static constexpr double kRowHeightPoints = 15.0;

    const std::string& Name() const { return m_name; }

    void SetString(int row, int col, const std::string& text);
    void SetNumber(int row, int col, double value);
    // A formula is stored with the value it computes, so readers that do not
    // calculate still show it.
    void SetFormula(int row, int col, const std::string& formula, double value);

    // Ranges are inclusive and may be given corner to corner in any order.
    void SetAlign(int row1, int col1, int row2, int col2, HAlign align);
    void SetEdge(int row1, int col1, int row2, int col2, BorderEdge edge, BorderWeight weight);
    void SetOutline(int row1, int col1, int row2, int col2, BorderWeight weight);
    void SetGrid(int row1, int col1, int row2, int col2, BorderWeight weight);
    void SetNumberFormat(int row1, int col1, int row2, int col2, const std::string& format);

    // Places the picture of file with its top-left corner at the cell, shown at the
    // picture's resolution; the bytes are kept, so the file may change afterwards.
    bool InsertPicture(int row, int col, const std::string& file, PictureInfo& info,
                       std::string& error);
    int PictureCount() const { return static_cast<int>(m_pictures.size()); }

    void SetPrintArea(int row1, int col1, int row2, int col2);
    void FitToPages(int wide, int tall);

    struct Cell {
        enum class Kind { Blank, String, Number, Formula } kind = Kind::Blank;
        std::string text; // string or formula
        double number = 0;
        CellStyle style;
    };
    const Cell* FindCell(int row, int col) const;

private:
    friend class Workbook;
    struct Picture {
        int row = 0, col = 0;
        std::string bytes;
        PictureInfo info;
    };
    Cell& At(int row, int col);

    std::string m_name;
    std::map<std::pair<int, int>, Cell> m_cells;
    std::vector<Picture> m_pictures;
    bool m_hasPrintArea = false;
    int m_printArea[4] = {0, 0, 0, 0};
    int m_fitWide = 0, m_fitTall = 0;
};

// A workbook built in memory and written as .xlsx in one go.
class Workbook {
public:
    static constexpr std::size_t kMaxSheetName = 31;

    // Adds a sheet named after name, cut to the length a workbook allows and made
    // unique; the new sheet becomes the active one. Gives its index.
    int AddSheet(const std::string& name);
    // The same, the new sheet standing before the active one (last without one).
    int InsertSheetBeforeActive(const std::string& name);
    void RenameSheet(int index, const std::string& name);
    int SheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet& Sheet(int index) { return *m_sheets.at(static_cast<std::size_t>(index)); }
    const Worksheet& Sheet(int index) const {
        return *m_sheets.at(static_cast<std::size_t>(index));
    }
    int FindSheet(const std::string& name) const; // -1 when none; case ignored
    void DeleteSheet(int index);
    int ActiveSheet() const { return m_active; }
    void SetActiveSheet(int index);

    // Written atomically (app/imaging/AtomicFile.h).
    bool Save(const std::string& path, std::string& error) const;

    // The name a sheet called name would get beside the others (all but except).
    std::string UniqueName(const std::string& name, int except = -1) const;

private:
    bool Write(const std::string& file, const std::string& path, std::string& why) const;

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_active = -1;
};
