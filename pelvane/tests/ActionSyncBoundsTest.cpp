// The executor after a time-out: each Run ends on its own action, a bounded
// Run stays bounded behind a late one, and deletion lets the running action
// finish; requests (Post) keep the same order and bounds without a wait.
#include "Controller/Printer/ActionSync.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(ActionSyncBounds, ALateActionDoesNotEndTheNextRun) {
    ActionSync executor;
    auto lateDone = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(executor.Run(
        [lateDone] {
            std::this_thread::sleep_for(milliseconds(300));
            *lateDone = true;
        },
        50));
    auto ran = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(executor.Run([ran] { *ran = true; }, 0));
    EXPECT_TRUE(*lateDone);
    EXPECT_TRUE(*ran) << "Run returned before its own action ran";
    // And once more with a bound long enough for both.
    EXPECT_FALSE(executor.Run([] { std::this_thread::sleep_for(milliseconds(300)); }, 50));
    auto second = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(executor.Run([second] { *second = true; }, 2000));
    EXPECT_TRUE(*second);
}

TEST(ActionSyncBounds, ABoundedRunBehindALateActionGivesUpInTimeAndDoesNotRun) {
    ActionSync executor;
    EXPECT_FALSE(executor.Run(
        [] { std::this_thread::sleep_for(milliseconds(jov::testing::ScaledMs(800))); }, 20));
    auto ran = std::make_shared<std::atomic<bool>>(false);
    const auto start = steady_clock::now();
    EXPECT_FALSE(executor.Run([ran] { *ran = true; }, 100));
    EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::BoundMs(100, 300)));
    EXPECT_TRUE(executor.Run([] {}, 0));
    EXPECT_FALSE(*ran) << "an action not handed over in time never runs";
}

TEST(ActionSyncBounds, ABoundedRunBehindAnotherCallerGivesUpInTime) {
    ActionSync executor;
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        executor.Run(
            [&holding] {
                holding = true;
                std::this_thread::sleep_for(milliseconds(jov::testing::ScaledMs(600)));
            },
            0);
    });
    ASSERT_TRUE(jov::testing::WaitUntil([&] { return holding.load(); }, seconds(10)));
    const auto start = steady_clock::now();
    EXPECT_FALSE(executor.Run([] {}, 100));
    EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::BoundMs(100, 300)));
    jov::testing::JoinWithin(holder, std::chrono::seconds(60), "the thread holder");
}

TEST(ActionSyncBounds, ACallerThatPollsWithoutPauseDoesNotStarveOneThatWaits) {
    // As the status poll beside the job monitor: one caller is back in Run
    // as soon as its last one ends.
    ActionSync executor;
    std::atomic<bool> stop{false};
    std::thread poller([&] {
        while (!stop) executor.Run([] {}, 5000);
    });
    std::this_thread::sleep_for(milliseconds(150));
    for (int i = 0; i < 3; ++i) {
        const auto start = steady_clock::now();
        EXPECT_TRUE(executor.Run([] {}, 2000)) << "call " << i;
        // The poller's action in flight and its pause, then this one.
        EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::ScaledMs(1000)));
    }
    stop = true;
    jov::testing::JoinWithin(poller, std::chrono::seconds(60), "the thread poller");
}

TEST(ActionSyncBounds, AnActionMayCallTheExecutorAgain) {
    ActionSync executor;
    QThread* inner = nullptr;
    QThread* outer = nullptr;
    EXPECT_TRUE(executor.Run(
        [&] {
            outer = QThread::currentThread();
            EXPECT_TRUE(executor.IsWorkerThread());
            executor.Run([&] { inner = QThread::currentThread(); }, 0);
        },
        2000));
    EXPECT_EQ(inner, outer);
    EXPECT_FALSE(executor.IsWorkerThread());
}

TEST(ActionSyncBounds, DeletionLetsTheRunningActionFinish) {
    auto executor = std::make_unique<ActionSync>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(executor->Run(
        [finished] {
            std::this_thread::sleep_for(milliseconds(300));
            *finished = true;
        },
        20));
    executor.reset();
    EXPECT_TRUE(*finished);
}

