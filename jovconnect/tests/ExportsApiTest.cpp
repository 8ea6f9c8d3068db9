// The exports end to end over real sockets on 127.0.0.1 against the printer
// simulator: discovery, connection, status, Wi-Fi, values, job sending,
// firmware and the injected faults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "ConnectingFramework.h"
#include "jovconnect/JovConnect.h"
#include "jovfile/JovFile.h"
#include "platform/DebugOutput.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"

using namespace Jov::Connect;
using jov::testing::PrinterSimulator;
using Fault = PrinterSimulator::Fault;

namespace {

/// Records the framework's pauses instead of sleeping.
class RecordingClock : public Clock {
  public:
    // Returns at once and notes the length, so retries with pauses of 1000 ms cost a test no time
    // and can be counted afterwards. The lock covers pauses noted on another thread than the one
    // that reads them.
    void Sleep(std::chrono::milliseconds d) override {
        std::lock_guard lock(mutex);
        sleeps.push_back(d.count());
    }
    // Hands out a copy made under the lock, so the caller can compare it while further pauses are
    // being noted.
    std::vector<long long> Sleeps() {
        std::lock_guard lock(mutex);
        return sleeps;
    }
    std::mutex mutex;
    // Two tests clear this list directly, without the lock; they can because they run no polling
    // thread.
    std::vector<long long> sleeps;
};

/// An in-memory job behind the reader interface.
class MemoryJob : public IJobFile {
  public:
    // What the next job looks like. A test changes single fields of the fixture's copy; the
    // machine id is the one that picks the family, and with it the sequence of requests a send
    // makes.
    struct Data {
        std::string machineId = "MZPRQMT13KVL00001";
        // The values are distinct so that each can be found again in the announcement: 1000 goes
        // out as L, 4096 as S, RES1 as E, 7 as T and 8 as P.
        FileArguments arguments{1000, 4096, "RES1", 4.0f, 5.0f, 6, 7, 8, "Y9", "1.2"};
        std::vector<Bytes> layers;
        Bytes preview = Bytes(300, 0x50);
        // Three different sizes, 60 bytes together. F500 adds them to the job's 4096, which gives
        // the S4156 expected below.
        Bytes parts[3] = {Bytes(10, 1), Bytes(20, 2), Bytes(30, 3)};
        std::string material = "MAT1";
        std::string project = "PRJ1";
        // The index of a layer whose read fails; -1 matches no index.
        int badLayer = -1;
    };
    // Keeps a reference and makes no copy: the data must outlive the reader, and a change a test
    // makes to the fixture's job shows in the next send.
    explicit MemoryJob(const Data& data) : data_(data) {}
    // Succeeds for any file that can be opened and ignores its bytes; the job comes from the data.
    // That is why a path that does not exist gives code 4 here while a text file passes as a job.
    bool Load(const std::string& path) override {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        std::fclose(f);
        return true;
    }
    void Close() override {}
    FileArguments GetFileArguments() override { return data_.arguments; }
    std::string GetMachineId() override { return data_.machineId; }
    std::string GetMaterialID() override { return data_.material; }
    std::string GetProjectID() override { return data_.project; }
    int GetLayerCount() override { return static_cast<int>(data_.layers.size()); }
    // Apart from the failing layer no index is checked, so a caller has to stay below
    // GetLayerCount.
    bool ReadLayer(int i, Bytes& b) override {
        if (i == data_.badLayer) return false;
        b = data_.layers[static_cast<std::size_t>(i)];
        return true;
    }
    bool ReadPreImg(Bytes& b) override {
        b = data_.preview;
        return true;
    }
    // The parts are numbered 101 to 103 and stored at 0 to 2; any other number would reach outside
    // the array.
    bool ReadHeaderPart(int part, Bytes& b) override {
        b = data_.parts[part - 101];
        return true;
    }

  private:
    const Data& data_;
};

// The callbacks of the exports are plain function pointers without a user argument, so what they
// see is collected in globals. Start empties them for each test.
std::vector<float> g_progress;
// The number of progress reports after which a send is cancelled; a negative value leaves it
// running.
std::atomic<int> g_cancelAfter{-1};
std::vector<std::pair<int, int>> g_updates;
int g_starts = 0;
std::vector<std::pair<int, int>> g_errors;

void OnProgress(float p) {
    g_progress.push_back(p);
}
// Compares with the length of the progress list, which grows only when OnProgress was passed to
// the send. With 3 it cancels once three reports are in; with 0 it cancels on the first question,
// before any block.
bool OnCancel() {
    return g_cancelAfter >= 0 && static_cast<int>(g_progress.size()) >= g_cancelAfter;
}
void OnUpdate(int total, int sent) {
    g_updates.emplace_back(total, sent);
}
void OnStart() {
    ++g_starts;
}
void OnError(int command, int code) {
    g_errors.emplace_back(command, code);
}

class Api : public ::testing::Test {
  protected:
    // Brings up a printer and a fresh framework that knows it. The simulator starts first because
    // its UDP port is needed for the search. An ASSERT that fails in here leaves this helper but
    // not the test that called it, so the test runs on and fails at its own checks.
    void Start(PrinterSimulator::Options options = {}, int readTimeoutMs = 400) {
        simulator = std::make_unique<PrinterSimulator>(std::move(options));
        ASSERT_TRUE(simulator->Start());
        ConnectSettings settings;
        settings.broadcastAddress = "127.0.0.1";
        // The default of 400 ms keeps the silent-printer tests short: three unanswered reads take
        // about 1.2 seconds.
        settings.readTimeoutMs = readTimeoutMs;
        // The USB search looks into the test's own folder, so a printer plugged into the machine
        // cannot change a count.
        settings.usbFolder = folder.Path();
        ConnectingFramework::Replace(settings, clock);
        ASSERT_EQ(API_SetUpdPort(simulator->UdpPort()), 0);
        // Each send gets a new reader over the same job data. The lambda holds the fixture's
        // address, so TearDown has to take it out again.
        SetJobFileFactory([this] { return std::make_unique<MemoryJob>(job); });
        g_progress.clear();
        g_updates.clear();
        g_errors.clear();
        g_starts = 0;
        g_cancelAfter = -1;
        API_RegisterSendDataCancelCallback(&OnCancel);
        API_RegisterSendDataUpdateCallback(&OnUpdate);
        API_RegisterSendDataStartCallback(&OnStart);
        API_RegisterErrorCodeCallback(&OnError);
    }
    // Searches before it chooses, because ChooseDevice takes an index into the list of the last
    // search; without a search it answers 3. Type 1 is the network and index 0 the single printer
    // found.
    void Connect() {
        char id[128] = {};
        char* ids[] = {id};
        // In and out: on entry the number of buffers, on return the number of printers found.
        int count = 1;
        ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    }
    // The file's name without its extension becomes the job name in the requests, here with a
    // space in it. The 14 bytes of content are what F508 announces as S14.
    std::string JobPath() { return folder.Write("part one.vxn", "job file bytes"); }
    void TearDown() override {
        // The polling threads are stopped first, while the simulator they query and the fixture's
        // members are still there.
        if (ConnectingFramework* f = ConnectingFramework::Instance()) f->StopStatusThreads();
        // The factory captured this fixture, which is about to be destroyed.
        SetJobFileFactory({});
        if (simulator) simulator->Stop();
    }

    jov::testing::TempFolder folder{"jovconnect"};
    RecordingClock clock;
    MemoryJob::Data job;
    std::unique_ptr<PrinterSimulator> simulator;
};

TEST_F(Api, DiscoversAndConnectsByAddressAndSerial) {
    PrinterSimulator::Options options;
    options.serial = "SN42";
    options.model = "Arvo 120";
    Start(options);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(id, "SN42");
    // One search sends one request; it does not repeat itself within its 300 ms.
    EXPECT_EQ(simulator->DiscoveryRequests(), 1);
    char text[128];
    // The list shows a network printer as address and port together, and the same text is what
    // API_ConnectNetWorkDevice accepts below.
    const std::string entry = "127.0.0.1:" + std::to_string(simulator->TcpPort());
    ASSERT_EQ(API_GetDeviceInfo(text, 1, 0, 0), 0);
    EXPECT_EQ(text, entry);
    API_GetDeviceInfo(text, 1, 0, 2);
    EXPECT_STREQ(text, "Arvo 120");
    API_GetDeviceInfo(text, 1, 0, 3);
    EXPECT_STREQ(text, "Lab Printer");
    // An index past the list and an unknown type both give 2, like an unknown serial further down.
    EXPECT_EQ(API_GetDeviceInfo(text, 1, 1, 0), 2);
    EXPECT_EQ(API_GetDeviceInfo(text, 2, 0, 0), 2);

    EXPECT_EQ(API_ConnectNetWorkDevice(entry.c_str()), 0);
    // An address that belongs to no printer in the list gives 3, where a serial that is not in it
    // gives 2.
    EXPECT_EQ(API_ConnectNetWorkDevice("10.1.2.3"), 3);
    EXPECT_EQ(API_ConnectDeviceBySN(1, "SN42"), 0);
    EXPECT_EQ(API_ConnectDeviceBySN(1, "other"), 2);
    EXPECT_EQ(API_ConnectDeviceBySN(5, "SN42"), 2);

    char v[128], n[128], m[128], s[128], c[128];
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.3");
    EXPECT_STREQ(m, "Arvo 120");
    EXPECT_STREQ(s, "SN42");

    int usb = -1;
    EXPECT_EQ(API_SearchUSBDevice(&usb), 0);
    // The folder holds no node, which is no error for this search: result 0 with a count of 0.
    EXPECT_EQ(usb, 0);
}

// Covers what every export returns when nothing was searched for or chosen. Choosing or connecting
// gives 3, apart from the bad type with 2; operations on the chosen printer give 2; setting the
// port works without a printer.
TEST_F(Api, WithoutADeviceEveryOperationSaysSo) {
    Start();
    char t[14][128] = {};
    int n[5] = {};
    bool flag = false;
    float f = 0;
    // Longer than the 256 + 21504 = 21760 bytes the panel transfer needs, so its code 2 stands for
    // the missing printer and not for a short image.
    const std::string data(30000, 'd');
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
             // The count is set inside the call because it is read on entry; it says that one
             // buffer is offered.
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
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.result) << c.name;
    // Each of these calls has to end before a byte is sent, although the simulator is running and
    // could be reached.
    EXPECT_TRUE(simulator->Requests().empty());
}

