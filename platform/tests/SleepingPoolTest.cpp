// The sleeping pool: every item of every batch runs once on pools of any
// size, numbers name threads, and after a failure the rest of the batch runs
// or is left out as the pool was told; work handed out beside the caller
// runs each item once, whoever reaches it.
#include "platform/SleepingPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace jov::platform {
namespace {

// Drives a pool through batches (Run), batches started from inside an item, and background work
// (Post, then Finish for each item). Items add to atomic counters, one per item where the index
// matters, and the test thread reads them once Run or Finish has returned. WorkerCheck is shared
// by the items of a pool's batches, which call Enter before and Leave after their work. Most cases
// repeat under both failure rules and several thread counts, one thread included, where the caller
// has to do the work itself.
constexpr AfterFailure kBothRules[] = {AfterFailure::kRunTheRest, AfterFailure::kStopHandingOut};

// Checks that a worker number is in range, always names one thread and runs
// one item at a time.
class WorkerCheck {
  public:
    // Both vectors get their full size here, since atomics cannot be moved and the vector could
    // not grow later. Each flag starts false and each id as the default one, which stands for no
    // thread.
    explicit WorkerCheck(int threads) : threads_(threads), busy_(threads), ids_(threads) {}

    // The range checks come first because a failed ASSERT returns at once, before the number is
    // used as an index.
    void Enter(int worker) {
        ASSERT_GE(worker, 0);
        ASSERT_LT(worker, threads_);
        // exchange returns the old flag, so if two items run under number 2 at once, the second
        // finds true and fails.
        EXPECT_EQ(busy_[worker].exchange(true), false) << "worker " << worker;
        const std::lock_guard<std::mutex> lock(mutex_);
        std::thread::id& id = ids_[worker];
        // The first item under a number claims it for its thread; every later item under that
        // number must come from the same thread.
        if (id == std::thread::id()) id = std::this_thread::get_id();
        EXPECT_EQ(id, std::this_thread::get_id()) << "worker " << worker;
    }
    void Leave(int worker) { busy_[worker] = false; }
    // Reads without the lock, so call it only when no batch is running.
    std::thread::id Caller() const { return ids_[0]; }

  private:
    const int threads_;
    std::vector<std::atomic<bool>> busy_;
    std::mutex mutex_;
    std::vector<std::thread::id> ids_;
};

TEST(SleepingPool, RunsEveryItemOnceInEveryBatch) {
    for (const AfterFailure rule : kBothRules) {
        // -2, 0 and 1 must all give a pool of one thread; 3 and 8 are taken as they are.
        for (const int threads : {-2, 0, 1, 3, 8}) {
            SleepingPool pool(threads, rule);
            ASSERT_EQ(pool.Threads(), threads > 1 ? threads : 1);
            WorkerCheck check(pool.Threads());
            for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
                for (int batch = 0; batch < 20; ++batch) {
                    std::vector<std::atomic<int>> runs(count);
                    // The items use runs by reference, so Run must not return before the last of
                    // them has ended.
                    pool.Run(count, [&](std::size_t i, int worker) {
                        check.Enter(worker);
                        runs[i].fetch_add(1);
                        check.Leave(worker);
                    });
                    // Items without a thread number, too.
                    pool.Run(count, [&](std::size_t i) { runs[i].fetch_add(1); });
                    for (std::size_t i = 0; i < count; ++i)
                        ASSERT_EQ(runs[i].load(), 2) << threads << " " << count << " " << i;
                }
            }
            // Holds only if the caller ran at least one item under number 0; otherwise the default
            // id would still be there.
            EXPECT_EQ(check.Caller(), std::this_thread::get_id());
        }
    }
}

TEST(SleepingPool, AloneRunsTheItemsInOrderOnTheCaller) {
    for (const AfterFailure rule : kBothRules) {
        SleepingPool pool(1, rule);
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::size_t> order;
        // order needs no lock, as a pool of one runs everything on the calling thread.
        pool.Run(5, [&](std::size_t i, int worker) {
            EXPECT_EQ(worker, 0);
            EXPECT_EQ(std::this_thread::get_id(), caller);
            order.push_back(i);
        });
        EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    }
}