TEST(ActionSyncBounds, AnAbandonedWaitEndsAtOnce) {
    ActionSync executor;
    std::atomic<bool> abandon{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(100));
        abandon = true;
    });
    const auto start = steady_clock::now();
    EXPECT_FALSE(
        executor.Run([] { std::this_thread::sleep_for(milliseconds(1500)); }, 0, &abandon));
    EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::BoundMs(100, 600)));
    jov::testing::JoinWithin(stopper, std::chrono::seconds(60), "the thread stopper");
}

// The wait for an action its caller gave up on ends when the action returns,
// and only then; one that does not return within the bound is reported.
TEST(ActionSyncBounds, TheWaitForAHeldActionEndsWhenItReturns) {
    ActionSync executor;
    EXPECT_TRUE(executor.WaitForHeldAction(0)) << "nothing held";
    auto returned = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(executor.Run(
        [returned] {
            std::this_thread::sleep_for(milliseconds(200));
            *returned = true;
        },
        20));
    EXPECT_TRUE(executor.WaitForHeldAction(5000));
    EXPECT_TRUE(*returned);

    // Handed over once the worker's pause after the first has ended.
    EXPECT_TRUE(executor.Run([] {}, 0));
    EXPECT_FALSE(executor.Run([] { std::this_thread::sleep_for(milliseconds(1500)); }, 20));
    const auto start = steady_clock::now();
    EXPECT_FALSE(executor.WaitForHeldAction(100));
    EXPECT_GE(steady_clock::now() - start, milliseconds(100));
    EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::BoundMs(100, 900)));
}

// A request waits on nothing: it answers later on its context's thread, in
// the order requests and Runs were made, with why it did not run.
TEST(ActionSyncBounds, ARequestAnswersOnItsContextThreadInTurn) {
    ActionSync executor;
    QObject context;
    std::vector<int> order;
    std::vector<ActionSync::Outcome> outcomes;
    const auto start = steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        executor.Post([&order, i] { order.push_back(i); }, 2000, &context,
                      [&outcomes, &context](ActionSync::Outcome outcome) {
                          EXPECT_EQ(QThread::currentThread(), context.thread());
                          outcomes.push_back(outcome);
                      });
    }
    EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::ScaledMs(50)))
        << "Post waited";
    EXPECT_TRUE(executor.Run([&order] { order.push_back(3); }, 5000));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    const auto deadline = steady_clock::now() + jov::testing::Scaled(seconds(5));
    while (outcomes.size() < 3 && steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(outcomes, std::vector<ActionSync::Outcome>(3, ActionSync::Outcome::kAnswered));
}

TEST(ActionSyncBounds, ARequestPastItsBoundSaysWhoHeldTheExecutor) {
    struct Case {
        const char* what;
        bool heldByLateAction;  // else another caller holds it (a send)
        ActionSync::Outcome expected;
    };
    for (const Case& c :
         {Case{"a send holds it", false, ActionSync::Outcome::kBusy},
          Case{"a printer that does not answer", true, ActionSync::Outcome::kNoAnswer}}) {
        SCOPED_TRACE(c.what);
        ActionSync executor;
        std::atomic<bool> holding{false}, returned{false};
        std::thread holder([&] {
            executor.Run(
                [&holding] {
                    holding = true;
                    std::this_thread::sleep_for(milliseconds(jov::testing::ScaledMs(700)));
                },
                c.heldByLateAction ? 20 : 0);
            returned = true;
        });
        ASSERT_TRUE(jov::testing::WaitUntil([&] { return holding.load(); }, seconds(10)));
        // A late action: its caller has given up at its bound.
        if (c.heldByLateAction) {
            ASSERT_TRUE(jov::testing::WaitUntil([&] { return returned.load(); }, seconds(10)));
        }
        QObject context;
        std::optional<ActionSync::Outcome> outcome;
        auto ran = std::make_shared<std::atomic<bool>>(false);
        executor.Post([ran] { *ran = true; }, 100, &context,
                      [&outcome](ActionSync::Outcome o) { outcome = o; });
        const auto deadline = steady_clock::now() + jov::testing::Scaled(seconds(5));
        while (!outcome && steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.expected);
        jov::testing::JoinWithin(holder, std::chrono::seconds(60), "the thread holder");
        EXPECT_TRUE(executor.Run([] {}, 0));
        EXPECT_FALSE(*ran) << "a request not handed over in time never runs";
    }
}

