#pragma once

#include <cstdint>

// Text-drawing record of the labels drawn into images: text, font, colours and
// background. Held here until the imaging library's text drawing takes it over
// under the same field names.
struct tagCxTextInfo {
    struct Font {
        std::int32_t lfHeight = 0;
        std::int32_t lfWidth = 0;
        std::int32_t lfEscapement = 0;
        std::int32_t lfOrientation = 0;
        std::int32_t lfWeight = 0;
        std::uint8_t lfItalic = 0;
        std::uint8_t lfUnderline = 0;
        std::uint8_t lfStrikeOut = 0;
        std::uint8_t lfCharSet = 0;
        char lfFaceName[32] = {};
    };
    char text[4096] = {};
    Font lfont;
    std::uint32_t fcolor = 0; // COLORREF: red in the low byte
    std::int32_t align = 0;   // 0 left, 1 centre, 2 right
    std::uint8_t smooth = 0;
    std::uint8_t opaque = 0; // the text is drawn on a background
    std::uint32_t bcolor = 0;
    float b_opacity = 0.0f; // 0.0 to 1.0
    std::uint8_t b_outline = 0;
    std::uint8_t b_round = 0; // corner rounding, percent of the height
};

// The library's defaults for a new record.
void InitTextInfo(tagCxTextInfo* info);
