#include "document/FffIndex.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/flir/FlirFile.h"

#include <algorithm>

namespace {
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxEntries = 32;
} // namespace

bool CheckFFFIndex(FFFfile* fff) {
    if (!fff)
        return false;
    // The same directory the FLIR reader opens the file by, in either byte order.
    FffDirectory dir;
    if (!FlirFile::ReadDirectory(fff->bytes, dir).ok())
        return false;
    const std::size_t looked = std::min(dir.entries.size(), kMaxEntries);
    fff->pos = dir.offset + looked * kEntrySize;
    return std::any_of(dir.entries.begin(), dir.entries.begin() + static_cast<long>(looked),
                       [](const FffDirectory::Entry& e) { return e.type == 1; });
}