TEST(ActionSyncBounds, ARequestWhoseContextIsGoneIsNotAnswered) {
    auto executor = std::make_unique<ActionSync>();
    auto context = std::make_unique<QObject>();
    bool answered = false;
    executor->Post([] { std::this_thread::sleep_for(milliseconds(100)); }, 0, context.get(),
                   [&answered](ActionSync::Outcome) { answered = true; });
    context.reset();
    // Deleting the executor ends the request's wait and lets the action end.
    executor.reset();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(answered);
}

// The overdue hook ends a running action its caller gave up on at the bound
// (the binding aborts the library call), for a Run and a request alike; an
// answered, abandoned or never handed-over action is left alone, unless
// the caller that abandoned it ends it (a send the printer stopped taking).
TEST(ActionSyncBounds, TheOverdueHookEndsAnActionGivenUpAtItsBound) {
    enum class Way {
        kRunPastBound,
        kPostPastBound,
        kRunAnswered,
        kRunAbandoned,
        kRunAbandonedAndEnded,
        kNotHandedOver
    };
    struct Case {
        const char* what;
        Way way;
        int hooks;  // calls of the hook expected
    };
    for (const Case& c : {Case{"a Run past its bound", Way::kRunPastBound, 1},
                          Case{"a request past its bound", Way::kPostPastBound, 1},
                          Case{"an answered Run", Way::kRunAnswered, 0},
                          Case{"an abandoned Run", Way::kRunAbandoned, 0},
                          Case{"an abandoned Run its caller ends", Way::kRunAbandonedAndEnded, 1},
                          Case{"a Run behind a late action", Way::kNotHandedOver, 0}}) {
        SCOPED_TRACE(c.what);
        ActionSync executor;
        auto stop = std::make_shared<std::atomic<bool>>(false);
        // An action that waits for a printer until the hook aborts it.
        const auto waiting = [stop] {
            const auto end = steady_clock::now() + jov::testing::Scaled(seconds(5));
            while (!*stop && steady_clock::now() < end)
                std::this_thread::sleep_for(milliseconds(5));
        };
        std::atomic<int> hooks{0};
        executor.SetOverdueHook([&] {
            ++hooks;
            *stop = true;
        });
        const auto start = steady_clock::now();
        std::atomic<bool> abandon{false};
        switch (c.way) {
            case Way::kRunPastBound:
                EXPECT_FALSE(executor.Run(waiting, 100));
                break;
            case Way::kPostPastBound: {
                QObject context;
                std::optional<ActionSync::Outcome> outcome;
                executor.Post(waiting, 100, &context,
                              [&outcome](ActionSync::Outcome o) { outcome = o; });
                while (!outcome && steady_clock::now() - start < seconds(5))
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                EXPECT_EQ(outcome, ActionSync::Outcome::kNoAnswer);
                break;
            }
            case Way::kRunAnswered:
                EXPECT_TRUE(executor.Run([] {}, 1000));
                executor.EndHeldAction();  // none is held
                break;
            case Way::kRunAbandonedAndEnded: {
                std::thread stopper([&] {
                    std::this_thread::sleep_for(milliseconds(100));
                    abandon = true;
                });
                EXPECT_FALSE(executor.Run(waiting, 0, &abandon));
                stopper.join();
                executor.EndHeldAction();
                break;
            }
            case Way::kRunAbandoned: {
                std::thread stopper([&] {
                    std::this_thread::sleep_for(milliseconds(100));
                    abandon = true;
                });
                EXPECT_FALSE(executor.Run(waiting, 0, &abandon));
                jov::testing::JoinWithin(stopper, std::chrono::seconds(60), "the thread stopper");
                *stop = true;
                break;
            }
            case Way::kNotHandedOver: {
                // A late action holds the worker; the next Run gives up
                // before its own is handed over.
                executor.SetOverdueHook(nullptr);
                EXPECT_FALSE(executor.Run(waiting, 50));
                executor.SetOverdueHook([&] { ++hooks; });
                EXPECT_FALSE(executor.Run([] {}, 50));
                *stop = true;
                break;
            }
        }
        EXPECT_EQ(hooks.load(), c.hooks);
        // The worker is free soon after: a silent printer holds it no longer.
        EXPECT_TRUE(executor.WaitForHeldAction(1000));
        EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::BoundMs(1000, 500)));
    }
}
