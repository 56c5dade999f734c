#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORX_HEAP_PEAK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ORX_HEAP_PEAK)
#define ORX_HEAP_PEAK 1
#endif
#ifdef ORX_HEAP_PEAK
#include <sanitizer/allocator_interface.h>
#endif

// The most heap the process held, on any thread, above what it held when
// the object was made, for as long as it lives. It counts through the
// sanitizer's allocator hooks: in a build without them Measurable() is
// false and Peak() 0.
class HeapPeak {
public:
    HeapPeak() {
#ifdef ORX_HEAP_PEAK
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAlloc, OnFree);
        (void)installed;
        Current() = 0;
        Highest() = 0;
        On() = true;
#endif
    }
    ~HeapPeak() {
        On() = false;
    }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    static bool Measurable() {
#ifdef ORX_HEAP_PEAK
        return true;
#else
        return false;
#endif
    }
    std::int64_t Peak() const {
        return Highest().load();
    }

private:
    static std::atomic<bool>& On() {
        static std::atomic<bool> on{false};
        return on;
    }
    static std::atomic<std::int64_t>& Current() {
        static std::atomic<std::int64_t> current{0};
        return current;
    }
    static std::atomic<std::int64_t>& Highest() {
        static std::atomic<std::int64_t> highest{0};
        return highest;
    }
#ifdef ORX_HEAP_PEAK
    static void OnAlloc(const volatile void*, std::size_t size) {
        if (!On().load(std::memory_order_relaxed))
            return;
        const std::int64_t now = Current().fetch_add(std::int64_t(size)) + std::int64_t(size);
        std::int64_t seen = Highest().load();
        while (now > seen && !Highest().compare_exchange_weak(seen, now)) {
        }
    }
    static void OnFree(const volatile void* p) {
        if (!On().load(std::memory_order_relaxed) || p == nullptr)
            return;
        Current().fetch_sub(std::int64_t(__sanitizer_get_allocated_size(const_cast<void*>(p))));
    }
#endif
};
