/*
 * Holds one table of image formats and answers lookups on it: description, patterns and
 * writability by type id, a file-dialog filter text, the mapping between filter position and type
 * id, and a type guessed from a name's ending. Filter positions count only rows of the chosen
 * list, in table order, so filter and mappings agree.
 */
#include "app/core/FormatTable.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

// Columns: type id, readable, writable, description, patterns. The first row gathers every image
// pattern under type -1; rows stand in filter order, so 16 comes before 15 in the dialog.
const std::array<FormatTableRow, 19> kFormatTable = {{
    {-1, 1, 1, "File immagine",
     "*.sit;*.six;*.eir;*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;"
     "*.emf;*.j2k;*.jp2;*.jbg;*.j2c;*.jpc;*.pgx;*.pnm;*.pgm;*.ppm;*.ras"},
    {1, 1, 1, "IR file", "*.sit;*.six;*.eir"},
    {2, 1, 0, "SAT file", "*.sat"},
    {3, 1, 0, "FFF file", "*.flr;*.fff"},
    {4, 1, 1, "BMP file", "*.bmp"},
    {5, 1, 1, "GIF file", "*.gif"},
    {6, 1, 1, "JPG file", "*.jpg;*.jpeg"},
    {7, 1, 1, "TIF file", "*.tif;*.tiff"},
    {8, 1, 1, "PNG file", "*.png"},
    {9, 1, 1, "TGA file", "*.tga"},
    {10, 1, 1, "PCX file", "*.pcx"},
    {11, 0, 0, "WBMP file", "*.wbmp"},
    {12, 1, 0, "JP2 file", "*.j2k;*.jp2"},
    {13, 1, 0, "JPC file", "*.j2c;*.jpc"},
    {14, 1, 0, "PGX file", "*.pgx"},
    {16, 1, 0, "RAS file", "*.ras"},
    {15, 1, 0, "PNM file", "*.pnm;*.pgm;*.ppm"},
    {17, 1, 0, "SVT file", "*.svt;*.svx"},
    {18, 1, 0, "AVI file", "*.avi"},
}};

namespace {
// First row with that id; unknown ids give empty text or 0 in the callers.
const FormatTableRow* FindRow(std::int32_t typeId) {
    for (const auto& row : kFormatTable)
        if (row.typeId == typeId)
            return &row;
    return nullptr;
}

bool InList(const FormatTableRow& row, bool readableList) {
    return (readableList ? row.readable : row.writable) == 1;
}

// The last n characters, or all of s when shorter, lower-cased through unsigned char so bytes
// above 127 are valid for tolower.
std::string LowerTail(std::string_view s, std::size_t n) {
    std::string tail(s.substr(s.size() > n ? s.size() - n : 0));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail;
}
} // namespace

std::string GetFormatDescription(std::int32_t typeId) {
    const FormatTableRow* row = FindRow(typeId);
    return row ? std::string(row->description) : std::string();
}

std::string GetFormatPatterns(std::int32_t typeId) {
    const FormatTableRow* row = FindRow(typeId);
    return row ? std::string(row->patterns) : std::string();
}

std::int32_t IsFormatWritable(std::int32_t typeId) {
    const FormatTableRow* row = FindRow(typeId);
    return row ? row->writable : 0;
}

// Each row in the list adds its description and patterns, each ended by '\0', and one more '\0'
// ends the list, so the text ends in two of them.
std::string GetFormatFilter(bool readableList) {
    std::string filter;
    for (const auto& row : kFormatTable) {
        if (!InList(row, readableList))
            continue;
        filter += row.description;
        filter += '\0';
        filter += row.patterns;
        filter += '\0';
    }
    filter += '\0';
    return filter;
}

// In the writable list type 4 sits at position 2, after -1 and 1; GetFormatFromFilterIndex(2,
// false) gives 4 back.
int GetFormatFilterIndex(std::int32_t typeId, bool readableList) {
    int position = 0;
    for (const auto& row : kFormatTable) {
        if (!InList(row, readableList))
            continue;
        if (row.typeId == typeId)
            return position;
        ++position;
    }
    return -1;
}

std::int32_t GetFormatFromFilterIndex(int position, bool readableList) {
    if (position < 0)
        return -1;
    for (const auto& row : kFormatTable) {
        if (!InList(row, readableList))
            continue;
        if (position-- == 0)
            return row.typeId;
    }
    return -1;
}

// Compares only the last three or four characters, lower-cased, so "A.BMP" gives 4; "wbmp" is
// tried first because its last three letters are "bmp", and "jpeg" and "tiff" need four.
std::int32_t GetTypeFromExtension(std::string_view name) {
    const std::string e3 = LowerTail(name, 3);
    const std::string e4 = LowerTail(name, 4);
    const auto is = [&e3](std::initializer_list<std::string_view> exts) {
        return std::find(exts.begin(), exts.end(), e3) != exts.end();
    };
    if (e4 == "wbmp")
        return 11;
    if (is({"bmp"}))
        return 4;
    if (is({"eir", "sit", "six"}))
        return 1;
    if (is({"sat"}))
        return 2;
    if (is({"flr", "fff"}))
        return 3;
    if (is({"gif"}))
        return 5;
    if (is({"jpg"}) || e4 == "jpeg")
        return 6;
    if (is({"png"}))
        return 8;
    if (is({"tif"}) || e4 == "tiff")
        return 7;
    if (is({"tga"}))
        return 9;
    if (is({"pcx"}))
        return 10;
    if (is({"j2k", "jp2"}))
        return 12;
    if (is({"j2c", "jpc"}))
        return 13;
    if (is({"pgx"}))
        return 14;
    if (is({"pnm", "pgm", "ppm"}))
        return 15;
    if (is({"ras"}))
        return 16;
    return kFormatUnknown;
}
