// A 100 MB job sent to the printer simulator on loopback: the program's send
// (PrinterDataSender's worker queue, the binding and its ActionSync
// executor, then jovconnect) beside the library's own API_SendPrintFile of
// the same job to the same simulator, in one process. The goal: the
// program's send takes at most 1.2 times the library's.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/PrinterDataSender.h"
#include "SendJob.h"
#include "jovconnect/JovConnect.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"

namespace {

// Set-up shared by both benchmarks: it starts the simulator, points the binding at it, selects it
// as the device and writes the job file. Failures collect in ok, which each benchmark tests before
// its timed loop, so a broken set-up skips the run instead of timing it.
struct Rig {
    Rig() {
        simulator =
            std::make_unique<jov::testing::PrinterSimulator>(jov::bench::SendJobSimulatorOptions());
        ok = simulator->Start();
        setenv("JOV_CONNECT_BROADCAST_ADDRESS", "127.0.0.1", 1);
        // The program's binding, loaded as the program loads it.
        binding.Load(QStringLiteral(JOV_BENCH_BIN_DIR "/libjovconnect.so"));
        // The port is known only from the running simulator, so this follows Start() and must
        // precede the device search below.
        binding.API_SetUpdPort(simulator->UdpPort());
        QStringList ids;
        // The && chain stops at the first failure: device 0 is chosen only after the search
        // returned 0.
        ok = ok && binding.API_GetDeviceList(1, ids, 200) == 0 &&
             binding.API_ChooseDevice(1, 0) == 0;
        path = folder.File("send-100mb.vxn");
        ok = ok && jov::bench::MakeSendJob(path);
    }
    jov::testing::TempFolder folder{"pelvane-send-bench"};
    std::unique_ptr<jov::testing::PrinterSimulator> simulator;
    JovConnectWrapper binding;
    std::string path;
    // Jobs sent so far by both benchmarks, because the simulator's list keeps growing: after five
    // sends by the first, the second waits for job 6.
    std::size_t jobs = 0;
    bool ok = false;
};

Rig& TheRig() {
    // Built on the first call and kept until the process ends, so set-up stays outside the timed
    // loops.
    static Rig* rig = new Rig();
    return *rig;
}

bool Continue() {
    return false;
}

// Checks only the latest job, by its layer count; an empty job list counts as not received.
bool ReceivedWhole(Rig& rig) {
    const auto received = rig.simulator->Jobs();
    return !received.empty() && received.back().frameCount == jov::bench::kSendJobLayers;
}

void Finish(benchmark::State& state, Rig& rig) {
    if (!ReceivedWhole(rig)) state.SkipWithError("the simulator did not get every layer");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(jov::bench::SendJobStreamBytes()));
}

void BM_ProgramSend100MBJob(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulator or job file not ready");
        return;
    }
    const QString path = QString::fromStdString(rig.path);
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        int error = -1;
        std::atomic<float> last{0};
        // Declared after the mutex, condition and flags its callback captures, so it is destroyed
        // before them.
        PrinterDataSender sender(&rig.binding);
        sender.SetFinishedCallback([&](int e, PrinterDataSender::CancelFrom) {
            std::lock_guard<std::mutex> lock(mutex);
            error = e;
            done = true;
            ended.notify_one();
        });
        sender.SendFileAsync(path, [&last](float percent) { last = percent; });
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers a callback that fires before this wait begins; done is then
            // already true and no wake-up is missed.
            ended.wait(lock, [&] { return done; });
        }
        // A failed send short-circuits, leaving jobs unchanged. Waiting for the simulator inside
        // the loop makes the time cover receipt as well as sending.
        if (error != 0 || !rig.simulator->WaitForJobEnd(++rig.jobs)) {
            state.SkipWithError("send failed");
            return;
        }
    }
    Finish(state, rig);
}
BENCHMARK(BM_ProgramSend100MBJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LibrarySend100MBJob(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulator or job file not ready");
        return;
    }
    // Widens byte by byte, which gives the same path only while it is plain ASCII.
    const std::u16string wide(rig.path.begin(), rig.path.end());
    // The program's sender leaves "stop" registered when it goes.
    API_RegisterSendDataCancelCallback(&Continue);
    for (auto _ : state) {
        if (API_SendPrintFile(wide.c_str(), nullptr) != 0 ||
            !rig.simulator->WaitForJobEnd(++rig.jobs)) {
            state.SkipWithError("send failed");
            return;
        }
    }
    Finish(state, rig);
}
BENCHMARK(BM_LibrarySend100MBJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark flags out of argv, so whatever remains is reported as unrecognized
    // below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
