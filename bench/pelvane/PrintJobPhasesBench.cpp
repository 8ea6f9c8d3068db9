// Each phase of a print job alone on one thread, over the layers of a
// 1 M-triangle sphere of 60 mm at 0.05 mm layers (1,200 layers), on the
// Arvo120 vR (1920 x 1080) and on the 3024 x 3024 Zerin 1.0A: slicing
// through the slicer binding, parsing, drawing each layer, the library's row
// scan, the JBIG encoding of each layer as the formatting library prepares
// it, and writing the encoded layers to a file. The encoding alone is the
// measure of the goal at 8 threads (pelvane_print_job_bench: the whole job
// within 1.5 x encoding alone / 8); the same code measures it in both.
// BM_LayersConcurrently runs the layer work (draw, scan, encode) on 1, 2, 4
// or 8 threads side by side, the Arvo150 vR's too, without the container: the CPU seconds of each
// step against one thread, and the least time the writer's layers can take.
#include <benchmark/benchmark.h>

#include "PrintJobBenchSupport.h"

namespace {

using namespace printjobbench;

void BM_PhasesAlone(benchmark::State& state) {
    MeasurePhasesAlone(state);
}

// The layer work alone (draw, scan, encode) on 1 to 8 threads side by side.
void BM_LayersConcurrently(benchmark::State& state) {
    const Printer& printer = PrinterOfType(state.range(0));
    ConcurrentFigures figures;
    QString error;
    for (auto _ : state) {
        if (!LayersConcurrently(printer, int(state.range(1)), figures, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    SetCounters(state, figures);
}

}  // namespace

BENCHMARK(BM_LayersConcurrently)
    ->ArgNames({"printer", "threads"})
    ->ArgsProduct({{5, 1, 2}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PhasesAlone)
    ->ArgName("printer")
    ->Arg(5)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return printjobbench::RunBenchmarks(argc, argv);
}