TEST_F(Api, StatusQueries) {
    Start();
    Connect();
    int status = -1, error = -1, layer = 0, percent = 0, time = 0;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    // Status 0 is idle, and the printing values exist only while the printer prints: otherwise the
    // call answers 22.
    EXPECT_EQ(API_GetPrintingStatus(&layer, &percent, &time), 22);

    simulator->SetStatuses({"S1 L12 T300 R4 C50"});
    ASSERT_EQ(API_GetPrintingStatus(&layer, &percent, &time), 0);
    // From "S1 L12 T300 R4 C50" the call takes L as the layer, C as the percentage and T as the
    // time; R4 is not handed out.
    EXPECT_EQ(layer, 12);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(time, 300);

    simulator->SetStatuses({"S3 E42"});
    ASSERT_EQ(API_GetPrinterStatusWithErrorCode(&status, &error), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(error, 42);

    // A status that is no number, or none, cannot be read: not "idle".
    for (const char* reply : {"Sx", "L5", "S99999999999"}) {
        // Three ways to have no status: a text in place of the number, no S at all, and a number
        // beyond int.
        simulator->SetStatuses({reply});
        // Set to a value no reply contains, so the check below shows that a failed call leaves the
        // caller's variable alone.
        status = 7;
        EXPECT_EQ(API_GetPrinterStatus(&status), 1) << reply;
        EXPECT_EQ(status, 7) << reply;
    }

    int layers = 0;
    EXPECT_EQ(API_GetTotalLayerAndTime(&layers, &time), 0);
    EXPECT_EQ(layers, 1000);
    simulator->InjectFault(107, Fault::NotOk);
    layers = 5;
    EXPECT_EQ(API_GetTotalLayerAndTime(&layers, &time), 29);
    // A refusal gives 29 and leaves the caller's number at 5; the error callback learns both the
    // command, 107, and the code.
    EXPECT_EQ(layers, 5);
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{107, 29}));
}

TEST_F(Api, WifiListJoinAndState) {
    PrinterSimulator::Options options;
    // Name, two numbers and the key. API_GetApAttribute gives the numbers back, 6 and 3 for Lab
    // Net.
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
    // A name that is not in the printer's list is reported through the value: -1 is no channel a
    // reply here contains.
    EXPECT_EQ(c, -1);

    std::vector<std::string> lines;
    // Everything logged during the three joins is collected, to check that the key appears in none
    // of it.
    jov::platform::SetDebugCapture([&](const std::string& l) { lines.push_back(l); });
    // Three outcomes of a join: 27 when the printer refuses the key, 0 when it joins, 26 when the
    // name is not found.
    EXPECT_EQ(API_ConnectAp("Lab Net", "wrong-key"), 27);
    EXPECT_EQ(API_ConnectAp("Lab Net", "secret"), 0);
    EXPECT_EQ(API_ConnectAp("Nowhere", "secret"), 26);
    // Taken off before the lines are examined; the capture refers to the local list.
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
    EXPECT_EQ(API_ConnectAp("Lab> KEY=<x", "k"), 30);
    EXPECT_EQ(API_ConnectAp("Lab Net", "k\r\nF191 S2"), 30);
    EXPECT_EQ(API_ConnectAp("Lab Net", "k>"), 30);
    // No request at all was made, so the texts are checked before the search for the access point
    // starts.
    EXPECT_EQ(simulator->Requests().size(), before);
}

TEST_F(Api, NicknameAndValues) {
    Start();
    Connect();
    EXPECT_EQ(API_SetNickName("Bench 2"), 0);
    EXPECT_EQ(simulator->Nickname(), "Bench 2");
    char name[128];
    ASSERT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Bench 2");
    // A line break in the name would let the rest of it arrive as a request of its own, "F191 S2"
    // here.
    EXPECT_EQ(API_SetNickName("x\nF191 S2"), 30);
    // A long name is cut to the program's 128-byte buffer.
    const std::string longName(300, 'n');
    ASSERT_EQ(API_SetNickName(longName.c_str()), 0);
    // One byte more than the export may write, with a mark in the last place. The 300 characters
    // become 127 and a NUL, which fills bytes 0 to 127 and leaves the mark at 128 untouched.
    char guarded[129];
    guarded[128] = '#';
    ASSERT_EQ(API_GetNickName(guarded), 0);
    EXPECT_EQ(std::strlen(guarded), 127u);
    EXPECT_EQ(guarded[128], '#');

    bool on = true;
    // Not every value other than 0 switches on: 0x101, whose low byte is 1, does, while 2 below
    // switches off.
    EXPECT_EQ(API_SetZCompensation(0x101), 0);
    ASSERT_EQ(API_GetZCompensation(&on), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(API_SetZCompensation(2), 0);
    API_GetZCompensation(&on);
    EXPECT_FALSE(on);
    EXPECT_EQ(API_SetLaserPower(85), 0);
    int power = 0;
    ASSERT_EQ(API_GetLaserPower(&power), 0);
    EXPECT_EQ(power, 85);
    const auto requests = simulator->Requests();
    // A positive power travels with its plus sign.
    EXPECT_NE(std::find(requests.begin(), requests.end(), "F188 S+85"), requests.end());
}

// Each layer is one byte longer than the one before and filled with its own index, so a swapped,
// cut or doubled layer shows when the frames are compared. Layers(20, 300) gives sizes from 300 to
// 319.
std::vector<Bytes> Layers(int count, std::size_t size) {
    std::vector<Bytes> layers;
    for (int i = 0; i < count; ++i)
        layers.push_back(Bytes(size + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
    return layers;
}

TEST_F(Api, SendsAJobLayerByLayerPacedByTheCredit) {
    PrinterSimulator::Options options;
    // The printer grants 1000 bytes per F117 query, which is about three of these layers.
    options.credits = {1000};
    Start(options);
    Connect();
    job.layers = Layers(20, 300);
    const std::string path = JobPath();
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), &OnProgress), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].frames, job.layers);
    // The job's fields in the order of the request. C has no value and stays as a bare letter.
    EXPECT_EQ(jobs[0].announcements[0],
              "F103 S4096 L1000 T7 R4.000000 V5.000000 C ERES1 H01 YY9 U1.2 P8");
    ASSERT_FALSE(g_progress.empty());
    EXPECT_FLOAT_EQ(g_progress.back(), 100.0f);
    // Progress may stand still between two reports but not go back, and it ends at 100.
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(g_updates.back(), (std::pair<int, int>{20, 20}));
    // 20 layers of about 300 bytes need several credits of 1000 bytes.
    const auto requests = simulator->Requests();
    // The layers add up to 6190 bytes. With 1000 bytes per credit that takes at least seven
    // queries, hence more than six.
    EXPECT_GT(std::count(requests.begin(), requests.end(), "F117"), 6);
}

TEST_F(Api, SendsTheAndroidAndVemmoFamilies) {
    Start();
    Connect();
    job.layers = Layers(5, 100);
    // The machine id alone moves the job to the other family; the data stays as it was.
    job.machineId = kModelIdAV120;
    const std::string path = JobPath();
    // A null progress callback is allowed.
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].frames.size(), 8u);  // three header parts, five layers
    EXPECT_EQ(jobs[0].frames[1], job.parts[1]);
    EXPECT_EQ(jobs[0].frames[7], job.layers[4]);
    EXPECT_EQ(jobs[0].preview, job.preview);
    ASSERT_EQ(jobs[0].announcements.size(), 3u);
    const std::string& f508 = jobs[0].announcements[0];
    // Guards the cuts below: "F508 S14 V" takes 10 characters and the digest 40, so the line must
    // be longer than 50.
    ASSERT_GT(f508.size(), 50u);
    EXPECT_EQ(f508.substr(0, 10), "F508 S14 V");
    EXPECT_EQ(f508.substr(10, 40), "8157F6A717D40A5272DDDA2958445F47A4FC9D63");  // SHA-1
    // The last 11 characters are the blank, the letter N, the eight characters of the name and the
    // closing bracket.
    EXPECT_EQ(jobs[0].announcements[0].substr(jobs[0].announcements[0].size() - 11), " Npart one>");
    // S300 is the size of the preview, announced after the file's digest and before the job
    // itself.
    EXPECT_EQ(jobs[0].announcements[1], "F501 S300 Npart one>");
    EXPECT_EQ(jobs[0].announcements[2],
              "F500 S4156 L1000 T7 R4.000000 V5.000000 C ERES1 H0 YY9 U1.2 P8 Npart one>");

    job.machineId = kModelIdVemmo;
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    // Waits for the second job in total; the first is still counted in the simulator's list.
    ASSERT_TRUE(simulator->WaitForJobEnd(2));
    jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[1].complete);
    // This family sends the layers without the three header parts, and names the file, the
    // material and the project ahead of the usual F103.
    EXPECT_EQ(jobs[1].frames, job.layers);
    EXPECT_EQ(jobs[1].announcements,
              (std::vector<std::string>{
                  "F353", "F367 =part one", "F355 MMAT1 =PRJ1",
                  "F103 S4096 L1000 T7 R4.000000 V5.000000 C ERES1 H01 YY9 U1.2 P8"}));
}

