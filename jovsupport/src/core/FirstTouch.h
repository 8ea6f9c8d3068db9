#pragma once
// Room for large arrays faulted in on the threads: on a virtual machine the
// kernel's clearing of fresh pages, on the one thread that first writes
// them, costs more than filling them. The kernel is asked to fault in the
// room past a vector's elements (MADV_POPULATE_WRITE, 2 MiB at a time on the
// threads) where it is not in memory yet; no byte of it is written, so the
// vector's elements and the program's results are the same whether or not
// the kernel does it.
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/HugePages.h"

namespace JovSupport {

/// Reserves room for n elements on huge pages and, for a large reserve,
/// faults in its pages beyond the current elements on the threads.
template <class Vector>
void ReserveTouched(Vector& v, std::size_t n) {
    jov::platform::ReserveOnHugePages(v, n);
#ifdef MADV_POPULATE_WRITE
    const std::size_t bytes = v.capacity() * sizeof(typename Vector::value_type);
    const std::size_t from = v.size() * sizeof(typename Vector::value_type);
    if (bytes < jov::platform::kHugePageMinimum || bytes <= from) return;
    constexpr std::uintptr_t kPage = 4096, kUnit = std::uintptr_t{2} << 20;
    const std::uintptr_t data = reinterpret_cast<std::uintptr_t>(v.data());
    // From the page that holds the first byte past the elements (mapped, as
    // it belongs to the array) to the end of the room.
    const std::uintptr_t begin = (data + from) & ~(kPage - 1), end = data + bytes;
    const std::size_t pages = (end - begin + kPage - 1) / kPage;
    // Room the allocator hands out again is in memory already; asking the
    // kernel for it would cost more than it saves.
    const std::unique_ptr<unsigned char[]> resident(new unsigned char[pages]);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, resident.get()) != 0)
        std::fill_n(resident.get(), pages, static_cast<unsigned char>(0));
    const std::uintptr_t firstUnit = begin & ~(kUnit - 1);
    const long units = static_cast<long>((end - firstUnit + kUnit - 1) / kUnit);
#pragma omp parallel for schedule(static)
    for (long u = 0; u < units; ++u) {
        const std::uintptr_t unit = firstUnit + static_cast<std::uintptr_t>(u) * kUnit;
        const std::uintptr_t a = unit > begin ? unit : begin;
        const std::uintptr_t b = unit + kUnit < end ? unit + kUnit : end;
        // The unit's first to last page not in memory.
        std::uintptr_t first = b, last = a;
        for (std::uintptr_t p = a; p < b; p += kPage) {
            if (resident[(p - begin) / kPage] & 1) continue;
            if (first == b) first = p;
            last = p + kPage;
        }
        // Only a hint: a kernel without it refuses, and the pages fault in
        // when they are written.
        if (first < last)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#endif
}

}  // namespace JovSupport
