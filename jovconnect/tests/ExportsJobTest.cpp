// Sending print jobs: paced by the credit, per family, through the container,
// stopped, and to a printer that dies in the middle.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "ExportsTestSupport.h"
#include "jovfile/JovFile.h"
#include "testing/BoundedWait.h"
#include "testing/TimeScale.h"

using namespace JovConnectTest;

namespace {

// Layer i has size + i bytes, each of the value i, so a swapped, lost or cut layer differs in
// length as well as in content. Layers(20, 300) gives 300 to 319 bytes, 6190 in all.
std::vector<Bytes> Layers(int count, std::size_t size) {
    std::vector<Bytes> layers;
    for (int i = 0; i < count; ++i)
        layers.push_back(Bytes(size + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
    return layers;
}

TEST_F(Api, SendsAJobLayerByLayerPacedByTheCredit) {
    PrinterSimulator::Options options;
    options.credits = {1000};
    Start(options);
    Connect();
    // The layers come from the fixture's job object; the container tests further down clear the
    // job file factory to have a real file read instead.
    job.layers = Layers(20, 300);
    const std::string path = JobPath();
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), &OnProgress), 0);
    // The send may return before the simulator has taken in the last bytes, so its record of jobs
    // is read only after this wait.
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].frames, job.layers);
    EXPECT_EQ(jobs[0].announcements[0],
              "F103 S4096 L1000 T7 R4.000000 V5.000000 C ERES1 H01 YY9 U1.2 P8");
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(g_progress.empty());
    EXPECT_FLOAT_EQ(g_progress.back(), 100.0f);
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
    EXPECT_EQ(g_starts, 1);
    // The update callback counts layers here, 20 of 20, where the firmware transfer counts bytes.
    EXPECT_EQ(g_updates.back(), (std::pair<int, int>{20, 20}));
    // 20 layers of about 300 bytes need several credits of 1000 bytes.
    const auto requests = simulator->Requests();
    // 6190 bytes at 1000 per credit take at least 7 queries.
    EXPECT_GT(std::count(requests.begin(), requests.end(), "F117"), 6);
}

TEST_F(Api, SendsTheAndroidAndVemmoFamilies) {
    Start();
    Connect();
    job.layers = Layers(5, 100);
    // The machine id decides the family, and with it the requests and the frames: this one
    // announces with F508, F501 and F500 and sends header parts before the layers.
    job.machineId = kModelIdAV120;
    const std::string path = JobPath();
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].frames.size(), 8u);  // three header parts, five layers
    // With three parts in front, layer k is frame 3 + k: frame 1 is the second part and frame 7
    // the fifth layer.
    EXPECT_EQ(jobs[0].frames[1], job.parts[1]);
    EXPECT_EQ(jobs[0].frames[7], job.layers[4]);
    EXPECT_EQ(jobs[0].preview, job.preview);
    ASSERT_EQ(jobs[0].announcements.size(), 3u);
    const std::string& f508 = jobs[0].announcements[0];
    // The pieces compared next are a start of 10 characters and 40 hex digits, the length of a
    // SHA-1, so the text must be longer than 50 before it is cut up.
    ASSERT_GT(f508.size(), 50u);
    EXPECT_EQ(f508.substr(0, 10), "F508 S14 V");
    EXPECT_EQ(f508.substr(10, 40), "8157F6A717D40A5272DDDA2958445F47A4FC9D63");  // SHA-1
    EXPECT_EQ(jobs[0].announcements[0].substr(jobs[0].announcements[0].size() - 11), " Npart one>");
    EXPECT_EQ(jobs[0].announcements[1], "F501 S300 Npart one>");
    // S is 4156 here, against 4096 in the F103 of the same job: the difference of 60 is the size
    // of the three header parts.
    EXPECT_EQ(jobs[0].announcements[2],
              "F500 S4156 L1000 T7 R4.000000 V5.000000 C ERES1 H0 YY9 U1.2 P8 Npart one>");

    // Only the machine id changes. The same job now goes out without header parts, with F353, F367
    // and F355 ahead of F103.
    job.machineId = kModelIdVemmo;
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    // The first job has already ended, so the wait has to name the second one.
    ASSERT_TRUE(simulator->WaitForJobEnd(2));
    jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[1].complete);
    EXPECT_EQ(jobs[1].frames, job.layers);
    EXPECT_EQ(jobs[1].announcements,
              (std::vector<std::string>{
                  "F353", "F367 =part one", "F355 MMAT1 =PRJ1",
                  "F103 S4096 L1000 T7 R4.000000 V5.000000 C ERES1 H01 YY9 U1.2 P8"}));
}

