#include "JovFile/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>

void PrepareLargeArray(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    if (data == nullptr || bytes < 2 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last <= first) return;
    void* const start = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
    madvise(start, last - first, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    madvise(start, last - first, MADV_POPULATE_WRITE);
#endif
}
