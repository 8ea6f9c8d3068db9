/*
 * Checks how LayerThreadPool runs queued tasks and hands image indices back to a waiting caller. A
 * task pushes its index and signals it; PopFreeImageIndex waits in slices and returns the oldest
 * index, or -1 when the time runs out. Gates and pools without workers fix the order of events, so
 * that the expected index does not depend on scheduling.
 */
#include "LayerThreadPool.h"
#include "testing/BoundedWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace JovFormatting;
using Clock = std::chrono::steady_clock;

namespace {

// Slices of 20 ms instead of 500 and 1000, so the time-outs stay short.
std::unique_ptr<LayerThreadPool> ShortPool(int workers) {
    auto pool = std::make_unique<LayerThreadPool>(workers);
    pool->sliceMs = 20;
    pool->idlePollMs = 20;
    return pool;
}

// The index is pushed before the signal, so a woken caller finds it in the queue. The gate is held
// by address and must outlive the task; its wait is bounded, so a gate that never opens fails the
// test instead of hanging it.
void SubmitLayer(LayerThreadPool& pool, int index, std::atomic<bool>* gate = nullptr) {
    pool.Submit([&pool, index, gate] {
        if (gate) {
            EXPECT_TRUE(
                jov::testing::WaitUntil([gate] { return gate->load(); }, std::chrono::seconds(30)))
                << "the gate never opened";
        }
        pool.PushFreeImageIndex(index);
        pool.SignalIndexAvailable();
    });
}

}  // namespace

TEST(LayerThreadPool, FreeIndicesComeBackOldestFirstOrAfterTheSlices) {
    auto pool = ShortPool(0);
    const auto start = Clock::now();
    EXPECT_EQ(-1, pool->PopFreeImageIndex(0));   // one empty slice
    // Waiting goes by whole slices: 0 ms still costs one of 20 ms and 30 ms costs two, which makes
    // the 60 ms checked below.
    EXPECT_EQ(-1, pool->PopFreeImageIndex(30));  // two slices
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(60));
    pool->PushFreeImageIndex(4);
    pool->PushFreeImageIndex(-7);  // indices are not checked
    EXPECT_EQ(4, pool->PopFreeImageIndex(0));
    EXPECT_EQ(-7, pool->PopFreeImageIndex(0));
}

TEST(LayerThreadPool, LaterLayersGetTheBufferOfWhicheverLayerFinishedFirst) {
    auto pool = ShortPool(2);
    std::atomic<bool> first{false}, second{false};
    SubmitLayer(*pool, 0, &first);
    SubmitLayer(*pool, 1, &second);
    // Only layer 1 can finish now, so its index must come first although layer 0 was submitted
    // earlier.
    second = true;
    EXPECT_EQ(1, pool->PopFreeImageIndex(5000));
    first = true;
    EXPECT_EQ(0, pool->PopFreeImageIndex(5000));
    // A slot that is recycled comes back again.
    SubmitLayer(*pool, 1);
    EXPECT_EQ(1, pool->PopFreeImageIndex(5000));
}

TEST(LayerThreadPool, WaitIdleRunsEverythingAndRestartsTheWorkers) {
    auto pool = ShortPool(3);
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i) pool->Submit([&ran] { ++ran; });
    EXPECT_TRUE(pool->WaitIdle(5000));
    EXPECT_EQ(50, ran.load());
    EXPECT_EQ(3, pool->WorkerCount());
    // WaitIdle must leave the pool usable: these five tasks need the restarted workers.
    for (int i = 0; i < 5; ++i) pool->Submit([&ran] { ++ran; });
    EXPECT_TRUE(pool->WaitIdle(0));
    EXPECT_EQ(55, ran.load());
}

TEST(LayerThreadPool, WithoutWorkersNothingRunsAndWaitsTimeOut) {
    auto pool = ShortPool(0);
    std::atomic<int> ran{0};
    pool->Submit([&ran] { ++ran; });
    EXPECT_FALSE(pool->WaitIdle(0));
    EXPECT_EQ(-1, pool->PopFreeImageIndex(0));
    EXPECT_EQ(0, ran.load());
}

TEST(LayerThreadPool, DestroyingRunsTheQueuedTasks) {
    std::atomic<int> ran{0};
    {
        auto pool = ShortPool(1);
        std::atomic<bool> gate{false};
        // This task holds the only worker, so the ten tasks after it pile up until the gate opens,
        // just before the pool is destroyed.
        pool->Submit([&gate] {
            EXPECT_TRUE(
                jov::testing::WaitUntil([&gate] { return gate.load(); }, std::chrono::seconds(30)))
                << "the gate never opened";
        });
        for (int i = 0; i < 10; ++i) pool->Submit([&ran] { ++ran; });
        gate = true;
    }
    EXPECT_EQ(10, ran.load());
}

TEST(LayerThreadPool, AnIndexReturnedDuringASliceEndsTheWaitAtOnce) {
    // With a slice of a minute, only the wake-up can end these waits early.
    auto pool = ShortPool(4);
    pool->sliceMs = 60000;
    for (int round = 0; round < 200; ++round) {
        SubmitLayer(*pool, round);
        EXPECT_EQ(round, pool->PopFreeImageIndex(0));
    }
}

TEST(LayerThreadPool, AnIndexReturnedJustAsTheCallerStartsToWaitIsNotMissed) {
    // The index comes back the moment the caller says it is about to wait,
    // the narrowest race there is. A missed wake-up shows as a wait of the
    // whole two-second slice.
    auto pool = ShortPool(0);
    pool->sliceMs = 2000;
    constexpr int kRounds = 200000;
    std::atomic<int> waiting{-1};
    std::thread returner([&] {
        for (int round = 0; round < kRounds; ++round) {
            while (waiting.load() != round) {
            }
            pool->PushFreeImageIndex(round);
            pool->SignalIndexAvailable();
        }
    });
    int wrong = 0, late = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        // The counter starts at -1, so nothing is pushed before the caller reaches round 0. Each
        // store then releases exactly one push, and the index popped must equal the round.
        waiting.store(round);
        wrong += pool->PopFreeImageIndex(0) != round;
        // A woken wait should end far below 1000 ms, while a missed one lasts the full 2000 ms
        // slice; the limit lies halfway between.
        late += Clock::now() - start >= std::chrono::milliseconds(1000);
    }
    jov::testing::JoinWithin(returner, std::chrono::seconds(60), "the thread returner");
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, late) << "of " << kRounds << " waits ran out their slice";
}
