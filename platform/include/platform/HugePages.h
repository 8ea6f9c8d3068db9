#pragma once
// Large working arrays on transparent huge pages: a first touch of 4 KiB
// pages costs a fault per page, which on a virtual machine dominates the
// time of a pass over a fresh array of many megabytes. The advice applies
// to room not yet touched and to the whole 2 MiB pages inside the range
// only; it changes no value and is ignored where the kernel does not offer
// huge pages.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace jov::platform {

/// Below this many bytes an array is left on ordinary pages.
inline constexpr std::size_t kHugePageMinimum = std::size_t{4} << 20;

/// Asks for huge pages on the whole 2 MiB pages in [data, data + bytes),
/// for a range of at least `minimum` bytes.
inline void AdviseHugePages(const void* data, std::size_t bytes,
                            std::size_t minimum = kHugePageMinimum) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kPage = std::uintptr_t{2} << 20;
    if (!data || bytes < minimum) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
    (void)minimum;
#endif
}

/// Reserves room for n elements in v and advises huge pages on all of it.
template <class Vector>
void ReserveOnHugePages(Vector& v, std::size_t n) {
    v.reserve(n);
    AdviseHugePages(v.data(), v.capacity() * sizeof(typename Vector::value_type));
}

}  // namespace jov::platform
