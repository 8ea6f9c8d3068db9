#include "platform/PieceSort.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace jov::platform {
namespace {

// Keys with many ties, broken by index: a strict total order, whose pieces'
// sort must be std::sort's for any count of pieces and threads.
TEST(PieceSort, GivesStdSortsOrderForAnyPiecesAndTeam) {
    for (const std::size_t n : {0u, 1u, 17u, 100'003u}) {
        std::vector<std::pair<int, int>> keys(n);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            keys[i] = {int(state >> 24), int(i)};
        }
        std::vector<std::pair<int, int>> expected = keys;
        std::sort(expected.begin(), expected.end());
        for (const std::ptrdiff_t pieces : {1, 3, 16}) {
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message()
                             << n << " keys, " << pieces << " pieces, " << threads << " threads");
                const int before = omp_get_max_threads();
                omp_set_num_threads(threads);
                std::vector<std::pair<int, int>> sorted = keys;
                SortInPieces(sorted.begin(), sorted.end(), std::less<>(), pieces);
                omp_set_num_threads(before);
                EXPECT_EQ(sorted, expected);
            }
        }
    }
}

}  // namespace
}  // namespace jov::platform
