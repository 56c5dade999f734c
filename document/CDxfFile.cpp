/*
 * Builds a DXF drawing as text in memory and writes it to disk only when closed. Each record is a
 * group code line followed by a value line, appended by WriteInt, WriteReal or WriteString.
 * m_section and m_table record what is open, and the bit sets m_sectionsWritten and
 * m_tablesWritten let each section and each table be begun only once. Callers go OpenFile, then
 * BeginSection and EndSection pairs, with table entries inside kTables and entities inside
 * kEntities, then Close, which appends EOF and replaces the target in one rename.
 */
#include "document/CDxfFile.h"

#include "app/imaging/AtomicFile.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
constexpr const char* kEol = "\r\n";

// Copies at most 31 characters and always terminates the copy, so a long name is cut short rather
// than overrunning the array; a null source gives an empty name.
void CopyName(char (&to)[32], const char* from) {
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = '\0';
}

// Only the single enum values have names; a combined mask such as kTables | kEntities (20) gives
// null, so BeginSection refuses it.
const char* SectionName(int section) {
    switch (section) {
    case CDxfFile::kHeader:
        return "HEADER";
    case CDxfFile::kTables:
        return "TABLES";
    case CDxfFile::kBlocks:
        return "BLOCKS";
    case CDxfFile::kEntities:
        return "ENTITIES";
    default:
        return nullptr;
    }
}

const char* TableName(int table) {
    switch (table) {
    case CDxfFile::kLayer:
        return "LAYER";
    case CDxfFile::kLineType:
        return "LTYPE";
    case CDxfFile::kStyle:
        return "STYLE";
    case CDxfFile::kDimStyle:
        return "DIMSTYLE";
    default:
        return nullptr;
    }
}
} // namespace

CDxfFile::CDxfFile() = default;

CDxfFile::~CDxfFile() {
    if (m_open)
        Close();
}

// m_error is left alone so that a failed Close can still report its reason; OpenFile clears the
// error itself.
void CDxfFile::Reset() {
    m_open = 0;
    m_path.clear();
    m_buffer.clear();
    m_layer[0] = m_lineType[0] = m_textStyle[0] = m_arrowBlock[0] = '\0';
    m_colour = 0;
    m_sectionsWritten = m_section = m_tablesWritten = m_table = 0;
    m_nDimStyles = 0;
}

int CDxfFile::OpenFile(const char* path) {
    Reset();
    m_error.clear();
    if (!path || !*path) {
        m_error = "no file name";
        return 0;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and is accepted as the current folder; the error_code
    // keeps a bad path from throwing.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        m_error = std::string("folder not found: ") + parent.string();
        return 0;
    }
    m_open = 1;
    m_path = path;
    CopyName(m_layer, "0");
    CopyName(m_arrowBlock, "ClosedFilled");
    // 256 lies outside the 1..255 range that EntityStart writes, so entities carry no colour code
    // until m_colour is changed.
    m_colour = 256;
    return 1;
}

int CDxfFile::Close() {
    // An open table implies an open section, so Close is refused while either is open.
    if (!m_open || m_section != 0)
        return 0;
    WriteString(0, "EOF");
    // Reset runs even when the write fails, so the buffered drawing is discarded and only
    // LastError() remains.
    const bool ok = WriteFileAtomically(m_path, m_buffer, &m_error);
    Reset();
    return ok ? 1 : 0;
}

int CDxfFile::BeginSection(int section) {
    const char* name = SectionName(section);
    if (!m_open || m_section != 0 || !name || (m_sectionsWritten & section))
        return 0;
    m_section = section;
    // The bitwise & makes both writes run; the result is 1 only when both return 1.
    return WriteString(0, "SECTION") & WriteString(2, name);
}

int CDxfFile::EndSection() {
    // A table must be ended before its section; otherwise m_table would stay set with no section
    // open.
    if (!m_open || m_section == 0 || m_table != 0)
        return 0;
    m_sectionsWritten |= m_section;
    m_section = 0;
    return WriteString(0, "ENDSEC");
}

int CDxfFile::BeginTable(int table) {
    const char* name = TableName(table);
    if (!m_open || m_section != kTables || m_table != 0 || !name || (m_tablesWritten & table))
        return 0;
    m_table = table;
    return WriteString(0, "TABLE") & WriteString(2, name);
}

int CDxfFile::EndTable() {
    if (!m_open || m_table == 0)
        return 0;
    m_tablesWritten |= m_table;
    m_table = 0;
    return WriteString(0, "ENDTAB");
}

int CDxfFile::InTable(int table) const {
    return m_open && m_section == kTables && m_table == table;
}

int CDxfFile::AddLineType(const DxfLineType& lt) {
    // The count is checked against the 30 slots of lengths, so the loop below never reads past the
    // array.
    if (!InTable(kLineType) || lt.elements < 0 || lt.elements > 30)
        return 0;
    int ok = WriteString(0, "LTYPE") & WriteString(2, lt.name) & WriteInt(70, lt.flags) &
             WriteString(3, lt.description) & WriteInt(72, 65) & WriteInt(73, lt.elements) &
             WriteReal(40, lt.totalLength);
    for (int i = 0; i < lt.elements; ++i)
        ok &= WriteReal(49, lt.lengths[i]);
    return ok;
}

int CDxfFile::AddLayer(const char* name, int colour, const char* lineType) {
    if (!InTable(kLayer) || !name)
        return 0;
    return WriteString(0, "LAYER") & WriteString(2, name) & WriteInt(70, 0) & WriteInt(62, colour) &
           WriteString(6, lineType ? lineType : "");
}

