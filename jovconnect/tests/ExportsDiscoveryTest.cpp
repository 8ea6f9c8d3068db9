// Finding printers over the network and the USB nodes, connecting to one,
// and what every export says while none is chosen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "ExportsTestSupport.h"
#include "testing/BoundedWait.h"

using namespace JovConnectTest;

namespace {

// The order of the calls is part of the test: the device info is read, and the connection by
// address or by serial is made, from what the network search listed just before. The serial and
// the model are set in the options, so the texts that come back can only be the simulator's.
TEST_F(Api, DiscoversAndConnectsByAddressAndSerial) {
    PrinterSimulator::Options options;
    options.serial = "SN42";
    options.model = "Arvo 120";
    Start(options);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    // The first argument picks the kind of device: 1 searches the network, 0 the USB nodes, as the
    // later tests with lp nodes do. The 128 is the size of each buffer behind ids.
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(id, "SN42");
    EXPECT_EQ(simulator->DiscoveryRequests(), 1);
    char text[128];
    // The TCP port is known only once the simulator runs, so the expected entry is built here. The
    // same text is passed to API_ConnectNetWorkDevice below: field 0 of a listed device can be
    // handed back as it is.
    const std::string entry = "127.0.0.1:" + std::to_string(simulator->TcpPort());
    // After the buffer come the device type, the index counted from 0, and the field: 0 gives
    // address and port, 2 the model, 3 the nickname.
    ASSERT_EQ(API_GetDeviceInfo(text, 1, 0, 0), 0);
    EXPECT_EQ(text, entry);
    API_GetDeviceInfo(text, 1, 0, 2);
    EXPECT_STREQ(text, "Arvo 120");
    API_GetDeviceInfo(text, 1, 0, 3);
    EXPECT_STREQ(text, "Lab Printer");
    // One device was listed, so index 1 is past its end; in the next line the type 2 has no such
    // device either. Both are answered with 2.
    EXPECT_EQ(API_GetDeviceInfo(text, 1, 1, 0), 2);
    EXPECT_EQ(API_GetDeviceInfo(text, 2, 0, 0), 2);

    EXPECT_EQ(API_ConnectNetWorkDevice(entry.c_str()), 0);
    // The failures differ by call: an address the search did not list gives 3, while an unlisted
    // serial or a type such as 5 gives 2.
    EXPECT_EQ(API_ConnectNetWorkDevice("10.1.2.3"), 3);
    EXPECT_EQ(API_ConnectDeviceBySN(1, "SN42"), 0);
    EXPECT_EQ(API_ConnectDeviceBySN(1, "other"), 2);
    EXPECT_EQ(API_ConnectDeviceBySN(5, "SN42"), 2);

    char v[128], n[128], m[128], s[128], c[128];
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.3");
    EXPECT_STREQ(m, "Arvo 120");
    EXPECT_STREQ(s, "SN42");

    // No lp node has been put in the folder, so the search succeeds with a count of 0. Starting at
    // -1 shows that the 0 was written by the call. API_GetDeviceList differs: it returns 1 when it
    // finds nothing.
    int usb = -1;
    EXPECT_EQ(API_SearchUSBDevice(&usb), 0);
    EXPECT_EQ(usb, 0);
}

// Runs a table of calls against a started simulator that was never chosen. The cases share their
// output buffers and run in the order listed, so a case that reads an input from them has to set
// it itself.
TEST_F(Api, WithoutADeviceEveryOperationSaysSo) {
    Start();
    // Sized by the widest calls in the table: API_GetLSUFlashParameterAV150 takes fourteen texts
    // and API_GetJobCounter five numbers.
    char t[14][128] = {};
    int n[5] = {};
    bool flag = false;
    float f = 0;
    // The panel call is given all 30000 bytes, more than the 256 + 21504 = 21760 that a panel
    // image takes in the firmware tests, so its 2 cannot be put down to a short image.
    const std::string data(30000, 'd');
    // std::function lets lambdas with different captures share one array. The expected result is
    // kept per case because it is not the same throughout: 3 for choosing or connecting by
    // address, 0 for the port settings, 2 for the rest.
    const struct {
        const char* name;
        std::function<int()> call;
        int result;
    } cases[] = {
        {"ChooseDevice", [] { return API_ChooseDevice(1, 0); }, 3},
        {"ConnectNetWorkDevice", [] { return API_ConnectNetWorkDevice("127.0.0.1"); }, 3},
        {"ConnectDeviceBySN bad type", [] { return API_ConnectDeviceBySN(7, "SN0001"); }, 2},
        {"GetDeviceInfo", [&] { return API_GetDeviceInfo(t[0], 1, 0, 0); }, 2},
        {"GetPrinterInfo", [&] { return API_GetPrinterInfo(t[0], t[1], t[2], t[3], t[4]); }, 2},
        {"GetPrinterStatus", [&] { return API_GetPrinterStatus(&n[0]); }, 2},
        {"GetPrinterStatusWithErrorCode",
         [&] { return API_GetPrinterStatusWithErrorCode(&n[0], &n[1]); }, 2},
        {"GetPrintingStatus", [&] { return API_GetPrintingStatus(&n[0], &n[1], &n[2]); }, 2},
        {"GetResinInfo",
         [&] { return API_GetResinInfo(&n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]); }, 2},
        {"GetResinInfo2", [&] { return API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]); }, 2},
        {"GetTotalLayerAndTime", [&] { return API_GetTotalLayerAndTime(&n[0], &n[1]); }, 2},
        {"GetTankType", [&] { return API_GetTankType(&n[0]); }, 2},
        {"GetSensorStatusAV120",
         [&] {
             return API_GetSensorStatusAV120(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
                                             t[9], t[10], t[11], t[12]);
         },
         2},
        {"GetRepositionProcessing", [&] { return API_GetRepositionProcessing(&flag); }, 2},
        {"IsOpenModeSupported", [&] { return API_IsOpenModeSupported(&flag); }, 2},
        {"GetNickName", [&] { return API_GetNickName(t[0]); }, 2},
        {"SetNickName", [] { return API_SetNickName("name"); }, 2},
        {"GetAndroidVersion", [&] { return API_GetAndroidVersion(t[0]); }, 2},
        {"GetLCMPanelVersion", [&] { return API_GetLCMPanelVersion(t[0]); }, 2},
        {"GetMacAddressLan", [&] { return API_GetMacAddressLan(t[0]); }, 2},
        {"GetMacAddressWifi", [&] { return API_GetMacAddressWifi(t[0]); }, 2},
        {"GetLedUseTime", [&] { return API_GetLedUseTime(t[0]); }, 2},
        {"GetPDSensorData", [&] { return API_GetPDSensorData(1, t[0], t[1]); }, 2},
        {"GetLSULaserPWMvalues",
         [&] { return API_GetLSULaserPWMvalues(t[0], t[1], t[2], t[3], t[4]); }, 2},
        {"GetLSUFlashParameter",
         [&] { return API_GetLSUFlashParameter(t[0], t[1], t[2], t[3], t[4], t[5]); }, 2},
        {"GetLSUFlashParameterAV150",
         [&] {
             return API_GetLSUFlashParameterAV150(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                                                  t[8], t[9], t[10], t[11], t[12], t[13]);
         },
         2},
        {"GetCurrJobIndexAndTotalSize",
         [&] { return API_GetCurrJobIndexAndTotalSize(&n[0], &n[1]); }, 2},
        {"GetJobCounter", [&] { return API_GetJobCounter(&n[0], &n[1], &n[2], &n[3], &n[4]); }, 2},
        {"GetJobInfo1", [&] { return API_GetJobInfo1(1, &n[0], &n[1], &n[2], &n[3], t[0]); }, 2},
        {"GetJobInfo2", [&] { return API_GetJobInfo2(1, &n[0], &n[1], &n[2], &n[3]); }, 2},
        {"GetJobInfo3", [&] { return API_GetJobInfo3(1, &f, &n[0], &n[1], &f); }, 2},
        {"GetJobInfo4",
         [&] { return API_GetJobInfo4(1, &n[0], t[0], t[1], t[2], t[3], t[4], t[5]); }, 2},
        {"GetLastUpdatedIndex", [&] { return API_GetLastUpdatedIndex(&n[0]); }, 2},
        {"SetLastUpdatedIndex", [] { return API_SetLastUpdatedIndex(3); }, 2},
        {"GetZCompensation", [&] { return API_GetZCompensation(&flag); }, 2},
        {"SetZCompensation", [] { return API_SetZCompensation(1); }, 2},
        {"GetLaserPower", [&] { return API_GetLaserPower(&n[0]); }, 2},
        {"SetLaserPower", [] { return API_SetLaserPower(5); }, 2},
        {"GetApList",
         [&] {
             char* list[] = {t[0]};
             // The count is also an input, the number of buffers in list, and earlier cases have
             // used n[0] for their own output.
             n[0] = 1;
             return API_GetApList(list, &n[0], 128);
         },
         2},
        {"GetApAttribute", [&] { return API_GetApAttribute("Lab", &n[0], &n[1]); }, 2},
        {"ConnectAp", [] { return API_ConnectAp("Lab", "key"); }, 2},
        {"DisconnectAp", [] { return API_DisconnectAp(); }, 2},
        {"IsconnectedAp", [&] { return API_IsconnectedAp(&flag, t[0], t[1]); }, 2},
        {"SendPrintFile", [] { return API_SendPrintFile(u"/x.vxn", nullptr); }, 2},
        {"SetFWUpdateFileInfo_Engine", [] { return API_SetFWUpdateFileInfo_Engine(10, "x"); }, 2},
        {"SendFWData", [&] { return API_SendFWData(data.data(), 10); }, 2},
        {"SkipSLAWarmup", [] { return API_SkipSLAWarmup(); }, 2},
        {"StartFWUpdateFileInfo_LCM", [&] { return API_StartFWUpdateFileInfo_LCM(10, "x", t[0]); },
         2},
        {"SendFWPanelData",
         [&] { return API_SendFWPanelData(data.data(), static_cast<int>(data.size())); }, 2},
        {"FinishFWUpdateFileInfo_LCM", [&] { return API_FinishFWUpdateFileInfo_LCM(t[0]); }, 2},
        {"SetFWUpdateFileInfo_Android", [] { return API_SetFWUpdateFileInfo_Android(10, 1, "x"); },
         2},
        {"SendFWDataAndroid", [&] { return API_SendFWDataAndroid(data.data(), 10); }, 2},
        {"StartFWUpgradeProcess", [] { return API_StartFWUpgradeProcess(); }, 2},
        // Port settings need no device.
        {"SetUpdPort", [this] { return API_SetUpdPort(simulator->UdpPort()); }, 0},
        {"SetUpdPort out of range", [] { return API_SetUpdPort(70000); }, 0},
    };
    // EXPECT rather than ASSERT, with the name in the message, so that one wrong code does not
    // hide the cases after it.
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.result) << c.name;
    // The refusals come from the library itself: not one request of the whole table reached the
    // printer.
    EXPECT_TRUE(simulator->Requests().empty());
}

