// The status and value queries, the nickname, the job records and the
// status thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "ExportsTestSupport.h"
#include "testing/TimeScale.h"

using namespace JovConnectTest;

namespace {

TEST_F(Api, StatusQueries) {
    Start();
    Connect();
    int status = -1, error = -1, layer = 0, percent = 0, time = 0;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    EXPECT_EQ(status, 0);
    // With status 0 there is no print to report on, so the call gives 22 instead of zeros.
    EXPECT_EQ(API_GetPrintingStatus(&layer, &percent, &time), 22);

    // L, C and T supply layer, percent and time, whatever their order in the reply: 12, 50 and
    // 300. R has no output in this call.
    simulator->SetStatuses({"S1 L12 T300 R4 C50"});
    ASSERT_EQ(API_GetPrintingStatus(&layer, &percent, &time), 0);
    EXPECT_EQ(layer, 12);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(time, 300);

    simulator->SetStatuses({"S3 E42"});
    ASSERT_EQ(API_GetPrinterStatusWithErrorCode(&status, &error), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(error, 42);

    // A status that is no number, or none, cannot be read: not "idle".
    for (const char* reply : {"Sx", "L5", "S99999999999"}) {
        simulator->SetStatuses({reply});
        // The marker 7 shows that a failed read leaves the caller's variable alone. "S99999999999"
        // has digits only but does not fit an int.
        status = 7;
        EXPECT_EQ(API_GetPrinterStatus(&status), 1) << reply;
        EXPECT_EQ(status, 7) << reply;
    }

    int layers = 0;
    EXPECT_EQ(API_GetTotalLayerAndTime(&layers, &time), 0);
    EXPECT_EQ(layers, 1000);
    // The fault makes the printer refuse command 107. The caller gets 29, layers keeps its 5, and
    // the error callback receives the same code together with the command number.
    simulator->InjectFault(107, Fault::NotOk);
    layers = 5;
    EXPECT_EQ(API_GetTotalLayerAndTime(&layers, &time), 29);
    EXPECT_EQ(layers, 5);
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{107, 29}));
}

TEST_F(Api, NicknameAndValues) {
    Start();
    Connect();
    EXPECT_EQ(API_SetNickName("Bench 2"), 0);
    EXPECT_EQ(simulator->Nickname(), "Bench 2");
    char name[128];
    ASSERT_EQ(API_GetNickName(name), 0);
    EXPECT_STREQ(name, "Bench 2");
    // A name with a line break is refused with 30; the text after the break would have the form of
    // a command of its own.
    EXPECT_EQ(API_SetNickName("x\nF191 S2"), 30);
    // A long name is cut to the program's 128-byte buffer.
    const std::string longName(300, 'n');
    ASSERT_EQ(API_SetNickName(longName.c_str()), 0);
    // One byte more than the 128 the call may fill: 127 characters and the terminator take indexes
    // 0 to 127, and the '#' at index 128 must survive.
    char guarded[129];
    guarded[128] = '#';
    ASSERT_EQ(API_GetNickName(guarded), 0);
    EXPECT_EQ(std::strlen(guarded), 127u);
    EXPECT_EQ(guarded[128], '#');

    bool on = true;
    // The argument is not simply tested for being nonzero: 0x101, whose low byte is 1, switches
    // compensation on, while 2 switches it off.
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
    // The power is sent with an explicit plus sign, so 85 becomes "S+85".
    EXPECT_NE(std::find(requests.begin(), requests.end(), "F188 S+85"), requests.end());
}

