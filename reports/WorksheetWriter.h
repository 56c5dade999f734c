#pragma once

#include <string>

class Worksheet;

// Cell writing shared by the Excel exports. Rows and columns count from 0;
// cells are named in the "A1" form. Values go in as texts and are kept the way
// a spreadsheet keeps typed text: numbers become numbers.
class WorksheetWriter {
public:
    static constexpr short kAlignCenter = -4108;
    static constexpr short kWeightThin = 2;
    static constexpr short kWeightMedium = -4138;
    static constexpr short kEdgeLeft = 7, kEdgeTop = 8, kEdgeBottom = 9, kEdgeRight = 10;
    // Number formats of the value cells. A workbook format code always takes "."
    // for the decimals, whatever the user's locale shows.
    static constexpr const char* kFormatImageData = "####.00";
    static constexpr const char* kFormatTable = "###0.00";

    static void CellRef(int column, int row, std::string& out);
    static std::string CellRef(int column, int row);
    // Reads an "A1" reference back; false for anything else.
    static bool ParseCellRef(const std::string& ref, int& column, int& row);

    // A text that reads as a number (C locale, blanks around it ignored) is
    // stored as that number; a leading apostrophe stores the rest as text;
    // anything else, a text starting with "=" included, is stored as text.
    static void SetCellText(Worksheet& sheet, int column, int row, const std::string& text);
    static void SetRangeAlign(Worksheet& sheet, const std::string& from, const std::string& to,
                              short alignment);
    // Outline of the range at the given weight.
    static void SetRangeFrame(Worksheet& sheet, const std::string& from, const std::string& to,
                              short weight);
    // Thin lines on every cell border of the range.
    static void SetRangeGrid(Worksheet& sheet, const std::string& from, const std::string& to);
    static void SetRangeBottomLine(Worksheet& sheet, const std::string& from,
                                   const std::string& to);
    static void SetRangeNumberFormat(Worksheet& sheet, const std::string& from,
                                     const std::string& to, const std::string& format);
    // The lines of a table of columns A to lastColumn with its title in row
    // title, its header below and its body down to lastRow: a thin grid over
    // header and body, medium frames around the whole, the title and the header.
    static void FrameTable(Worksheet& sheet, int lastColumn, int title, int lastRow);
    // Print area from..to on one page.
    static void SetPrintArea(Worksheet& sheet, const std::string& from, const std::string& to);
};