TEST_F(Api, JobSendingStopsCleanly) {
    PrinterSimulator::Options options;
    // A small credit keeps the send going back to the printer, so cancelling and the injected
    // faults meet it in the middle of a job.
    options.credits = {500};
    Start(options);
    Connect();
    job.layers = Layers(30, 200);
    const std::string path = JobPath();
    const std::u16string wide = jov::Utf8ToUtf16(path);

    // Cancelled after the third block: F104 S2, code 16.
    g_cancelAfter = 3;
    // OnProgress must be passed here: the cancel callback counts its reports.
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), &OnProgress), 16);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    EXPECT_TRUE(simulator->Jobs().back().cancelled);
    // The cancel is told to the printer as the last request, so it does not wait for the remaining
    // layers.
    EXPECT_EQ(simulator->Requests().back(), "F104 S2");
    g_cancelAfter = -1;

    // A printer that is busy, or refuses the announcement.
    simulator->SetStatuses({"S1 L1 T1 R1 C1"});
    // Status 1 means the printer is printing, so the job is turned away with 5 before it is
    // announced.
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 5);
    simulator->SetStatuses({"S0"});
    simulator->InjectFault(103, Fault::NotOk);
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 0) << "a refused F103 counts as accepted";

    // A send credit that stays zero: bounded retries through the clock, then 20.
    simulator->SetCredits({0});
    clock.sleeps.clear();
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 20);
    const auto sleeps = clock.Sleeps();
    // Each query that grants nothing is followed by a pause of 100 ms. After 50 of them, five
    // seconds on a real clock, the send gives up.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100), 50);
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{117, 20}));
    // A generous credit, so the cases that follow do not end on the one that stayed at zero.
    simulator->SetCredits({100000});

    // A file the reader cannot open, and a text that cannot travel in a field.
    EXPECT_EQ(API_SendPrintFile(u"/no/such/file.vxn", nullptr), 4);
    // The blank would end the E field and let " P9" pass as a field of its own, so the send
    // answers 30.
    job.arguments.resinId = "R1 P9";
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 30);
    job.arguments.resinId = "R1";
    // The third layer cannot be read. The failure comes from the file, so the code is 4, as for a
    // file that cannot be opened.
    job.badLayer = 2;
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 4);
    job.badLayer = -1;

    // The connection drops at a credit query: a transfer error, reported.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    // Emptied so that the last entry can only stem from the send below.
    g_errors.clear();
    simulator->InjectFault(117, Fault::Drop);
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 20);
    // Two codes for one event: the send returns 20 for the failed transfer, while the error
    // callback is told that F117 failed with 1.
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{117, 1}));
}

TEST_F(Api, FirmwareTransfers) {
    Start();
    Connect();
    std::string engine(10000, 'e');
    // The bytes change with their position, so the comparison at the end is not one repeated value
    // against itself.
    for (std::size_t i = 0; i < engine.size(); ++i) engine[i] = static_cast<char>(i * 7);
    // The size and the checksum are announced first; the data call that follows carries no name or
    // checksum of its own.
    ASSERT_EQ(API_SetFWUpdateFileInfo_Engine(static_cast<int>(engine.size()), "abc"), 0);
    ASSERT_EQ(API_SendFWData(engine.data(), static_cast<int>(engine.size())), 0);
    EXPECT_EQ(API_SkipSLAWarmup(), 0);
    // For firmware the update callback counts bytes, where a job counts layers.
    EXPECT_EQ(g_updates.back(), (std::pair<int, int>{10000, 10000}));

    // A panel image starts with 256 bytes that are not sent. The 21504 bytes after them go to the
    // printer and the 10 at the end are ignored. The A at index 256 marks the first byte that has
    // to arrive.
    std::string panel(256 + 21504 + 10, 'p');
    panel[256] = 'A';
    char answer[32] = {};
    ASSERT_EQ(API_StartFWUpdateFileInfo_LCM(21504, "sum", answer), 0);
    EXPECT_STREQ(answer, "START");
    ASSERT_EQ(API_SendFWPanelData(panel.data(), static_cast<int>(panel.size())), 0);
    ASSERT_EQ(API_FinishFWUpdateFileInfo_LCM(answer), 0);
    EXPECT_STREQ(answer, "FINISH");
    // 1000 bytes are fewer than the 256 + 21504 needed, which is refused with 2.
    EXPECT_EQ(API_SendFWPanelData(panel.data(), 1000), 2);

    const std::string android(5000, 'a');
    ASSERT_EQ(API_SetFWUpdateFileInfo_Android(5000, 3, "ck"), 0);
    ASSERT_EQ(API_SendFWDataAndroid(android.data(), 5000), 0);
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0);

    const auto firmware = simulator->Firmware();
    EXPECT_EQ(firmware.at(106), std::vector<std::uint8_t>(engine.begin(), engine.end()));
    ASSERT_EQ(firmware.at(160).size(), 21504u);
    // Proves that the first 256 bytes were skipped and not sent along.
    EXPECT_EQ(firmware.at(160)[0], 'A');
    EXPECT_EQ(firmware.at(506).size(), 5000u);
    const auto requests = simulator->Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "F506 S5000 A3 Cck"), requests.end());

    // Cancelled before its first block.
    g_cancelAfter = 0;
    // No progress has been recorded, and 0 >= 0 already holds, so the first question cancels. For
    // this call the code is 2, not the 16 of a cancelled job.
    EXPECT_EQ(API_SendFWData(engine.data(), 100), 2);
}

TEST_F(Api, SendsAJobReadThroughTheContainer) {
    PrinterSimulator::Options options;
    options.credits = {700};
    Start(options);
    Connect();
    // An empty factory puts the library's own reader back in place of MemoryJob, so the file on
    // disk is what counts from here on.
    SetJobFileFactory({});
    const std::string path = folder.File("container job.vxn");
    std::vector<Bytes> layers;
    ASSERT_EQ(
        Create("1.0", "NA", "NA", "0.1", 1, 12, 0, 0, 0, 1, "Zerin 1.0", 0, 0.05f, 1, "600", 0), 0);
    ASSERT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    ASSERT_EQ(SetPowerTable("L_CLEAR A1", "13", 1, 2, 3, 4, 5, 0.05f, "600", 0, false), 0);
    for (int i = 0; i < 12; ++i) {
        // Sizes from 100 to 287 bytes, each filled with its index, so a layer that was mixed up or
        // cut by the container shows in the frames.
        layers.push_back(
            Bytes(static_cast<std::size_t>(100 + 17 * i), static_cast<std::uint8_t>(i)));
        ASSERT_EQ(WriteLayer(i, static_cast<unsigned>(layers.back().size()), 0, 1, 0, 0, 0,
                             layers.back().data(), {}, {}, nullptr),
                  0);
    }
    ASSERT_EQ(GenerateFile(60.0, 2.5, 0), 0);
    // The file has to be finished and closed before the send opens it.
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].frames, layers);
    // Searching backwards from position 0 tests for a prefix: S60 comes from GenerateFile and L12
    // from the number of layers. The rest of the line is left open here.
    EXPECT_EQ(jobs[0].announcements[0].rfind("F103 S60 L12 ", 0), 0u) << jobs[0].announcements[0];

    // A damaged file is refused before anything is announced.
    const std::string bad = folder.Write("bad.vxn", "not a job");
    const std::size_t before = simulator->Requests().size();
    EXPECT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(bad).c_str(), nullptr), 4);
    // The reader fails before the first request, so the printer does not learn of the attempt.
    EXPECT_EQ(simulator->Requests().size(), before);
}

/// Writes a job for `model` through the container: a preview, two power
/// tables, `count` layers with their parameters, given out of order.
std::vector<Bytes> WriteContainerJob(const std::string& path, const std::string& model, int count,
                                     const Bytes& preview) {
    std::vector<Bytes> layers;
    // EXPECT and not ASSERT throughout, because an ASSERT returns without a value and this
    // function gives back the layers.
    EXPECT_EQ(Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, count, 0, 0, 2, 1, model, 0, 0.05f, 1,
                     "600", 24),
              0);
    // The path is set before any content is handed over.
    EXPECT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    EXPECT_EQ(SetPreImg(preview.data(), static_cast<unsigned>(preview.size())), 0);
    // The job's own table (its layer height is what F500 sends), then a mid-job switch.
    EXPECT_EQ(SetPowerTable("L_BLUE C1", "21", 1, 2, 3, 4, 5, 0.05f, "600", 0, true), 0);
    for (int i = 0; i < count; ++i)
        layers.push_back(
            Bytes(static_cast<std::size_t>(150 + 29 * i), static_cast<std::uint8_t>(i)));
    // The layers are given from the last to the first, so their place must come from the index and
    // not from the order of the calls.
    for (int i = count - 1; i >= 0; --i) {
        // The second table is set just before layer 1. With six layers, 5 to 2 are written under
        // the first table and 1 and 0 under the second.
        if (i == 1) {
            EXPECT_EQ(SetPowerTable("L_BLUE C1", "22", 6, 7, 8, 9, 10, 0.1f, "600", 0, true), 0);
        }
        const Bytes& l = layers[static_cast<std::size_t>(i)];
        EXPECT_EQ(WriteLayer2(i, static_cast<unsigned>(l.size()), i, i + 40, 3, 4, 90 + i, l.data(),
                              {7, 8}, {500, 600}, {1.5f}, nullptr),
                  0);
    }
    return layers;
}

TEST_F(Api, SendsAnAndroidFamilyJobReadThroughTheContainer) {
    PrinterSimulator::Options options;
    options.credits = {600};
    Start(options);
    Connect();
    SetJobFileFactory({});
    const std::string path = folder.File("android job.vxn");
    // Its size comes back as S777 in F501.
    const Bytes preview(777, 0x89);
    const std::vector<Bytes> layers = WriteContainerJob(path, "Arvo120 vR", 6, preview);
    ASSERT_EQ(SetMaterialID("C1"), 0);
    // 61.7 is cut to 61 in the request, 2.5 becomes R2.500000 and 1234 becomes P1234.
    ASSERT_EQ(GenerateFile(61.7, 2.5, 1234), 0);
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].error, "");
    EXPECT_EQ(jobs[0].preview, preview);

    // The three header parts lead, exactly as the container gives them.
    ASSERT_EQ(Load(jov::Utf8ToUtf16(path)), 0);
    // The container is opened again, to fetch the same three parts the send must have read from
    // it.
    Bytes parts[3];
    ASSERT_EQ(ReadL101(parts[0]), 0);
    ASSERT_EQ(ReadL102(parts[1]), 0);
    ASSERT_EQ(ReadL103(parts[2]), 0);
    // Closes the file that was loaded for the comparison.
    Close();
    ASSERT_EQ(jobs[0].frames.size(), 3u + layers.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(parts[i].empty()) << 101 + i;
        EXPECT_EQ(jobs[0].frames[static_cast<std::size_t>(i)], parts[i]) << 101 + i;
    }
    // The first byte of the second part counts the power tables and that of the third the layers:
    // 2 and 6 here.
    EXPECT_EQ(jobs[0].frames[1][0], 2u) << "both power tables";
    EXPECT_EQ(jobs[0].frames[2][0], 6u) << "every layer's parameters";
    // Behind the three header parts the layers follow in index order, although they were written
    // in reverse.
    EXPECT_EQ(std::vector<Bytes>(jobs[0].frames.begin() + 3, jobs[0].frames.end()), layers);

    // S of F500 adds the header parts' sizes to the job's second argument (61).
    const std::size_t headerBytes = parts[0].size() + parts[1].size() + parts[2].size();
    ASSERT_EQ(jobs[0].announcements.size(), 3u);
    EXPECT_EQ(jobs[0].announcements[1], "F501 S777 Nandroid job>");
    // E21 and V0.050000 come from the first power table, not from the 22 and 0.1 set later. T24 is
    // the last argument given to Create.
    EXPECT_EQ(jobs[0].announcements[2],
              "F500 S" + std::to_string(61 + headerBytes) +
                  " L6 T24 R2.500000 V0.050000 C E21 H0 Y0.2.0.5 U0.2.0.5 P1234 Nandroid job>")
        << jobs[0].announcements[2];
}

