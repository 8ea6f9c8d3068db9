// The library's own send of a 100 MB job to the printer simulator on
// loopback, through API_SendPrintFile: the reference for the program's send
// of the same job (bench/common/SendJob.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ChosenSimulator.h"
#include "SendJob.h"
#include "jovconnect/JovConnect.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"

namespace {

// The simulator has to be running before it can be chosen, and the large job file is written only
// once both have worked.
struct Rig {
    Rig() {
        simulator =
            std::make_unique<jov::testing::PrinterSimulator>(jov::bench::SendJobSimulatorOptions());
        ok = simulator->Start() && jov::bench::ChooseSimulator(*simulator);
        path = folder.File("send-100mb.vxn");
        ok = ok && jov::bench::MakeSendJob(path);
    }
    jov::testing::TempFolder folder{"jovconnect-send-bench"};
    std::unique_ptr<jov::testing::PrinterSimulator> simulator;
    std::string path;
    bool ok = false;
};

// Setup happens on the first call, ahead of the timed loop, so writing the job is not measured.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_LibrarySend100MBJob(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulator or job file not ready");
        return;
    }
    const std::u16string wide(rig.path.begin(), rig.path.end());
    std::size_t jobs = 0;
    for (auto _ : state) {
        // The wait runs only after a successful send, because || stops at the first failure. The
        // number goes up before use, so the first pass waits for job 1, and the time covers the
        // job's end at the simulator, not just the return of the send.
        if (API_SendPrintFile(wide.c_str(), nullptr) != 0 ||
            !rig.simulator->WaitForJobEnd(++jobs)) {
            state.SkipWithError("send failed");
            return;
        }
    }
    // Checks the last job only: it must have 1000 frames, one per layer.
    const auto received = rig.simulator->Jobs();
    if (received.empty() || received.back().frameCount != jov::bench::kSendJobLayers)
        state.SkipWithError("the simulator did not get every layer");
    // Five iterations make 5 * 102,404,004 = 512,020,020 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(jov::bench::SendJobStreamBytes()));
}
BENCHMARK(BM_LibrarySend100MBJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
