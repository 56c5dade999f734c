#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decoding, checks and cuts of UTF-8 text; the cuts never leave part of a
// character behind: one for fields measured in characters, one for fields
// measured in bytes.

inline bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character that starts at s[i] into c, moving i past it; false, with i
// unchanged, when the bytes there are no well-formed UTF-8: a cut or overlong
// sequence, a surrogate or a value past U+10FFFF.
inline bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    }
    std::size_t n = 0;
    char32_t v = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 1;
        v = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 2;
        v = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 3;
        v = b & 0x07;
    } else {
        return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        if (i + k >= s.size() || !IsUtf8Continuation(s[i + k]))
            return false;
        v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if ((n == 2 && v < 0x800) || (n == 3 && v < 0x10000) || v > 0x10FFFF ||
        (v >= 0xD800 && v <= 0xDFFF))
        return false;
    c = v;
    i += n + 1;
    return true;
}

// True when the bytes are well-formed UTF-8. Text files of unknown origin
// fall back to Windows-1252 when this fails.
inline bool IsValidUtf8(std::string_view s) {
    char32_t c = 0;
    for (std::size_t i = 0; i < s.size();)
        if (!DecodeUtf8(s, i, c))
            return false;
    return true;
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
