// fnJov3r on a 1 M-triangle sphere of 60 mm at 0.05 mm layers (1,200 layers),
// from the call to the complete layer file, by OpenMP team size.
#include <benchmark/benchmark.h>

#include <omp.h>
#include <sys/resource.h>
#include "ProcessFigures.h"

#include <filesystem>
#include <string>
#include <vector>

#include "jovslicer/JovSlicer.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

using jov::bench::ProcessCpuSeconds;

namespace {

using SliceFunction = int (*)(const char*, const double*, const int*, int);

// Built once and shared by all team sizes. The radius of 30 and the shift of 30 in z put the
// sphere's lowest point at z = 0 and its top at 60, which gives 60 / 0.05 = 1,200 layers. The
// corners are widened to double because the slicing function takes doubles.
const std::vector<double>& SphereCorners() {
    static const std::vector<double> corners = [] {
        jov::testing::Soup sphere = jov::testing::SphereWithTriangles(30.0f, 1000000);
        sphere.Transform(0, 0, 0, 64, 36, 30);
        return std::vector<double>(sphere.corners.begin(), sphere.corners.end());
    }();
    return corners;
}

void BM_SliceSphere(benchmark::State& state) {
    jov::platform::DynamicLibrary library;
    // The library lands in the application folder, beside the tests.
    const auto folder = jov::platform::ApplicationFolder().parent_path() / "bin";
    if (!library.Open(folder / jov::platform::DynamicLibrary::FileName("jovslicer"))) {
        state.SkipWithError(library.Error().c_str());
        return;
    }
    const auto slice = library.Function<SliceFunction>("fnJov3r");
    const std::vector<double>& corners = SphereCorners();
    // Nine doubles make one triangle; the single entry matches the model count of 1 passed to the
    // call.
    const int counts[] = {static_cast<int>(corners.size() / 9)};
    jov::testing::TempFolder temp("jovslicer-bench");
    const std::string svg = temp.File("model0.svg");
    // The paths are quoted so that a temporary folder with spaces stays one argument. The bench
    // never writes model0.stl; the triangles go in through memory.
    const std::string line =
        " -svg -materialid 0 -print-type sla -layer_height 0.05"
        " -first_layer_height 0.05 -ojov \"" +
        svg + "\" \"" + temp.File("model0.stl") + "\"";
    // The team size is a runtime setting that outlives this function, so it is put back after the
    // loop.
    const int before = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        if (slice(line.c_str(), corners.data(), counts, 1) != kJovSlicerOk) {
            state.SkipWithError("fnJov3r failed");
            break;
        }
    }
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    omp_set_num_threads(before);
    state.counters["cpu s all threads"] = cpu / static_cast<double>(state.iterations());
    state.counters["triangles"] = counts[0];
    // Each iteration gets the same output path, so this is the file's size after the last one, not
    // a sum.
    state.counters["MB written"] =
        static_cast<double>(std::filesystem::file_size(svg)) / (1024.0 * 1024.0);
}
// Wall time is needed here, as the default processor time covers only the main thread and would
// miss the team's work.
BENCHMARK(BM_SliceSphere)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
