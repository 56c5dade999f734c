#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// An allocator whose value-less construction leaves trivial elements
// uninitialised: a pixel buffer that is about to be written in full is not
// cleared first. Explicit values (assign(n, 0), resize(n, 0)) still apply.
template <class T> class UninitAllocator : public std::allocator<T> {
public:
    template <class U> struct rebind { using other = UninitAllocator<U>; };
    UninitAllocator() noexcept = default;
    template <class U> UninitAllocator(const UninitAllocator<U>&) noexcept {}

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T, class U>
bool operator==(const UninitAllocator<T>&, const UninitAllocator<U>&) noexcept {
    return true;
}
