// Times the stages of one orientation job on generated meshes. The hull
// library is loaded from the application folder (build/bin).
#include <benchmark/benchmark.h>

#include <map>

#include "ConvexHullWorker.h"
#include "HullLibrary.h"
#include "OrientationState.h"
#include "RandomSource.h"
#include "platform/Paths.h"
#include "testing/MeshFixtures.h"

namespace {

using namespace jov::orient;

// Builds each size once and keeps it for the life of the process, so benchmarks asking for the
// same count share one soup. References handed out stay valid as sizes are added, because std::map
// doesn't move its elements.
const jov::testing::Soup& Mesh(std::size_t triangles) {
    static std::map<std::size_t, jov::testing::Soup> cache;
    auto it = cache.find(triangles);
    if (it == cache.end()) {
        jov::testing::Soup soup = jov::testing::SphereWithTriangles(30, triangles);
        soup.Transform(0.3f, 0.2f, 0.1f, 0, 0, 0);
        it = cache.emplace(triangles, std::move(soup)).first;
    }
    return it->second;
}

// Each benchmark calls this before its first hull work, so a filtered run of just one still has
// the folder set.
void PointHullLibraryAtBinFolder() {
    // The benchmark lives in build/bench; the libraries in build/bin.
    HullLibrary::SetSearchFolderForTesting(jov::platform::ApplicationFolder().parent_path() /
                                           "bin");
}

const double kPlate[3] = {128, 128, 200};

void BM_HullAndNormals(benchmark::State& state) {
    PointHullLibraryAtBinFolder();
    const auto& soup = Mesh(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The second argument counts floats, not triangles: nine per triangle, so 10,000 triangles
        // pass as 90,000. Construction and destruction of the worker fall inside the measured
        // time.
        ConvexHullWorker worker(soup.corners.data(), static_cast<int>(soup.corners.size()));
        worker.RunHullAndNormals();
        benchmark::DoNotOptimize(worker.TriangleCount());
    }
}

void BM_GroupingAndOutlines(benchmark::State& state) {
    PointHullLibraryAtBinFolder();
    const auto& soup = Mesh(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // Grouping needs a finished hull, so a new worker gets one off the clock in every
        // iteration.
        state.PauseTiming();
        ConvexHullWorker worker(soup.corners.data(), static_cast<int>(soup.corners.size()));
        worker.RunHullAndNormals();
        state.ResumeTiming();
        // Every triangle is grouped first, then the tail is finished, and only then is the model
        // taken out.
        for (int t = 0; t < worker.TriangleCount(); ++t) worker.GroupTriangle(t);
        worker.FinishTail();
        OrientModel stage;
        worker.TakeHullModel(stage);
        benchmark::DoNotOptimize(stage.uniquePoints.cols());
    }
}

// Method choice (genetic search or principal axes) and the step search.
void BM_MethodAndStepSearch(benchmark::State& state) {
    PointHullLibraryAtBinFolder();
    // A fixed seed makes the random draws repeat, so times and step counts can be compared between
    // runs.
    RandomSource::SetSeedOverride(1u);
    const auto& soup = Mesh(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        OrientationState job;
        RunHullStage(job, soup.corners.data(), static_cast<int>(soup.corners.size()), kPlate);
        // The hull stage leaves grouping to its caller; it has to be done before FinishHullStage
        // fills job.work.
        for (int t = 0; t < job.hullStage->worker->TriangleCount(); ++t)
            job.hullStage->worker->GroupTriangle(t);
        FinishHullStage(*job.hullStage, job.work);
        state.ResumeTiming();
        ChooseMethod(job);
        if (!job.methodIsPca) {
            // The best genetic result has to be applied to the job before the step search starts.
            for (int g = 0; g < job.generationCount; ++g) job.genetic->Generation();
            ApplyGeneticResult(job, job.genetic->Best());
        }
        StartStepSearch(job);
        // Steps count from 1, and s ends as the number of SearchStep calls: true on the third call
        // leaves 3, and never true leaves kStepLimit, whose step has also run.
        int s = 1;
        while (!SearchStep(job, s) && s < kStepLimit) ++s;
        state.counters["points"] = static_cast<double>(job.work.points.cols());
        state.counters["steps"] = s;
    }
}

void BM_WholeJob(benchmark::State& state) {
    PointHullLibraryAtBinFolder();
    RandomSource::SetSeedOverride(1u);
    const auto& soup = Mesh(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        OrientationState job;
        BuildOrientationJob(job, soup.corners.data(), static_cast<int>(soup.corners.size()), kPlate,
                            "AutoOrientation", nullptr);
        int s = 1;
        while (!SearchStep(job, s) && s < kStepLimit) ++s;
        benchmark::DoNotOptimize(ApplyHalfTurns(job, 0));
    }
}

// Starts with an arrow because it continues the BENCHMARK expression. With one iteration, each
// figure is a single sample.
#define SIZES \
    ->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_HullAndNormals) SIZES;
BENCHMARK(BM_GroupingAndOutlines) SIZES;
BENCHMARK(BM_MethodAndStepSearch) SIZES;
BENCHMARK(BM_WholeJob) SIZES;

}  // namespace
