// Firmware transfers and the versions a printer reports after an update.
#include <gtest/gtest.h>

#include <cstring>

#include "ExportsTestSupport.h"

using namespace JovConnectTest;

namespace {

// Sends the three kinds of firmware over one connection. Each is announced with its size and
// checksum before its data, and what the simulator received is compared at the end, by command
// number: 106 engine, 160 panel, 506 Android.
TEST_F(Api, FirmwareTransfers) {
    Start();
    Connect();
    std::string engine(10000, 'e');
    // Since 7 is odd, the pattern passes through all 256 byte values before it repeats (0, 7, 14
    // and so on), so zeros, line ends and high bytes are all in the data.
    for (std::size_t i = 0; i < engine.size(); ++i) engine[i] = static_cast<char>(i * 7);
    ASSERT_EQ(API_SetFWUpdateFileInfo_Engine(static_cast<int>(engine.size()), "abc"), 0);
    ASSERT_EQ(API_SendFWData(engine.data(), static_cast<int>(engine.size())), 0);
    EXPECT_EQ(API_SkipSLAWarmup(), 0);
    EXPECT_EQ(g_updates.back(), (std::pair<int, int>{10000, 10000}));

    // A head of 256 bytes, the announced 21504, and 10 bytes too many. The A marks the first byte
    // after the head: finding it at index 0 of 21504 received bytes shows that neither head nor
    // tail was sent.
    std::string panel(256 + 21504 + 10, 'p');
    panel[256] = 'A';
    char answer[32] = {};
    ASSERT_EQ(API_StartFWUpdateFileInfo_LCM(21504, "sum", answer), 0);
    EXPECT_STREQ(answer, "START");
    ASSERT_EQ(API_SendFWPanelData(panel.data(), static_cast<int>(panel.size())), 0);
    ASSERT_EQ(API_FinishFWUpdateFileInfo_LCM(answer), 0);
    EXPECT_STREQ(answer, "FINISH");
    // 1000 bytes do not even cover the head and one full image, and are answered with 2.
    EXPECT_EQ(API_SendFWPanelData(panel.data(), 1000), 2);

    const std::string android(5000, 'a');
    ASSERT_EQ(API_SetFWUpdateFileInfo_Android(5000, 3, "ck"), 0);
    ASSERT_EQ(API_SendFWDataAndroid(android.data(), 5000), 0);
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0);

    const auto firmware = simulator->Firmware();
    EXPECT_EQ(firmware.at(106), std::vector<std::uint8_t>(engine.begin(), engine.end()));
    ASSERT_EQ(firmware.at(160).size(), 21504u);
    EXPECT_EQ(firmware.at(160)[0], 'A');
    EXPECT_EQ(firmware.at(506).size(), 5000u);
    const auto requests = simulator->Requests();
    // The A3 comes from the second argument of the announcement, the C from its checksum text.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "F506 S5000 A3 Cck"), requests.end());

    // Cancelled before its first block.
    g_cancelAfter = 0;
    EXPECT_EQ(API_SendFWData(engine.data(), 100), 2);
}

TEST_F(Api, AFirmwareUpdateComesBackWithItsNewVersions) {
    PrinterSimulator::Options options;
    options.restartAfterUpdate = true;
    Start(options);
    Connect();
    char v[128], n[128], m[128], s[128], c[128], text[32];
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.3");
    const std::string engine(3000, 'e');
    ASSERT_EQ(API_SetFWUpdateFileInfo_Engine(3000, "sum"), 0);
    // The send itself still succeeds; the restart shows only in the next call.
    ASSERT_EQ(API_SendFWData(engine.data(), 3000), 0);
    // The printer restarts: the old connection is gone, a new one reads the
    // new version.
    EXPECT_EQ(API_GetPrinterInfo(v, n, m, s, c), 1);
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.4");
    EXPECT_EQ(simulator->Version(), "1.0.4");
    EXPECT_EQ(API_SkipSLAWarmup(), 0);

    ASSERT_EQ(API_GetLCMPanelVersion(text), 0);
    EXPECT_STREQ(text, "2.1");
    std::string panel(256 + 21504, 'p');
    ASSERT_EQ(API_StartFWUpdateFileInfo_LCM(21504, "sum", text), 0);
    ASSERT_EQ(API_SendFWPanelData(panel.data(), static_cast<int>(panel.size())), 0);
    ASSERT_EQ(API_FinishFWUpdateFileInfo_LCM(text), 0);
    // Read over the same connection: unlike the engine update above, the panel update needs no new
    // choice of the printer.
    ASSERT_EQ(API_GetLCMPanelVersion(text), 0);
    EXPECT_STREQ(text, "2.2");

    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.0");
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0) << "nothing to install yet";
    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.0");
    ASSERT_EQ(API_SetFWUpdateFileInfo_Android(100, 1, "ck"), 0);
    ASSERT_EQ(API_SendFWDataAndroid(engine.data(), 100), 0);
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0);
    // The version is read over a new choice of the printer, and moves from 9.0 to 9.1 only now
    // that an image had been sent before the start.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.1");
}

}  // namespace