// Goes through the ways a send can fail, on one connection and with one job. Each step undoes what
// it changed before the next begins, so that a code is caused by its own step alone.
TEST_F(Api, JobSendingStopsCleanly) {
    PrinterSimulator::Options options;
    options.credits = {500};
    Start(options);
    Connect();
    job.layers = Layers(30, 200);
    const std::string path = JobPath();
    const std::u16string wide = jov::Utf8ToUtf16(path);

    // Cancelled after the third block: F104 S2, code 16.
    g_cancelAfter = 3;
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), &OnProgress), 16);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    EXPECT_TRUE(simulator->Jobs().back().cancelled);
    EXPECT_EQ(simulator->Requests().back(), "F104 S2");
    // Turns the cancelling off again; otherwise the sends below would stop with 16 too.
    g_cancelAfter = -1;

    // A printer that is busy, or refuses the announcement.
    simulator->SetStatuses({"S1 L1 T1 R1 C1"});
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 5);
    simulator->SetStatuses({"S0"});
    // The fault strikes once, at the announcement. The send goes on regardless and ends with 0.
    simulator->InjectFault(103, Fault::NotOk);
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 0) << "a refused F103 counts as accepted";

    // A send credit that stays zero: bounded retries through the clock, then 20.
    simulator->SetCredits({0});
    // Cleared so that only the pauses of the next send are counted: 50 of 100 ms, which is 5000 ms
    // on the test's clock.
    clock.sleeps.clear();
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 20);
    const auto sleeps = clock.Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100), 50);
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{117, 20}));
    simulator->SetCredits({100000});

    // A file the reader cannot open, and a text that cannot travel in a field.
    EXPECT_EQ(API_SendPrintFile(u"/no/such/file.vxn", nullptr), 4);
    // The space would end the resin field and let P9 pass as a field of its own, so the send is
    // refused with 30.
    job.arguments.resinId = "R1 P9";
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 30);
    job.arguments.resinId = "R1";
    // A layer that cannot be read gives the same code, 4, as a file that cannot be opened.
    job.badLayer = 2;
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 4);
    job.badLayer = -1;

    // The connection drops at a credit query: a transfer error, reported.
    ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    // Without this, back() could still be the 117 and 20 reported by the send without credit.
    g_errors.clear();
    simulator->InjectFault(117, Fault::Drop);
    EXPECT_EQ(API_SendPrintFile(wide.c_str(), nullptr), 20);
    // Both credit failures return 20 from the send. The error callback tells them apart: 20 for a
    // credit that stayed zero, 1 for a lost connection.
    EXPECT_EQ(g_errors.back(), (std::pair<int, int>{117, 1}));
}

TEST_F(Api, SendsAJobReadThroughTheContainer) {
    PrinterSimulator::Options options;
    options.credits = {700};
    Start(options);
    Connect();
    // An empty factory takes the fixture's job object out of play, so the send reads the file
    // written below.
    SetJobFileFactory({});
    const std::string path = folder.File("container job.vxn");
    std::vector<Bytes> layers;
    // The calls follow the order the container is used in throughout: create, name the file, set
    // the power table, write the layers, generate, close. The 12 is the number of layers and comes
    // back as L12 in the announcement.
    ASSERT_EQ(
        Create("1.0", "NA", "NA", "0.1", 1, 12, 0, 0, 0, 1, "Zerin 1.0", 0, 0.05f, 1, "600", 0), 0);
    ASSERT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    ASSERT_EQ(SetPowerTable("L_CLEAR A1", "13", 1, 2, 3, 4, 5, 0.05f, "600", 0, false), 0);
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 100 to 100 + 17 * 11 = 287 bytes, 2322 in all, so a credit of 700 has to
        // be asked for at least four times.
        layers.push_back(
            Bytes(static_cast<std::size_t>(100 + 17 * i), static_cast<std::uint8_t>(i)));
        ASSERT_EQ(WriteLayer(i, static_cast<unsigned>(layers.back().size()), 0, 1, 0, 0, 0,
                             layers.back().data(), {}, {}, nullptr),
                  0);
    }
    ASSERT_EQ(GenerateFile(60.0, 2.5, 0), 0);
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].frames, layers);
    // Only the start is compared: S60 is the 60.0 given to GenerateFile, L12 the layer count.
    EXPECT_EQ(jobs[0].announcements[0].rfind("F103 S60 L12 ", 0), 0u) << jobs[0].announcements[0];

    // A damaged file is refused before anything is announced.
    const std::string bad = folder.Write("bad.vxn", "not a job");
    // The number of requests is compared rather than the jobs, so even a status query sent before
    // the file was read would be noticed.
    const std::size_t before = simulator->Requests().size();
    EXPECT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(bad).c_str(), nullptr), 4);
    EXPECT_EQ(simulator->Requests().size(), before);
}

