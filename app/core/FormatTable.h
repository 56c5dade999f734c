#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/thalix/ImageFormats.h"

// One image format the program knows: its type id (as the imaging library
// numbers formats), whether it is offered for reading and writing, and the
// description and patterns of its file-dialog filter.
struct FormatTableRow {
    std::int32_t typeId; // -1 stands for all images
    std::int32_t readable;
    std::int32_t writable;
    std::string_view description;
    std::string_view patterns; // "*.ext" items separated by ";"
};

inline constexpr std::int32_t kFormatAllImages = -1;

// The rows in the order of the filter lists.
extern const std::array<FormatTableRow, 19> kFormatTable;

std::string GetFormatDescription(std::int32_t typeId);
std::string GetFormatPatterns(std::int32_t typeId);
std::int32_t IsFormatWritable(std::int32_t typeId);

// The open list (readable rows) or the save list (writable rows) as a
// dialog filter: "description\0patterns\0" per row, then one more "\0".
std::string GetFormatFilter(bool readableList);
// 0-based position of a type in that list, -1 when absent.
int GetFormatFilterIndex(std::int32_t typeId, bool readableList);
// Type at a 0-based position of that list, -1 beyond it.
std::int32_t GetFormatFromFilterIndex(int position, bool readableList);

// Type of a path or of a bare extension, from its last three or four
// characters, case-insensitive; 0 when no format matches. Sequences and AVI
// files are never named by this lookup.
std::int32_t GetTypeFromExtension(std::string_view pathOrExtension);