// Uses the framework's own status thread with a callable instead of the exported callbacks. The
// callable captures this test's locals by reference, so the thread has to be stopped before they
// go out of scope.
TEST_F(Api, StatusThreadPollsIdentityAndTotals) {
    PrinterSimulator::Options options;
    options.serial = "SN7";
    Start(options);
    Connect();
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
        // The inner scope releases the mutex before the calls below, so the callback can go on
        // storing readings.
        std::unique_lock lock(mutex);
        // The predicate covers readings that arrived before the wait began as well as spurious
        // wakeups. Two readings are needed to show that the polling repeats.
        ASSERT_TRUE(seen.wait_for(lock, jov::testing::Scaled(std::chrono::seconds(10)),
                                  [&] { return readings.size() >= 2; }));
    }
    // Exported calls interleave with the polling.
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 0);
    framework->StopStatusThreads();
    // Locked only after the stop, so that a callback still under way can take the mutex and
    // finish.
    std::lock_guard lock(mutex);
    EXPECT_EQ(readings[0].result, 0);
    EXPECT_EQ(readings[0].serial, "SN7");
    EXPECT_EQ(readings[0].totalLayers, 1000);
    EXPECT_EQ(readings[0].totalTime, 3600);
}

// Every query the program makes is answered with values in its reply form.
TEST_F(Api, TheSimulatorAnswersEveryQueryWithValues) {
    // No replies are scripted here, so the expected values are the simulator's defaults. The
    // arrays n and t are reused from call to call, and each check has to come before the next call
    // that writes the same slot.
    Start();
    Connect();
    int n[7] = {};
    char t[7][128] = {};
    ASSERT_EQ(API_GetResinInfo(&n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]), 0);
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{1, 500, 80}));
    EXPECT_STREQ(t[0], "Standard");
    EXPECT_STREQ(t[3], "0");
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ((std::vector<int>{n[0], n[1], n[2]}), (std::vector<int>{1, 350, 2}));
    EXPECT_STREQ(t[0], "Standard Grey");
    EXPECT_STREQ(t[1], "25");
    ASSERT_EQ(API_GetCurrJobIndexAndTotalSize(&n[0], &n[1]), 0);
    // Three records exist by default, which makes index 2 valid in the job queries below.
    EXPECT_EQ(n[1], 3);
    ASSERT_EQ(API_GetJobCounter(&n[0], &n[1], &n[2], &n[3], &n[4]), 0);
    EXPECT_EQ(n[0], 12);
    ASSERT_EQ(API_SetLastUpdatedIndex(42), 0);
    ASSERT_EQ(API_GetLastUpdatedIndex(&n[0]), 0);
    EXPECT_EQ(n[0], 42);
    ASSERT_EQ(API_GetJobInfo1(2, &n[0], &n[1], &n[2], &n[3], t[0]), 0);
    EXPECT_EQ(n[3], 1000);
    EXPECT_STREQ(t[0], "Job2");
    ASSERT_EQ(API_GetJobInfo2(2, &n[0], &n[1], &n[2], &n[3]), 0);
    EXPECT_EQ(n[1], 3600);
    float e = 0, a = 0;
    ASSERT_EQ(API_GetJobInfo3(2, &e, &n[0], &n[1], &a), 0);
    EXPECT_FLOAT_EQ(e, 12.5f);
    EXPECT_FLOAT_EQ(a, 0.05f);
    ASSERT_EQ(API_GetJobInfo4(2, &n[0], t[0], t[1], t[2], t[3], t[4], t[5]), 0);
    EXPECT_STREQ(t[0], "Job2");
    // The parts come from one packed value of seven characters, cut 2, 2, 1, 1, 1: "2406011" gives
    // these five.
    EXPECT_EQ((std::vector<std::string>{t[1], t[2], t[3], t[4], t[5]}),
              (std::vector<std::string>{"24", "06", "0", "1", "1"}));
    ASSERT_EQ(API_GetPDSensorData(1, t[0], t[1]), 0);
    EXPECT_STREQ(t[0], "120");
    EXPECT_STREQ(t[1], "85");
    // Each flag is a single character plus its terminator, so two bytes are enough.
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
    // Set to the opposite of the expected answer, so the false checked below must have been
    // written by the query.
    on = true;
    ASSERT_EQ(API_GetRepositionProcessing(&on), 0);
    EXPECT_FALSE(on);
    ASSERT_EQ(API_GetLedUseTime(t[0]), 0);
    // The text is passed on as it stands, with the colon in front of the number.
    EXPECT_STREQ(t[0], ":1234");
    // The four queries share one signature, so they can be called through a pointer. Emptying the
    // buffer before each call proves that the query wrote something itself.
    for (auto query : {&API_GetLCMPanelVersion, &API_GetAndroidVersion, &API_GetMacAddressLan,
                       &API_GetMacAddressWifi}) {
        t[0][0] = 0;
        ASSERT_EQ(query(t[0]), 0);
        EXPECT_NE(t[0][0], 0);
    }
}