TEST_F(Api, FindsAndTalksToAUsbPrinterNode) {
    Start();
    // A pseudo-terminal stands in for the printer-class node.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The bitwise or makes both calls run and is 0 only when both returned 0.
    ASSERT_EQ(::grantpt(master) | ::unlockpt(master), 0);
    const std::string node = ::ptsname(master);
    // This end is held open until the test is over. On Linux a read from the master fails once no
    // slave is open, which would end the printer thread before the library has opened the node.
    const int slave = ::open(node.c_str(), O_RDWR | O_NOCTTY);
    // Raw mode turns off echo and newline translation. Without it the terminal would send the
    // reply back to the master as if it were a request, and could hold or change bytes on the way.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ASSERT_EQ(::symlink(node.c_str(), folder.File("lp0").c_str()), 0);
    // Two names that must not be counted: lpx has no number after lp, and other has no such
    // prefix. The count below stays 1.
    folder.Write("lpx", "");
    folder.Write("other", "");

    int count = 0;
    ASSERT_EQ(API_SearchUSBDevice(&count), 0);
    EXPECT_EQ(count, 1);
    // Plays the printer for one exchange: it waits for a request, whatever it says, and sends a
    // fixed F197 reply. It is started only after the search, which counts the node without needing
    // an answer. A failed read ends the thread.
    std::thread printer([master] {
        char request[64] = {};
        if (::read(master, request, sizeof request - 1) <= 0) return;
        const char reply[] = "F197 OK Usb Printer\n";
        (void)!::write(master, reply, sizeof reply);  // with its NUL
    });
    // Type 0 and index 0 refer to the list made by the search above, so the search has to come
    // first.
    ASSERT_EQ(API_ChooseDevice(0, 0), 0);
    char name[128] = {};
    EXPECT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Usb Printer");
    // The wait is bounded because a library that sent nothing would leave the thread blocked in
    // its read.
    jov::testing::JoinWithin(printer, std::chrono::seconds(60), "the thread printer");
    // Only one node was found, so index 1 does not exist; choosing it gives 3, the code for
    // choosing without any device.
    EXPECT_EQ(API_ChooseDevice(0, 1), 3);
    ::close(slave);
    ::close(master);
}

