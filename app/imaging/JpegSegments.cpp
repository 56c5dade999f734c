/*
 * Steps through a JPEG's marker segments. At classifies the segment at one position. Walk calls At
 * repeatedly from just after SOI, moving to the next position of each Payload or Standalone
 * segment and passing payloads to the visitor.
 */
#include "app/imaging/JpegSegments.h"

#include "app/imaging/ByteOrder.h"

namespace jpeg {

Segment At(std::span<const std::uint8_t> j, std::size_t pos) {
    using Kind = Segment::Kind;
    if (pos > j.size() || j.size() - pos < 4)
        return {Kind::Short, 0, pos + 4, {}};
    if (j[pos] != 0xFF)
        return {Kind::End, 0, 0, {}};
    const std::uint8_t marker = j[pos + 1];
    // A 0xFF fill byte moves on by one byte, so the following 0xFF is read as the start of the
    // marker.
    if (marker == 0xFF)
        return {Kind::Standalone, marker, pos + 1, {}};
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        return {Kind::Standalone, marker, pos + 2, {}};
    if (marker == 0xD9 || marker == 0xDA)
        return {Kind::End, marker, 0, {}};
    // The big-endian length counts its own two bytes, so a payload of n bytes has length n + 2 and
    // the next segment starts at pos + 2 + len.
    const std::size_t len = LoadBE<std::uint16_t>(j.data() + pos + 2);
    const auto rest = j.subspan(pos + 4);
    if (len < 2)
        return {Kind::BadLength, marker, 0, rest};
    if (len - 2 > rest.size())
        return {Kind::Truncated, marker, pos + 2 + len, rest};
    return {Kind::Payload, marker, pos + 2 + len, rest.first(len - 2)};
}

Segment Walk(std::span<const std::uint8_t> j,
             const std::function<bool(std::uint8_t, std::span<const std::uint8_t>)>& visit) {
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8)
        return {Segment::Kind::NotJpeg, 0, 0, {}};
    std::size_t pos = 2;
    for (;;) {
        const Segment s = At(j, pos);
        if (s.kind == Segment::Kind::Payload) {
            if (!visit(s.marker, s.payload))
                return s;
        } else if (s.kind != Segment::Kind::Standalone) {
            return s;
        }
        pos = s.next;
    }
}

} // namespace jpeg