// A packed value of the wrong length is no error: the call still returns 0 and fills in V and I,
// but leaves the five parts alone. Seven characters are cut 2, 2, 1, 1, 1, so "1234567" gives 12,
// 34, 5, 6, 7. Six, eight or no characters leave k1 to k5 in place.
TEST_F(Api, JobInfo4KeepsTheCallersPartsUnlessTheValueHasSevenCharacters) {
    Start();
    Connect();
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
        // Prefilled with texts no reply contains, so a kept value can be told from a written one.
        char i[128] = "ki", p[5][128] = {"k1", "k2", "k3", "k4", "k5"};
        ASSERT_EQ(API_GetJobInfo4(1, &v, i, p[0], p[1], p[2], p[3], p[4]), 0) << c.reply;
        EXPECT_EQ(v, 3) << c.reply;
        EXPECT_STREQ(i, "ab") << c.reply;
        EXPECT_EQ((std::vector<std::string>{p[0], p[1], p[2], p[3], p[4]}), c.parts) << c.reply;
    }
}

TEST_F(Api, ValuesThatCannotBeReadFailWithCodeOne) {
    Start();
    Connect();
    const struct {
        const char* request;
        const char* reply;
        // Returns the API's code, or in most cases -100 if an output checked there was changed.
        // The single comparison with 1 in the loop then covers both the code and the untouched
        // outputs.
        std::function<int()> call;
    } cases[] = {
        {"F189", "F189 OK Sfull",
         [] {
             int power = 7;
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
             // S1 can be read on its own, yet a must stay 7: the unreadable N further on holds
             // back the earlier value too.
             int a = 7, b = 7, d = 7;
             char c[128], e[128], f[128], g[128];
             const int r = API_GetResinInfo(&a, &b, c, &d, e, f, g);
             return a == 7 ? r : -100;
         }},
        {"F169", "F169 OK W1 X1 Y1 Z1 K-",
         [] {
             // The bad field is the last one. Checking both w and k shows that the first counter
             // is not stored before the whole reply has been read.
             int w = 7, x = 7, y = 7, z = 7, k = 7;
             const int r = API_GetJobCounter(&w, &x, &y, &z, &k);
             return w == 7 && k == 7 ? r : -100;
         }},
        {"F190 S1", "F190 OK M1 <Lab Net> Cx R1 S3",
         [] {
             // The network name contains a space and is enclosed in angle brackets; the failure
             // comes from the C value after it.
             int c = 0, s = 0;
             return API_GetApAttribute("Lab Net", &c, &s);
         }},
    };
    for (const auto& c : cases) {
        simulator->SetReply(c.request, c.reply);
        EXPECT_EQ(c.call(), 1) << c.reply;
        // Removes the scripted reply so that the next case starts with its own only.
        simulator->ClearReplies();
    }
}

TEST_F(Api, ResinAndTankChangesReachAPollingClient) {
    Start();
    Connect();
    int n[3] = {};
    char t[4][128] = {};
    // The two resin queries draw on different fields: GetResinInfo2 reports remaining, name and q,
    // while GetResinInfo reports shortName and percent.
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
    // An empty q is a valid value: the call succeeds and gives an empty string.
    EXPECT_STREQ(t[1], "");
    ASSERT_EQ(API_GetResinInfo(&n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]), 0);
    EXPECT_STREQ(t[0], "Beige");
    EXPECT_EQ(n[2], 3);
    // Another cartridge's resin; the rest of the cartridge stays.
    simulator->SetResinId(22);
    ASSERT_EQ(API_GetResinInfo2(&n[0], &n[1], t[0], &n[2], t[1]), 0);
    EXPECT_EQ(n[2], 22);
    EXPECT_EQ(n[1], 12);
    // Each pair holds the type set in the simulator and the type the API must return.
    const int tanks[][2] = {{0, 0}, {1, 1}, {2, 2}};
    for (const auto& tank : tanks) {
        simulator->SetTankType(tank[0]);
        int type = -1;
        ASSERT_EQ(API_GetTankType(&type), 0);
        EXPECT_EQ(type, tank[1]);
    }
}