// Asking the chosen printer for its identity over a second connection would
// wait for the read time-out: a printer serves one connection at a time. It
// is listed as it was last read over its own connection, a rename included.
TEST_F(Api, ASearchWhileConnectedListsTheChosenPrinterWithoutASecondConnection) {
    PrinterSimulator::Options options;
    options.serial = "SN5";
    Start(options, 5000);
    Connect();
    int status = -1;
    // Answered: the chosen connection has been accepted.
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    // Renamed through the library, so the nickname listed below must be Bench and not the
    // simulator's default, Lab Printer.
    ASSERT_EQ(API_SetNickName("Bench"), 0);
    // Taken only after a call was answered. A connection still waiting to be accepted would be
    // counted later and look like a second one made by the search.
    const int connections = simulator->Connections();
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
    EXPECT_STREQ(id, "SN5");
    char nickname[128] = {};
    ASSERT_EQ(API_GetDeviceInfo(nickname, 1, 0, 3), 0);
    EXPECT_STREQ(nickname, "Bench");
    EXPECT_EQ(simulator->Connections(), connections);
    // The search has left the chosen connection usable.
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);

    // Renamed on the printer while it prints: the next search lists the new
    // name, still without a second connection.
    simulator->StartPrint(1000, 1000);
    // Changes the name on the printer's side only. No call of the library has set it, so the new
    // text can be listed only if the search asks again over the connection it already has.
    simulator->SetReply("F197", "F197 OK Renamed On Panel");
    count = 1;
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
    ASSERT_EQ(API_GetDeviceInfo(nickname, 1, 0, 3), 0);
    EXPECT_STREQ(nickname, "Renamed On Panel");
    EXPECT_EQ(simulator->Connections(), connections);
}

