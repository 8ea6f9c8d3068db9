// The JBIG encoders alone, the library's and jbigkit's with the same
// options, side by side on one thread over every layer image of a
// 1 M-triangle sphere of 60 mm at 0.05 mm layers: the Arvo120 vR's T.85
// images of 1920 one-byte pixels a row (15,360 one-bit pixels, never
// cropped) and the Zerin 1.0A's T.82 images of 3024 pixels and 2 row bytes,
// cropped to the lit rows. The goal: the library at least 4 x jbigkit's
// throughput (the speedup counter), with the same bytes for every layer
// (differing_layers 0).
#include <benchmark/benchmark.h>

#include "PrintJobBenchSupport.h"

namespace {

using namespace printjobbench;

void BM_EncodersSideBySide(benchmark::State& state) {
    EncoderFigures figures;
    if (MeasureEncodersSideBySide(state, figures) && figures.differing > 0)
        state.SkipWithError("the encoders' bytes differ");
}

}  // namespace

BENCHMARK(BM_EncodersSideBySide)
    ->ArgName("printer")
    ->Arg(5)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    return printjobbench::RunBenchmarks(argc, argv);
}