TEST(SleepingPool, ANestedBatchRunsOnThePoolUnderTheThreadsNumbers) {
    for (const AfterFailure rule : kBothRules) {
        for (const int threads : {1, 4}) {
            SleepingPool pool(threads, rule);
            WorkerCheck check(pool.Threads());
            constexpr std::size_t kOuter = 8, kInner = 50;
            // One counter per pair of items: outer item 3 with inner item 7 uses 3 * 50 + 7 = 157.
            std::vector<std::atomic<int>> runs(kOuter * kInner);
            pool.Run(kOuter, [&](std::size_t o, int outerWorker) {
                const std::thread::id outerThread = std::this_thread::get_id();
                pool.Run(0, [&](std::size_t, int) { ADD_FAILURE() << "empty batch ran"; });
                // Only inner items call Enter. If the outer item did so too, its number would
                // already be busy when the same thread takes an inner item.
                pool.Run(kInner, [&](std::size_t i, int worker) {
                    // Other threads may take inner items under their own numbers; the thread that
                    // started the nested batch must keep the one it has.
                    if (std::this_thread::get_id() == outerThread) {
                        EXPECT_EQ(worker, outerWorker);
                    }
                    check.Enter(worker);
                    runs[o * kInner + i].fetch_add(1);
                    check.Leave(worker);
                });
            });
            for (std::size_t i = 0; i < runs.size(); ++i)
                ASSERT_EQ(runs[i].load(), 1) << threads << " " << i;
        }
    }
}