// A call in flight to the chosen printer holds its connection (one that does
// not answer, for the read time-out and its retries): a search meanwhile
// finds the printers that answer without waiting for it.
TEST_F(Api, ASearchRunsBesideACallInFlightToTheChosenPrinter) {
    Start({}, 1500);
    Connect();
    // A second printer with its own ports and serial, which can answer discovery while the first
    // keeps silent.
    PrinterSimulator::Options options;
    options.serial = "SN-OTHER";
    PrinterSimulator other(options);
    ASSERT_TRUE(other.Start());
    // Repeated 1000 times so that the resends of the call go unanswered too; a single silence
    // would be cured by the first retry.
    simulator->InjectFault(0, PrinterSimulator::Fault::Silence, 1000);
    // Written by the calling thread and read here while that thread may still run, hence atomic.
    std::atomic<bool> ended{false};
    std::thread call([&ended] {
        int status = -1;
        API_GetPrinterStatus(&status);
        ended = true;
    });
    // Tells whether the last request received starts with F102. The check for empty protects
    // back(), and rfind with position 0 can match only at the start of the text.
    const auto asked = [this] {
        const std::vector<std::string> requests = simulator->Requests();
        return !requests.empty() && requests.back().rfind("F102", 0) == 0;
    };
    // Waits up to 1000 times 5 ms, about 5 s. Starting the search before the call has reached the
    // printer would prove nothing, since the connection might not be in use yet.
    for (int i = 0; i < 1000 && !asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(asked()) << "the call reached the printer";
    // Discovery now goes to the second printer's port, so it is the only one to answer and the
    // expected count is 1.
    EXPECT_EQ(API_SetUpdPort(other.UdpPort()), 0);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(id, "SN-OTHER");
    // Must be read before the join, which waits for the call to end and would make it true in
    // either case.
    EXPECT_FALSE(ended) << "the search waited for the call in flight";
    jov::testing::JoinWithin(call, std::chrono::seconds(60), "the thread call");
}

TEST_F(Api, DiscoveryIsAnsweredOnEveryPortGiven) {
    PrinterSimulator::Options options;
    // The entries are 0, so the real port numbers are read back from UdpPorts after the start.
    options.udpPorts = {0, 0, 0};
    Start(options);
    const std::vector<unsigned short> ports = simulator->UdpPorts();
    ASSERT_EQ(ports.size(), 3u);
    // The id and the count are new in each pass, so a result left from the port before cannot
    // satisfy the check.
    for (const unsigned short port : ports) {
        ASSERT_EQ(API_SetUpdPort(port), 0);
        char id[128] = {};
        char* ids[] = {id};
        int count = 1;
        ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0) << port;
        EXPECT_STREQ(id, "SN0001") << port;
    }
    // Three searches made three requests: each search asks only on the port set last.
    EXPECT_EQ(simulator->DiscoveryRequests(), 3);
}

