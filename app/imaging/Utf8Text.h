#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts of UTF-8 text that never leave part of a character behind: one for
// fields measured in characters, one for fields measured in bytes.

inline bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most maxChars characters.
inline std::string Utf8Truncate(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsUtf8Continuation(text[i])) {
            if (chars == maxChars)
                return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

// At most maxBytes bytes; a character that does not fit whole is left out.
inline std::string Utf8TruncateBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t cut = maxBytes;
    while (cut > 0 && IsUtf8Continuation(text[cut]))
        --cut;
    return std::string(text.substr(0, cut));
}
