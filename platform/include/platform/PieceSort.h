#pragma once
// Sorts on the OpenMP team in fixed pieces, then merges them pairwise: the
// pieces do not depend on the team, so for a strict total order the result
// is std::sort's on any number of threads.
#include <algorithm>
#include <cstddef>

namespace jov::platform {

template <class RandomIt, class Less>
void SortInPieces(RandomIt first, RandomIt last, Less less, std::ptrdiff_t pieces = 16) {
    const std::ptrdiff_t n = last - first;
    pieces = std::max<std::ptrdiff_t>(pieces, 1);
    const std::ptrdiff_t piece = (n + pieces - 1) / pieces;
#pragma omp parallel for schedule(dynamic, 1) if (pieces > 1)
    for (std::ptrdiff_t p = 0; p < pieces; ++p) {
        const std::ptrdiff_t a = std::min(n, p * piece), b = std::min(n, a + piece);
        std::sort(first + a, first + b, less);
    }
    for (std::ptrdiff_t width = piece; width > 0 && width < n; width *= 2) {
        const std::ptrdiff_t pairs = (n + 2 * width - 1) / (2 * width);
#pragma omp parallel for schedule(dynamic, 1) if (pairs > 1)
        for (std::ptrdiff_t p = 0; p < pairs; ++p) {
            const std::ptrdiff_t a = p * 2 * width, m = std::min(n, a + width),
                                 b = std::min(n, a + 2 * width);
            std::inplace_merge(first + a, first + m, first + b, less);
        }
    }
}

}  // namespace jov::platform
