// One fnHullwrap call on every corner of a triangle soup (a sphere, and a
// sphere with a hashed radius), 10 k to 4 M triangles, as orientkit makes it;
// each in a child process that reports its time and peak memory.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "ChildRun.h"
#include "IrregularMeshes.h"
#include "hullwrap/Hullwrap.h"
#include "testing/MeshFixtures.h"

namespace {

// Builds each soup on first use and keeps it, widened to double, under its size and kind. Map
// nodes do not move, so a returned reference stays valid when later sizes are added.
const std::vector<double>& Corners(std::size_t triangles, bool noisy) {
    static std::map<std::pair<std::size_t, bool>, std::vector<double>> cache;
    auto it = cache.find({triangles, noisy});
    if (it == cache.end()) {
        jov::testing::Soup soup = noisy ? jov::orient::test::NoisySphere(30, triangles)
                                        : jov::testing::SphereWithTriangles(30, triangles);
        if (!noisy) soup.Transform(0.3f, 0.2f, 0.1f, 0, 0, 0);
        it = cache
                 .emplace(std::make_pair(triangles, noisy),
                          std::vector<double>(soup.corners.begin(), soup.corners.end()))
                 .first;
    }
    return it->second;
}

void Run(benchmark::State& state, bool noisy) {
    const auto& corners = Corners(static_cast<std::size_t>(state.range(0)), noisy);
    int hullCorners = 0;
    for (auto _ : state) {
        // The soup exists before the child starts, so making it is not part of the call under
        // test. The count goes in as corners, three doubles each, and the call overwrites it, so
        // each run sets its own.
        const jov::bench::ChildReport r = jov::bench::RunInChild([&corners] {
            int count = static_cast<int>(corners.size() / 3);
            benchmark::DoNotOptimize(fnHullwrap(corners.data(), &count));
        });
        // A negative time marks a child that failed.
        if (r.seconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_MiB"] = r.peakMiB;
    }
    // The count written in the child stays in the child's memory, so the hull is computed once
    // more here, outside the timed loop, just to report its size. Three corners make one triangle:
    // 300 corners give 100.
    int count = static_cast<int>(corners.size() / 3);
    fnHullwrap(corners.data(), &count);
    hullCorners = count;
    state.counters["hull_triangles"] = hullCorners / 3;
}

void BM_HullSphereSoup(benchmark::State& state) {
    Run(state, false);
}
void BM_HullNoisySphereSoup(benchmark::State& state) {
    Run(state, true);
}

// Manual time makes the benchmark report the child's own figure instead of the loop's. One
// iteration means one child per size, so peak_MiB belongs to that run.
#define SIZES                           \
    ->Arg(10'000)                       \
        ->Arg(100'000)                  \
        ->Arg(1'000'000)                \
        ->Arg(4'000'000)                \
        ->UseManualTime()               \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)
BENCHMARK(BM_HullSphereSoup) SIZES;
BENCHMARK(BM_HullNoisySphereSoup) SIZES;

}  // namespace
