#include "JovFile/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step) {
    return (value + step - 1) & ~(step - 1);
}

std::uintptr_t RoundDown(std::uintptr_t value, std::uintptr_t step) {
    return value & ~(step - 1);
}

}  // namespace

void PrepareLargeArray(void* data, std::size_t bytes) {
    if (data == nullptr || bytes < 2 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside; the ends stay in small pages.
    const std::uintptr_t hugeFirst = RoundUp(begin, kHugePage);
    const std::uintptr_t hugeLast = RoundDown(end, kHugePage);
    if (hugeLast > hugeFirst) {
        madvise(reinterpret_cast<void*>(hugeFirst), hugeLast - hugeFirst, MADV_HUGEPAGE);
    }
#endif
#ifdef MADV_POPULATE_WRITE
    // All of it, small pages at the ends included: one call in place of a
    // fault a page.
    const std::uintptr_t first = RoundUp(begin, kPage);
    const std::uintptr_t last = RoundDown(end, kPage);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}