int CDxfFile::AddTextStyle(const DxfTextStyle& s) {
    if (!InTable(kStyle))
        return 0;
    return WriteString(0, "STYLE") & WriteString(2, s.name) &
           WriteString(3, s.primaryFontFilename) & WriteInt(70, s.flags) &
           WriteInt(71, s.textGenerationFlags) & WriteReal(40, s.fixedHeight) &
           WriteReal(41, s.widthFactor) & WriteReal(42, s.lastHeightUsed) &
           WriteReal(50, s.obliqueAngle);
}

int CDxfFile::AddDimStyle(const DxfDimStyle& style) {
    if (!InTable(kDimStyle))
        return 0;
    m_dimStyles[std::size_t(m_nDimStyles)] = style;
    // A full store keeps replacing its last slot.
    if (++m_nDimStyles >= kMaxDimStyles)
        m_nDimStyles = kMaxDimStyles - 1;
    return 1;
}

// Works even without an open file; a null lineType empties m_lineType, which makes EntityStart
// omit code 6.
int CDxfFile::SetCurrent(const char* layer, const char* lineType) {
    if (!layer)
        return 0;
    CopyName(m_layer, layer);
    CopyName(m_lineType, lineType);
    return 1;
}

// Every entity starts with its name and the current layer (code 8); colour and line type follow
// only when set.
int CDxfFile::EntityStart(const char* name) {
    if (!m_open || m_section != kEntities)
        return 0;
    int ok = WriteString(0, name) & WriteString(8, m_layer);
    if (m_colour >= 1 && m_colour <= 255)
        ok &= WriteInt(62, m_colour);
    if (m_lineType[0])
        ok &= WriteString(6, m_lineType);
    return ok;
}

int CDxfFile::Line(double x1, double y1, double x2, double y2) {
    if (!EntityStart("LINE"))
        return 0;
    return WriteReal(10, x1) & WriteReal(20, y1) & WriteReal(11, x2) & WriteReal(21, y2);
}

int CDxfFile::Point(double x, double y, double thickness) {
    if (!EntityStart("POINT"))
        return 0;
    int ok = WriteReal(10, x) & WriteReal(20, y);
    if (thickness != 0.0)
        ok &= WriteReal(39, thickness);
    return ok;
}

int CDxfFile::Circle(double x, double y, double radius) {
    if (!EntityStart("CIRCLE"))
        return 0;
    return WriteReal(10, x) & WriteReal(20, y) & WriteReal(40, radius);
}

int CDxfFile::PolyLine(int n, const DxfPoint* points) {
    // An empty polyline with null points is accepted, and the short-circuit below never reads
    // points[0] when n is 0.
    if (n < 0 || (n > 0 && !points) || !EntityStart("POLYLINE"))
        return 0;
    // Example: a five-point square whose last point equals its first writes 70 = 1, and so does
    // any polyline of at most two points; comparison is exact, so 1.0 and 1.0000001 differ.
    const bool closed =
        n <= 2 || (points[0].x == points[n - 1].x && points[0].y == points[n - 1].y);
    int ok = WriteInt(70, closed ? 1 : 0) & WriteString(66, " 1") & WriteReal(10, 0.0) &
             WriteReal(20, 0.0);
    for (int i = 0; i < n; ++i)
        ok &= WriteString(0, "VERTEX") & WriteString(8, m_layer) & WriteReal(10, points[i].x) &
              WriteReal(20, points[i].y);
    // The closing SEQEND always goes on layer "0", whatever the current layer is.
    return ok & WriteString(0, "SEQEND") & WriteString(8, "0");
}

int CDxfFile::Text(const char* text, double x, double y, double height, double rotation,
                   double widthFactor, const char* style) {
    if (!text || !EntityStart("TEXT"))
        return 0;
    int ok = 1;
    // An explicit style wins over the stored m_textStyle; with neither, no code 7 is written.
    if (style)
        ok &= WriteString(7, style);
    else if (m_textStyle[0])
        ok &= WriteString(7, m_textStyle);
    ok &= WriteReal(10, x) & WriteReal(20, y) & WriteReal(40, height);
    // A width factor of 0 is treated as unset and left out.
    if (widthFactor != 0.0)
        ok &= WriteReal(41, widthFactor);
    return ok & WriteReal(50, rotation) & WriteString(1, text);
}

int CDxfFile::WriteInt(int code, int value) {
    if (!m_open)
        return 0;
    char buf[32];
    // An int needs at most 11 characters, so 32 bytes always suffice and the result is not
    // checked.
    auto r = std::to_chars(buf, buf + sizeof buf, code);
    m_buffer.append(buf, r.ptr).append(kEol);
    r = std::to_chars(buf, buf + sizeof buf, value);
    m_buffer.append(buf, r.ptr).append(kEol);
    return 1;
}

int CDxfFile::WriteReal(int code, double value) {
    if (!m_open)
        return 0;
    // 400 bytes hold the widest fixed-format double: about 309 integer digits, a sign, the point
    // and six decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, code);
    m_buffer.append(buf, r.ptr).append(kEol);
    // Six decimals as "%f" prints them, without the locale's decimal mark.
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return 0;
    m_buffer.append(buf, r.ptr).append(kEol);
    return 1;
}

int CDxfFile::WriteString(int code, const char* value) {
    if (!m_open)
        return 0;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    m_buffer.append(buf, r.ptr).append(kEol);
    // A null value writes an empty value line, so the code and value lines still pair up.
    for (const char* p = value ? value : ""; *p; ++p)
        m_buffer.push_back(*p == '\r' || *p == '\n' ? ' ' : *p);
    m_buffer.append(kEol);
    return 1;
}
