/*
 * Drives the jovconnect binding, and the PrinterDataSender built on it, against a fake library
 * whose failures, counts and block totals the tests set and read. Calls on the binding are handed
 * to an executor thread while the test waits for their result; sends through the sender return at
 * once and report through a callback. The fake's settings and the static bindings last for the
 * whole process, so tests put back the settings and callbacks that would disturb a later one.
 */
#include "Common/JovConnectWrapper.h"

#include <QLibrary>

#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Controller/Printer/PrinterDataSender.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

namespace {

// The fake library's controls, reached through a second handle on it.
class FakeConnect {
  public:
    FakeConnect() : library_(TestLibraryPath("pelvane_test_fakeconnect")) { library_.load(); }
    // The cast is unchecked: F must match the export's real signature, and a misspelled name gives
    // a null pointer that crashes when called.
    template <typename F>
    F Control(const char* name) {
        return reinterpret_cast<F>(library_.resolve(name));
    }

  private:
    QLibrary library_;
};

// One binding serves all the tests that use the fake. Load and the 50 ms retry pause are applied
// again at each call, so a test may call this more than once.
JovConnectWrapper& Fake() {
    static JovConnectWrapper binding;
    binding.Load(TestLibraryPath("pelvane_test_fakeconnect"));
    binding.SetRetryPauseMs(50);
    return binding;
}

JovConnectWrapper& WithoutExports() {
    static JovConnectWrapper binding;
    binding.Load(NoExportsLibraryPath());
    return binding;
}

using namespace std::chrono;

}  // namespace

TEST(JovConnectWrapper, InitialisesOnceAndRunsCallsOnTheExecutorThread) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    // A second Load of the same binding must not initialise the library again, so the count below
    // stays 1.
    Fake();
    EXPECT_EQ(fake.Control<int (*)()>("FakeConnect_InitialCalls")(), 1);
    QStringList ids;
    EXPECT_EQ(binding.API_GetDeviceList(1, ids, jov::testing::ScaledMs(100)), 0);
    // The fake records the thread it was called on; an id other than the test's own proves that
    // the call was handed over.
    const unsigned long worker = fake.Control<unsigned long (*)()>("FakeConnect_LastCallThread")();
    EXPECT_NE(worker, static_cast<unsigned long>(pthread_self()));
}

TEST(JovConnectWrapper, MissingExportsReturnMinusOneAtOnce) {
    JovConnectWrapper& binding = WithoutExports();
    // The limit checked below grows with the time scale but is capped at 1100 ms, so that even on
    // a slow machine it stays under the 1.2 s the executor would need.
    const auto start = steady_clock::now();
    // The outputs start with recognisable values, so that clearing or overwriting one on the
    // failure path is noticed.
    QStringList names{QStringLiteral("kept")};
    QString text = QStringLiteral("kept");
    int value = 5;
    EXPECT_EQ(binding.API_GetApList(names), -1);
    EXPECT_EQ(binding.API_GetDeviceList(0, names, 10), -1);
    EXPECT_EQ(binding.API_GetNickName(text), -1);
    EXPECT_EQ(binding.API_GetDeviceInfo(0, 0, 1, text), -1);
    EXPECT_EQ(binding.API_GetPrinterStatus(&value), -1);
    EXPECT_EQ(binding.API_ChooseDevice(0, 0), -1);
    EXPECT_EQ(binding.API_SendPrintFile(QStringLiteral("/j.vxn"), [](float) {}), -1);
    QString many[14];
    EXPECT_EQ(binding.API_GetLSUFlashParameterAV150(many), -1);
    binding.API_RegisterSendDataCancelCallback();
    binding.API_SetUpdPort(6100);
    // Each call through the executor takes its settle pause (100 ms): the
    // twelve would take over 1.2 s.
    EXPECT_LT(steady_clock::now() - start,
              milliseconds(std::min(jov::testing::ScaledMs(100), 1100)))
        << "the executor was used";
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(value, 5);
}

TEST(JovConnectWrapper, ApListRetriesUntilThePrinterAnswers) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    fake.Control<void (*)(int)>("FakeConnect_SetReportedCount")(3);
    // The next five tries fail with 24 and the sixth succeeds, which is the last one the binding
    // makes by default.
    fake.Control<void (*)(int, int)>("FakeConnect_SetApFailures")(5, 24);
    QStringList names{QStringLiteral("old")};
    EXPECT_EQ(binding.API_GetApList(names), 0);
    EXPECT_EQ(fake.Control<int (*)()>("FakeConnect_ApTries")(), 6);
    // The three reported names are appended behind the existing entry; the list is not cleared
    // first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("old"), QStringLiteral("ap-0"),
                                  QStringLiteral("ap-1"), QStringLiteral("ap-2")}));
}

