// The walk's team: every item of every batch runs once, on teams of any
// size, and a failure comes back to the caller after the batch.
#include "autopoints/WorkTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace JovSupport {
namespace {

TEST(WorkTeam, RunsEveryItemOnceInEveryBatch) {
    for (const int threads : {0, 1, 3, 8}) {
        WorkTeam team(threads);
        EXPECT_EQ(team.Size(), threads > 1 ? threads : 1);
        for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
            for (int batch = 0; batch < 20; ++batch) {
                std::vector<std::atomic<int>> runs(count);
                team.Run(count, [&](std::size_t i) { runs[i].fetch_add(1); });
                for (std::size_t i = 0; i < count; ++i)
                    ASSERT_EQ(runs[i].load(), 1) << threads << " " << count << " " << i;
            }
        }
    }
}

TEST(WorkTeam, AFailureIsThrownOnceTheBatchHasRun) {
    for (const int threads : {1, 4}) {
        WorkTeam team(threads);
        std::atomic<int> ran{0};
        EXPECT_THROW(team.Run(50,
                              [&](std::size_t i) {
                                  ran.fetch_add(1);
                                  if (i == 10) throw std::runtime_error("item 10");
                              }),
                     std::runtime_error);
        EXPECT_EQ(ran.load(), 50);
        // The team goes on working after it.
        ran = 0;
        team.Run(5, [&](std::size_t) { ran.fetch_add(1); });
        EXPECT_EQ(ran.load(), 5);
    }
}

}  // namespace
}  // namespace JovSupport
