#include "app/imaging/IrExif.h"

#include <cstring>
#include <functional>

namespace irexif {
namespace {

constexpr char kNecId[] = "NECIR"; // with its terminator: 6 bytes
constexpr std::size_t kNecIdLen = 6;
constexpr std::size_t kNecHead = kNecIdLen + 2; // id, chunk index, last index
constexpr std::size_t kMaxSegmentPayload = 65533 - kNecHead;

bool IsNec(std::uint8_t marker, std::span<const std::uint8_t> p) {
    return marker == 0xE9 && p.size() >= kNecHead && std::memcmp(p.data(), kNecId, kNecIdLen) == 0;
}

} // namespace

bool Walk(std::span<const std::uint8_t> j,
          const std::function<bool(std::uint8_t, std::span<const std::uint8_t>)>& visit) {
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8) {
        return false;
    }
    std::size_t pos = 2;
    while (pos + 4 <= j.size()) {
        if (j[pos] != 0xFF) {
            return true;
        }
        const std::uint8_t marker = j[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return true;
        }
        const std::size_t len = (std::size_t{j[pos + 2]} << 8) | j[pos + 3];
        if (len < 2 || pos + 2 + len > j.size()) {
            return false;
        }
        if (!visit(marker, j.subspan(pos + 4, len - 2))) {
            return true;
        }
        pos += 2 + len;
    }
    return true;
}

int Detect(std::span<const std::uint8_t> jpeg) {
    int kind = kPlain;
    Walk(jpeg, [&](std::uint8_t marker, std::span<const std::uint8_t> p) {
        if (marker == 0xE1 && p.size() >= 5 && std::memcmp(p.data(), "FLIR", 5) == 0) {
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
    const bool walked = Walk(jpeg, [&](std::uint8_t marker, std::span<const std::uint8_t> p) {
        if (!IsNec(marker, p)) {
            return true;
        }
        const int index = p[kNecIdLen];
        const int lastIndex = p[kNecIdLen + 1];
        if (last < 0) {
            last = lastIndex;
            chunks.assign(static_cast<std::size_t>(last) + 1, {});
        }
        if (lastIndex != last || index > last || chunks[static_cast<std::size_t>(index)].data()) {
            bad = true;
            return false;
        }
        chunks[static_cast<std::size_t>(index)] = p.subspan(kNecHead);
        return true;
    });
    if (!walked && last < 0) {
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
    const std::size_t count = (block.size() + kMaxSegmentPayload - 1) / kMaxSegmentPayload;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || count == 0 || count > 256) {
        return false;
    }
    out.assign(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const auto part =
            block.subspan(i * kMaxSegmentPayload,
                          std::min(kMaxSegmentPayload, block.size() - i * kMaxSegmentPayload));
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
