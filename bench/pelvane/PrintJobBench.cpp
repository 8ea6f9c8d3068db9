// The whole print job of a 1 M-triangle sphere of 60 mm at 0.05 mm layers
// (JOV_BENCH_SPHERE_TRIANGLES sets another count)
// through the program's pipeline, on the Arvo120 vR (1920 x 1080) and on the
// 3024 x 3024 Zerin 1.0A and on the 3552 x 3552 Arvo150 vR, with 1, 2, 4
// and 8 writer threads: the time of each step as the pipeline measures it,
// CPU time and peak memory. BM_PrusaSlicerSla runs the same sphere through
// `prusa-slicer --export-sla` at the same pixels, area and layer height, the
// reference of the goals (CPU no more than its, wall at most half its at 8
// threads); without prusa-slicer installed that row is skipped and says so.
// BM_PrintJobTallSphere gives the Arvo150 vR's job with twice the layers.
// BM_JbigAlone first measures the JBIG encoding alone of the same layers on
// one thread (the same measure as pelvane_print_job_phases_bench), against
// which each job's goal ratio is given.
//
// The slicer's own team follows OMP_NUM_THREADS (8 unless set); run one
// process per count (OMP_NUM_THREADS=n --benchmark_filter=.../n) to give
// the slicer the writer's thread count too.
#include <benchmark/benchmark.h>

#include "PrintJobBenchSupport.h"

namespace {

using namespace printjobbench;

const Printer& PrinterOf(benchmark::State& state) {
    return PrinterOfType(state.range(0));
}

void BM_JbigAlone(benchmark::State& state) {
    MeasurePhasesAlone(state);
}

void BM_PrintJob(benchmark::State& state) {
    const Printer& printer = PrinterOf(state);
    JobFigures figures;
    QString error;
    for (auto _ : state) {
        if (!WholeJob(printer, int(state.range(1)), figures, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    SetCounters(state, figures, EncodeAloneSeconds(printer.type));
}

// The Arvo150 vR's job of a sphere stretched to twice its height (twice
// the layers) beside the sphere's own, at the same threads: the memory of
// the layers is per layer in flight, not per layer of the job.
void BM_PrintJobTallSphere(benchmark::State& state) {
    const Printer& printer = PrinterOf(state);
    JobFigures figures;
    QString error;
    for (auto _ : state) {
        if (!WholeJob(printer, int(state.range(1)), figures, error, int(state.range(2)))) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    SetCounters(state, figures, 0);
}

void BM_PrusaSlicerSla(benchmark::State& state) {
    ReferenceFigures figures;
    QString error;
    for (auto _ : state) {
        const int ran = PrusaSlicerSla(PrinterOf(state), figures, error);
        if (ran == 0) {
            state.SkipWithError("skipped: prusa-slicer is not installed");
            return;
        }
        if (ran < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    SetCounters(state, figures);
}

}  // namespace

BENCHMARK(BM_JbigAlone)
    ->ArgName("printer")
    ->Arg(5)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PrintJob)
    ->ArgNames({"printer", "threads"})
    ->ArgsProduct({{5, 1, 2}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PrintJobTallSphere)
    ->ArgNames({"printer", "threads", "tall"})
    ->ArgsProduct({{2}, {8}, {1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PrusaSlicerSla)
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
