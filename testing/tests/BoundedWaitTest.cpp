/*
 * Checks the helpers that keep tests from hanging: the scale that stretches time bounds on a
 * loaded machine, the clock that leaves out time spent queueing for a processor, and the waits
 * that end with a message. The scale is tested first on fixed texts and then on the live machine,
 * where the values can only be bracketed. Threads started here are joined through JoinWithin, so a
 * stuck one ends the program too.
 */
#include "testing/BoundedWait.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "testing/TimeScale.h"

namespace {

using namespace std::chrono_literals;
using jov::testing::TimeScale;

TEST(TimeScale, ReadsANumberOfAtLeastOne) {
    struct Case {
        const char* text;
        double scale;
    };
    // A number below one gives 0 just as unreadable text does, and so do trailing characters and
    // infinity.
    const Case cases[] = {{"4", 4.0},  {"2.5", 2.5}, {"1", 1.0},  {"0.5", 0.0}, {"0", 0.0},
                          {"-3", 0.0}, {"x", 0.0},   {"3x", 0.0}, {"", 0.0},    {"inf", 0.0}};
    for (const Case& c : cases) EXPECT_EQ(jov::testing::ParseTimeScale(c.text), c.scale) << c.text;
    EXPECT_EQ(jov::testing::ParseTimeScale(nullptr), 0.0);
}

TEST(TimeScale, GrowsWithTheLoadPerProcessor) {
    // 48 over 8 processors is 6, while 3.5 over 8 would be below one and is raised to 1. In the
    // third text 32 runnable tasks over 8 give 4, more than the average of 2 would.
    EXPECT_EQ(jov::testing::LoadFactor("48.00 30.00 12.00 9/900 1234\n", 8), 6.0);
    EXPECT_EQ(jov::testing::LoadFactor("3.50 3.00 2.00 2/300 99\n", 8), 1.0);
    // A build that has just started: the average lags the runnable tasks.
    EXPECT_EQ(jov::testing::LoadFactor("2.00 1.00 0.50 32/900 1234\n", 8), 4.0);
    EXPECT_EQ(jov::testing::LoadFactor("", 8), 1.0);
    EXPECT_EQ(jov::testing::LoadFactor(nullptr, 8), 1.0);
    // A processor count of zero is taken as one, and a text that stops after the first average
    // still counts.
    EXPECT_EQ(jov::testing::LoadFactor("16.0", 0), 16.0);
}

TEST(TimeScale, ScalesBoundsAndOnlyTheSlackOfAProgramsTimeOut) {
    const double scale = TimeScale();
    EXPECT_GE(scale, jov::testing::kSanitizerSlowdown);
    // The lower bounds use the scale read at the start, the upper ones a fresh reading plus 1 ms
    // for rounding, which allows for a scale that grows while the test runs.
    EXPECT_GE(jov::testing::ScaledMs(100), int(100 * scale));
    EXPECT_LE(jov::testing::ScaledMs(100), int(100 * TimeScale()) + 1);
    EXPECT_GE(jov::testing::Scaled(2s).count(), long(2000 * scale));
    // Only the second argument is stretched: at a scale of 4 the bound is 36400 ms, not 144000.
    const int bound = jov::testing::BoundMs(36000, 100);
    EXPECT_GE(bound, 36000 + int(100 * scale));
    EXPECT_LE(bound, 36000 + int(100 * TimeScale()) + 1);
    // Bounds at the end of the range saturate instead of overflowing.
    EXPECT_EQ(jov::testing::ScaledMs(INT_MAX), INT_MAX);
    EXPECT_EQ(jov::testing::BoundMs(INT_MAX, INT_MAX), INT_MAX);
}

// A sleep is the thread's own wait and counts in full.
TEST(OwnClock, CountsTheThreadsOwnWaits) {
    jov::testing::OwnClock clock;
    std::this_thread::sleep_for(50ms);
    EXPECT_GE(clock.ElapsedMs(), 49);
    EXPECT_GE(jov::testing::OwnClock::QueueNs(), 0);
}

// Threads that compete for one processor: each one's own time is far below
// the wall time it took.
TEST(OwnClock, LeavesOutTheWaitForAProcessor) {
    cpu_set_t one;
    CPU_ZERO(&one);
    // The processor this thread is running on is one that the process may use, which a fixed
    // number might not be.
    CPU_SET(sched_getcpu(), &one);
    std::vector<std::thread> spinners;
    std::atomic<long long> longestOwn{0}, wall{0};
    for (int i = 0; i < 4; ++i)
        spinners.emplace_back([&] {
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            // The clock starts only after the thread is pinned, so it measures the time in which
            // all four share one processor. An even share of 400 ms is 100 ms, and the limit of
            // 300 leaves room for uneven scheduling.
            jov::testing::OwnClock own;
            const auto start = std::chrono::steady_clock::now();
            // 400 ms of wall time, about a quarter of it on the processor.
            while (std::chrono::steady_clock::now() - start < 400ms) {
            }
            longestOwn = std::max(longestOwn.load(), own.ElapsedMs());
            wall = std::max<long long>(wall.load(),
                                       std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
        });
    for (std::thread& t : spinners) jov::testing::JoinWithin(t, 30s, "a spinner");
    EXPECT_GE(wall.load(), 400);
    EXPECT_LT(longestOwn.load(), 300) << "of " << wall.load() << " ms";
}

TEST(BoundedWait, WaitUntilReturnsOnceTheConditionHolds) {
    std::atomic<bool> set{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        set = true;
    });
    EXPECT_TRUE(jov::testing::WaitUntil([&] { return set.load(); }, 10s));
    jov::testing::JoinWithin(setter, 10s, "the setter");
}

TEST(BoundedWait, WaitUntilGivesUpAtTheScaledBound) {
    const auto start = std::chrono::steady_clock::now();
    // Only the least duration is checked, since the scale may stretch the 30 ms by an unknown
    // factor.
    EXPECT_FALSE(jov::testing::WaitUntil([] { return false; }, 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(BoundedWait, WithinGivesTheResultOfTheCall) {
    std::promise<int> promise;
    std::future<int> future = promise.get_future();
    std::thread worker([&] { promise.set_value(42); });
    EXPECT_EQ(jov::testing::GetWithin(future, 10s, "the answer"), 42);
    jov::testing::JoinWithin(worker, 10s, "the worker");
    int calls = 0;
    jov::testing::Within(10s, "a call", [&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

// A wait that never ends fails with what it waited for, and the program
// ends instead of hanging.
TEST(BoundedWaitDeathTest, AWaitThatDoesNotEndFailsWithAMessage) {
    // In this style the child runs the test program afresh instead of going on from a fork, which
    // matters in a program that has started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::promise<int> never;
            std::future<int> future = never.get_future();
            (void)jov::testing::GetWithin(future, 20ms, "the answer that never comes");
        },
        testing::ExitedWithCode(1), "the answer that never comes did not end within 20 ms");
}

}  // namespace

// A wait's message names the line that waited, also through a default argument.
jov::testing::WaitPlace PlaceOfTheCall(
    jov::testing::WaitPlace where = jov::testing::WaitPlace::Here()) {
    return where;
}

TEST(BoundedWait, NamesTheLineThatWaited) {
    // The call has to stay on the line directly after this one, or the expected number is wrong. A
    // default argument is evaluated where the function is called, so the place is that of the call
    // and not of the declaration.
    const unsigned line = __LINE__ + 1;
    const jov::testing::WaitPlace where = PlaceOfTheCall();
    EXPECT_EQ(where.line, line);
    EXPECT_NE(std::string(where.file).find("BoundedWaitTest.cpp"), std::string::npos);
}
