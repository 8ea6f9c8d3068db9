// Replies that come late, too long, not at all or wrong: each costs only
// its own call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ExportsTestSupport.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

using namespace JovConnectTest;

namespace {

// A late answer, read as the answer to the resend, leaves the resend's own
// answer queued; the next request must not take it for its reply.
TEST_F(Api, ALateAnswerDoesNotPutLaterRepliesBehind) {
    Start();
    Connect();
    simulator->InjectFault(102, Fault::Late);
    int status = -1, error = -1;
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    // Both answers of the first call have been sent.
    for (int i = 0; i < 200 && simulator->Requests().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator->SetStatuses({"S3 E7"});
    ASSERT_EQ(API_GetPrinterStatusWithErrorCode(&status, &error), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(error, 7);
    simulator->SetStatuses({"S1 L4 T5 R6 C7"});
    int layer = 0, percent = 0, time = 0;
    ASSERT_EQ(API_GetPrintingStatus(&layer, &percent, &time), 0);
    EXPECT_EQ(percent, 7);
}

// A printer that went silent with its connection open: an abort from another
// thread ends the call waiting for it at once, not after the read time-out,
// and once the printer answers again a new choice of it works at once.
TEST_F(Api, AnAbortEndsTheCallWaitingForASilentPrinter) {
    Start({}, 36000);
    EXPECT_EQ(API_AbortCall(), 2) << "no chosen printer";
    Connect();
    EXPECT_EQ(API_AbortCall(), 1) << "no call in progress";
    int idle = -1;
    EXPECT_EQ(API_GetPrinterStatus(&idle), 0) << "the connection stays usable";
    using Steady = std::chrono::steady_clock;
    const auto Ms = [](Steady::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - since).count();
    };
    simulator->SetSilent(true);
    std::atomic<int> result{-100};
    std::atomic<long long> endedMs{-1};
    const auto start = Steady::now();
    std::thread call([&] {
        int status = -1;
        result = API_GetPrinterStatus(&status);
        endedMs = Ms(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(endedMs.load(), -1) << "the call waits for the printer";
    EXPECT_EQ(API_AbortCall(), 0);
    jov::testing::JoinWithin(call, std::chrono::seconds(60), "the thread call");
    EXPECT_NE(result.load(), 0);
    EXPECT_LT(endedMs.load(), jov::testing::BoundMs(300, 1000))
        << "ended by the abort, not by the read time-out";
    // The stopped connection answers nothing, at once.
    auto later = Steady::now();
    int status = -1;
    EXPECT_NE(API_GetPrinterStatus(&status), 0);
    EXPECT_LT(Ms(later), jov::testing::ScaledMs(500));

    simulator->SetSilent(false);
    later = Steady::now();
    ASSERT_EQ(API_ConnectDeviceBySN(1, "SN0001"), 0);
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_LT(Ms(later), jov::testing::ScaledMs(1000));
}

TEST_F(Api, AReplyLineOverTheLimitCostsOnlyItsOwnCall) {
    Start();
    Connect();
    simulator->SetReply("F101", "F101 OK V:" + std::string(100 * 1024, 'v'));
    char v[128], n[128], m[128], s[128], c[128];
    EXPECT_EQ(API_GetPrinterInfo(v, n, m, s, c), 1);
    simulator->ClearReplies();
    for (int i = 0; i < 3; ++i) {
        char name[128] = {};
        ASSERT_EQ(API_GetNickName(name), 0);
        EXPECT_STREQ(name, "Lab Printer");
    }
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(s, "SN0001");
}

struct FaultCase {
    const char* name;
    Fault fault;
    int times;
    int result;
};

class ApiFaults : public Api, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ApiFaults, GiveTheirCodeAndHangNothing) {
    Start();
    Connect();
    simulator->InjectFault(102, GetParam().fault, GetParam().times);
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Injected, ApiFaults,
                         ::testing::Values(FaultCase{"SilenceOnce", Fault::Silence, 1, 0},
                                           FaultCase{"Silence", Fault::Silence, 3, 1},
                                           FaultCase{"ForeignOnce", Fault::ForeignNumber, 1, 0},
                                           FaultCase{"NotOk", Fault::NotOk, 1, 29},
                                           FaultCase{"Split", Fault::Split, 1, 0},
                                           FaultCase{"Drop", Fault::Drop, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Api, RetriesPauseOnTheClockAndCrLfEndingsRead) {
    PrinterSimulator::Options options;
    options.crlf = true;
    Start(options);
    Connect();
    char name[128];
    ASSERT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Lab Printer");
    clock.sleeps.clear();
    simulator->InjectFault(197, Fault::Silence, 3);
    EXPECT_EQ(API_GetNickName(name), 1);
    EXPECT_EQ(clock.Sleeps(), (std::vector<long long>{1000, 1000}));
    // A dropped connection fails fast until the device is chosen again.
    simulator->InjectFault(197, Fault::Drop);
    EXPECT_EQ(API_GetNickName(name), 1);
    EXPECT_EQ(API_GetNickName(name), 1);
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    EXPECT_EQ(API_GetNickName(name), 0);
}

}  // namespace
