/*
 * Finds and handles the two kinds of radiometric payload carried in JPEG marker segments, walking
 * the segments with jpeg::Walk. Detect reports the first kind it meets. ExtractNec joins the NEC
 * chunks into one block in the order of their index byte. InsertNec splits a block into numbered
 * APP9 segments placed after SOI, in the layout that ExtractNec reads back.
 */
#include "app/imaging/IrExif.h"

#include "app/imaging/JpegSegments.h"

#include <cstring>

namespace irexif {
namespace {

constexpr char kNecId[] = "NECIR"; // with its terminator: 6 bytes
constexpr std::size_t kNecIdLen = 6;
constexpr std::size_t kNecHead = kNecIdLen + 2; // id, chunk index, last index
// A segment's length field is at most 65535 and counts its own two bytes, leaving 65533 payload
// bytes; after the 8-byte head, 65525 remain for data.
constexpr std::size_t kMaxSegmentPayload = 65533 - kNecHead;

bool IsNec(std::uint8_t marker, std::span<const std::uint8_t> p) {
    return marker == 0xE9 && p.size() >= kNecHead && std::memcmp(p.data(), kNecId, kNecIdLen) == 0;
}

} // namespace

bool IsFffSegment(std::uint8_t marker, std::span<const std::uint8_t> payload) {
    return marker == 0xE1 && payload.size() >= 5 && std::memcmp(payload.data(), "FLIR", 5) == 0;
}

int Detect(std::span<const std::uint8_t> jpeg) {
    int kind = kPlain;
    // The visitor returns false once a kind is found, so the walk ends at the first FFF or NEC
    // segment.
    jpeg::Walk(jpeg, [&](std::uint8_t marker, std::span<const std::uint8_t> p) {
        if (IsFffSegment(marker, p)) {
            kind = kFff;
        } else if (IsNec(marker, p)) {
            kind = kNec;
        }
        return kind == kPlain;
    });
    return kind;
}

bool ExtractNec(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& block,
                std::string& error) {
    std::vector<std::span<const std::uint8_t>> chunks;
    int last = -1;
    bool bad = false;
    const jpeg::Segment end = jpeg::Walk(jpeg, [&](std::uint8_t marker,
                                                   std::span<const std::uint8_t> p) {
        if (!IsNec(marker, p)) {
            return true;
        }
        const int index = p[kNecIdLen];
        const int lastIndex = p[kNecIdLen + 1];
        // The first NEC segment fixes the last index for all the others and sizes the chunk table
        // to last + 1 slots, from 1 to 256.
        if (last < 0) {
            last = lastIndex;
            chunks.assign(static_cast<std::size_t>(last) + 1, {});
        }
        // A slot whose span already has a data pointer holds a repeat; a null pointer marks a slot
        // not yet filled.
        if (lastIndex != last || index > last || chunks[static_cast<std::size_t>(index)].data()) {
            bad = true;
            return false;
        }
        chunks[static_cast<std::size_t>(index)] = p.subspan(kNecHead);
        return true;
    });
    // If the walk broke after a NEC segment was found, the chunks gathered so far are still used.
    if (end.Broken() && last < 0) {
        error = "not a JPEG file, or its segments are broken";
        return false;
    }
    if (last < 0) {
        error = "the JPEG carries no NEC block";
        return false;
    }
    if (bad) {
        error = "NEC segments repeated or out of range";
        return false;
    }
    block.clear();
    for (const auto& c : chunks) {
        if (c.data() == nullptr) {
            error = "NEC segments missing";
            return false;
        }
        block.insert(block.end(), c.begin(), c.end());
    }
    return true;
}

bool InsertNec(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> block,
               std::vector<std::uint8_t>& out) {
    // Chunks are 65525 bytes each, rounded up: a 100000-byte block gives 2 segments of 65525 and
    // 34475 bytes. An empty block gives a count of 0, and more than 256 would not fit the index
    // byte, so both are refused.
    const std::size_t count = (block.size() + kMaxSegmentPayload - 1) / kMaxSegmentPayload;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || count == 0 || count > 256) {
        return false;
    }
    out.assign(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto part =
            block.subspan(i * kMaxSegmentPayload,
                          std::min(kMaxSegmentPayload, block.size() - i * kMaxSegmentPayload));
        // The length field counts itself, the 8-byte head and the chunk: at most 2 + 8 + 65525 =
        // 65535.
        const std::size_t len = 2 + kNecHead + part.size();
        out.insert(out.end(), {0xFF, 0xE9, static_cast<std::uint8_t>(len >> 8),
                               static_cast<std::uint8_t>(len & 0xFF)});
        out.insert(out.end(), kNecId, kNecId + kNecIdLen);
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(count - 1));
        out.insert(out.end(), part.begin(), part.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return true;
}

} // namespace irexif
