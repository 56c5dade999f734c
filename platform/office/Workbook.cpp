/*
 * Builds worksheets in memory and writes them as an .xlsx workbook through libxlsxwriter. Each
 * Worksheet keeps its cells in a map keyed by (row, column), with a value and a style for each
 * cell, and copies of the bytes of its pictures. Workbook owns the sheets, keeps their names
 * unique without regard to case, and tracks the active index. Save switches the thread to the C
 * numeric locale, then hands Write a temporary file through the atomic writer. Write turns every
 * stored cell, picture and page setting into library calls and shares one library format among all
 * cells with an equal style.
 */
#include "platform/office/Workbook.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/Utf8Text.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <xlsxwriter.h>

namespace {

// Rows and columns a sheet can hold.
constexpr int kMaxRow = 1048575;
constexpr int kMaxCol = 16383;

// Rows and columns are zero-based, so the last valid indices are kMaxRow and kMaxCol.
bool InSheet(int row, int col) {
    return row >= 0 && col >= 0 && row <= kMaxRow && col <= kMaxCol;
}

// The corners are ordered and then clamped to the sheet: Range(5,3,2,-1) gives rows 2..5 and
// columns 0..3. A range wholly outside the sheet comes out empty: Range(-3,0,-1,0) gives r1 = 0
// and r2 = -1, so the loops over it never run.
struct Range {
    int r1, c1, r2, c2;
    Range(int row1, int col1, int row2, int col2)
        : r1(std::max(0, std::min(row1, row2))), c1(std::max(0, std::min(col1, col2))),
          r2(std::min(kMaxRow, std::max(row1, row2))), c2(std::min(kMaxCol, std::max(col1, col2))) {
    }
};

// Only ASCII letters are folded, so names that differ only in the case of non-ASCII letters count
// as different.
std::string FoldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Characters a sheet name may not hold become '_'; so do apostrophes at its ends.
std::string CleanSheetName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // The test works byte by byte, and UTF-8 continuation bytes are 0x80 or above, so
        // multibyte characters pass through unchanged.
        out +=
            (u < 0x20 || std::string_view("[]:*?/\\").find(c) != std::string_view::npos) ? '_' : c;
    }
    if (!out.empty() && out.front() == '\'')
        out.front() = '_';
    if (!out.empty() && out.back() == '\'')
        out.back() = '_';
    if (out.empty())
        out = "Sheet";
    return out;
}

// None, and any value not listed, gives no border.
uint8_t LxwBorder(BorderWeight w) {
    switch (w) {
    case BorderWeight::Thin:
        return LXW_BORDER_THIN;
    case BorderWeight::Medium:
        return LXW_BORDER_MEDIUM;
    case BorderWeight::None:
        break;
    }
    return LXW_BORDER_NONE;
}

