// The printing-information callbacks: each polls on a thread of its own.
#include <gtest/gtest.h>

#include <chrono>

#include "ExportsTestSupport.h"

using namespace JovConnectTest;

namespace {

TEST_F(Api, EachPrintingInfoCallbackPollsOnAThreadOfItsOwnUntilRemoved) {
    PrinterSimulator::Options options;
    options.serial = "SN77";
    Start(options);
    ClearReadings();
    // No device yet: the readings say so.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 2; }));
    Connect();
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 0; }));
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnSecondInfo, 0), 0);  // 1000 ms
    ASSERT_TRUE(g_second.WaitFor([](const PrintingInfo& i) { return i.result == 0; }));
    // Registering again keeps the one thread.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);

    // The printer's totals change: the polling client sees them.
    simulator->StartPrint(40, 1000);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.totalLayers == 40; }));
    // A failed query reaches the callback with its code.
    simulator->InjectFault(107, Fault::NotOk);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 29; }));

    // Exported calls interleave with the polling.
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 1);

    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 0);
    const std::size_t after = g_first.Count();
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 2);
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(nullptr), 2);
    EXPECT_EQ(API_RegisterPrintingInfoCallback(nullptr, 10), 2);
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnSecondInfo), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_first.Count(), after) << "no reading after the removal";

    std::lock_guard lock(g_first.mutex);
    const PrintingInfo& ok = *std::find_if(g_first.seen.begin(), g_first.seen.end(),
                                           [](const PrintingInfo& i) { return i.result == 0; });
    EXPECT_EQ(ok.serial, "SN77");
    const PrintingInfo& failed =
        *std::find_if(g_first.seen.begin(), g_first.seen.end(),
                      [](const PrintingInfo& i) { return i.result == 29; });
    EXPECT_EQ(failed.serial, "");
    EXPECT_EQ(failed.totalLayers, 0);
    // One thread per callback, neither of them the caller's.
    std::vector<std::thread::id> ids = g_first.threads;
    ids.insert(ids.end(), g_second.threads.begin(), g_second.threads.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::this_thread::get_id()), 0);
    const auto requests = simulator->Requests();
    EXPECT_GT(std::count(requests.begin(), requests.end(), "F107"), 2);
}

TEST_F(Api, ACallbackThatRemovesItselfIsCalledNoMore) {
    Start();
    Connect();
    ClearReadings();
    g_first.removeSelf = true;
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo&) { return true; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_first.Count(), 1u);
    EXPECT_EQ(g_first.removeResult, 0);
    // It may be registered again: the stopped thread is joined then.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo&) { return g_first.seen.size() >= 3; }));
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 0);
}

}  // namespace