TEST_F(Api, SendsAVemmoFamilyJobWithItsMaterialAndProjectIds) {
    Start();
    Connect();
    SetJobFileFactory({});
    const std::string path = folder.File("tarsa.vxn");
    const std::vector<Bytes> layers = WriteContainerJob(path, "Vemmo Tarsa XS", 4, Bytes(10, 1));
    ASSERT_EQ(SetMaterialID("SPLINT"), 0);
    // A project id and a key. F355 carries the id and not the key.
    ASSERT_EQ(SetProjectKey("project-7", "the key"), 0);
    ASSERT_EQ(GenerateFile(30.0, 1.0, 0), 0);
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].frames, layers) << "no header parts for this family";
    // In order: F353, the name in F367, material and project in F355, and the F103 that opens the
    // transfer.
    ASSERT_EQ(jobs[0].announcements.size(), 4u);
    // The name is the file's, without its folder and extension.
    EXPECT_EQ(jobs[0].announcements[1], "F367 =tarsa");
    EXPECT_EQ(jobs[0].announcements[2], "F355 MSPLINT =project-7");

    // A material id that would break the request's fields is refused unsent.
    ASSERT_EQ(Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, 1, 0, 0, 0, 1, "Vemmo Tarsa XS", 0, 0.05f,
                     1, "600", 0),
              0);
    ASSERT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    // The text " =" begins the project field in F355, so this id would forge one.
    ASSERT_EQ(SetMaterialID("SPLINT =x"), 0);
    const Bytes one(5, 5);
    ASSERT_EQ(WriteLayer(0, 5, 0, 1, 0, 0, 0, one.data(), {}, {}, nullptr), 0);
    ASSERT_EQ(GenerateFile(1.0, 1.0, 5), 0);
    ASSERT_EQ(Close(), 0);
    const std::size_t before = simulator->Requests().size();
    EXPECT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 30);
    // The id is checked before the first of the four requests, so the printer is not left with
    // half a sequence.
    EXPECT_EQ(simulator->Requests().size(), before);
}

TEST_F(Api, FindsAndTalksToAUsbPrinterNode) {
    Start();
    // A pseudo-terminal stands in for the printer-class node.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // Both calls give 0 on success, so the combined value is 0 only if neither failed.
    ASSERT_EQ(::grantpt(master) | ::unlockpt(master), 0);
    const std::string node = ::ptsname(master);
    // The test keeps this end open for its whole length. On Linux a read on the master fails while
    // nobody holds the other end.
    const int slave = ::open(node.c_str(), O_RDWR | O_NOCTTY);
    // Raw mode keeps the terminal from echoing requests back and from rewriting line ends, which a
    // printer node would not do.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // A link named like a printer node leads to the terminal; the search has to accept it.
    ASSERT_EQ(::symlink(node.c_str(), folder.File("lp0").c_str()), 0);
    // Neither this name nor the next counts as a printer: after "lp" a number is needed.
    folder.Write("lpx", "");
    folder.Write("other", "");

    int count = 0;
    ASSERT_EQ(API_SearchUSBDevice(&count), 0);
    EXPECT_EQ(count, 1);
    // Plays the printer for one exchange. It runs on its own thread because the export below
    // blocks until the reply arrives.
    std::thread printer([master] {
        char request[64] = {};
        if (::read(master, request, sizeof request - 1) <= 0) return;
        // An array and not a pointer, so its size includes the final NUL, at which a reply read
        // from the node ends.
        const char reply[] = "F197 OK Usb Printer\n";
        (void)!::write(master, reply, sizeof reply);  // with its NUL
    });
    // Type 0 is USB, and index 0 the node found by the search above.
    ASSERT_EQ(API_ChooseDevice(0, 0), 0);
    char name[128] = {};
    EXPECT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Usb Printer");
    printer.join();
    // There is one node, so index 1 is out of the list.
    EXPECT_EQ(API_ChooseDevice(0, 1), 3);
    ::close(slave);
    ::close(master);
}

TEST_F(Api, StatusThreadPollsIdentityAndTotals) {
    PrinterSimulator::Options options;
    options.serial = "SN7";
    Start(options);
    Connect();
    // These three locals are captured by reference, so the polling must have stopped before the
    // test returns.
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<PrintingInfo> readings;
    ConnectingFramework* framework = ConnectingFramework::Instance();
    framework->StartStatusThread(
        [&](const PrintingInfo& info) {
            std::lock_guard lock(mutex);
            readings.push_back(info);
            seen.notify_all();
        },
        std::chrono::milliseconds(1));
    {
        std::unique_lock lock(mutex);
        // Two readings show that the thread goes on after the first. The limit of ten seconds is
        // for a slow machine; normally it takes a few polls.
        ASSERT_TRUE(
            seen.wait_for(lock, std::chrono::seconds(10), [&] { return readings.size() >= 2; }));
    }
    // Exported calls interleave with the polling.
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    // Stopped before the readings are examined. The lock is taken afterwards, since a callback
    // still running needs it to finish.
    framework->StopStatusThreads();
    std::lock_guard lock(mutex);
    // The printer was chosen before the polling began, so the very first reading already has to
    // succeed.
    EXPECT_EQ(readings[0].result, 0);
    EXPECT_EQ(readings[0].serial, "SN7");
    EXPECT_EQ(readings[0].totalLayers, 1000);
    EXPECT_EQ(readings[0].totalTime, 3600);
}

