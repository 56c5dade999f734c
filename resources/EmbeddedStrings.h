#pragma once

#include <string_view>

// Language ids of the two interface languages.
inline constexpr unsigned short kLangEnglish = 1033;
inline constexpr unsigned short kLangItalian = 1040;

// The text of the string table of a language, as stored in resources/strings;
// empty for a language that has no table.
std::string_view EmbeddedStringTable(unsigned short languageId);