/// Writes a job for `model` through the container: a preview, two power
/// tables, `count` layers with their parameters, given out of order.
std::vector<Bytes> WriteContainerJob(const std::string& path, const std::string& model, int count,
                                     const Bytes& preview) {
    std::vector<Bytes> layers;
    EXPECT_EQ(Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, count, 0, 0, 2, 1, model, 0, 0.05f, 1,
                     "600", 24),
              0);
    EXPECT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    EXPECT_EQ(SetPreImg(preview.data(), static_cast<unsigned>(preview.size())), 0);
    // The job's own table (its layer height is what F500 sends), then a mid-job switch.
    EXPECT_EQ(SetPowerTable("L_BLUE C1", "21", 1, 2, 3, 4, 5, 0.05f, "600", 0, true), 0);
    // Each layer has its own length, 150 + 29 * i, and its own byte value. The list is kept in
    // index order, the order in which the printer must get them, whatever order they are written
    // in.
    for (int i = 0; i < count; ++i)
        layers.push_back(
            Bytes(static_cast<std::size_t>(150 + 29 * i), static_cast<std::uint8_t>(i)));
    // Written from the last layer to the first. With six layers, 5 to 2 are written under the
    // first table, then the switch comes, then 1 and 0.
    for (int i = count - 1; i >= 0; --i) {
        // The second table is set only when index 1 is reached, so a job of a single layer would
        // have one table.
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
    const Bytes preview(777, 0x89);
    // The model text selects the Android family when the file is read back, as the machine id did
    // for the fixture's job.
    const std::vector<Bytes> layers = WriteContainerJob(path, "Arvo120 vR", 6, preview);
    ASSERT_EQ(SetMaterialID("C1"), 0);
    // The numbers reappear in F500: 61.7 is cut to 61 and not rounded up, 2.5 is sent as R2.500000
    // and 1234 as P1234.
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
    Bytes parts[3];
    ASSERT_EQ(ReadL101(parts[0]), 0);
    ASSERT_EQ(ReadL102(parts[1]), 0);
    ASSERT_EQ(ReadL103(parts[2]), 0);
    Close();
    ASSERT_EQ(jobs[0].frames.size(), 3u + layers.size());
    for (int i = 0; i < 3; ++i) {
        // The number in the message, 101 to 103, names the part that differs.
        EXPECT_FALSE(parts[i].empty()) << 101 + i;
        EXPECT_EQ(jobs[0].frames[static_cast<std::size_t>(i)], parts[i]) << 101 + i;
    }
    // The second part starts with the number of power tables, 2 here, and the third with the
    // number of layers, 6.
    EXPECT_EQ(jobs[0].frames[1][0], 2u) << "both power tables";
    EXPECT_EQ(jobs[0].frames[2][0], 6u) << "every layer's parameters";
    // Skips the three parts. The layers must come in index order although they were written
    // backwards.
    EXPECT_EQ(std::vector<Bytes>(jobs[0].frames.begin() + 3, jobs[0].frames.end()), layers);

    // S of F500 adds the header parts' sizes to the job's second argument (61).
    const std::size_t headerBytes = parts[0].size() + parts[1].size() + parts[2].size();
    // In F500, T24 is the last argument of Create, and E21 and V0.050000 belong to the first power
    // table. The table set in mid-job, with 22 and 0.1, must not show up there.
    ASSERT_EQ(jobs[0].announcements.size(), 3u);
    EXPECT_EQ(jobs[0].announcements[1], "F501 S777 Nandroid job>");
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
    // This model text selects the Vemmo family; the preview and both tables are written all the
    // same.
    const std::vector<Bytes> layers = WriteContainerJob(path, "Vemmo Tarsa XS", 4, Bytes(10, 1));
    ASSERT_EQ(SetMaterialID("SPLINT"), 0);
    ASSERT_EQ(SetProjectKey("project-7", "the key"), 0);
    ASSERT_EQ(GenerateFile(30.0, 1.0, 0), 0);
    ASSERT_EQ(Close(), 0);

    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    const auto jobs = simulator->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].complete);
    EXPECT_EQ(jobs[0].frames, layers) << "no header parts for this family";
    ASSERT_EQ(jobs[0].announcements.size(), 4u);
    // F367 carries the file name without its folder and extension. F355 has the material id after
    // M and, after the equals sign, the first text given to SetProjectKey; the second is not part
    // of it.
    EXPECT_EQ(jobs[0].announcements[1], "F367 =tarsa");
    EXPECT_EQ(jobs[0].announcements[2], "F355 MSPLINT =project-7");

    // A material id that would break the request's fields is refused unsent.
    ASSERT_EQ(Create("1.6.3.1", "NA", "NA", "0.2.0.5", 1, 1, 0, 0, 0, 1, "Vemmo Tarsa XS", 0, 0.05f,
                     1, "600", 0),
              0);
    ASSERT_EQ(SetFile(jov::Utf8ToUtf16(path)), 0);
    // Inside F355 the space and the equals sign would end the material field early and start the
    // project text, so the id is refused with 30, like the resin id with a space.
    ASSERT_EQ(SetMaterialID("SPLINT =x"), 0);
    const Bytes one(5, 5);
    ASSERT_EQ(WriteLayer(0, 5, 0, 1, 0, 0, 0, one.data(), {}, {}, nullptr), 0);
    ASSERT_EQ(GenerateFile(1.0, 1.0, 5), 0);
    ASSERT_EQ(Close(), 0);
    // Taken after the file is complete and just before the send; an equal count afterwards shows
    // that nothing at all was sent.
    const std::size_t before = simulator->Requests().size();
    EXPECT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr), 30);
    EXPECT_EQ(simulator->Requests().size(), before);
}

