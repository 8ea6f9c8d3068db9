#pragma once
// Vectors whose resize leaves new elements default-initialised: plain numbers
// stay unwritten, so a large array is first touched (its fresh pages cleared
// by the kernel) by the threads that fill it rather than by the one that
// sizes it.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace jov::platform {

/// std::allocator whose construction without arguments default-initialises.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// A vector that resize leaves unwritten where its elements are plain numbers.
template <class T>
using RawVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace jov::platform
