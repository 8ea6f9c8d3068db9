// The threads a parallel phase may take: the processors less the threads
// running elsewhere, and the OpenMP scope that applies it.
#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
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

TEST(TeamThreads, NeverBelowTheShareOfTheProcessorsNorHalfOfThem) {
    struct Case {
        int cores, machine, here, team;
    };
    const Case cases[] = {
        {8, 1, 1, 8},    // an idle machine
        {8, 9, 9, 8},    // only this process's threads run
        {8, 9, 1, 8},    // one busy thread per processor elsewhere
        {8, 17, 1, 5},   // two per processor: 2 * 64 / 24
        {8, 25, 1, 4},   // three per processor: 2 * 64 / 32
        {8, 56, 1, 4},   // a load of 55: half the processors
        {8, 3, 5, 8},    // counts read at different instants
        {6, 13, 1, 4},   // 2 * 36 / 18
        {7, 50, 1, 4},   // half of seven, rounded up
        {16, 0, 1, 16},  // a count of none
        {2, 30, 1, 1},   // two processors, a busy machine
        {1, 5, 1, 1},    // one processor
        {0, 0, 0, 1},    // nothing known
    };
    for (const Case& c : cases)
        EXPECT_EQ(TeamThreadsOf(c.cores, c.machine, c.here), c.team)
            << c.cores << " " << c.machine << " " << c.here;
}

TEST(TeamThreads, AProcessReadsTheLoadOnceAndKeepsItsTeam) {
    const int team = TeamThreads();
    const int reads = TeamLoadReads();
    EXPECT_LE(reads, 1);
    EXPECT_GE(team, (ProcessorsHere() + 1) / 2);
    EXPECT_LE(team, ProcessorsHere());
    // A thousand phases, each asking for its team, as a thousand supports do.
    std::vector<std::thread> phases;
    for (int t = 0; t < 4; ++t)
        phases.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                const ThreadsByLoad scope;
                EXPECT_EQ(TeamThreads(), team);
            }
        });
    for (std::thread& t : phases) t.join();
    EXPECT_EQ(TeamLoadReads(), reads);
}

TEST(TeamThreads, TheProgramStartsWithSleepingIdleThreadsAndOneTeam) {
    // The test program's start (ProcessStart) set the wait policy before the
    // OpenMP runtime read it, unless its caller had chosen one, and recorded
    // the team for the process's libraries.
    const char* policy = std::getenv("OMP_WAIT_POLICY");
    ASSERT_TRUE(policy || std::getenv("GOMP_SPINCOUNT"));
    if (const char* team = std::getenv("JOV_PROCESS_TEAM")) {
        EXPECT_STRCASEEQ(policy, "passive");
        EXPECT_EQ(std::string(team),
                  std::to_string(getpid()) + ":" + std::to_string(TeamThreads()));
        EXPECT_EQ(TeamLoadReads(), 0);
    }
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