// The count on return is the number of devices found, also beyond the
// buffers given; only as many buffers as the count on entry are written.
TEST_F(Api, ADeviceListCountsEveryDeviceFoundBeyondTheBuffers) {
    Start();
    // Nodes that answer nothing: found, with an empty identity.
    for (const char* node : {"lp0", "lp1", "lp2"}) folder.Write(node, "");
    // The word keep marks a buffer as untouched. An empty text, in contrast, means it was written
    // with the empty identity of a node.
    char a[8] = "keep", b[8] = "keep";
    char* ids[] = {a, b};
    // Three nodes exist throughout, so the count is 3 in each case. With an entry of 1 only the
    // first buffer is emptied; with 0, -5 or no list at all nothing is written, and the call still
    // succeeds.
    const struct {
        int entry;
        char** list;
        int result;
        int count;
        const char* first;
        const char* second;
    } cases[] = {
        {1, ids, 0, 3, "", "keep"},         {2, ids, 0, 3, "", ""},
        {0, ids, 0, 3, "keep", "keep"},     {-5, ids, 0, 3, "keep", "keep"},
        {2, nullptr, 0, 3, "keep", "keep"},
    };
    for (const auto& c : cases) {
        // Restored in each pass, otherwise the texts emptied by one case would be taken for the
        // work of the next.
        std::strcpy(a, "keep");
        std::strcpy(b, "keep");
        int count = c.entry;
        EXPECT_EQ(API_GetDeviceList(0, c.list, &count, 8, 10), c.result) << c.entry;
        EXPECT_EQ(count, c.count) << c.entry;
        EXPECT_STREQ(a, c.first) << c.entry;
        EXPECT_STREQ(b, c.second) << c.entry;
    }
    int count = 2;
    // Room for two but one printer on the network: the count drops to 1 and the second buffer
    // stays as it was. SN0001 with its end mark takes 7 of the 8 bytes.
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 8, jov::testing::ScaledMs(300)), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(a, "SN0001");
    EXPECT_STREQ(b, "keep");
    // None found.
    for (const char* node : {"lp0", "lp1", "lp2"}) std::remove(folder.File(node).c_str());
    count = 2;
    // Finding nothing is a result of its own, 1, and the count of 2 given on entry is still set to
    // 0.
    EXPECT_EQ(API_GetDeviceList(0, ids, &count, 8, 10), 1);
    EXPECT_EQ(count, 0);
}

}  // namespace
