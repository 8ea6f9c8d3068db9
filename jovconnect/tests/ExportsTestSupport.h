/*
 * Runs the exports against a simulated printer on the loopback address. Start launches the
 * simulator, installs a framework object that uses the recording clock, points it at the
 * simulator's UDP port and hooks the send callbacks; Connect then finds the one device and chooses
 * it, so Start has to come first. The send callbacks leave what they saw in globals, which Start
 * clears, while Readings locks its own lists. TearDown stops the status threads before the
 * simulator.
 */
#pragma once
// What the export tests share: the fixture that starts the printer
// simulator and points the library at it, an in-memory job behind the
// reader interface, and the records of the callbacks the exports call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ConnectingFramework.h"
#include "jovconnect/JovConnect.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"
#include "testing/TimeScale.h"

namespace JovConnectTest {

using namespace Jov::Connect;
using jov::testing::PrinterSimulator;
using Fault = PrinterSimulator::Fault;

// What the send callbacks saw; the fixture clears it at each start.
extern std::vector<float> g_progress;
extern std::atomic<int> g_cancelAfter;
extern std::vector<std::pair<int, int>> g_updates;
extern int g_starts;
extern std::vector<std::pair<int, int>> g_errors;

void OnProgress(float p);
bool OnCancel();
void OnUpdate(int total, int sent);
void OnStart();
void OnError(int command, int code);

// Sleep returns at once and only notes the duration, so waits asked of this clock cost no test
// time. The durations are in milliseconds, in call order.
class RecordingClock : public Clock {
  public:
    void Sleep(std::chrono::milliseconds d) override {
        std::lock_guard lock(mutex);
        sleeps.push_back(d.count());
    }
    // Hands out a copy made under the lock, so a caller can walk it while another thread still
    // sleeps.
    std::vector<long long> Sleeps() {
        std::lock_guard lock(mutex);
        return sleeps;
    }
    std::mutex mutex;
    std::vector<long long> sleeps;
};

/// An in-memory job behind the reader interface.
class MemoryJob : public IJobFile {
  public:
    struct Data {
        std::string machineId = "MZPRQMT13KVL00001";
        FileArguments arguments{1000, 4096, "RES1", 4.0f, 5.0f, 6, 7, 8, "Y9", "1.2"};
        std::vector<Bytes> layers;
        Bytes preview = Bytes(300, 0x50);
        Bytes parts[3] = {Bytes(10, 1), Bytes(20, 2), Bytes(30, 3)};
        std::string material = "MAT1";
        std::string project = "PRJ1";
        // Index of the layer whose read fails; -1 matches no index, so every layer can be read.
        int badLayer = -1;
    };
    // Keeps a reference, not a copy: the Data must outlive the job, and changes a test makes to it
    // show up in later reads.
    explicit MemoryJob(const Data& data) : data_(data) {}
    // Only checks that the file can be opened. Its bytes are not read; everything the job reports
    // comes from Data.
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
    bool ReadLayer(int i, Bytes& b) override {
        if (i == data_.badLayer) return false;
        b = data_.layers[static_cast<std::size_t>(i)];
        return true;
    }
    bool ReadPreImg(Bytes& b) override {
        b = data_.preview;
        return true;
    }
    bool ReadHeaderPart(int part, Bytes& b) override {
        // Parts are numbered 101 to 103, so 102 gives parts[1], the 20 bytes of value 2.
        b = data_.parts[part - 101];
        return true;
    }

  private:
    const Data& data_;
};

class Api : public ::testing::Test {
  protected:
    void Start(PrinterSimulator::Options options = {}, int readTimeoutMs = 400) {
        simulator = std::make_unique<PrinterSimulator>(std::move(options));
        ASSERT_TRUE(simulator->Start());
        ConnectSettings settings;
        settings.broadcastAddress = "127.0.0.1";
        settings.readTimeoutMs = readTimeoutMs;
        settings.usbFolder = folder.Path();
        // The framework object has to be in place before API_SetUpdPort, because an export called
        // without one answers -1.
        ConnectingFramework::Replace(settings, clock);
        ASSERT_EQ(API_SetUpdPort(simulator->UdpPort()), 0);
        // The factory captures this fixture, so TearDown clears it before the fixture is
        // destroyed.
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
    void Connect() {
        char id[128] = {};
        char* ids[] = {id};
        int count = 1;
        ASSERT_EQ(API_GetDeviceList(1, ids, &count, 128, jov::testing::ScaledMs(300)), 0);
        ASSERT_EQ(count, 1);
        ASSERT_EQ(API_ChooseDevice(1, 0), 0);
    }
    std::string JobPath() { return folder.Write("part one.vxn", "job file bytes"); }
    void TearDown() override {
        if (ConnectingFramework* f = ConnectingFramework::Instance()) f->StopStatusThreads();
        SetJobFileFactory({});
        if (simulator) simulator->Stop();
    }

    jov::testing::TempFolder folder{"jovconnect"};
    RecordingClock clock;
    MemoryJob::Data job;
    std::unique_ptr<PrinterSimulator> simulator;
};

// Printing information: what each callback saw, and on which thread.
struct Readings {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PrintingInfo> seen;
    // threads[i] is the thread that delivered seen[i]; Add extends both under one lock.
    std::vector<std::thread::id> threads;
    std::atomic<bool> removeSelf{false};
    std::atomic<int> removeResult{-100};

    void Add(int result, const char* serial, int layers, int time) {
        std::lock_guard lock(mutex);
        // A null serial is stored as empty text, since a std::string cannot be built from null.
        seen.push_back({result, serial ? serial : "", layers, time});
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    /// Waits (at most 10 s, scaled) until a reading satisfies the predicate.
    template <typename Predicate>
    bool WaitFor(Predicate&& predicate) {
        // Readings that arrived before the call count too. The predicate runs with the mutex held,
        // so it must not call Count or Add.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, jov::testing::Scaled(std::chrono::seconds(10)),
                                [&] { return std::any_of(seen.begin(), seen.end(), predicate); });
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
};
extern Readings g_first, g_second;

void OnFirstInfo(int result, const char* serial, int layers, int time);
void OnSecondInfo(int result, const char* serial, int layers, int time);
/// Empties both records and their removal requests.
void ClearReadings();

}  // namespace JovConnectTest
