#pragma once
// Room for large arrays faulted in on the threads: on a virtual machine the
// kernel's clearing of fresh pages, on the one thread that first writes
// them, costs more than filling them. The room past a vector's elements is
// written (one byte per page) before the vector sizes itself into it.
#include <cstddef>

#include "platform/HugePages.h"

namespace JovSupport {

/// Reserves room for n elements on huge pages and, for a large reserve,
/// touches its pages beyond the current elements on the threads.
template <class Vector>
void ReserveTouched(Vector& v, std::size_t n) {
    jov::platform::ReserveOnHugePages(v, n);
    const std::size_t bytes = v.capacity() * sizeof(typename Vector::value_type);
    const std::size_t from = v.size() * sizeof(typename Vector::value_type);
    if (bytes < jov::platform::kHugePageMinimum || bytes <= from) return;
    constexpr std::size_t kPage = 4096;
    volatile unsigned char* const room = reinterpret_cast<unsigned char*>(v.data());
    const long pages = static_cast<long>((bytes - from + kPage - 1) / kPage);
#pragma omp parallel for schedule(static)
    for (long i = 0; i < pages; ++i) room[from + static_cast<std::size_t>(i) * kPage] = 0;
}

}  // namespace JovSupport
