#include "platform/thalix/HeapPolicy.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

void KeepImageMemoryForReuse() {
    // Both are set: setting either alone stops the library's own adjustment
    // and every large buffer would be mapped and unmapped anew.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

void AdviseHugePages(void* data, std::size_t bytes) {
    // Only whole huge pages inside the buffer can be laid on them.
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (at + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (at + bytes) & ~(kHuge - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}
