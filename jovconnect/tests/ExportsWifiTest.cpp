// The Wi-Fi exports: the access-point list, joining and its state.
#include <gtest/gtest.h>

#include <cstring>

#include "ExportsTestSupport.h"
#include "platform/DebugOutput.h"

using namespace JovConnectTest;

namespace {

TEST_F(Api, WifiListJoinAndState) {
    PrinterSimulator::Options options;
    // The second and third fields come back as the two attributes, 6 and 3 for Lab Net; the fourth
    // is the key a join must match.
    options.accessPoints = {{"Cafe", "1", "2", "x"}, {"Lab Net", "6", "3", "secret"}};
    Start(options);
    Connect();
    char a[128] = {}, b[128] = {};
    char* names[] = {a, b};
    int count = 2;
    ASSERT_EQ(API_GetApList(names, &count, 128), 0);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(b, "Lab Net");
    int c = 0, s = 0;
    EXPECT_EQ(API_GetApAttribute("Lab Net", &c, &s), 0);
    EXPECT_EQ(c, 6);
    EXPECT_EQ(s, 3);
    API_GetApAttribute("Nowhere", &c, &s);
    EXPECT_EQ(c, -1);

    std::vector<std::string> lines;
    // Captures the debug output of the three joins, to show that the accepted key stays out of it.
    // The capture writes to a local vector, so it is removed right after them.
    jov::platform::SetDebugCapture([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(API_ConnectAp("Lab Net", "wrong-key"), 27);
    EXPECT_EQ(API_ConnectAp("Lab Net", "secret"), 0);
    EXPECT_EQ(API_ConnectAp("Nowhere", "secret"), 26);
    jov::platform::SetDebugCapture({});
    for (const std::string& l : lines) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
    EXPECT_EQ(simulator->JoinedSsid(), "Lab Net");

    bool connected = false;
    char ssid[128] = {}, ip[128] = {};
    ASSERT_EQ(API_IsconnectedAp(&connected, ssid, ip), 0);
    EXPECT_TRUE(connected);
    EXPECT_STREQ(ssid, "Lab Net");
    EXPECT_STREQ(ip, "127.0.0.1");
    EXPECT_EQ(API_DisconnectAp(), 0);

    // Texts that would forge a field or a line are refused before sending.
    const std::size_t before = simulator->Requests().size();
    // The name would close its field early and go out as SSID=<Lab> KEY=<x>, ahead of the real key
    // field.
    EXPECT_EQ(API_ConnectAp("Lab> KEY=<x", "k"), 30);
    // The line break would end the join command and send F191 S2, the disconnect, as a command of
    // its own.
    EXPECT_EQ(API_ConnectAp("Lab Net", "k\r\nF191 S2"), 30);
    EXPECT_EQ(API_ConnectAp("Lab Net", "k>"), 30);
    EXPECT_EQ(simulator->Requests().size(), before);
}

TEST_F(Api, AnAccessPointCountIsBoundedByTheBuffersAndTheSearchLimit) {
    PrinterSimulator::Options options;
    options.accessPoints = {{"A", "1", "1", "k"}, {"B", "1", "1", "k"}, {"C", "1", "1", "k"}};
    Start(options);
    Connect();
    simulator->SetReply("F190 S0", "F190 OK S1000000");
    char a[128] = {}, b[128] = {};
    char* names[] = {a, b};
    int count = 2;
    std::size_t before = simulator->Requests().size();
    ASSERT_EQ(API_GetApList(names, &count, 128), 0);
    EXPECT_STREQ(b, "B");
    // The count is the printer's own total, not the two names that fit the buffers.
    EXPECT_EQ(count, 1000000);
    // One request for the count and one for each of the two buffers.
    EXPECT_EQ(simulator->Requests().size() - before, 3u);

    // Entries past the printer's list are refused at once, never retried.
    before = simulator->Requests().size();
    EXPECT_EQ(API_ConnectAp("Nowhere", "k"), 26);
    const auto requests = simulator->Requests();
    // The count request comes first, then entries 1 to kMaxApSearch, one request each.
    EXPECT_EQ(requests.size() - before, 1u + kMaxApSearch);
    EXPECT_EQ(requests.back(), "F190 S" + std::to_string(kMaxApSearch));
}

}  // namespace
