/*
 * Converts between Windows-1252 bytes and UTF-8 through one table of the 0x80-0x9F range; bytes
 * below 0x80 and from 0xA0 up equal their code points. Converting back searches the table and
 * gives up on text it cannot hold.
 */
#include "app/core/Cp1252.h"

#include "app/imaging/Utf8Text.h"

#include <array>
#include <cstdint>

namespace {
// 0x80-0x9F of Windows-1252; 0 marks the five bytes it leaves undefined,
// which are carried as the C1 control of the same number.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points reaching here never need more than three UTF-8 bytes: byte 0xE9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        char32_t c = b;
        // A slot holding 0 leaves the byte as its own code point.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            c = kHigh[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!DecodeUtf8(text, i, c))
            return std::nullopt;
        // These code points are their own byte; 0x80-0x9F must go through the table.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        bool found = false;
        for (std::size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] == c || (kHigh[k] == 0 && c == 0x80 + k)) {
                out += static_cast<char>(0x80 + k);
                found = true;
                break;
            }
        if (!found)
            return std::nullopt;
    }
    return out;
}