// Every query the program makes is answered with values in its reply form.
TEST_F(Api, TheSimulatorAnswersEveryQueryWithValues) {
    Start();
    Connect();
    int n[7] = {};
    char t[7][128] = {};
    ASSERT_EQ(API_GetResinInfo(&n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]), 0);
    // State, remaining amount and percentage in this call; the second resin call below gives a
    // resin id in the last place instead.
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{1, 500, 80}));
    EXPECT_STREQ(t[0], "Standard");
    EXPECT_STREQ(t[3], "0");
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{1, 350, 2}));
    EXPECT_STREQ(t[0], "Standard Grey");
    EXPECT_STREQ(t[1], "25");
    ASSERT_EQ(API_GetCurrJobIndexAndTotalSize(&n[0], &n[1]), 0);
    EXPECT_EQ(n[1], 3);
    ASSERT_EQ(API_GetJobCounter(&n[0], &n[1], &n[2], &n[3], &n[4]), 0);
    EXPECT_EQ(n[0], 12);
    ASSERT_EQ(API_SetLastUpdatedIndex(42), 0);
    ASSERT_EQ(API_GetLastUpdatedIndex(&n[0]), 0);
    // What was set comes back, so the simulator stores the index and does not just confirm it.
    EXPECT_EQ(n[0], 42);
    ASSERT_EQ(API_GetJobInfo1(2, &n[0], &n[1], &n[2], &n[3], t[0]), 0);
    EXPECT_EQ(n[3], 1000);
    // The record's index goes into the name, which shows that the record asked for was given.
    EXPECT_STREQ(t[0], "Job2");
    ASSERT_EQ(API_GetJobInfo2(2, &n[0], &n[1], &n[2], &n[3]), 0);
    EXPECT_EQ(n[1], 3600);
    float e = 0, a = 0;
    ASSERT_EQ(API_GetJobInfo3(2, &e, &n[0], &n[1], &a), 0);
    EXPECT_FLOAT_EQ(e, 12.5f);
    EXPECT_FLOAT_EQ(a, 0.05f);
    ASSERT_EQ(API_GetJobInfo4(2, &n[0], t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_STREQ(t[0], "Job2");
    // The seven characters of the reply's last value are cut into two pairs and three single
    // digits: "2406011" becomes 24, 06, 0, 1, 1.
    EXPECT_EQ((std::vector<std::string>{t[1], t[2], t[3], t[4], t[5]}),
              (std::vector<std::string>{"24", "06", "0", "1", "1"}));
    ASSERT_EQ(API_GetPDSensorData(1, t[0], t[1]), 0);
    EXPECT_STREQ(t[0], "120");
    EXPECT_STREQ(t[1], "85");
    // Each flag gets two bytes, room for one character and its NUL.
    char f[13][2] = {};
    ASSERT_EQ(API_GetSensorStatusAV120(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                       f[10], f[11], f[12]),
              0);
    EXPECT_STREQ(f[2], "1");
    EXPECT_STREQ(f[12], "1");
    ASSERT_EQ(API_GetTankType(&n[0]), 0);
    EXPECT_EQ(n[0], 1);
    ASSERT_EQ(API_GetLSULaserPWMvalues(t[0], t[1], t[2], t[3], t[4]), 0);
    EXPECT_STREQ(t[4], "140");
    ASSERT_EQ(API_GetLSUFlashParameter(t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_STREQ(t[5], "6");
    char l[14][64] = {};
    ASSERT_EQ(API_GetLSUFlashParameterAV150(l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8],
                                            l[9], l[10], l[11], l[12], l[13]),
              0);
    EXPECT_STREQ(l[7], "31");
    bool on = false;
    ASSERT_EQ(API_IsOpenModeSupported(&on), 0);
    EXPECT_TRUE(on);
    // Set to true first, so that the false below has to come from the call.
    on = true;
    ASSERT_EQ(API_GetRepositionProcessing(&on), 0);
    EXPECT_FALSE(on);
    ASSERT_EQ(API_GetLedUseTime(t[0]), 0);
    // The text keeps its leading colon; nothing on the way removes it.
    EXPECT_STREQ(t[0], ":1234");
    // Four exports with the same signature. The buffer is emptied for each one, so the text of the
    // query before cannot pass for an answer.
    for (auto query : {&API_GetLCMPanelVersion, &API_GetAndroidVersion, &API_GetMacAddressLan,
                       &API_GetMacAddressWifi}) {
        t[0][0] = 0;
        ASSERT_EQ(query(t[0]), 0);
        EXPECT_NE(t[0][0], 0);
    }
}

TEST_F(Api, JobInfo4KeepsTheCallersPartsUnlessTheValueHasSevenCharacters) {
    Start();
    Connect();
    // Only the first row has seven characters. Six, eight and none leave the five parts as the
    // caller set them, while the call still succeeds.
    const struct {
        const char* reply;
        std::vector<std::string> parts;
    } cases[] = {
        {"F177 OK V3 Iab =1234567", {"12", "34", "5", "6", "7"}},
        {"F177 OK V3 Iab =123456", {"k1", "k2", "k3", "k4", "k5"}},
        {"F177 OK V3 Iab =12345678", {"k1", "k2", "k3", "k4", "k5"}},
        {"F177 OK V3 Iab", {"k1", "k2", "k3", "k4", "k5"}},
    };
    for (const auto& c : cases) {
        simulator->SetReply("F177", c.reply);
        int v = 0;
        // Every buffer starts with a text of its own, so both a part that was written and one that
        // was kept can be recognised.
        char i[128] = "ki", p[5][128] = {"k1", "k2", "k3", "k4", "k5"};
        ASSERT_EQ(API_GetJobInfo4(1, &v, i, p[0], p[1], p[2], p[3], p[4]), 0) << c.reply;
        EXPECT_EQ(v, 3) << c.reply;
        EXPECT_STREQ(i, "ab") << c.reply;
        EXPECT_EQ((std::vector<std::string>{p[0], p[1], p[2], p[3], p[4]}), c.parts) << c.reply;
    }
}

TEST_F(Api, AnAccessPointCountIsBoundedByTheBuffersAndTheSearchLimit) {
    PrinterSimulator::Options options;
    options.accessPoints = {{"A", "1", "1", "k"}, {"B", "1", "1", "k"}, {"C", "1", "1", "k"}};
    Start(options);
    Connect();
    // The answer to the count question is replaced: a million entries claimed, though the printer
    // knows three.
    simulator->SetReply("F190 S0", "F190 OK S1000000");
    char a[128] = {}, b[128] = {};
    char* names[] = {a, b};
    int count = 2;
    std::size_t before = simulator->Requests().size();
    ASSERT_EQ(API_GetApList(names, &count, 128), 0);
    EXPECT_STREQ(b, "B");
    // The count on return is the printer's claim, not the number of buffers filled, so a caller
    // must limit its loop to the buffers it gave.
    EXPECT_EQ(count, 1000000);
    // One question for the count and one for each of the two buffers.
    EXPECT_EQ(simulator->Requests().size() - before, 3u);

    // Entries past the printer's list are refused at once, never retried.
    before = simulator->Requests().size();
    EXPECT_EQ(API_ConnectAp("Nowhere", "k"), 26);
    const auto requests = simulator->Requests();
    // The count and then one request per entry: a refusal is an answer, so the entries past the
    // third are not asked for again.
    EXPECT_EQ(requests.size() - before, 1u + kMaxApSearch);
    // The entries are numbered from 1, so the last index asked for equals the limit.
    EXPECT_EQ(requests.back(), "F190 S" + std::to_string(kMaxApSearch));
}

// A late answer, read as the answer to the resend, leaves the resend's own
// answer queued; the next request must not take it for its reply.
TEST_F(Api, ALateAnswerDoesNotPutLaterRepliesBehind) {
    Start();
    Connect();
    // The first answer to F102 comes after the read time-out, by which time the request has been
    // sent again.
    simulator->InjectFault(102, Fault::Late);
    int status = -1, error = -1;
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    // Both answers of the first call have been sent.
    for (int i = 0; i < 200 && simulator->Requests().size() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gives the second answer time to arrive at this end. The test needs it waiting in the channel
    // when the next request goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator->SetStatuses({"S3 E7"});
    ASSERT_EQ(API_GetPrinterStatusWithErrorCode(&status, &error), 0);
    // Without dropping pending bytes before a request, this call would read the leftover "S0" and
    // give status 0 instead of 3.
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
    // A read time-out of 36 seconds, so that a quick end can only come from the abort.
    Start({}, 36000);
    // The abort has three answers: 2 without a chosen printer, 1 when no call is running, 0 when
    // it ended one.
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
    // No export returns -100, so it would show that the call had not stored its result.
    std::atomic<int> result{-100};
    // Stays at -1 while the call waits; afterwards it holds the time from the start to its return.
    std::atomic<long long> endedMs{-1};
    const auto start = Steady::now();
    // The waiting call needs a thread of its own, since the abort comes from this one.
    std::thread call([&] {
        int status = -1;
        result = API_GetPrinterStatus(&status);
        endedMs = Ms(start);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(endedMs.load(), -1) << "the call waits for the printer";
    EXPECT_EQ(API_AbortCall(), 0);
    call.join();
    EXPECT_NE(result.load(), 0);
    // The abort comes after about 300 ms, which leaves the call one second to return. The limit
    // also rules out a retry with another long read.
    EXPECT_LT(endedMs.load(), 1300) << "ended by the abort, not by the read time-out";
    // The stopped connection answers nothing, at once.
    auto later = Steady::now();
    int status = -1;
    // An abort ends the connection's use and not just the one read: later calls fail until the
    // printer is chosen again.
    EXPECT_NE(API_GetPrinterStatus(&status), 0);
    EXPECT_LT(Ms(later), 500);

    simulator->SetSilent(false);
    later = Steady::now();
    // Choosing by serial opens a new connection, on which the earlier abort has no effect.
    ASSERT_EQ(API_ConnectDeviceBySN(1, "SN0001"), 0);
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_LT(Ms(later), 1000);
}

TEST_F(Api, AReplyLineOverTheLimitCostsOnlyItsOwnCall) {
    Start();
    Connect();
    // 100 KiB against the limit of 64 KiB in kMaxReplyLine. The line is dropped up to its line
    // feed, so this call gets no reply from it.
    simulator->SetReply("F101", "F101 OK V:" + std::string(100 * 1024, 'v'));
    char v[128], n[128], m[128], s[128], c[128];
    EXPECT_EQ(API_GetPrinterInfo(v, n, m, s, c), 1);
    simulator->ClearReplies();
    // Several calls in a row, because the rest of the long line could come up in a read after the
    // first.
    for (int i = 0; i < 3; ++i) {
        char name[128] = {};
        ASSERT_EQ(API_GetNickName(name), 0);
        EXPECT_STREQ(name, "Lab Printer");
    }
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(s, "SN0001");
}

TEST_F(Api, ValuesThatCannotBeReadFailWithCodeOne) {
    Start();
    Connect();
    // Each row replaces one reply and makes one call. The call must give 1 and leave the caller's
    // variables alone; where a row checks them, a changed one turns the result into -100.
    const struct {
        const char* request;
        const char* reply;
        std::function<int()> call;
    } cases[] = {
        {"F189", "F189 OK Sfull",
         [] {
             int power = 7;
             // "full" is no number, so the power must stay at 7.
             const int r = API_GetLaserPower(&power);
             return power == 7 ? r : -100;
         }},
        {"F140", "F140 OK S99999999999",
         [] {
             bool on = false;
             return API_GetZCompensation(&on);
         }},
        // A refused read gives no value, so it is no success either.
        {"F189", "F189 ERR",
         [] {
             int power = 7;
             const int r = API_GetLaserPower(&power);
             return power == 7 ? r : -100;
         }},
        {"F140", "F140 ERR",
         [] {
             bool on = true;
             // Here the flag starts as true, so a false written on a refusal would be noticed.
             const int r = API_GetZCompensation(&on);
             return on ? r : -100;
         }},
        {"F105", "F105 OK Sx R1 C:a V1 P1 Q1",
         [] {
             int a = 7, b = 7, d = 7;
             char c[128], q[128];
             const int r = API_GetResinInfo2(&a, &b, c, &d, q);
             return a == 7 ? r : -100;
         }},
        {"F120", "F120 OK S1 Tlots Nx D1 E1 L1 R1",
         [] {
             int a = 7, b = 7, d = 7;
             char c[128], e[128], f[128], g[128];
             const int r = API_GetResinInfo(&a, &b, c, &d, e, f, g);
             return a == 7 ? r : -100;
         }},
        {"F169", "F169 OK W1 X1 Y1 Z1 K-",
         [] {
             int w = 7, x = 7, y = 7, z = 7, k = 7;
             // W to Z can be read and K cannot. That w is still 7 shows that all values are read
             // before the first one is written out.
             const int r = API_GetJobCounter(&w, &x, &y, &z, &k);
             return w == 7 && k == 7 ? r : -100;
         }},
        {"F190 S1", "F190 OK M1 <Lab Net> Cx R1 S3",
         [] {
             int c = 0, s = 0;
             // The entry is found by its name; then its C value cannot be read, which is an error
             // and not a missing access point.
             return API_GetApAttribute("Lab Net", &c, &s);
         }},
    };
    for (const auto& c : cases) {
        // A reply is tied to the text of its request, so "F190 S1" changes the first entry and
        // leaves the count alone.
        simulator->SetReply(c.request, c.reply);
        EXPECT_EQ(c.call(), 1) << c.reply;
        // Removed before the next row, as two commands appear in more than one of them.
        simulator->ClearReplies();
    }
}

// A fault, how often it strikes, and the code the status call must give. The name becomes part of
// the test's name.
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
    // Injected after the connection is made, so it strikes the status query and not the search.
    simulator->InjectFault(102, GetParam().fault, GetParam().times);
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), GetParam().result);
    // A status is checked only where the call succeeds, for a failed one leaves the variable at
    // -1.
    if (GetParam().result == 0) {
        EXPECT_EQ(status, 0);
    }
}

// The number of times decides the outcome: one silence is covered by a retry and gives 0, three
// use up all attempts and give 1. A refusal is not retried, so one is enough for 29. A reply split
// into segments is put together again and succeeds.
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
    // The simulator ends its lines with CR LF; the CR must not turn up at the end of the name.
    options.crlf = true;
    Start(options);
    Connect();
    char name[128];
    ASSERT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Lab Printer");
    clock.sleeps.clear();
    simulator->InjectFault(197, Fault::Silence, 3);
    EXPECT_EQ(API_GetNickName(name), 1);
    // Three silent attempts with a pause between each two: the recorded clock shows the lengths
    // without waiting for them.
    EXPECT_EQ(clock.Sleeps(), (std::vector<long long>{1000, 1000}));
    // A dropped connection fails fast until the device is chosen again.
    simulator->InjectFault(197, Fault::Drop);
    EXPECT_EQ(API_GetNickName(name), 1);
    EXPECT_EQ(API_GetNickName(name), 1);
    // The fault struck once, yet the second call failed as well. The connection is not reopened by
    // itself; choosing the printer again does that.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    EXPECT_EQ(API_GetNickName(name), 0);
}

// Printing information: what each callback saw, and on which thread.
struct Readings {
    // Guards the two lists, which the polling threads fill and the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PrintingInfo> seen;
    std::vector<std::thread::id> threads;
    // Makes the next reading unregister its own callback, from inside that callback.
    std::atomic<bool> removeSelf{false};
    std::atomic<int> removeResult{-100};

    // Called on the polling thread. The text is copied, and a null serial is stored as an empty
    // one. The thread's id goes in with each reading, so both lists have the same length.
    void Add(int result, const char* serial, int layers, int time) {
        std::lock_guard lock(mutex);
        seen.push_back({result, serial ? serial : "", layers, time});
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    /// Waits (at most 10 s) until a reading satisfies the predicate.
    template <typename Predicate>
    bool WaitFor(Predicate&& predicate) {
        // The predicate runs with the lock held and sees all readings so far, not just new ones.
        // It must not call Count, which would lock again.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return std::any_of(seen.begin(), seen.end(), predicate); });
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
};
// Globals, because a registered callback is a bare function pointer and cannot carry an object.
Readings g_first, g_second;

void OnFirstInfo(int result, const char* serial, int layers, int time) {
    g_first.Add(result, serial, layers, time);
    // The exchange clears the wish as it reads it, so the removal is tried once. It comes after
    // Add, when the lock is free again.
    if (g_first.removeSelf.exchange(false)) {
        g_first.removeResult = API_UnregisterPrintingInfoCallback(&OnFirstInfo);
    }
}
void OnSecondInfo(int result, const char* serial, int layers, int time) {
    g_second.Add(result, serial, layers, time);
}

// Run before a test registers its callbacks, so that readings from an earlier test cannot satisfy
// a wait.
void ClearReadings() {
    for (Readings* r : {&g_first, &g_second}) {
        std::lock_guard lock(r->mutex);
        r->seen.clear();
        r->threads.clear();
        r->removeSelf = false;
        r->removeResult = -100;
    }
}

TEST_F(Api, EachPrintingInfoCallbackPollsOnAThreadOfItsOwnUntilRemoved) {
    PrinterSimulator::Options options;
    options.serial = "SN77";
    Start(options);
    ClearReadings();
    // No device yet: the readings say so.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    // Polling may start before a printer is chosen; each reading then carries code 2, and the
    // thread goes on until one is there.
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 2; }));
    Connect();
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 0; }));
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnSecondInfo, 0), 0);  // 1000 ms
    ASSERT_TRUE(g_second.WaitFor([](const PrintingInfo& i) { return i.result == 0; }));
    // Registering again keeps the one thread.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);

    // The printer's totals change: the polling client sees them.
    simulator->StartPrint(40, 1000);
    // The total changes from 1000 to 40 while the callback stays registered, so each poll asks the
    // printer anew.
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.totalLayers == 40; }));
    // A failed query reaches the callback with its code.
    simulator->InjectFault(107, Fault::NotOk);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo& i) { return i.result == 29; }));

    // Exported calls interleave with the polling.
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    // The print started above shows as status 1, read between two polls on the same connection.
    EXPECT_EQ(status, 1);

    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 0);
    // Counted after the removal has returned; from then on the number must not change.
    const std::size_t after = g_first.Count();
    // Removing a callback that is not registered gives 2, and so does a null pointer, here and
    // when registering.
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 2);
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(nullptr), 2);
    EXPECT_EQ(API_RegisterPrintingInfoCallback(nullptr, 10), 2);
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnSecondInfo), 0);
    // At one poll per millisecond, a thread still running would add readings in this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_first.Count(), after) << "no reading after the removal";

    std::lock_guard lock(g_first.mutex);
    // The result can be used without a check for the end: a wait above has already seen such a
    // reading.
    const PrintingInfo& ok = *std::find_if(g_first.seen.begin(), g_first.seen.end(),
                                           [](const PrintingInfo& i) { return i.result == 0; });
    EXPECT_EQ(ok.serial, "SN77");
    const PrintingInfo& failed =
        *std::find_if(g_first.seen.begin(), g_first.seen.end(),
                      [](const PrintingInfo& i) { return i.result == 29; });
    // A failed reading carries no leftovers from the one before: the serial is empty and the
    // totals are 0.
    EXPECT_EQ(failed.serial, "");
    EXPECT_EQ(failed.totalLayers, 0);
    // One thread per callback, neither of them the caller's.
    std::vector<std::thread::id> ids = g_first.threads;
    ids.insert(ids.end(), g_second.threads.begin(), g_second.threads.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Sorting and removing duplicates leaves one id per thread. Two ids for two callbacks also
    // prove that registering the first one again started no further thread.
    EXPECT_EQ(ids.size(), 2u);
    // Neither callback ran on the test's own thread.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::this_thread::get_id()), 0);
    const auto requests = simulator->Requests();
    EXPECT_GT(std::count(requests.begin(), requests.end(), "F107"), 2);
}