// Write never calls this with General, because it leaves the alignment unset instead.
uint8_t LxwAlign(HAlign a) {
    switch (a) {
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

// Inserts a blank, unstyled cell when none exists yet, so styling an empty range creates Blank
// cells that Write emits with their format.
Worksheet::Cell& Worksheet::At(int row, int col) {
    return m_cells[{row, col}];
}

// Unlike At, this never creates a cell.
const Worksheet::Cell* Worksheet::FindCell(int row, int col) const {
    auto it = m_cells.find({row, col});
    return it == m_cells.end() ? nullptr : &it->second;
}

void Worksheet::SetString(int row, int col, const std::string& text) {
    // Positions off the sheet are ignored without any report.
    if (!InSheet(row, col))
        return;
    Cell& c = At(row, col);
    c.kind = Cell::Kind::String;
    c.text = text;
}

void Worksheet::SetNumber(int row, int col, double value) {
    if (!InSheet(row, col))
        return;
    Cell& c = At(row, col);
    c.kind = Cell::Kind::Number;
    // Clears the text so that a string or formula left from an earlier set is not kept.
    c.text.clear();
    c.number = value;
}

void Worksheet::SetFormula(int row, int col, const std::string& formula, double value) {
    if (!InSheet(row, col))
        return;
    Cell& c = At(row, col);
    c.kind = Cell::Kind::Formula;
    c.text = formula;
    c.number = value;
}

void Worksheet::SetAlign(int row1, int col1, int row2, int col2, HAlign align) {
    const Range r(row1, col1, row2, col2);
    for (int row = r.r1; row <= r.r2; ++row)
        for (int col = r.c1; col <= r.c2; ++col)
            At(row, col).style.align = align;
}

void Worksheet::SetEdge(int row1, int col1, int row2, int col2, BorderEdge edge,
                        BorderWeight weight) {
    const Range r(row1, col1, row2, col2);
    // The edge's enum value indexes borders, whose order Left, Top, Bottom, Right matches
    // BorderEdge.
    const auto e = static_cast<std::size_t>(edge);
    switch (edge) {
    case BorderEdge::Top:
    case BorderEdge::Bottom: {
        // Only the outer row is marked: for rows 2..5, Top sets row 2 and Bottom sets row 5. The
        // cells outside the range that touch the edge are left as they are.
        const int row = edge == BorderEdge::Top ? r.r1 : r.r2;
        for (int col = r.c1; col <= r.c2; ++col)
            At(row, col).style.borders[e] = weight;
        break;
    }
    case BorderEdge::Left:
    case BorderEdge::Right: {
        const int col = edge == BorderEdge::Left ? r.c1 : r.c2;
        for (int row = r.r1; row <= r.r2; ++row)
            At(row, col).style.borders[e] = weight;
        break;
    }
    }
}

void Worksheet::SetOutline(int row1, int col1, int row2, int col2, BorderWeight weight) {
    // Each of the four calls sets only its own edge, so a one-cell range ends with all four edges
    // set on that cell.
    for (BorderEdge e : {BorderEdge::Bottom, BorderEdge::Top, BorderEdge::Left, BorderEdge::Right})
        SetEdge(row1, col1, row2, col2, e, weight);
}

// Unlike SetOutline, this sets all four edges of every cell, including the inner ones.
void Worksheet::SetGrid(int row1, int col1, int row2, int col2, BorderWeight weight) {
    const Range r(row1, col1, row2, col2);
    for (int row = r.r1; row <= r.r2; ++row)
        for (int col = r.c1; col <= r.c2; ++col)
            for (BorderWeight& b : At(row, col).style.borders)
                b = weight;
}

void Worksheet::SetNumberFormat(int row1, int col1, int row2, int col2, const std::string& format) {
    const Range r(row1, col1, row2, col2);
    for (int row = r.r1; row <= r.r2; ++row)
        for (int col = r.c1; col <= r.c2; ++col)
            At(row, col).style.numberFormat = format;
}

bool Worksheet::InsertPicture(int row, int col, const std::string& file, PictureInfo& info,
                              std::string& error) {
    if (!InSheet(row, col)) {
        error = "cell out of the sheet";
        return false;
    }
    Picture p;
    p.row = row;
    p.col = col;
    // On failure the error text comes from the reader that failed, and nothing is stored.
    if (!ReadFileBytes(file, p.bytes, error) || !ReadPictureInfo(p.bytes, p.info, error))
        return false;
    // The sheet's writer takes the first four kinds only.
    if (p.info.format == PictureInfo::Format::None) {
        error = "unsupported picture";
        return false;
    }
    // info is written only on success.
    info = p.info;
    m_pictures.push_back(std::move(p));
    return true;
}

void Worksheet::SetPrintArea(int row1, int col1, int row2, int col2) {
    // The corners are normalised and clamped like any range, and a later call replaces the earlier
    // area.
    const Range r(row1, col1, row2, col2);
    m_hasPrintArea = true;
    m_printArea[0] = r.r1;
    m_printArea[1] = r.c1;
    m_printArea[2] = r.r2;
    m_printArea[3] = r.c2;
}

void Worksheet::FitToPages(int wide, int tall) {
    // Negative counts become 0, and Write applies fitting only when at least one count is above 0.
    m_fitWide = std::max(0, wide);
    m_fitTall = std::max(0, tall);
}

std::string Workbook::UniqueName(const std::string& name, int except) const {
    // Cleaned again after the cut: the cut may leave an apostrophe at the end.
    const std::string base = CleanSheetName(Utf8Truncate(CleanSheetName(name), kMaxSheetName));
    // Compares the folded names of every sheet except the one at except.
    auto taken = [&](const std::string& candidate) {
        const std::string folded = FoldCase(candidate);
        for (std::size_t i = 0; i < m_sheets.size(); ++i)
            if (static_cast<int>(i) != except && FoldCase(m_sheets[i]->m_name) == folded)
                return true;
        return false;
    };
    if (!taken(base))
        return base;
    // Tries "(2)", "(3)" and so on after the base, cut first so that base plus suffix stays within
    // kMaxSheetName. For example, "Report" already taken gives "Report(2)".
    for (int n = 2;; ++n) {
        const std::string suffix = "(" + std::to_string(n) + ")";
        const std::string candidate = Utf8Truncate(base, kMaxSheetName - suffix.size()) + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

int Workbook::AddSheet(const std::string& name) {
    auto sheet = std::make_unique<Worksheet>();
    sheet->m_name = UniqueName(name);
    m_sheets.push_back(std::move(sheet));
    m_active = static_cast<int>(m_sheets.size()) - 1;
    return m_active;
}

int Workbook::InsertSheetBeforeActive(const std::string& name) {
    auto sheet = std::make_unique<Worksheet>();
    sheet->m_name = UniqueName(name);
    // With no active sheet the new one goes last.
    const int at = m_active < 0 ? SheetCount() : m_active;
    m_sheets.insert(m_sheets.begin() + at, std::move(sheet));
    // The new sheet becomes active, and the one that was active moves to at + 1.
    m_active = at;
    return at;
}

void Workbook::RenameSheet(int index, const std::string& name) {
    if (index < 0 || index >= SheetCount())
        return;
    // Passing index as except lets a sheet keep its own name or change only its case.
    m_sheets[static_cast<std::size_t>(index)]->m_name = UniqueName(name, index);
}

int Workbook::FindSheet(const std::string& name) const {
    const std::string folded = FoldCase(name);
    for (std::size_t i = 0; i < m_sheets.size(); ++i)
        if (FoldCase(m_sheets[i]->m_name) == folded)
            return static_cast<int>(i);
    return -1;
}

void Workbook::DeleteSheet(int index) {
    if (index < 0 || index >= SheetCount())
        return;
    m_sheets.erase(m_sheets.begin() + index);
    // The index is moved only when it falls past the end. With sheet 1 of 3 active, deleting sheet
    // 0 leaves m_active at 1, the sheet that followed. Deleting the last remaining sheet leaves
    // -1.
    if (m_active >= SheetCount())
        m_active = SheetCount() - 1;
}

void Workbook::SetActiveSheet(int index) {
    if (index >= 0 && index < SheetCount())
        m_active = index;
}

namespace {

// The workbook library prints numbers with the C library, which follows the
// user's locale: a decimal comma would make the file unreadable. This thread
// writes in the C locale while the object lives.
class CNumericLocale {
public:
    // If the C locale cannot be created, the thread's locale is left as it was.
    CNumericLocale() : m_c(newlocale(LC_NUMERIC_MASK, "C", nullptr)) {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumericLocale() {
        if (m_c) {
            // Restores the previous locale before freeing, since freeing a locale still in use by
            // the thread is undefined.
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_c;
    locale_t m_previous = nullptr;
};

} // namespace

bool Workbook::Save(const std::string& path, std::string& error) const {
    // The guard lives through the whole atomic write, so every number the library prints uses a
    // decimal point.
    const CNumericLocale cLocale;
    return WriteFileAtomicallyVia(
        path,
        [this, &path](const std::string& tmp, std::string& why) { return Write(tmp, path, why); },
        error);
}

// The workbook written to file by the library (path names it in messages).
bool Workbook::Write(const std::string& file, const std::string& path, std::string& why) const {
    lxw_workbook* wb = workbook_new(file.c_str());
    if (!wb) {
        why = "cannot start the workbook " + path;
        return false;
    }
    // Each distinct style gets one library format, reused for every cell that has the same style.
    std::map<CellStyle, lxw_format*> formats;
    auto format = [&](const CellStyle& s) -> lxw_format* {
        // The default style uses no format, so the cell takes the sheet's defaults.
        if (s == CellStyle{})
            return nullptr;
        auto it = formats.find(s);
        if (it != formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb);
        if (s.align != HAlign::General)
            format_set_align(f, LxwAlign(s.align));
        // All four borders are set, None included, whenever a format is made.
        format_set_left(f, LxwBorder(s.borders[static_cast<int>(BorderEdge::Left)]));
        format_set_top(f, LxwBorder(s.borders[static_cast<int>(BorderEdge::Top)]));
        format_set_bottom(f, LxwBorder(s.borders[static_cast<int>(BorderEdge::Bottom)]));
        format_set_right(f, LxwBorder(s.borders[static_cast<int>(BorderEdge::Right)]));
        if (!s.numberFormat.empty())
            format_set_num_format(f, s.numberFormat.c_str());
        formats[s] = f;
        return f;
    };
    bool ok = true;
    // A workbook with no sheets still gets one sheet with a library-chosen name; the loop below
    // then does nothing.
    if (m_sheets.empty())
        workbook_add_worksheet(wb, nullptr);
    for (std::size_t i = 0; i < m_sheets.size() && ok; ++i) {
        const Worksheet& sheet = *m_sheets[i];
        lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.m_name.c_str());
        if (!ws) {
            ok = false;
            why = "cannot add the sheet " + sheet.m_name;
            break;
        }
        // With m_active at -1 no sheet is activated here.
        if (static_cast<int>(i) == m_active)
            worksheet_activate(ws);
        // The map is ordered by row and then by column, so cells are written in that order.
        for (const auto& [at, cell] : sheet.m_cells) {
            const auto row = static_cast<lxw_row_t>(at.first);
            const auto col = static_cast<lxw_col_t>(at.second);
            lxw_format* f = format(cell.style);
            lxw_error e = LXW_NO_ERROR;
            switch (cell.kind) {
            case Worksheet::Cell::Kind::Blank:
                e = worksheet_write_blank(ws, row, col, f);
                break;
            case Worksheet::Cell::Kind::String:
                e = worksheet_write_string(ws, row, col, cell.text.c_str(), f);
                break;
            case Worksheet::Cell::Kind::Number:
                e = worksheet_write_number(ws, row, col, cell.number, f);
                break;
            case Worksheet::Cell::Kind::Formula:
                e = worksheet_write_formula_num(ws, row, col, cell.text.c_str(), f, cell.number);
                break;
            }
            if (e != LXW_NO_ERROR) {
                ok = false;
                why = std::string("cell write failed: ") + lxw_strerror(e);
                break;
            }
        }
        for (const Worksheet::Picture& p : sheet.m_pictures) {
            lxw_image_options opt{};
            // The writer reads the resolution of PNG and JPEG itself, not of BMP.
            if (p.info.format == PictureInfo::Format::Bmp) {
                // For example, a 300 dpi BMP is scaled by 96/300 = 0.32 so that it shows at its
                // true size; a resolution of 0 keeps the scale at 1.
                opt.x_scale = p.info.xDpi > 0 ? 96.0 / p.info.xDpi : 1.0;
                opt.y_scale = p.info.yDpi > 0 ? 96.0 / p.info.yDpi : 1.0;
            }
            const lxw_error e = worksheet_insert_image_buffer_opt(
                ws, static_cast<lxw_row_t>(p.row), static_cast<lxw_col_t>(p.col),
                reinterpret_cast<const unsigned char*>(p.bytes.data()), p.bytes.size(), &opt);
            if (e != LXW_NO_ERROR) {
                ok = false;
                why = std::string("picture not placed: ") + lxw_strerror(e);
                break;
            }
        }
        if (sheet.m_hasPrintArea)
            worksheet_print_area(ws, static_cast<lxw_row_t>(sheet.m_printArea[0]),
                                 static_cast<lxw_col_t>(sheet.m_printArea[1]),
                                 static_cast<lxw_row_t>(sheet.m_printArea[2]),
                                 static_cast<lxw_col_t>(sheet.m_printArea[3]));
        // The counts are passed as they stand, so one of them may be 0.
        if (sheet.m_fitWide > 0 || sheet.m_fitTall > 0)
            worksheet_fit_to_pages(ws, static_cast<uint16_t>(sheet.m_fitWide),
                                   static_cast<uint16_t>(sheet.m_fitTall));
    }
    // Close is called even after a failure, so the library's workbook is always released; it is
    // also the call that writes the file.
    const lxw_error closed = workbook_close(wb);
    // The close error is reported only when nothing failed before it, which keeps the first
    // message.
    if (ok && closed != LXW_NO_ERROR) {
        ok = false;
        why = std::string("cannot write ") + path + ": " + lxw_strerror(closed);
    }
    return ok;
}
