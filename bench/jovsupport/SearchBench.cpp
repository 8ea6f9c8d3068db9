// The point search alone (FindNecessarySupportPointsNew) on the program's
// 30 mm sphere of 1 M triangles 5 mm over the plate, sliced once in memory:
// as the program's task gives it (reduced to half its facets by the mesh
// library, argument 1) or whole (0), on a team of the second argument's
// threads. Counters: points, and the low 32 bits of a digest of the points so
// that runs can be compared.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "SupportTestSupport.h"
#include "autopoints/SupportPointsList.h"
#include "jovmesh/JovMesh.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"

namespace {

using namespace JovSupport;

std::vector<std::uint8_t> SphereImage(bool reduced) {
    jov::testing::Soup sphere = jov::testing::SphereWithTriangles(15.0f, 1000000);
    sphere.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
    if (!reduced) return JovSupport::test::ImageOf(sphere);
    float* in = sphere.corners.data();
    unsigned inCount = static_cast<unsigned>(sphere.TriangleCount());
    float* out = nullptr;
    unsigned outCount = 0;
    int progress = 0;
    meshReduceFromData(0.5f, &in, &inCount, &out, &outCount, &progress);
    jov::testing::Soup half;
    half.corners.assign(out, out + 9 * static_cast<std::size_t>(outCount));
    freeVertexArray();
    return JovSupport::test::ImageOf(half);
}

// The sliced sphere, made once for each kind.
SupportPointsList& Sliced(bool reduced) {
    static std::map<bool, std::unique_ptr<SupportPointsList>> lists;
    std::unique_ptr<SupportPointsList>& list = lists[reduced];
    if (!list) {
        list = std::make_unique<SupportPointsList>();
        const std::u16string slicer =
            jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                              jov::platform::DynamicLibrary::FileName("layerslicer"))
                                 .string());
        list->SliceInMemory(SphereImage(reduced), slicer);
        list->thresholds = {40000, 30000, 30000, 25000};
    }
    return *list;
}

std::uint64_t Digest(const std::vector<PointRecord>& points) {
    std::uint64_t h = 1469598103934665603ull;
    for (const PointRecord& p : points)
        for (double v : p) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    return h;
}

void BM_MillionSearch(benchmark::State& state) {
    SupportPointsList& list = Sliced(state.range(0) != 0);
    const int previous = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(1)));
    std::vector<PointRecord> points;
    for (auto _ : state) list.FindNecessarySupportPointsNew(0.4, points);
    omp_set_num_threads(previous);
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["digest32"] = static_cast<double>(Digest(points) & 0xffffffffu);
}
BENCHMARK(BM_MillionSearch)
    ->ArgsProduct({{1, 0}, {8, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ReportAggregatesOnly(true);

}  // namespace
