#pragma once

#include "platform/thalix/codecs/RowShrink.h"

#include "app/imaging/ImagingTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class CxImage;

namespace codecs {

class ByteSource;

// Where a reader of whole rows puts them: into the picture itself, or, for
// a small copy that still covers minWidth x minHeight, shrunk as they come
// so that no more than a row is held. Rows are given in the reader's own
// layout (8-bit indexes into the palette, blue-green-red, or with alpha).
class RowOut {
public:
    // minWidth and minHeight 0: the whole picture.
    RowOut(CxImage& image, long minWidth = 0, long minHeight = 0);

    // Makes the picture for width x height stored rows of bpp bits (8, 24
    // or 32), lying in the picture as turn says (rows and columns reversed;
    // never transposed). A picture too small to shrink is made whole.
    bool Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, int imageType,
               RowShrink::Turn turn);
    bool Reduced() const { return m_factor > 1; }
    // The stored size Begin was given.
    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    // The palette and transparent index of 8-bit rows, set before Begin;
    // grey and none until set.
    void SetPaletteColor(std::uint8_t index, RGBQUAD c) { m_palette[index] = c; }
    void SetTransIndex(long index) { m_transIndex = index; }
    // Where stored row y is to be written, then handed on by Commit(y).
    std::uint8_t* Row(std::uint32_t y);
    void Commit(std::uint32_t y);
    // Writes the last blocks of a small copy.
    void Finish();

private:
    CxImage& m_image;
    long m_minWidth, m_minHeight;
    std::uint32_t m_factor = 1;
    std::uint32_t m_width = 0, m_height = 0, m_bpp = 8;
    RowShrink::Turn m_turn;
    RowShrink m_shrink;
    std::array<RGBQUAD, 256> m_palette{};
    long m_transIndex = -1;
    std::size_t m_step = 3;             // bytes a pixel of the shrink's rows
    std::vector<std::uint8_t> m_line;   // a stored row when it cannot be written in place
    std::vector<std::uint8_t> m_colour; // a row of indexes as colours, for the shrink
};

// The readers that give their rows through a RowOut; GIF's drawn screen
// too.
bool ReadPcx(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
bool ReadRas(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
bool ReadPnm(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
bool ReadWbmp(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
bool ReadTga(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
// The same three taking their bytes as they go.
bool ReadRas(CxImage& image, ByteSource& bytes, RowOut& out);
bool ReadPnm(CxImage& image, ByteSource& bytes, RowOut& out);
bool ReadTga(CxImage& image, ByteSource& bytes, RowOut& out);
bool ReadGif(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);

} // namespace codecs
