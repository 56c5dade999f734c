#include "document/FffIndex.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/CxImage.h"

#include <utility>

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kCountAt = 28;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxEntries = 32;

} // namespace

void SwapBytes(std::uint8_t* bytes, std::size_t n) {
    if (!bytes || n < 2)
        return;
    for (std::size_t i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(bytes[i], bytes[j]);
}

bool CheckFFFIndex(FFFfile* fff) {
    if (!fff || fff->bytes.size() < kHeaderSize)
        return false;
    const std::uint8_t* block = fff->bytes.data();
    const std::uint32_t count = LoadBE<std::uint32_t>(block + kCountAt);
    fff->pos = kHeaderSize;
    bool found = false;
    for (std::size_t i = 0; i < count && i < kMaxEntries; ++i) {
        // A count larger than the block is cut at the block's end.
        if (!InRange(fff->bytes.size(), fff->pos, kEntrySize))
            break;
        if (LoadBE<std::uint16_t>(block + fff->pos) == 1)
            found = true;
        fff->pos += kEntrySize;
    }
    return found;
}
