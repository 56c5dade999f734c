#pragma once

#include "platform/thalix/UninitAllocator.h"

#include <cstddef>
#include <new>

// Image buffers of a few megabytes are allocated and freed for every file a
// run goes through. The C library's default returns such memory to the system
// as soon as it is freed, so each new buffer faults its pages in again; this
// keeps up to 64 MiB of freed memory for reuse and serves buffers below 32 MiB
// from it. Call once at start-up, before the first image.
void KeepImageMemoryForReuse();

// Asks for the pages of a large buffer about to be filled to be huge ones
// where the system has them: tens of megabytes then fault in a few pages
// instead of one for every 4 KiB, each of which costs microseconds (tens of
// them on a virtual machine). Harmless on memory already in use.
void AdviseHugePages(void* data, std::size_t bytes);

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
// From this size on, the C library maps a buffer fresh from the system (see
// KeepImageMemoryForReuse) and every page of it faults in anew.
inline constexpr std::size_t kFreshMappingBytes = std::size_t{32} << 20;

// Picture memory: left uninitialised as UninitAllocator leaves it and laid
// on huge pages; a buffer that is mapped fresh starts on a huge-page boundary
// and spans whole huge pages, so that none of it faults in 4 KiB at a time
// (its unaligned ends would otherwise be hundreds of such faults).
template <class T> class PixelAllocator : public UninitAllocator<T> {
public:
    template <class U> struct rebind { using other = PixelAllocator<U>; };
    PixelAllocator() noexcept = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFreshMappingBytes) {
            T* data = UninitAllocator<T>::allocate(n);
            AdviseHugePages(data, bytes);
            return data;
        }
        void* data = ::operator new (Whole(bytes), std::align_val_t{kHugePageBytes});
        AdviseHugePages(data, Whole(bytes));
        return static_cast<T*>(data);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kFreshMappingBytes) {
            UninitAllocator<T>::deallocate(p, n);
            return;
        }
        ::operator delete (p, std::align_val_t{kHugePageBytes});
    }

private:
    static std::size_t Whole(std::size_t bytes) {
        return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    }
};

template <class T, class U>
bool operator==(const PixelAllocator<T>&, const PixelAllocator<U>&) noexcept {
    return true;
}