TEST_F(Api, ACallbackThatRemovesItselfIsCalledNoMore) {
    Start();
    Connect();
    ClearReadings();
    // Set before registering, since the first reading may come at once.
    g_first.removeSelf = true;
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo&) { return true; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // One reading in 50 ms at an interval of 1 ms: the thread stopped after the call that removed
    // it.
    EXPECT_EQ(g_first.Count(), 1u);
    // The result is stored after the reading was counted, so it is looked at only after the pause.
    // It is 0 although the call came from the polling thread itself.
    EXPECT_EQ(g_first.removeResult, 0);
    // It may be registered again: the stopped thread is joined then.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnFirstInfo, 1), 0);
    // The predicate looks at the list directly, because WaitFor already holds its lock. One
    // reading is left from before, so three mean at least two new ones.
    ASSERT_TRUE(g_first.WaitFor([](const PrintingInfo&) { return g_first.seen.size() >= 3; }));
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnFirstInfo), 0);
}

// Asking the chosen printer for its identity over a second connection would
// wait for the read time-out: a printer serves one connection at a time. It
// is listed as it was last read over its own connection, a rename included.
TEST_F(Api, ASearchWhileConnectedListsTheChosenPrinterWithoutASecondConnection) {
    PrinterSimulator::Options options;
    options.serial = "SN5";
    // With five seconds per read, a search that tried a second connection would stand out by its
    // delay as well.
    Start(options, 5000);
    Connect();
    int status = -1;
    // Answered: the chosen connection has been accepted.
    ASSERT_EQ(API_GetPrinterStatus(&status), 0);
    ASSERT_EQ(API_SetNickName("Bench"), 0);
    // Taken after a call was answered, so the chosen connection is already counted.
    const int connections = simulator->Connections();
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
    EXPECT_STREQ(id, "SN5");
    char nickname[128] = {};
    ASSERT_EQ(API_GetDeviceInfo(nickname, 1, 0, 3), 0);
    EXPECT_STREQ(nickname, "Bench");
    // The same number as before the search, so the identity did not come over a new connection.
    EXPECT_EQ(simulator->Connections(), connections);
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);

    // Renamed on the printer while it prints: the next search lists the new
    // name, still without a second connection.
    simulator->StartPrint(1000, 1000);
    simulator->SetReply("F197", "F197 OK Renamed On Panel");
    // The count was overwritten by the search before and has to name the buffers again.
    count = 1;
    ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
    ASSERT_EQ(API_GetDeviceInfo(nickname, 1, 0, 3), 0);
    EXPECT_STREQ(nickname, "Renamed On Panel");
    EXPECT_EQ(simulator->Connections(), connections);
}

// A call in flight to the chosen printer holds its connection (one that does
// not answer, for the read time-out and its retries): a search meanwhile
// finds the printers that answer without waiting for it.
TEST_F(Api, ASearchRunsBesideACallInFlightToTheChosenPrinter) {
    // Long enough for a whole search of 300 ms to fit into the first unanswered read.
    Start({}, 1500);
    Connect();
    PrinterSimulator::Options options;
    options.serial = "SN-OTHER";
    // A second printer with ports of its own; it answers while the chosen one is silent.
    PrinterSimulator other(options);
    ASSERT_TRUE(other.Start());
    simulator->InjectFault(0, PrinterSimulator::Fault::Silence, 1000);
    std::atomic<bool> ended{false};
    std::thread call([&ended] {
        int status = -1;
        API_GetPrinterStatus(&status);
        ended = true;
    });
    // True once the last request the silent printer received is the status query, which means the
    // call is in flight.
    const auto asked = [this] {
        const std::vector<std::string> requests = simulator->Requests();
        return !requests.empty() && requests.back().rfind("F102", 0) == 0;
    };
    for (int i = 0; i < 1000 && !asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // EXPECT and not ASSERT while the thread runs: leaving the test early would destroy a thread
    // that has not been joined, which ends the program.
    EXPECT_TRUE(asked()) << "the call reached the printer";
    // The search now goes to the other printer's port, so the silent one is not among the answers.
    EXPECT_EQ(API_SetUpdPort(other.UdpPort()), 0);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(id, "SN-OTHER");
    // Looked at before the join, for the call ends by itself sooner or later.
    EXPECT_FALSE(ended) << "the search waited for the call in flight";
    call.join();
}

TEST_F(Api, DiscoveryIsAnsweredOnEveryPortGiven) {
    PrinterSimulator::Options options;
    // Port 0 lets the system pick a free one, three times here; the real numbers are read back
    // below.
    options.udpPorts = {0, 0, 0};
    Start(options);
    const std::vector<unsigned short> ports = simulator->UdpPorts();
    ASSERT_EQ(ports.size(), 3u);
    for (const unsigned short port : ports) {
        ASSERT_EQ(API_SetUpdPort(port), 0);
        char id[128] = {};
        char* ids[] = {id};
        int count = 1;
        ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0) << port;
        EXPECT_STREQ(id, "SN0001") << port;
    }
    // One request per search: each went to the port just set and not to the ones before it.
    EXPECT_EQ(simulator->DiscoveryRequests(), 3);
}

