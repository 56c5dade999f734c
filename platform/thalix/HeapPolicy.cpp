#include "platform/thalix/HeapPolicy.h"

#include <malloc.h>

void KeepImageMemoryForReuse() {
    // Both are set: setting either alone stops the library's own adjustment
    // and every large buffer would be mapped and unmapped anew.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
