// A 1,000-layer job sent to the printer simulator over loopback through the
// exports (layers and bytes per second), and the latency of one status query.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ChosenSimulator.h"
#include "jovconnect/JovConnect.h"
#include "jovfile/JovFile.h"
#include "testing/PrinterSimulator.h"
#include "testing/TempFolder.h"

namespace {

constexpr int kLayers = 1000;
constexpr std::size_t kLayerBytes = 16 * 1024;

// Starts the simulator, makes it the chosen device, then writes the job file. Each step runs only
// if the ones before it succeeded, and ok keeps the result for the benchmarks to test.
struct Rig {
    Rig() {
        jov::testing::PrinterSimulator::Options options;
        options.credits = {256 * 1024};
        simulator = std::make_unique<jov::testing::PrinterSimulator>(options);
        ok = simulator->Start() && jov::bench::ChooseSimulator(*simulator);
        path = folder.File("bench.vxn");
        ok = ok && Create("1.0", "NA", "NA", "0.1", 1, kLayers, 0, 0, 0, 1, "Zerin 1.0", 0, 0.05f,
                          1, "600", 0) == 0;
        ok = ok && SetFile(std::u16string(path.begin(), path.end())) == 0;
        std::vector<unsigned char> layer(kLayerBytes);
        // The pattern wraps at 256: byte 19 is 247 and byte 20 is 260 - 256 = 4. Every layer
        // carries these same bytes.
        for (std::size_t i = 0; i < layer.size(); ++i)
            layer[i] = static_cast<unsigned char>(i * 13);
        for (int i = 0; ok && i < kLayers; ++i)
            ok = WriteLayer(i, static_cast<unsigned>(layer.size()), 0, 1, 0, 0, 0, layer.data(), {},
                            {}, nullptr) == 0;
        ok = ok && GenerateFile(1.0, 1.0, 0) == 0;
        // Runs after a failed step too, so the container is closed either way.
        Close();
    }
    // Declared before the simulator, so it exists when the constructor body asks for a path and is
    // destroyed after the simulator has gone.
    jov::testing::TempFolder folder{"jovconnect-bench"};
    std::unique_ptr<jov::testing::PrinterSimulator> simulator;
    std::string path;
    bool ok = false;
};

// Built on the first call and shared by both benchmarks, so a failed setup is not retried and
// makes both skip.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_JobUpload1000Layers(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulator or job file not ready");
        return;
    }
    const std::u16string wide(rig.path.begin(), rig.path.end());
    for (auto _ : state) {
        if (API_SendPrintFile(wide.c_str(), nullptr) != 0) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    // kIsRate divides the total by the elapsed time: 10 uploads in 2 s would show 5,000 layers/s.
    state.counters["layers/s"] =
        benchmark::Counter(static_cast<double>(kLayers) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    // Counts 4 bytes with each layer's data, so one upload is 1000 * 16,388 = 16,388,000 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kLayers *
                            static_cast<std::int64_t>(kLayerBytes + 4));
}
// Wall time, because the CPU time of the calling thread would leave out its waits on the
// connection.
BENCHMARK(BM_JobUpload1000Layers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatusQuery(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.ok) {
        state.SkipWithError("simulator not ready");
        return;
    }
    int status = -1;
    for (auto _ : state) {
        if (API_GetPrinterStatus(&status) != 0) {
            state.SkipWithError("status query failed");
            return;
        }
    }
}
BENCHMARK(BM_StatusQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
