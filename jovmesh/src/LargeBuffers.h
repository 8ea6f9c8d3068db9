#pragma once
// Large arrays that are written once right after they are allocated. Fresh
// memory is mapped page by page as it is first written; asking for huge pages
// beforehand turns 512 faults into one.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace jovmesh {

/// Hints that the whole 2 MiB pages inside [data, data + bytes) be backed by
/// huge pages. Does nothing for small ranges or where the hint is unknown.
void adviseHugePages(const void* data, std::size_t bytes);

/// v.reserve(n) with the new storage advised for huge pages.
template <typename Vector>
void reserveLarge(Vector& v, std::size_t n) {
    if (v.capacity() >= n) return;
    v.reserve(n);
    adviseHugePages(v.data(), v.capacity() * sizeof(typename Vector::value_type));
}

/// v.resize(n) through reserveLarge.
template <typename Vector>
void resizeLarge(Vector& v, std::size_t n) {
    reserveLarge(v, n);
    v.resize(n);
}

/// An allocator whose resize leaves new elements default-initialized: plain
/// numbers stay unwritten, so the threads that fill them first clear their pages.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// A vector of numbers that resize leaves unwritten.
template <typename T>
using RawVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace jovmesh
