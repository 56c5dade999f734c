#pragma once

#include <optional>
#include <string>
#include <string_view>

// Eight-bit texts in files made on Windows are Windows-1252; in memory the
// program keeps UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// Empty when the text holds a character that Windows-1252 cannot hold, or is
// not valid UTF-8.
std::optional<std::string> Utf8ToCp1252(std::string_view text);

// Cuts a UTF-8 text to at most maxChars characters without splitting one.
std::string Utf8Truncate(std::string_view text, std::size_t maxChars);
// Cuts a UTF-8 text to at most maxBytes bytes without splitting a character.
std::string Utf8CutBytes(std::string_view text, std::size_t maxBytes);
