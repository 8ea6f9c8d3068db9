// The walk's team keeps the pool's rule that a failure leaves the rest of
// the batch to run (the pool itself is tested in platform's tests).
#include "autopoints/WorkTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace JovSupport {
namespace {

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
