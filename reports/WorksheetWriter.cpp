/*
 * Converts between zero-based column/row indices and letter-digit cell references such as "AA10",
 * and writes text and range formatting onto a Worksheet from those references. Every range setter
 * first parses both corner references through Corners and silently does nothing when either fails
 * to parse. Cell text becomes a number when the whole text reads as a finite number, otherwise a
 * string. FrameTable combines the grid and frame setters to border a table below a title row.
 */
#include "reports/WorksheetWriter.h"

#include "platform/office/Workbook.h"

#include <charconv>
#include <cmath>

namespace {

// Medium stays medium; any other positive weight, including one with no named constant, falls back
// to thin, and zero or negative gives no border.
BorderWeight Weight(short weight) {
    switch (weight) {
    case WorksheetWriter::kWeightThin:
        return BorderWeight::Thin;
    case WorksheetWriter::kWeightMedium:
        return BorderWeight::Medium;
    default:
        break;
    }
    return weight > 0 ? BorderWeight::Thin : BorderWeight::None;
}

// Both corners, or false when either is no cell reference.
bool Corners(const std::string& from, const std::string& to, int& c1, int& r1, int& c2, int& r2) {
    return WorksheetWriter::ParseCellRef(from, c1, r1) && WorksheetWriter::ParseCellRef(to, c2, r2);
}

// Spaces and tabs around the text are ignored, and so is one leading '+', which from_chars itself
// would reject; " +2.5 " gives 2.5, while "++5", "" and "+" are not numbers.
bool ReadsAsNumber(const std::string& text, double& value) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b < e && text[b] == '+')
        ++b;
    if (b == e || text[b] == '+')
        return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    const auto r = std::from_chars(first, last, value, std::chars_format::general);
    // The whole trimmed text must be consumed, so "12abc" stays text, and isfinite keeps "inf" and
    // "nan", which from_chars accepts, from becoming numbers.
    return r.ec == std::errc() && r.ptr == last && std::isfinite(value);
}

} // namespace

// Negative columns clamp to "A", and rows below zero are shown as row 0, which ParseCellRef would
// reject.
void WorksheetWriter::CellRef(int column, int row, std::string& out) {
    const int shown = row + 1 > 0 ? row + 1 : 0;
    int c = column < 0 ? 0 : column;
    // Letters count in base 26 without a zero: Z, AA ... ZZ, AAA.
    std::string letters;
    // Column 25 gives c = 26, so 'Z'; column 26 gives c = 27, so 'A' and then c = 1 gives 'A'
    // again, making "AA".
    for (++c; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    out = letters + std::to_string(shown);
}

std::string WorksheetWriter::CellRef(int column, int row) {
    std::string out;
    CellRef(column, row, out);
    return out;
}

// Letters are case-insensitive and at most four are read; with a fifth letter, from_chars meets it
// and fails. "aa10" gives column 26 and row 9.
bool WorksheetWriter::ParseCellRef(const std::string& ref, int& column, int& row) {
    std::size_t i = 0;
    long c = 0;
    while (i < ref.size() && i < 4 &&
           ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        const char up = ref[i] >= 'a' ? static_cast<char>(ref[i] - 'a' + 'A') : ref[i];
        c = c * 26 + (up - 'A' + 1);
        ++i;
    }
    // No letters, or letters with no row digits, is no reference.
    if (i == 0 || i == ref.size())
        return false;
    int r = 0;
    const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // Trailing characters, a sign or row 0 reject the reference, and column and row are left
    // unchanged.
    if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r < 1)
        return false;
    column = static_cast<int>(c - 1);
    row = r - 1;
    return true;
}

// A leading apostrophe forces text and is dropped, so "'007" is stored as "007" rather than the
// number 7. The worksheet takes the row before the column.
void WorksheetWriter::SetCellText(Worksheet& sheet, int column, int row, const std::string& text) {
    if (!text.empty() && text.front() == '\'') {
        sheet.SetString(row, column, text.substr(1));
        return;
    }
    double value = 0;
    if (ReadsAsNumber(text, value))
        sheet.SetNumber(row, column, value);
    else
        sheet.SetString(row, column, text);
}

void WorksheetWriter::SetRangeAlign(Worksheet& sheet, const std::string& from,
                                    const std::string& to, short alignment) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2))
        sheet.SetAlign(r1, c1, r2, c2,
                       alignment == kAlignCenter ? HAlign::Center : HAlign::General);
}

void WorksheetWriter::SetRangeFrame(Worksheet& sheet, const std::string& from,
                                    const std::string& to, short weight) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2))
        sheet.SetOutline(r1, c1, r2, c2, Weight(weight));
}

void WorksheetWriter::SetRangeGrid(Worksheet& sheet, const std::string& from,
                                   const std::string& to) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2))
        sheet.SetGrid(r1, c1, r2, c2, BorderWeight::Thin);
}

void WorksheetWriter::SetRangeBottomLine(Worksheet& sheet, const std::string& from,
                                         const std::string& to) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2))
        sheet.SetEdge(r1, c1, r2, c2, BorderEdge::Bottom, BorderWeight::Thin);
}

void WorksheetWriter::SetRangeNumberFormat(Worksheet& sheet, const std::string& from,
                                           const std::string& to, const std::string& format) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2))
        sheet.SetNumberFormat(r1, c1, r2, c2, format);
}

void WorksheetWriter::SetPrintArea(Worksheet& sheet, const std::string& from,
                                   const std::string& to) {
    int c1, r1, c2, r2;
    if (Corners(from, to, c1, r1, c2, r2)) {
        sheet.SetPrintArea(r1, c1, r2, c2);
        // A print area is also scaled to fit one page wide and one page tall.
        sheet.FitToPages(1, 1);
    }
}

// The title row R and body rows R+1 to L, columns 0 to K, get a thin inner grid and medium
// outlines around the body, the title row and the first body row.
void WorksheetWriter::FrameTable(Worksheet& sheet, int lastColumn, int title, int lastRow) {
    const int R = title, L = lastRow, K = lastColumn;
    SetRangeGrid(sheet, CellRef(0, R + 1), CellRef(K, L));
    SetRangeFrame(sheet, CellRef(0, R + 1), CellRef(K, L), kWeightMedium);
    SetRangeFrame(sheet, CellRef(0, R), CellRef(K, R), kWeightMedium);
    SetRangeFrame(sheet, CellRef(0, R + 1), CellRef(K, R + 1), kWeightMedium);
}
