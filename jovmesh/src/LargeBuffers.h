#pragma once
// Large arrays that are written once right after they are allocated. Fresh
// memory is mapped page by page as it is first written; asking for huge pages
// beforehand turns 512 faults into one.
#include <cstddef>

#include "platform/HugePages.h"
#include "platform/RawVector.h"

namespace jovmesh {

/// Hints that the whole 2 MiB pages inside [data, data + bytes) be backed by
/// huge pages, however small the range. Does nothing where the hint is
/// unknown.
inline void adviseHugePages(const void* data, std::size_t bytes) {
    jov::platform::AdviseHugePages(data, bytes, 0);
}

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

/// A vector of numbers that resize leaves unwritten, so the threads that fill
/// it first clear its pages.
using jov::platform::RawVector;

}  // namespace jovmesh
