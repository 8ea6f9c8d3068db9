// The walk's team: every item of every batch runs once, on teams of any
// size, and a failure comes back to the caller after the batch; work handed
// out beside the caller runs each item once, whoever reaches it.
#include "autopoints/WorkTeam.h"
#include "testing/BoundedWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace JovSupport {
namespace {

TEST(WorkTeam, RunsEveryItemOnceInEveryBatch) {
    for (const int threads : {0, 1, 3, 8}) {
        WorkTeam team(threads);
        // Sizes below two collapse to one: 0 and 1 both report 1, while 3 and 8 report themselves.
        EXPECT_EQ(team.Size(), threads > 1 ? threads : 1);
        for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
            for (int batch = 0; batch < 20; ++batch) {
                // New counters for each batch start at zero, so a run left over from an earlier
                // batch cannot hide a missed item. With a count of 0 the vector is empty and a
                // single call of the item function would index past its end.
                std::vector<std::atomic<int>> runs(count);
                // The function holds runs by reference, and the counters are read right after the
                // call. Both are sound only because Run returns after its last item has ended.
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
                                  // Counted before the throw, so the failing item is among the 50.
                                  // Giving up at item 10 would leave the total short.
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

TEST(WorkTeam, BackgroundItemsRunOnceWhetherTakenOrFinished) {
    for (const int threads : {1, 2, 8}) {
        WorkTeam team(threads);
        for (const std::size_t count : {1u, 5u, 300u}) {
            // The item function owns a share of the counters, because posted work may outlive this
            // scope's use of them, unlike a batch that Run waits for.
            auto runs = std::make_shared<std::vector<std::atomic<int>>>(count);
            const auto work = team.Post(count, [runs](std::size_t i) {
                (*runs)[i].fetch_add(1);
                // Items 3, 10, 17 and so on throw after counting themselves. With a count of 5
                // only item 3 does, with a count of 1 none. An exception that came out of Finish
                // would fail the test.
                if (i % 7 == 3) throw std::runtime_error("dropped");
            });
            // A batch goes first; the background work goes on after it.
            std::atomic<int> ran{0};
            team.Run(20, [&](std::size_t) { ran.fetch_add(1); });
            EXPECT_EQ(ran.load(), 20);
            // The test precedes the decrement, so the body sees count - 1 down to 0 and the
            // unsigned index is never used after wrapping.
            for (std::size_t i = count; i-- > 0;) {
                work->Finish(i);
                ASSERT_EQ((*runs)[i].load(), 1) << threads << " " << count << " " << i;
            }
            work->Finish(count);  // past the end: nothing
        }
    }
}

TEST(WorkTeam, ItemsBeforeTheFirstAreLeftToFinish) {
    for (const int threads : {1, 4}) {
        WorkTeam team(threads);
        for (const std::size_t first : {0u, 1u, 3u, 9u}) {
            auto runs = std::make_shared<std::vector<std::atomic<int>>>(6);
            // The last argument is the first item the team may take by itself. The value 9 lies
            // beyond all six items, so nothing is open to the team and the loop below finishes
            // nothing.
            const auto work = team.Post(
                6, [runs](std::size_t i) { (*runs)[i].fetch_add(1); }, first);
            for (std::size_t i = first; i < 6; ++i) work->Finish(i);
            for (std::size_t i = 0; i < 6; ++i) {
                // With first = 3, items 0 to 2 still read 0 here and items 3 to 5 read 1. The
                // Finish that follows runs the former and must not run the latter again.
                ASSERT_EQ((*runs)[i].load(), i < first ? 0 : 1) << threads << " " << first;
                work->Finish(i);
                ASSERT_EQ((*runs)[i].load(), 1) << threads << " " << first << " " << i;
            }
        }
    }
}

TEST(WorkTeam, AnItemHeldUpOnATeamThreadIsWaitedForOnlySoLong) {
    WorkTeam team(2);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto begun = std::make_shared<std::atomic<bool>>(false);
    auto ran = std::make_shared<std::atomic<int>>(0);
    // Starting at item 1 keeps item 0 for the caller, so the one item that blocks is the one a
    // team thread picks up.
    const auto work = team.Post(
        2,
        [release, begun, ran](std::size_t i) {
            ran->fetch_add(1);
            if (i != 1) return;
            begun->store(true);
            EXPECT_TRUE(
                jov::testing::WaitUntil([&] { return release->load(); }, std::chrono::seconds(30)))
                << "never released";
        },
        1);
    // The test cannot go on without this: if item 1 had not begun, finishing it here could run it
    // on this thread, which would then wait for a release that only this thread gives.
    ASSERT_TRUE(jov::testing::WaitUntil([&] { return begun->load(); }, std::chrono::seconds(30)))
        << "the held item never began";
    EXPECT_TRUE(work->Finish(0, std::chrono::microseconds(0)));  // not begun: run here
    // Item 1 is still held, so the wait runs out after 2 ms and reports false instead of blocking.
    EXPECT_FALSE(work->Finish(1, std::chrono::microseconds(2000)));
    release->store(true);
    jov::testing::Within(std::chrono::seconds(30), "the released item", [&] { work->Finish(1); });
    EXPECT_TRUE(work->Finish(1, std::chrono::microseconds(0)));
    // Two items, two runs: none of the repeated calls for item 1 started it again.
    EXPECT_EQ(ran->load(), 2);
}

TEST(WorkTeam, DroppedItemsAreLeftToFinish) {
    for (const int threads : {1, 4}) {
        WorkTeam team(threads);
        auto runs = std::make_shared<std::vector<std::atomic<int>>>(1000);
        const auto work = team.Post(1000, [runs](std::size_t i) { (*runs)[i].fetch_add(1); });
        work->Drop();
        // Work posted after replaces it.
        auto later = std::make_shared<std::atomic<int>>(0);
        const auto next = team.Post(10, [later](std::size_t) { later->fetch_add(1); });
        // The count of 10 is certain only after each item has been finished, since Post does not
        // wait.
        for (std::size_t i = 0; i < 10; ++i) next->Finish(i);
        EXPECT_EQ(later->load(), 10);
        for (std::size_t i = 0; i < 1000; ++i) {
            // An item may have been taken before the drop, so 0 and 1 are both right here. Finish
            // then has to bring either case to exactly 1.
            EXPECT_LE((*runs)[i].load(), 1) << i;
            work->Finish(i);
            ASSERT_EQ((*runs)[i].load(), 1) << threads << " " << i;
        }
    }
}

}  // namespace
}  // namespace JovSupport
