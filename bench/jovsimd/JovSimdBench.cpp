// SSE2 against scalar on a sphere of about one million triangles: the
// nearest-hit ray test under a model matrix and the bounding box.
#include <benchmark/benchmark.h>

#include "Kernels.h"
#include "testing/MeshFixtures.h"

namespace {

// Times two kernels, each as a template whose bool picks the SSE2 or the scalar version at compile
// time. Both versions read the same sphere, built on first use and kept for the later benchmarks,
// and the same matrix, so their rates differ only by the kernel. The sphere is fetched before the
// timed loop, which keeps its construction out of the figures.
const jov::testing::Soup& Sphere() {
    static const jov::testing::Soup soup = jov::testing::SphereWithTriangles(10.0f, 1000000);
    return soup;
}

// A rotation about z with a shift, rows in memory order.
const float kR0[4] = {0.8f, 0.6f, 0, 0}, kR1[4] = {-0.6f, 0.8f, 0, 0}, kR2[4] = {0, 0, 1, 0},
            kR3[4] = {5, -3, 2, 1};
const jovsimd::Matrix kMatrix{kR0, kR1, kR2, kR3};

template <bool Simd>
void RayNearest(benchmark::State& state) {
    const auto& soup = Sphere();
    const int corners = static_cast<int>(soup.corners.size() / 3);
    // The ray points straight down and starts 0.1 off the matrix's shift (5, -3) in x and y, so it
    // meets the moved sphere near its top.
    const float origin[3] = {5.1f, -2.9f, 50.0f}, direction[3] = {0, 0, -1};
    for (auto _ : state) {
        int index = -1;
        float distance = 0;
        bool hit = false;
        // The sse2 names do not depend on Simd and are looked up even in the branch not taken, so
        // the preprocessor guard is needed besides if constexpr.
        if constexpr (Simd) {
#if JOVSIMD_HAVE_SSE2
            hit = jovsimd::sse2::RayNearest(soup.corners.data(), corners, &kMatrix, origin,
                                            direction, index, distance);
#endif
        } else {
            hit = jovsimd::scalar::RayNearest(soup.corners.data(), corners, &kMatrix, origin,
                                              direction, index, distance);
        }
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(distance);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(soup.TriangleCount()));
}

template <bool Simd>
void BoundingBox(benchmark::State& state) {
    const auto& soup = Sphere();
    const int points = static_cast<int>(soup.corners.size() / 3);
    float box[6];
    for (auto _ : state) {
        if constexpr (Simd) {
#if JOVSIMD_HAVE_SSE2
            jovsimd::sse2::BoundingBox(kMatrix, soup.corners.data(), points, box);
#endif
        } else {
            jovsimd::scalar::BoundingBox(kMatrix, soup.corners.data(), points, box);
        }
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * points);
}

BENCHMARK(RayNearest<false>)->Name("RayNearest/Scalar")->Unit(benchmark::kMillisecond);
BENCHMARK(BoundingBox<false>)->Name("BoundingBox/Scalar")->Unit(benchmark::kMillisecond);
#if JOVSIMD_HAVE_SSE2
// Registered only with SSE2, since otherwise the Simd branch is empty and the loop would time
// nothing.
BENCHMARK(RayNearest<true>)->Name("RayNearest/SSE2")->Unit(benchmark::kMillisecond);
BENCHMARK(BoundingBox<true>)->Name("BoundingBox/SSE2")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
