// The scope that runs the library's loops on the calling thread alone.
#include <gtest/gtest.h>
#include <omp.h>

#include <stdexcept>

#include "ParallelLoops.h"
#include "ThreadTeam.h"

namespace jovmesh {
namespace {

// Measures the team a parallel region really gets. One thread writes size, and the region's
// closing barrier makes the value visible before it is returned.
int TeamSize() {
    int size = 0;
#pragma omp parallel
    {
#pragma omp single
        size = omp_get_num_threads();
    }
    return size;
}

TEST(OneThreadLoops, RunsRegionsOnOneThreadAndGivesTheTeamSizeBack) {
    for (int threads : {1, 3, 8}) {
        const test::ThreadTeam team(threads, 1);
        {
            const OneThreadLoops oneThread;
            EXPECT_EQ(TeamSize(), 1) << threads;
            {
                const OneThreadLoops nested;
                EXPECT_EQ(TeamSize(), 1) << threads;
            }
            // The nested scope has ended here, and it must have restored its outer scope's single
            // thread, not the full team.
            EXPECT_EQ(omp_get_max_threads(), 1) << threads;
        }
        EXPECT_EQ(omp_get_max_threads(), threads);
        try {
            const OneThreadLoops oneThread;
            // Unwinding destroys oneThread before the handler is entered.
            throw std::runtime_error("failed pass");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(omp_get_max_threads(), threads) << "after a failure too";
    }
}

}  // namespace
}  // namespace jovmesh
