// The call in memory (cutting and the flat arrays) on a 30 mm sphere 5 mm
// over the plate of the reduced support run's 501 k triangles and of the
// whole million, on a pool of 1 and 8 threads.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "FlatLayers.h"
#include "testing/MeshFixtures.h"

namespace {

void BM_SliceToFlatLayers(benchmark::State& state) {
    const auto triangles = static_cast<std::size_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(15.0f, triangles);
    soup.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
    std::size_t points = 0;
    for (auto _ : state) {
        LayerSlicerLayers* layers = nullptr;
        if (layerslicer::SliceToFlatLayers(soup.corners.data(), soup.TriangleCount(), 0.1, nullptr,
                                           nullptr, threads, &layers) != kLayerSlicerOk)
            state.SkipWithError("not sliced");
        if (layers) points = layers->contourPoints[layers->contourCount];
        state.PauseTiming();
        delete static_cast<layerslicer::FlatLayers*>(layers);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_SliceToFlatLayers)
    ->Args({501000, 1})
    ->Args({501000, 8})
    ->Args({1000000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