TEST_F(Api, JobRecordsAndCountersAreScriptable) {
    Start();
    Connect();
    // Records are addressed from 1: "ring" is job 1 and "crown" job 2. Fields not set here keep
    // the defaults of JobRecord.
    PrinterSimulator::JobRecord first, second;
    first.name = "ring";
    first.layers = 120;
    second.name = "crown";
    second.t = 5400;
    second.e = "3.25";
    second.packed = "2512161";
    simulator->SetJobRecords({first, second});
    simulator->SetJobCounter({5, 4, 3, 2, 1});
    int n[5] = {};
    char t[6][128] = {};
    ASSERT_EQ(API_GetCurrJobIndexAndTotalSize(&n[0], &n[1]), 0);
    // The current index is that of the last record, so with two records index and total are both
    // 2.
    EXPECT_EQ(n[0], 2);
    EXPECT_EQ(n[1], 2);
    ASSERT_EQ(API_GetJobCounter(&n[0], &n[1], &n[2], &n[3], &n[4]), 0);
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
    // The packed "2512161" is cut 2, 2, 1, 1, 1.
    EXPECT_EQ((std::vector<std::string>{t[1], t[2], t[3], t[4], t[5]}),
              (std::vector<std::string>{"25", "12", "1", "6", "1"}));
    // An index the printer has no record for is refused.
    EXPECT_EQ(API_GetJobInfo1(3, &n[0], &n[1], &n[2], &n[3], t[0]), 29);
}

TEST_F(Api, VemmoResinAndTheScalingRoundTrip) {
    Start();
    ConnectingFramework* f = ConnectingFramework::Instance();
    float x = 0, y = 0, z = 0;
    // Without a connected device the query ends with 2.
    EXPECT_EQ(f->GetBCPScaling(x, y, z), 2);
    Connect();
    Texts values;
    ASSERT_EQ(f->GetResinInfo_Vemmo(values), 0);
    EXPECT_EQ(values, (Texts{"1", "2"}));
    // Counted so that the checks below can tell a call that fails locally from one that reaches
    // the printer.
    const std::size_t before = simulator->Requests().size();
    EXPECT_EQ(f->GetPrinterInfo_Vemmo(), 1) << "no command 354";
    EXPECT_EQ(simulator->Requests().size(), before);
    ASSERT_EQ(f->GetBCPScaling(x, y, z), 0);
    EXPECT_FLOAT_EQ(x, 1.0f);
    ASSERT_EQ(f->SetBCPScaling(1.0f, 0.9985f, 1.0025f), 0);
    // Factors travel multiplied by 10000: 0.9985 becomes 9985. The tail in 10025.000977 is float
    // rounding, as neighbouring floats of that size lie about 0.000977 apart. Reading back divides
    // again, hence the float comparisons below.
    EXPECT_EQ(simulator->Requests().back(), "F370 X10000.000000 Y9985.000000 Z10025.000977");
    ASSERT_EQ(f->GetBCPScaling(x, y, z), 0);
    EXPECT_FLOAT_EQ(y, 0.9985f);
    EXPECT_FLOAT_EQ(z, 1.0025f);
    // Factors out of range are not sent.
    for (const float bad : {0.0f, 6.6f, -1.0f}) EXPECT_EQ(f->SetBCPScaling(1, bad, 1), 30) << bad;
    // The three requests are the read, the write and the second read; the refused factors and the
    // Vemmo printer query add none.
    EXPECT_EQ(simulator->Requests().size(), before + 3);
    // Here OK comes second, ahead of the values, so the reply is refused although X, Y and Z are
    // all readable.
    simulator->SetReply("F369", "F369 OK X1 Y1 Z1");
    EXPECT_EQ(f->GetBCPScaling(x, y, z), 29) << "OK must be the fifth token";
}

}  // namespace