TEST(JovConnectWrapper, ApListGivesUpAfterSixTriesAndKeepsTheList) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    // A hundred failures are more than the binding will try, so it has to stop by itself and
    // return the library's last code.
    fake.Control<void (*)(int, int)>("FakeConnect_SetApFailures")(100, -1);
    QStringList names{QStringLiteral("old")};
    EXPECT_EQ(binding.API_GetApList(names), -1);
    EXPECT_EQ(fake.Control<int (*)()>("FakeConnect_ApTries")(), 6);
    EXPECT_EQ(names, QStringList{QStringLiteral("old")});
    // The fake still has failures left over; without this reset they would hit the next test that
    // asks for the list.
    fake.Control<void (*)(int, int)>("FakeConnect_SetApFailures")(0, -1);
}

// The Wi-Fi page paces the tries itself: one call, one try.
TEST(JovConnectWrapper, ApListOfOneTryAsksOnce) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    fake.Control<void (*)(int, int)>("FakeConnect_SetApFailures")(100, 24);
    QStringList names;
    // The second argument limits the tries, and the library's code 24 is returned unchanged.
    EXPECT_EQ(binding.API_GetApList(names, 1), 24);
    EXPECT_EQ(fake.Control<int (*)()>("FakeConnect_ApTries")(), 1);
    fake.Control<void (*)(int, int)>("FakeConnect_SetApFailures")(0, -1);
}

TEST(JovConnectWrapper, CopiesAreCutToTheBuffers) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    // The fake claims 40 devices but the binding takes at most 32, so the last one kept has index
    // 31, SN031.
    fake.Control<void (*)(int)>("FakeConnect_SetReportedCount")(40);
    QStringList ids;
    EXPECT_EQ(binding.API_GetDeviceList(0, ids, jov::testing::ScaledMs(100)), 0);
    EXPECT_EQ(ids.size(), 32);
    EXPECT_EQ(ids.last(), QStringLiteral("SN031"));
    // A negative count from the library is treated as no entries, while the call itself still
    // succeeds.
    fake.Control<void (*)(int)>("FakeConnect_SetReportedCount")(-3);
    QStringList none;
    EXPECT_EQ(binding.API_GetDeviceList(0, none, jov::testing::ScaledMs(100)), 0);
    EXPECT_TRUE(none.isEmpty());
    fake.Control<void (*)(int)>("FakeConnect_SetReportedCount")(3);

    QString name;
    EXPECT_EQ(binding.API_GetNickName(name), 0);
    // The nickname ends at 128 characters.
    EXPECT_EQ(name, QString(128, QLatin1Char('n')));
    QString mac = QStringLiteral("before");
    // A failing call returns the library's code and leaves the caller's text alone.
    EXPECT_EQ(binding.API_GetMacAddressLan(mac), 5);
    EXPECT_EQ(mac, QStringLiteral("before"));
}

TEST(JovConnectWrapper, ResinInfoWithoutAFifthTextMarksTheFourthOutput) {
    // t5 starts as "x" and d as 0, so both the clearing of the text and the -1 that marks it as
    // absent can be seen.
    int a = 0, b = 0, d = 0;
    QString t3, t5 = QStringLiteral("x");
    EXPECT_EQ(Fake().API_GetResinInfo2(&a, &b, t3, &d, t5), 0);
    EXPECT_EQ(t3, QStringLiteral("L_CLEAR"));
    EXPECT_TRUE(t5.isEmpty());
    EXPECT_EQ(d, -1);
}

TEST(JovConnectWrapper, ACancelFromAnotherThreadStopsTheRunningTransferOnly) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    // The callbacks may run on another thread than the one that checks these values, so they are
    // atomic.
    std::atomic<int> starts{0};
    std::atomic<int> updates{0};
    binding.API_RegisterSendDataStartCallback([&] { ++starts; });
    binding.API_RegisterSendDataUpdateCallback([&](int, int) { ++updates; });
    std::atomic<float> lastPercent{0};
    // API_SendPrintFile blocks the test thread until the transfer ends, so the cancel has to come
    // from a second thread. The 120 ms let the transfer start and report some progress first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(120));
        binding.API_RegisterSendDataCancelCallback();
    });
    const int cancelled = binding.API_SendPrintFile(QStringLiteral("/tmp/job.vxn"),
                                                    [&](float p) { lastPercent = p; });
    jov::testing::JoinWithin(canceller, std::chrono::seconds(60), "the thread canceller");
    EXPECT_EQ(cancelled, 20);
    // The full job is 50 blocks; fewer shows that the transfer stopped early and did not merely
    // report a cancel at its end.
    EXPECT_LT(fake.Control<int (*)()>("FakeConnect_BlocksSent")(), 50);
    EXPECT_EQ(starts.load(), 1);
    EXPECT_GT(updates.load(), 0);

    // The earlier cancel must not stick: the same file now goes through with all 50 blocks and
    // ends at 100 percent.
    EXPECT_EQ(binding.API_SendPrintFile(QStringLiteral("/tmp/job.vxn"),
                                        [&](float p) { lastPercent = p; }),
              0);
    EXPECT_EQ(fake.Control<int (*)()>("FakeConnect_BlocksSent")(), 50);
    EXPECT_FLOAT_EQ(lastPercent.load(), 100.0f);
    // The static binding outlives this test, and the callbacks hold references to its local
    // counters, so they must be removed before those go.
    binding.API_RegisterSendDataStartCallback(nullptr);
    binding.API_RegisterSendDataUpdateCallback(nullptr);
}

