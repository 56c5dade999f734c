/*
 * Implements the thermal data record's accessors that need more than one field access: the unit
 * text converted between UTF-8 and Latin-1, and the palette packed as four bytes per colour.
 * FromBytes checks a copy before it replaces m_block, so a refused block leaves the record as it
 * was.
 */
#include "platform/thalix/records/QUVA_DATA.h"

std::string QUVA_DATA::GetUnitText() const {
    return Latin1ToUtf8(m_block.GetText(QuvaLayout::UnitText));
}

bool QUVA_DATA::SetUnitText(std::string_view utf8) {
    const auto latin1 = Utf8ToLatin1(utf8);
    // The length is checked before writing, so the text is never cut. For example, "°C" is 3 bytes
    // in UTF-8 but 2 in Latin-1, so it passes.
    if (!latin1 || latin1->size() >= QuvaLayout::kUnitTextLen) {
        return false;
    }
    return m_block.SetText(QuvaLayout::UnitText, *latin1);
}

bool QUVA_DATA::SetPalette(std::span<const RGBQUAD> colours) {
    if (colours.size() > QuvaLayout::kMaxColours) {
        return false;
    }
    const auto& f = QuvaLayout::Colours;
    // All 256 entries are written. With 16 colours, entries 16..255 become zero and NumColours
    // becomes 16.
    for (std::size_t i = 0; i < QuvaLayout::kMaxColours; ++i) {
        const RGBQUAD c = i < colours.size() ? colours[i] : RGBQUAD{};
        m_block.Set<std::uint8_t>(f, c.rgbBlue, 4 * i);
        m_block.Set<std::uint8_t>(f, c.rgbGreen, 4 * i + 1);
        m_block.Set<std::uint8_t>(f, c.rgbRed, 4 * i + 2);
        m_block.Set<std::uint8_t>(f, c.rgbReserved, 4 * i + 3);
    }
    SetI(QuvaLayout::NumColours, static_cast<int>(colours.size()));
    return true;
}

std::array<RGBQUAD, 256> QUVA_DATA::GetPalette() const {
    std::array<RGBQUAD, 256> out;
    const auto& f = QuvaLayout::Colours;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = {m_block.Get<std::uint8_t>(f, 4 * i), m_block.Get<std::uint8_t>(f, 4 * i + 1),
                  m_block.Get<std::uint8_t>(f, 4 * i + 2), m_block.Get<std::uint8_t>(f, 4 * i + 3)};
    }
    return out;
}

RecordError QUVA_DATA::FromBytes(std::span<const std::uint8_t> bytes) {
    RecordBlock<kSize> block;
    RecordError e = block.FromBytes(bytes, "thermal data record");
    if (!e.ok()) {
        return e;
    }
    // Only the colour count is checked; every other field is taken as read.
    const auto n = block.Get<std::int32_t>(QuvaLayout::NumColours);
    if (n < 0 || n > static_cast<int>(QuvaLayout::kMaxColours)) {
        return {RecordStatus::BadValue,
                "thermal data record: colour count " + std::to_string(n) + " outside 0..256"};
    }
    m_block = block;
    return {};
}