TEST_F(Api, ResinAndTankChangesReachAPollingClient) {
    Start();
    Connect();
    int n[3] = {};
    char t[4][128] = {};
    // The full name and the short one are separate fields, and two different exports show them.
    // The remaining amount appears in one call and the percentage in the other.
    PrinterSimulator::Resin resin;
    resin.remaining = 12;
    resin.name = "Dental Model Beige";
    resin.q = "";
    resin.shortName = "Beige";
    resin.percent = 3;
    simulator->SetResin(resin);
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ(n[1], 12);
    EXPECT_STREQ(t[0], "Dental Model Beige");
    // An empty value is an answer too: the call succeeds with an empty text.
    EXPECT_STREQ(t[1], "");
    ASSERT_EQ(API_GetResinInfo(&n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]), 0);
    EXPECT_STREQ(t[0], "Beige");
    EXPECT_EQ(n[2], 3);
    // Another cartridge's resin; the rest of the cartridge stays.
    simulator->SetResinId(22);
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ(n[2], 22);
    // Changing the id leaves the amount at 12, which was set with the whole resin before.
    EXPECT_EQ(n[1], 12);
    // Pairs of the type set and the type the export must give.
    const int tanks[][2] = {{0, 0}, {1, 1}, {2, 2}};
    for (const auto& tank : tanks) {
        simulator->SetTankType(tank[0]);
        int type = -1;
        ASSERT_EQ(API_GetTankType(&type), 0);
        EXPECT_EQ(type, tank[1]);
    }
}

TEST_F(Api, AJobThatArrivesPrintsLayerByLayerFinishesAndEndsIdle) {
    PrinterSimulator::Options options;
    // Six layers of 40 ms make a print of 240 ms. The finish then lasts 400 ms, long enough to be
    // seen by a poll every few milliseconds.
    options.printLayerMs = 40;
    options.finishMs = 400;
    Start(options);
    Connect();
    job.layers = Layers(6, 50);
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(JobPath()).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    std::vector<int> layers, percents, times;
    // Starts as printing, so that the loop is entered; it ends at the first other status or after
    // 1000 rounds.
    int status = 1;
    for (int i = 0; i < 1000 && status == 1; ++i) {
        int layer = 0, percent = 0, time = 0;
        const int r = API_GetPrintingStatus(&layer, &percent, &time);
        // The print may end between the loop's last status query and this one, which then answers
        // 22. Such a round is left out of the record.
        if (r == 0) {
            layers.push_back(layer);
            percents.push_back(percent);
            times.push_back(time);
        }
        ASSERT_EQ(API_GetPrinterStatus(&status), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After the last layer the printer tells the finish, then it is idle.
    EXPECT_EQ(status, 12) << "finished after the last layer";
    EXPECT_TRUE(simulator->Finishing());
    int n[3] = {};
    // The finish has a status of its own, 12, and does not count as printing.
    EXPECT_EQ(API_GetPrintingStatus(&n[0], &n[1], &n[2]), 22) << "not printing";
    const auto finished = std::chrono::steady_clock::now();
    for (int i = 0; i < 400 && status == 12; ++i) {
        ASSERT_EQ(API_GetPrinterStatus(&status), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, 0) << "idle after the finish";
    // Half of the 400 ms is asked for, because part of the finish may have passed before the loop
    // noticed it.
    EXPECT_GT(std::chrono::steady_clock::now() - finished, std::chrono::milliseconds(200));
    EXPECT_FALSE(simulator->Finishing());
    ASSERT_FALSE(layers.empty());
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Sorted from the back: the time told is what remains, so it may not rise from one poll to the
    // next.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
    EXPECT_EQ(layers.back(), 6);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_GT(layers.size(), 3u) << "several layers seen";
    int total = 0, time = 0;
    ASSERT_EQ(API_GetTotalLayerAndTime(&total, &time), 0);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(time, 1);  // 240 ms, in whole seconds up
    EXPECT_FALSE(simulator->Printing());
}

TEST_F(Api, AFirmwareUpdateComesBackWithItsNewVersions) {
    PrinterSimulator::Options options;
    // Makes the printer close its connections after an update, as a restart does.
    options.restartAfterUpdate = true;
    Start(options);
    Connect();
    char v[128], n[128], m[128], s[128], c[128], text[32];
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.3");
    const std::string engine(3000, 'e');
    ASSERT_EQ(API_SetFWUpdateFileInfo_Engine(3000, "sum"), 0);
    ASSERT_EQ(API_SendFWData(engine.data(), 3000), 0);
    // The printer restarts: the old connection is gone, a new one reads the
    // new version.
    EXPECT_EQ(API_GetPrinterInfo(v, n, m, s, c), 1);
    // The old connection does not recover by itself, so the printer has to be chosen again.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    ASSERT_EQ(API_GetPrinterInfo(v, n, m, s, c), 0);
    EXPECT_STREQ(v, "1.0.4");
    EXPECT_EQ(simulator->Version(), "1.0.4");
    EXPECT_EQ(API_SkipSLAWarmup(), 0);

    ASSERT_EQ(API_GetLCMPanelVersion(text), 0);
    EXPECT_STREQ(text, "2.1");
    // Exactly the 21760 bytes the transfer needs, with nothing behind them.
    std::string panel(256 + 21504, 'p');
    ASSERT_EQ(API_StartFWUpdateFileInfo_LCM(21504, "sum", text), 0);
    ASSERT_EQ(API_SendFWPanelData(panel.data(), static_cast<int>(panel.size())), 0);
    ASSERT_EQ(API_FinishFWUpdateFileInfo_LCM(text), 0);
    // Read without choosing the printer again: a panel update leaves the connection in place here.
    ASSERT_EQ(API_GetLCMPanelVersion(text), 0);
    EXPECT_STREQ(text, "2.2");

    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.0");
    // Without a transferred package the call succeeds and changes nothing; the version stays at
    // 9.0.
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0) << "nothing to install yet";
    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.0");
    ASSERT_EQ(API_SetFWUpdateFileInfo_Android(100, 1, "ck"), 0);
    // The content does not matter, so the first 100 bytes of the engine data serve as the package.
    ASSERT_EQ(API_SendFWDataAndroid(engine.data(), 100), 0);
    EXPECT_EQ(API_StartFWUpgradeProcess(), 0);
    // The install restarted the printer, so a new connection is needed before the version is read.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    ASSERT_EQ(API_GetAndroidVersion(text), 0);
    EXPECT_STREQ(text, "9.1");
}

TEST_F(Api, JobRecordsAndCountersAreScriptable) {
    Start();
    Connect();
    // Each record sets only the fields the checks below look at; the rest keeps the simulator's
    // defaults.
    PrinterSimulator::JobRecord first, second;
    first.name = "ring";
    first.layers = 120;
    second.name = "crown";
    second.t = 5400;
    second.e = "3.25";
    // Seven digits, which the export cuts into 25, 12, 1, 6 and 1.
    second.packed = "2512161";
    simulator->SetJobRecords({first, second});
    simulator->SetJobCounter({5, 4, 3, 2, 1});
    int n[5] = {};
    char t[6][128] = {};
    ASSERT_EQ(API_GetCurrJobIndexAndTotalSize(&n[0], &n[1]), 0);
    // The current index is that of the last record, and the total is 2 as well.
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[1], 2);
    ASSERT_EQ(API_GetJobCounter(&n[0], &n[1], &n[2], &n[3], &n[4]), 0);
    // Five different numbers, so that two swapped counters would be noticed.
    EXPECT_EQ((std::vector<int>(n, n + 5)), (std::vector<int>{5, 4, 3, 2, 1}));
    ASSERT_EQ(API_GetJobInfo1(1, &n[0], &n[1], &n[2], &n[3], t[0]), 0);
    EXPECT_STREQ(t[0], "ring");
    EXPECT_EQ(n[3], 120);
    ASSERT_EQ(API_GetJobInfo2(2, &n[0], &n[1], &n[2], &n[3]), 0);
    EXPECT_EQ(n[1], 5400);
    float e = 0, a = 0;
    ASSERT_EQ(API_GetJobInfo3(2, &e, &n[0], &n[1], &a), 0);
    EXPECT_FLOAT_EQ(e, 3.25f);
    ASSERT_EQ(API_GetJobInfo4(2, &n[0], t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_EQ((std::vector<std::string>{t[1], t[2], t[3], t[4], t[5]}),
              (std::vector<std::string>{"25", "12", "1", "6", "1"}));
    // An index the printer has no record for is refused.
    EXPECT_EQ(API_GetJobInfo1(3, &n[0], &n[1], &n[2], &n[3], t[0]), 29);
}

// A printer that dies in the middle of a job: the send ends with a transfer
// error long before the read time-out when the socket closes, and within the
// time-out when the printer stops answering, backs up or answers garbage; the
// status thread reports the failure.
struct DeadPrinterCase {
    const char* name;
    // Also sets the bound on the whole send: three time-outs and three seconds more.
    int readTimeoutMs;
    std::function<void(PrinterSimulator&)> kill;  // after the third block
    // The bytes granted per query. A limited credit makes the send come back to F117, where most
    // of these faults are waiting.
    std::uint64_t credit;
    bool gone;  // the connection is lost, not only the send credit
};

class DeadPrinter : public Api, public ::testing::WithParamInterface<DeadPrinterCase> {};

TEST_P(DeadPrinter, EndsTheSendWithAnErrorInBoundedTime) {
    const DeadPrinterCase& c = GetParam();
    PrinterSimulator::Options options;
    options.credits = {c.credit};
    Start(options, c.readTimeoutMs);
    Connect();
    ClearReadings();
    // The second callback polls beside the send, to show that a lost connection reaches it too.
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnSecondInfo, 1), 0);
    // Enough data that a printer that stops reading fills every buffer.
    job.layers = Layers(48, 1024 * 1024);
    const std::string path = JobPath();
    std::atomic<int> blocks{0};
    // The callback must be a plain function pointer, so its lambda can capture nothing and reaches
    // the counter through this static pointer.
    static std::atomic<int>* s_blocks;
    s_blocks = &blocks;
    // Takes the place of OnUpdate for this test and counts the blocks sent.
    API_RegisterSendDataUpdateCallback([](int, int) { ++*s_blocks; });
    const auto begin = std::chrono::steady_clock::now();
    int result = -100;
    // The send blocks, so it gets its own thread; this one waits for the third block and then
    // stops the printer.
    std::thread sender(
        [&] { result = API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr); });
    for (int i = 0; i < 2000 && blocks < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(blocks.load(), 3);
    c.kill(*simulator);
    sender.join();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin);
    // However the printer dies, the caller sees the same code for a failed transfer.
    EXPECT_EQ(result, 20);
    // Far below the three reads with pauses a hang on the time-out would take.
    EXPECT_LT(seconds.count(), 3.0 * c.readTimeoutMs / 1000.0 + 3.0);
    // Where only F117 misbehaves the printer still answers the polling, so no failed reading may
    // be expected there.
    if (c.gone) {
        ASSERT_TRUE(g_second.WaitFor([](const PrintingInfo& i) { return i.result != 0; }));
    }
    // The library stays usable: the stopped printer fails at once.
    simulator->Stop();
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 1);
    // Removed here, while the readings it fills are still of interest to nobody else; the next
    // test starts without it.
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnSecondInfo), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MidJob, DeadPrinter,
    ::testing::Values(
        // Switched off: the connection closes; no read time-out is waited for.
        DeadPrinterCase{"Stopped", 20000, [](PrinterSimulator& s) { s.Stop(); }, 2u << 20, true},
        // Answers the credit, then reads no more: the writes back up.
        DeadPrinterCase{"StopsReading", 400,
                        [](PrinterSimulator& s) {
                            // 64 MiB is more than the whole job of about 48 MiB. The send is then
                            // held up by the full buffers and not by the credit.
                            s.SetCredits({64u << 20});
                            s.InjectFault(117, Fault::Stall);
                        },
                        2u << 20, true},
        DeadPrinterCase{"StopsAnswering", 400,
                        [](PrinterSimulator& s) { s.InjectFault(117, Fault::Silence, 1000); },
                        2u << 20, false},
        DeadPrinterCase{"AnswersGarbage", 400,
                        [](PrinterSimulator& s) { s.InjectFault(117, Fault::Garbage, 1000); },
                        2u << 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Api, VemmoResinAndTheScalingRoundTrip) {
    Start();
    ConnectingFramework* f = ConnectingFramework::Instance();
    float x = 0, y = 0, z = 0;
    // Code 2 again: these methods follow the rule of the exports for a missing printer.
    EXPECT_EQ(f->GetBCPScaling(x, y, z), 2);
    Connect();
    Texts values;
    ASSERT_EQ(f->GetResinInfo_Vemmo(values), 0);
    EXPECT_EQ(values, (Texts{"1", "2"}));
    const std::size_t before = simulator->Requests().size();
    // The factory builds nothing for 354, so the call fails before anything is sent.
    EXPECT_EQ(f->GetPrinterInfo_Vemmo(), 1) << "no command 354";
    EXPECT_EQ(simulator->Requests().size(), before);
    ASSERT_EQ(f->GetBCPScaling(x, y, z), 0);
    EXPECT_FLOAT_EQ(x, 1.0f);
    ASSERT_EQ(f->SetBCPScaling(1.0f, 0.9985f, 1.0025f), 0);
    // Each factor is multiplied by 10000 and written with six decimals. 1.0025 has no exact float,
    // which is why Z ends in .000977.
    EXPECT_EQ(simulator->Requests().back(), "F370 X10000.000000 Y9985.000000 Z10025.000977");
    ASSERT_EQ(f->GetBCPScaling(x, y, z), 0);
    // Reading divides by 10000 again, so 9985 comes back as 0.9985.
    EXPECT_FLOAT_EQ(y, 0.9985f);
    EXPECT_FLOAT_EQ(z, 1.0025f);
    // Factors out of range are not sent.
    for (const float bad : {0.0f, 6.6f, -1.0f}) EXPECT_EQ(f->SetBCPScaling(1, bad, 1), 30) << bad;
    // Three requests since the count was taken: read, write, read. The three factors out of range
    // added none.
    EXPECT_EQ(simulator->Requests().size(), before + 3);
    simulator->SetReply("F369", "F369 OK X1 Y1 Z1");
    // With OK in second place the reply counts as refused, although it has the right words.
    EXPECT_EQ(f->GetBCPScaling(x, y, z), 29) << "OK must be the fifth token";
}

// The count on return is the number of devices found, also beyond the
// buffers given; only as many buffers as the count on entry are written.
TEST_F(Api, ADeviceListCountsEveryDeviceFoundBeyondTheBuffers) {
    Start();
    // Nodes that answer nothing: found, with an empty identity.
    for (const char* node : {"lp0", "lp1", "lp2"}) folder.Write(node, "");
    char a[8] = "keep", b[8] = "keep";
    char* ids[] = {a, b};
    // Buffers offered, the list, and what must come back. The count is 3 in every row, while the
    // texts show which buffers were written. An entry of 0 or below, or a null list, asks for the
    // number alone.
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
        // Both buffers are set again for every row, as the row before may have emptied them.
        std::strcpy(a, "keep");
        std::strcpy(b, "keep");
        int count = c.entry;
        EXPECT_EQ(API_GetDeviceList(0, c.list, &count, 8, 10), c.result) << c.entry;
        // More printers than buffers is no error; the caller can use the number to offer enough of
        // them next time.
        EXPECT_EQ(count, c.count) << c.entry;
        EXPECT_STREQ(a, c.first) << c.entry;
        EXPECT_STREQ(b, c.second) << c.entry;
    }
    int count = 2;
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 8, 300), 0);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(a, "SN0001");
    // One network printer was found, so the second buffer is left as it was.
    EXPECT_STREQ(b, "keep");
    // None found.
    for (const char* node : {"lp0", "lp1", "lp2"}) std::remove(folder.File(node).c_str());
    count = 2;
    EXPECT_EQ(API_GetDeviceList(0, ids, &count, 8, 10), 1);
    // With no printer the result is 1, and the count is set to 0 and does not keep the 2 from the
    // entry.
    EXPECT_EQ(count, 0);
}