// Follows a printed job by polling, as a client would: printing with status 1, finished with 12,
// then idle with 0.
TEST_F(Api, AJobThatArrivesPrintsLayerByLayerFinishesAndEndsIdle) {
    PrinterSimulator::Options options;
    // Six layers of 40 ms print for 240 ms, and the finish is told for another 400 ms. Both must
    // be long compared with the 5 ms between two polls.
    options.printLayerMs = 40;
    options.finishMs = 400;
    Start(options);
    Connect();
    job.layers = Layers(6, 50);
    ASSERT_EQ(API_SendPrintFile(jov::Utf8ToUtf16(JobPath()).c_str(), nullptr), 0);
    ASSERT_TRUE(simulator->WaitForJobEnd());
    std::vector<int> layers, percents, times;
    int status = 1;
    // Bounded at 1000 rounds so that a printer stuck at status 1 fails the check after the loop
    // instead of hanging the test.
    for (int i = 0; i < 1000 && status == 1; ++i) {
        int layer = 0, percent = 0, time = 0;
        const int r = API_GetPrintingStatus(&layer, &percent, &time);
        // The print may end between two polls, and the printing status is then refused, so only
        // successful readings are kept.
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
    EXPECT_EQ(API_GetPrintingStatus(&n[0], &n[1], &n[2]), 22) << "not printing";
    // Counted from the moment the finish was first seen, which may be a little after it began.
    // Asking for 200 ms out of 400 leaves room for that delay.
    const auto finished = std::chrono::steady_clock::now();
    for (int i = 0; i < 400 && status == 12; ++i) {
        ASSERT_EQ(API_GetPrinterStatus(&status), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, 0) << "idle after the finish";
    EXPECT_GT(std::chrono::steady_clock::now() - finished, std::chrono::milliseconds(200));
    EXPECT_FALSE(simulator->Finishing());
    ASSERT_FALSE(layers.empty());
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Read from back to front: the time left may stay equal or fall, but must not rise.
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

// A printer that dies in the middle of a job: the send ends with a transfer
// error long before the read time-out when the socket closes, and within the
// time-out when the printer stops answering, backs up or answers garbage; the
// status thread reports the failure.
struct DeadPrinterCase {
    const char* name;
    // Used twice: as the read time-out of the connection and in the limit on how long the send may
    // take.
    int readTimeoutMs;
    std::function<void(PrinterSimulator&)> kill;  // after the third block
    // Smaller than the job by far, so the sender has to ask for credit again in mid-job; that is
    // where the faults on 117 strike.
    std::uint64_t credit;
    // Decides whether the status callback must report a failure. Where only the credit fails, the
    // other requests are still answered.
    bool gone;  // the connection is lost, not only the send credit
};

class DeadPrinter : public Api, public ::testing::WithParamInterface<DeadPrinterCase> {};

TEST_P(DeadPrinter, EndsTheSendWithAnErrorInBoundedTime) {
    const DeadPrinterCase& c = GetParam();
    PrinterSimulator::Options options;
    options.credits = {c.credit};
    Start(options, c.readTimeoutMs);
    Connect();
    // Cleared before the callback is registered, so that the failure waited for below is one of
    // this test.
    ClearReadings();
    ASSERT_EQ(API_RegisterPrintingInfoCallback(&OnSecondInfo, 1), 0);
    // Enough data that a printer that stops reading fills every buffer.
    job.layers = Layers(48, 1024 * 1024);
    const std::string path = JobPath();
    std::atomic<int> blocks{0};
    // The callback is a lambda without captures, which can use a static variable but not a local
    // one. The pointer is set before the registration, because the callback may be called from
    // then on.
    static std::atomic<int>* s_blocks;
    s_blocks = &blocks;
    API_RegisterSendDataUpdateCallback([](int, int) { ++*s_blocks; });
    const auto begin = std::chrono::steady_clock::now();
    // A plain int is enough: the sender thread writes it, and it is read only after the join.
    int result = -100;
    std::thread sender(
        [&] { result = API_SendPrintFile(jov::Utf8ToUtf16(path).c_str(), nullptr); });
    // Waits until the transfer is truly under way, for at most 2000 times 5 ms, about 10 s, so
    // that the printer dies in the middle of the job and not before its first block.
    for (int i = 0; i < 2000 && blocks < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(blocks.load(), 3);
    c.kill(*simulator);
    jov::testing::JoinWithin(sender, std::chrono::seconds(60), "the thread sender");
    // The time runs from before the send, so it includes the first blocks. For a read time-out of
    // 400 ms the limit is the fixed margin plus 3 * 0.4 = 1.2 s.
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin);
    EXPECT_EQ(result, 20);
    // Far below the three reads with pauses a hang on the time-out would take.
    EXPECT_LT(seconds.count(),
              jov::testing::BoundMs(0, 3000) / 1000.0 + 3.0 * c.readTimeoutMs / 1000.0);
    // The reading arrives from another thread, so it is waited for and not just looked up.
    if (c.gone) {
        ASSERT_TRUE(g_second.WaitFor([](const PrintingInfo& i) { return i.result != 0; }));
    }
    // The library stays usable: the stopped printer fails at once.
    simulator->Stop();
    int status = -1;
    EXPECT_EQ(API_GetPrinterStatus(&status), 1);
    // The 0 shows that the callback was still registered: a lost printer does not remove it.
    EXPECT_EQ(API_UnregisterPrintingInfoCallback(&OnSecondInfo), 0);
}

// The first two cases lose the connection, the last two only the credit query. For StopsReading
// the credit is raised to 64 MiB, more than the whole job of about 48 MiB, so the sender keeps
// writing until the buffers are full instead of stopping to ask again. The faults repeated 1000
// times outlast the retries.
INSTANTIATE_TEST_SUITE_P(
    MidJob, DeadPrinter,
    ::testing::Values(
        // Switched off: the connection closes; no read time-out is waited for.
        DeadPrinterCase{"Stopped", 20000, [](PrinterSimulator& s) { s.Stop(); }, 2u << 20, true},
        // Answers the credit, then reads no more: the writes back up.
        DeadPrinterCase{
            "StopsReading", 400,
            [](PrinterSimulator& s) { s.SetCreditsAndFault({64u << 20}, 117, Fault::Stall); },
            2u << 20, true},
        DeadPrinterCase{"StopsAnswering", 400,
                        [](PrinterSimulator& s) { s.InjectFault(117, Fault::Silence, 1000); },
                        2u << 20, false},
        DeadPrinterCase{"AnswersGarbage", 400,
                        [](PrinterSimulator& s) { s.InjectFault(117, Fault::Garbage, 1000); },
                        2u << 20, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
