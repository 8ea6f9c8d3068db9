/*
 * Checks the basic promises of the executor: an action runs on a thread other than the caller's,
 * Run returns after it, and actions from several callers never overlap. The second argument of Run
 * is the bound in milliseconds, where 0 waits without one.
 */
#include "Controller/Printer/ActionSync.h"
#include "testing/BoundedWait.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(ActionSync, RunsTheActionOnItsOwnThreadAndWaits) {
    ActionSync executor;
    QThread* ranOn = nullptr;
    const auto start = steady_clock::now();
    EXPECT_TRUE(executor.Run([&] { ranOn = QThread::currentThread(); }, 0));
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_GE(steady_clock::now() - start, milliseconds(100)) << "the executor's settle pause";
}

TEST(ActionSync, CallersFromManyThreadsRunOneAtATime) {
    ActionSync executor;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> ran{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            executor.Run(
                [&] {
                    // Counts the actions now running and keeps the highest count. The short sleep
                    // gives a second action time to overlap, which would raise it to 2.
                    most = std::max(most.load(), ++inside);
                    std::this_thread::sleep_for(milliseconds(5));
                    --inside;
                    ++ran;
                },
                0);
        });
    }
    for (std::thread& caller : callers) {
        jov::testing::JoinWithin(caller, std::chrono::seconds(60), "the thread caller");
    }
    // Read after every caller has been joined, so no action is still counting.
    EXPECT_EQ(ran.load(), 4);
    EXPECT_EQ(most.load(), 1);
}

TEST(ActionSync, ATimeOutReportsFailure) {
    ActionSync executor;
    // The action takes 300 ms and the caller gives up after 50.
    EXPECT_FALSE(executor.Run([] { std::this_thread::sleep_for(milliseconds(300)); }, 50));
}
