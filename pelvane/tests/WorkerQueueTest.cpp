/*
 * Tests a worker queue's order, overlap, exception handling and shutdown. Tasks record results in
 * locals captured by reference, which the tests read only after the destructor or Shutdown() has
 * waited for the workers. Sleeps inside tasks keep work pending long enough for a wrong order or
 * overlap to show.
 */
#include "Common/WorkerQueue.h"
#include "testing/BoundedWait.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(WorkerQueue, TasksHandedInBeforeShutdownAllRunInOrder) {
    std::vector<int> order;
    std::mutex mutex;
    {
        WorkerQueue queue(1);
        for (int i = 0; i < 3; ++i) {
            queue.Enqueue([&, i] {
                // Three tasks take about 15 ms, so the destructor starts while work is still
                // pending.
                std::this_thread::sleep_for(5ms);
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
            });
        }
    }  // the destructor waits for them
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(WorkerQueue, OneWorkerNeverRunsTwoTasksAtOnce) {
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    WorkerQueue queue(1);
    for (int i = 0; i < 20; ++i) {
        queue.Enqueue([&] {
            // A task starting during another's sleep would get 2 here and lift most above 1.
            const int now = ++running;
            most = std::max(most.load(), now);
            std::this_thread::sleep_for(1ms);
            --running;
        });
    }
    queue.Shutdown();
    EXPECT_EQ(most.load(), 1);
}

TEST(WorkerQueue, AThrowingTaskDoesNotEndTheWorker) {
    std::atomic<int> ran{0};
    std::vector<int> done;
    WorkerQueue queue(1, QStringLiteral("send"), [&](int worker) {
        static std::mutex mutex;
        std::lock_guard<std::mutex> lock(mutex);
        done.push_back(worker);
    });
    queue.Enqueue([] { throw std::runtime_error("broken task"); });
    // An int is no std::exception, so a handler for that type alone would miss it.
    queue.Enqueue([] { throw 7; });
    for (int i = 0; i < 4; ++i) {
        queue.Enqueue([&] { ++ran; });
    }
    queue.Shutdown();
    EXPECT_EQ(ran.load(), 4);
    // Throwing tasks reach the callback too: 2 that throw plus 4 that count.
    EXPECT_EQ(done.size(), 6u);
    EXPECT_EQ(queue.Name(), QStringLiteral("send"));
}

TEST(WorkerQueue, TasksMayEnqueueTasksAndShutdownTwiceIsHarmless) {
    std::atomic<int> ran{0};
    WorkerQueue queue(1);
    std::promise<void> handedIn;
    queue.Enqueue([&] {
        ++ran;
        queue.Enqueue([&] { ++ran; });
        handedIn.set_value();
    });
    std::future<void> handed = handedIn.get_future();
    // Without this wait, Shutdown() could begin before the inner task is handed in.
    jov::testing::GetWithin(handed, std::chrono::seconds(10), "the first task");
    queue.Shutdown();
    queue.Shutdown();
    EXPECT_EQ(ran.load(), 2);
}

TEST(WorkerQueue, AnIdleQueueShutsDownAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    { WorkerQueue queue(4); }
    // The limit covers both starting and stopping four workers.
    EXPECT_LT(std::chrono::steady_clock::now() - start, jov::testing::Scaled(2s));
}
