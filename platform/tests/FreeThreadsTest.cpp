// The threads a parallel phase may take: the processors less the threads
// running elsewhere, and the OpenMP scope that applies it.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/FreeThreads.h"
#include "platform/ThreadsByLoad.h"
#include "testing/BoundedWait.h"

namespace jov::platform {
namespace {

TEST(FreeThreads, TheProcessorsLessTheThreadsRunningElsewhere) {
    struct Case {
        int cores, machine, here, free;
    };
    const Case cases[] = {
        {8, 1, 1, 8},    // only the caller runs
        {8, 9, 9, 8},    // only this process's threads run (spinning after a phase)
        {8, 4, 1, 5},    // three threads of other programs
        {8, 20, 2, 1},   // more running elsewhere than processors
        {8, 3, 5, 8},    // counts read at different instants
        {1, 5, 1, 1},    // one processor
        {0, 0, 0, 1},    // nothing known
        {16, 0, 1, 16},  // a count of none
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeThreadsOf(c.cores, c.machine, c.here), c.free)
            << c.cores << " " << c.machine << " " << c.here;
}

TEST(FreeThreads, ThisProcessSpinningThreadsAreNotCountedAgainstIt) {
    ASSERT_GE(ProcessorsHere(), 1);
    ASSERT_GE(RunningThreadsOnMachine(), 1);  // the caller at least
    EXPECT_GE(RunningThreadsHere(), 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    const int spinning = 2;
    for (int i = 0; i < spinning; ++i)
        spinners.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    // The spinners are running once they have been scheduled.
    int here = 0;
    for (int tries = 0; tries < 200 && here < 1 + spinning; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        here = RunningThreadsHere();
    }
    const int free = FreeThreads();
    stop = true;
    for (std::thread& t : spinners)
        jov::testing::JoinWithin(t, std::chrono::seconds(60), "the thread t");
    EXPECT_GE(here, 1 + spinning);
    EXPECT_GE(free, 1);
    EXPECT_LE(free, ProcessorsHere());
}

TEST(FreeThreads, TheScopeNeverWidensATeamAndRestoresTheSettings) {
    const int threads = omp_get_max_threads();
    const int dynamic = omp_get_dynamic();
    for (const int asked : {1, 2, threads}) {
        omp_set_num_threads(asked);
        {
            const ThreadsByLoad scope;
            EXPECT_EQ(omp_get_dynamic(), 0);
            EXPECT_GE(omp_get_max_threads(), 1);
            EXPECT_LE(omp_get_max_threads(), asked);
            int team = 0;
#pragma omp parallel
            {
#pragma omp single
                team = omp_get_num_threads();
            }
            EXPECT_LE(team, asked);
        }
        EXPECT_EQ(omp_get_max_threads(), asked);
        EXPECT_EQ(omp_get_dynamic(), dynamic);
    }
    omp_set_num_threads(threads);
}

}  // namespace
}  // namespace jov::platform
