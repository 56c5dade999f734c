/*
 * Copies the four GPS version bytes one element at a time between a std::array and the block's
 * GpsVersion field, element i to byte i.
 */
#include "platform/thalix/records/tag_ExifInfo.h"

std::array<std::uint8_t, 4> tag_ExifInfo::GetGpsVersion() const {
    std::array<std::uint8_t, 4> v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = m_block.Get<std::uint8_t>(ExifLayout::GpsVersion, i);
    }
    return v;
}

void tag_ExifInfo::SetGpsVersion(const std::array<std::uint8_t, 4>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
        m_block.Set<std::uint8_t>(ExifLayout::GpsVersion, v[i], i);
    }
}