TEST(SleepingPool, RunningTheRestThrowsTheFailureOnceTheBatchHasRun) {
    for (const int threads : {1, 4}) {
        SleepingPool pool(threads, AfterFailure::kRunTheRest);
        std::atomic<int> ran{0};
        try {
            pool.Run(50, [&](std::size_t i, int) {
                ran.fetch_add(1);
                // One thread meets item 10 before item 20, so the first failure must be the one
                // thrown. With four threads the order is not fixed, so only item 10 fails.
                if (i == 10 || (threads == 1 && i == 20))
                    throw std::runtime_error("item " + std::to_string(i));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "item 10");
        }
        // The count is raised before the throw, so failing items are among the 50.
        EXPECT_EQ(ran.load(), 50);
        // The pool goes on working after it.
        ran = 0;
        pool.Run(5, [&](std::size_t, int) { ran.fetch_add(1); });
        EXPECT_EQ(ran.load(), 5);
    }
}

TEST(SleepingPool, StoppingHandsNoItemOutAfterAFailure) {
    {
        SleepingPool pool(1, AfterFailure::kStopHandingOut);
        std::vector<std::size_t> ran;
        EXPECT_THROW(pool.Run(50,
                              [&](std::size_t i, int) {
                                  ran.push_back(i);
                                  if (i == 10) throw std::runtime_error("item 10");
                              }),
                     std::runtime_error);
        // Items 0 to 10 ran, the failing one included.
        EXPECT_EQ(ran.size(), 11u);
    }
    // Item 0 fails while the other threads hold one item each; what they
    // take after it is slow, so that far fewer than all items run.
    SleepingPool pool(4, AfterFailure::kStopHandingOut);
    constexpr std::size_t kCount = 10000;
    std::vector<std::atomic<int>> runs(kCount);
    std::atomic<bool> thrown{false};
    EXPECT_THROW(pool.Run(kCount,
                          [&](std::size_t i, int) {
                              runs[i].fetch_add(1);
                              if (i == 0) {
                                  // Set before the throw: the other threads spin on it, so no
                                  // other item can end before item 0 is about to fail.
                                  thrown = true;
                                  throw std::runtime_error("item 0");
                              }
                              while (!thrown) std::this_thread::yield();
                              std::this_thread::sleep_for(std::chrono::microseconds(100));
                          }),
                 std::runtime_error);
    std::size_t ran = 0;
    for (const std::atomic<int>& r : runs) {
        ASSERT_LE(r.load(), 1);
        ran += static_cast<std::size_t>(r.load());
    }
    // Three threads sleeping 100 microseconds an item would need about 167 ms to run 5000 items,
    // far longer than the failure takes to reach the pool.
    EXPECT_LT(ran, kCount / 2);
    std::atomic<int> after{0};
    pool.Run(5, [&](std::size_t, int) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 5);
}

TEST(SleepingPool, BackgroundItemsRunOnceBesideBatchesAndNestedOnes) {
    for (const AfterFailure rule : kBothRules) {
        for (const int threads : {1, 2, 8}) {
            SleepingPool pool(threads, rule);
            WorkerCheck check(pool.Threads());
            for (const std::size_t count : {1u, 5u, 300u}) {
                auto runs = std::make_shared<std::vector<std::atomic<int>>>(count);
                // The function holds its own share of the counters, so they live as long as it
                // does.
                const auto work = pool.Post(count, [runs](std::size_t i) {
                    (*runs)[i].fetch_add(1);
                    // Fails items 3, 10, 17 and so on: none of 1, one of 5, 43 of 300. They have
                    // counted themselves already, and the exception must not come out of Run or
                    // Finish.
                    if (i % 7 == 3) throw std::runtime_error("dropped");
                });
                // Batches go first, nested ones too; the background work goes
                // on after them.
                std::vector<std::atomic<int>> ran(4 * 20);
                pool.Run(4, [&](std::size_t o, int) {
                    pool.Run(20, [&](std::size_t i, int worker) {
                        check.Enter(worker);
                        ran[o * 20 + i].fetch_add(1);
                        check.Leave(worker);
                    });
                });
                for (std::size_t i = 0; i < ran.size(); ++i)
                    ASSERT_EQ(ran[i].load(), 1) << threads << " " << count << " " << i;
                // Compares before it decrements, so the unsigned index goes from count - 1 down to
                // 0 without wrapping.
                for (std::size_t i = count; i-- > 0;) {
                    // Item i must have run by the time this returns, whether a pool thread or this
                    // one ran it.
                    work->Finish(i);
                    ASSERT_EQ((*runs)[i].load(), 1) << threads << " " << count << " " << i;
                }
                work->Finish(count);  // past the end: nothing
            }
        }
    }
}

TEST(SleepingPool, BackgroundItemsRunOnThePoolsThreadsOnly) {
    for (const int threads : {1, 4}) {
        SleepingPool pool(threads);
        constexpr std::size_t kCount = 200;
        auto onCaller = std::make_shared<std::atomic<int>>(0);
        auto ended = std::make_shared<std::atomic<std::size_t>>(0);
        const std::thread::id caller = std::this_thread::get_id();
        const auto work = pool.Post(kCount, [=](std::size_t) {
            if (std::this_thread::get_id() == caller) onCaller->fetch_add(1);
            // Raised last, so once ended reaches kCount every item has also made its entry in
            // onCaller.
            ended->fetch_add(1);
        });
        // Gives the caller a batch while background items may be waiting; it must not pick those
        // up on the way.
        pool.Run(10, [](std::size_t, int) {});
        if (threads == 1) {
            // Nobody to take them: they wait for Finish, which runs them here.
            EXPECT_EQ(ended->load(), 0u);
            for (std::size_t i = 0; i < kCount; ++i) work->Finish(i);
            EXPECT_EQ(onCaller->load(), static_cast<int>(kCount));
        } else {
            while (ended->load() < kCount) std::this_thread::yield();
            // This branch waits without calling Finish, which could itself run items on the
            // caller.
            EXPECT_EQ(onCaller->load(), 0);
        }
        EXPECT_EQ(ended->load(), kCount);
    }
}

TEST(SleepingPool, BackgroundItemsNotBegunOutliveThePool) {
    auto runs = std::make_shared<std::vector<std::atomic<int>>>(2000);
    // Declared outside the block so that the handle is still there once the pool is destroyed.
    std::shared_ptr<BackgroundWork> work;
    {
        SleepingPool pool(4);
        work = pool.Post(runs->size(), [runs](std::size_t i) { (*runs)[i].fetch_add(1); });
    }
    for (std::size_t i = 0; i < runs->size(); ++i) {
        // Runs an item the pool never began and leaves one that has already run, so the count is 1
        // either way.
        work->Finish(i);
        ASSERT_EQ((*runs)[i].load(), 1) << i;
    }
}

}  // namespace
}  // namespace jov::platform
