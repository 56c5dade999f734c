#pragma once

#include <cstdint>

// Font description of a text record, as the configuration stores it.
struct CxLogFont {
    std::int32_t lfHeight = 0; // negative: character height in pixels; positive: cell height
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0; // 400 normal, 700 bold; 0 the face's default
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    char lfFaceName[32] = {};
    bool operator==(const CxLogFont&) const = default;
};

// Text-drawing record of the labels drawn into pictures: text (UTF-8), font,
// colours, alignment and background. The caller's record.
struct tagCxTextInfo {
    using Font = CxLogFont;
    char text[4096] = {};
    Font lfont;
    std::uint32_t fcolor = 0; // COLORREF: red in the low byte
    std::int32_t align = 0;   // 0 left, 1 centre, 2 right
    std::uint8_t smooth = 0;  // anti-aliased glyphs
    std::uint8_t opaque = 0;  // the text is drawn on a background
    std::uint32_t bcolor = 0;
    float b_opacity = 0.0f;     // background opacity; 0 or 1 and above: solid
    std::uint8_t b_outline = 0; // frame width round the background, pixels
    std::uint8_t b_round = 0;   // corner rounding, percent of the height (0 to 50)
};

// The library's defaults for a new record.
void InitTextInfo(tagCxTextInfo* info);