// The simulator as a person runs it: its options script what it answers.
TEST_F(Api, TheSimulatorProgramTakesItsScriptFromTheCommandLine) {
    // Used for the framework and its settings; the printer this test talks to is a process of its
    // own.
    Start();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output goes into the pipe, from which the test learns the ports it
    // was given.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child has no use for the reading end, so it is closed there.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 lets the system choose, so the test cannot collide with a port in use. Layers of 60
    // seconds keep the print in its first layer for the whole test.
    const char* argv[] = {PRINTER_SIMULATOR,
                          "--tcp-port",
                          "0",
                          "--udp-port",
                          "0,0",
                          "--serial",
                          "SN-HAND",
                          "--model",
                          "Arvo120 vR",
                          "--tank",
                          "2",
                          "--resin-remaining",
                          "17",
                          "--resin-id",
                          "46",
                          "--print",
                          "50",
                          "--print-layer-ms",
                          "60000",
                          nullptr};
    pid_t pid = 0;
    // The cast only satisfies the signature; the call does not change the texts.
    ASSERT_EQ(::posix_spawn(&pid, PRINTER_SIMULATOR, &actions, nullptr,
                            const_cast<char* const*>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ended on every path, also after a failed assertion.
    struct Ender {
        // Set to 0 once the process has been waited for; its number may belong to another process
        // after that.
        pid_t pid;
        int fd;
        ~Ender() {
            // Runs only if the test ended early. The kill is followed by a wait, so no dead
            // process is left behind.
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            ::close(fd);
        }
    } ender{pid, out[0]};
    // "printer-simulator: MODEL (SERIAL) on 127.0.0.1, TCP n, UDP a,b"
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    // The ports stand at the end of the line the program prints once it is up; reading that line
    // also waits for the start.
    const std::size_t udp = line.find("UDP ");
    ASSERT_NE(udp, std::string::npos) << line;
    // The number behind the first comma after "UDP " is the second port. Using it shows that the
    // program answers on more than its first one.
    const int second = std::stoi(line.substr(line.find(',', udp) + 1));
    ASSERT_EQ(API_SetUpdPort(second), 0);
    char id[128] = {};
    char* ids[] = {id};
    int count = 1;
    EXPECT_EQ(API_GetDeviceList(1, ids, &count, 128, 300), 0);
    EXPECT_STREQ(id, "SN-HAND");
    char text[128];
    API_GetDeviceInfo(text, 1, 0, 2);
    EXPECT_STREQ(text, "Arvo120 vR");
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    int n[3] = {};
    ASSERT_EQ(API_GetPrintingStatus(&n[0], &n[1], &n[2]), 0);
    EXPECT_EQ(n[0], 1) << "printing its first layer";
    ASSERT_EQ(API_GetTankType(&n[0]), 0);
    EXPECT_EQ(n[0], 2);
    char t[2][128];
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ(n[1], 17);
    EXPECT_EQ(n[2], 46) << "the cartridge's resin id";
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ender.pid = 0;
    // The program has to end by itself with code 0 after the SIGTERM; one killed by the signal
    // would fail the first half of the check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