TEST(JovConnectWrapper, LoadFailureThrowsItsMessage) {
    JovConnectWrapper binding;
    try {
        binding.Load(TestLibraryPath("no_such_connect"));
        FAIL() << "no exception";
    } catch (const char* message) {
        // The message names the library by a fixed text, not by the path that was tried.
        EXPECT_STREQ(message, "jovconnect.dll: Failed to load library.");
    }
}

// A cancel, or the sender's end, that comes right after the send was posted
// must win over the "continue" the send registers as it starts: the fake's
// transfer of 50 blocks stops at once instead of running in full.
TEST(PrinterDataSender, ACancelRightAfterTheSendIsPostedIsNotLost) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    for (int round = 0; round < 20; ++round) {
        // Even rounds stop the send with Cancel, odd rounds only by destroying the sender.
        const bool byCancel = round % 2 == 0;
        // These are declared outside the inner block because the callbacks write to them until the
        // sender is destroyed at its end.
        std::atomic<int> blocks{0};
        std::atomic<int> error{-1};
        std::atomic<int> origin{-1};
        const auto start = steady_clock::now();
        {
            PrinterDataSender sender(&binding);
            sender.SetFinishedCallback([&](int e, PrinterDataSender::CancelFrom from) {
                error = e;
                origin = from;
            });
            ASSERT_TRUE(
                sender.SendFileAsync(QStringLiteral("/tmp/job.vxn"), [&](float) { ++blocks; }));
            if (byCancel) sender.Cancel(PrinterDataSender::CANCEL_FROM_VIEW);
        }
        // The time is taken after the block closes, so it includes the sender's destructor, which
        // has to end the transfer and not wait for all of it.
        EXPECT_LT(steady_clock::now() - start, milliseconds(jov::testing::ScaledMs(250))) << round;
        // One block may slip through before the stop is seen, but no more.
        EXPECT_LE(blocks.load(), 1) << round;
        EXPECT_NE(error.load(), -1) << "no finished report in round " << round;
        EXPECT_NE(error.load(), 0) << round;
        // Ending the sender gives an error too, but its origin stays NOT_CANCELLED, since only
        // Cancel names one.
        EXPECT_EQ(origin.load(),
                  byCancel ? PrinterDataSender::CANCEL_FROM_VIEW : PrinterDataSender::NOT_CANCELLED)
            << round;
    }
}

// A cancel recorded before the send's task ran is reported the way the
// library reports a cancelled transfer; a later send runs in full again.
TEST(PrinterDataSender, ASkippedSendReportsTheLibrarysCancelAndTheNextSendRuns) {
    FakeConnect fake;
    JovConnectWrapper& binding = Fake();
    std::atomic<int> error{-1};
    std::atomic<int> origin{-1};
    PrinterDataSender sender(&binding);
    sender.SetFinishedCallback([&](int e, PrinterDataSender::CancelFrom from) {
        error = e;
        origin = from;
    });
    // Whether the cancel arrives before the task starts is a race, so the round is repeated, up to
    // 20 times, until one send is skipped.
    std::atomic<int> skips{0};
    for (int round = 0; round < 20 && skips == 0; ++round) {
        error = -1;
        std::atomic<int> blocks{0};
        ASSERT_TRUE(sender.SendFileAsync(QStringLiteral("/tmp/job.vxn"), [&](float) { ++blocks; }));
        sender.Cancel(PrinterDataSender::CANCEL_FROM_VIEW);
        const auto deadline = steady_clock::now() + jov::testing::Scaled(seconds(2));
        // The report comes asynchronously. If it misses the deadline, error stays -1 and the
        // checks below fail instead of the test hanging.
        while (error == -1 && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(1));
        EXPECT_EQ(origin.load(), PrinterDataSender::CANCEL_FROM_VIEW);
        // No block sent together with the cancelled code means that the transfer never began. In
        // any other round the library itself must have reported its cancel, code 20 plus the base.
        if (blocks == 0 &&
            error == PrinterDataSender::kResultCancelled + PrinterDataSender::kErrorBase)
            ++skips;
        else
            EXPECT_EQ(error.load(), 20 + PrinterDataSender::kErrorBase) << round;
    }
    EXPECT_GT(skips.load(), 0) << "no send was skipped";

    // Without this reset the wait below would end at once on the previous round's code.
    error = -1;
    std::atomic<float> last{0};
    ASSERT_TRUE(sender.SendFileAsync(QStringLiteral("/tmp/job.vxn"), [&](float p) { last = p; }));
    const auto deadline = steady_clock::now() + jov::testing::Scaled(seconds(5));
    while (error == -1 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    // Success is reported as a bare 0, without the error base that is added to the cancel codes.
    EXPECT_EQ(error.load(), 0);
    EXPECT_EQ(origin.load(), PrinterDataSender::NOT_CANCELLED);
    EXPECT_FLOAT_EQ(last.load(), 100.0f);
}
