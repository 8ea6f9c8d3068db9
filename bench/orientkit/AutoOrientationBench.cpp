// One call of Auto_OrientationForQT on a sphere and on an irregular model
// (a sphere with a hashed radius), 10 k to 4 M triangles. Each run happens in
// a child process of its own, which reports the call's time and its peak
// memory (ChildRun.h). It runs beside the libraries, where the orientation
// library finds the hull library.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "ChildRun.h"
#include "IrregularMeshes.h"
#include "orientkit/Orientkit.h"
#include "testing/MeshFixtures.h"

namespace {

const std::vector<float>& Sphere(std::size_t triangles) {
    static std::map<std::size_t, jov::testing::Soup> cache;
    auto it = cache.find(triangles);
    if (it == cache.end()) {
        jov::testing::Soup soup = jov::testing::SphereWithTriangles(30, triangles);
        soup.Transform(0.3f, 0.2f, 0.1f, 0, 0, 0);
        it = cache.emplace(triangles, std::move(soup)).first;
    }
    return it->second.corners;
}

const std::vector<float>& NoisySphere(std::size_t triangles) {
    static std::map<std::size_t, jov::testing::Soup> cache;
    auto it = cache.find(triangles);
    if (it == cache.end())
        it = cache.emplace(triangles, jov::orient::test::NoisySphere(30, triangles)).first;
    return it->second.corners;
}

void Run(benchmark::State& state, const std::vector<float>& soup) {
    setenv("JOV_ORIENTKIT_SEED", "1", 1);
    for (auto _ : state) {
        const jov::bench::ChildReport r = jov::bench::RunInChild([&soup] {
            const double plate[3] = {128, 128, 200};
            benchmark::DoNotOptimize(Auto_OrientationForQT(
                soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr));
        });
        if (r.seconds < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        state.counters["peak_MiB"] = r.peakMiB;
    }
    state.counters["triangles"] = static_cast<double>(soup.size() / 9);
}

void BM_AutoOrientationSphere(benchmark::State& state) {
    Run(state, Sphere(static_cast<std::size_t>(state.range(0))));
}
void BM_AutoOrientationNoisySphere(benchmark::State& state) {
    Run(state, NoisySphere(static_cast<std::size_t>(state.range(0))));
}

#define SIZES                           \
    ->Arg(10'000)                       \
        ->Arg(100'000)                  \
        ->Arg(1'000'000)                \
        ->Arg(4'000'000)                \
        ->UseManualTime()               \
        ->Unit(benchmark::kMillisecond) \
        ->Iterations(1)
BENCHMARK(BM_AutoOrientationSphere) SIZES;
BENCHMARK(BM_AutoOrientationNoisySphere) SIZES;

}  // namespace
