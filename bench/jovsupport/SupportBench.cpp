// Cylinder supports for 2,000 points under a 100 mm sphere of about 200 k
// triangles lifted 5 mm off the plate (their records, and the records' mesh
// images one at a time or together), and the automatic point run on the
// same model through our slicer. Counters: records, points, layers, ms per
// layer and the peak resident memory of the process. The whole generation
// on a 1 M-triangle sphere and a bunny-like model of 1 M triangles; the
// model hand-over and the records on the automatic run's reduced sphere.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "SupportTestSupport.h"
#include "autopoints/SupportPointsList.h"
#include "core/SupInterface.h"
#include "core/SupportMeshsCylinder.h"
#include "platform/DebugOutput.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/ThreadsByLoad.h"
#include "platform/WideChar.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

using namespace JovSupport;

constexpr float kRadius = 50.0f;
constexpr float kCentreX = 100.0f, kCentreY = 60.0f, kCentreZ = 55.0f;

const std::vector<std::uint8_t>& ModelImage() {
    static const std::vector<std::uint8_t> image = [] {
        jov::testing::Soup soup = jov::testing::SphereWithTriangles(kRadius, 200000);
        soup.Transform(0, 0, 0, kCentreX, kCentreY, kCentreZ);
        return JovSupport::test::ImageOf(soup);
    }();
    return image;
}

// Points on the downward-facing part of the sphere, spread by a golden spiral.
std::vector<SupportSymbolPtr> Points(int count) {
    std::vector<SupportSymbolPtr> points;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < count; ++i) {
        const double t = (i + 0.5) / count;
        const double polar = M_PI * (0.62 + 0.36 * t);  // 112 to 176 degrees from the top
        const double azimuth = golden * i;
        const double r = (kRadius - 0.01) * std::sin(polar);
        const RHVector3 p(kCentreX + r * std::cos(azimuth), kCentreY + r * std::sin(azimuth),
                          kCentreZ + (kRadius - 0.01) * std::cos(polar));
        points.push_back(std::make_shared<SupportPoint>(p, RHVector3(0, 0, -1), 0.4));
    }
    return points;
}

// Processor seconds of all the process's threads.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CylinderSupports(benchmark::State& state) {
    const auto& image = ModelImage();
    const int points = static_cast<int>(state.range(0));
    std::size_t records = 0, triangles = 0;
    double generateMs = 0, meshMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto generator =
            std::make_unique<SupportMeshsCylinder>(1, 0, 0.0f, 0, 0, 0, 200.0f, 120.0f);
        StlImageToTopoModel(image.data(), image.size(), generator->model);
        generator->Symbols = Points(points);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        generator->Generate2();
        const auto generated = std::chrono::steady_clock::now();
        triangles = 0;
        for (const SupportDataPtr& r : generator->_items2) {
            generator->GenMesh(r);
            triangles += r->mesh.triangles.size();
        }
        const auto meshed = std::chrono::steady_clock::now();
        generateMs += std::chrono::duration<double, std::milli>(generated - start).count();
        meshMs += std::chrono::duration<double, std::milli>(meshed - generated).count();
        records = generator->_items2.size();
        state.PauseTiming();
        generator.reset();
        state.ResumeTiming();
    }
    // Means over the iterations.
    state.counters["generate_ms"] = generateMs / static_cast<double>(state.iterations());
    state.counters["mesh_ms"] = meshMs / static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    state.counters["support_triangles"] = static_cast<double>(triangles);
    state.counters["model_triangles"] =
        static_cast<double>(jov::testing::SphereWithTriangles(kRadius, 200000).TriangleCount());
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_CylinderSupports)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_AutomaticPoints(benchmark::State& state) {
    const auto& image = ModelImage();
    const std::u16string slicer =
        jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                          jov::platform::DynamicLibrary::FileName("layerslicer"))
                             .string());
    jov::testing::TempFolder folder("supbench");
    std::size_t points = 0;
    // The run logs its slicing and search times; keep the last of each.
    long sliceMs = 0, searchMs = 0;
    jov::platform::SetDebugCapture([&](const std::string& line) {
        long ms = 0;
        if (std::sscanf(line.c_str(),
                        "[QMT]JovSupport::SupportPointsList::GenerateAuto===> Slice Time: %ld",
                        &ms) == 1)
            sliceMs = ms;
        const std::size_t at = line.find("FindNecessarySupportPointsNew time: ");
        if (at != std::string::npos) searchMs = std::atol(line.c_str() + at + 36);
    });
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SupportPointsList list;
        const auto found = list.GenerateAuto(u"MED", 0.3, {40000, 50000, 30000, 25000}, image,
                                             jov::Utf8ToUtf16(folder.Path()), slicer, u"", nullptr);
        points = found.size();
        totalMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
    }
    jov::platform::SetDebugCapture({});
    const double layers = std::ceil((kCentreZ + kRadius) / 0.1);
    state.counters["points"] = static_cast<double>(points);
    state.counters["layers"] = layers;
    state.counters["ms_per_layer"] = totalMs / layers;
    state.counters["slice_ms"] = static_cast<double>(sliceMs);
    state.counters["search_ms"] = static_cast<double>(searchMs);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_AutomaticPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The whole automatic generation as the program's task calls it on a model
// image: the model handed over, the automatic points (slicing included), the
// records. Milliseconds of each phase, the counts and the process's CPU
// seconds over the run.
void Generation(benchmark::State& state, const std::vector<std::uint8_t>& image) {
    const std::u16string slicer =
        jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                          jov::platform::DynamicLibrary::FileName("layerslicer"))
                             .string());
    jov::testing::TempFolder work("supbench");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int thresholds[4] = {30000, 22000, 22000, 15000};
    double modelMs = 0, pointsMs = 0, recordsMs = 0, cpu = 0;
    double modelCpu = 0, pointsCpu = 0, recordsCpu = 0;
    unsigned records = 0;
    int points = 0;
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
            .count();
    };
    for (auto _ : state) {
        const double cpuStart = CpuSeconds();
        auto t = std::chrono::steady_clock::now();
        JovSupport::SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 200.0f, 120.0f);
        JovSupport::SUP_SetModelAndTrans(image.data(), identity);
        modelMs = since(t);
        modelCpu = CpuSeconds() - cpuStart;
        t = std::chrono::steady_clock::now();
        JovSupport::SUP_AddSupportPointAuto(u"MED", 0.2, thresholds,
                                            jov::Utf8ToUtf16(work.Path()).c_str(), slicer.c_str(),
                                            u"", nullptr);
        pointsMs = since(t);
        pointsCpu = CpuSeconds() - cpuStart - modelCpu;
        t = std::chrono::steady_clock::now();
        JovSupport::SUP_GenSupportDataWOMesh(&records);
        points = JovSupport::SUP_GetSupportPointsCount();
        JovSupport::SUP_Release();
        recordsMs = since(t);
        cpu = CpuSeconds() - cpuStart;
        recordsCpu = cpu - modelCpu - pointsCpu;
    }
    state.counters["model_ms"] = modelMs;
    state.counters["points_ms"] = pointsMs;
    state.counters["records_ms"] = recordsMs;
    state.counters["cpu_s"] = cpu;
    state.counters["model_cpu_s"] = modelCpu;
    state.counters["points_cpu_s"] = pointsCpu;
    state.counters["records_cpu_s"] = recordsCpu;
    state.counters["records"] = records;
    state.counters["points"] = points;
}

// A 30 mm sphere of 1 M triangles 5 mm over the plate.
void BM_MillionGeneration(benchmark::State& state) {
    static const std::vector<std::uint8_t> image = [] {
        jov::testing::Soup soup = jov::testing::SphereWithTriangles(15.0f, 1000000);
        soup.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
        return JovSupport::test::ImageOf(soup);
    }();
    Generation(state, image);
}
BENCHMARK(BM_MillionGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The model hand-over and the support construction of the automatic run on
// its reduced model: a 30 mm sphere of 500 k triangles 20 mm over the plate
// and 60 points under it, with the teams the interface takes (model_ms:
// SUP_SetModelAndTrans and the points, which wait for the model's welding;
// records_ms: SUP_GenSupportDataWOMesh).
void BM_ModelAndRecords(benchmark::State& state) {
    static const std::vector<std::uint8_t> image = [] {
        jov::testing::Soup soup = jov::testing::SphereWithTriangles(15.0f, 500000);
        soup.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
        return JovSupport::test::ImageOf(soup);
    }();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double modelMs = 0, recordsMs = 0;
    unsigned records = 0;
    const auto since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t)
            .count();
    };
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        JovSupport::SUP_Create(1, 0, 0, 0.6f, 1, 0, 0, 200.0f, 120.0f);
        JovSupport::SUP_SetModelAndTrans(image.data(), identity);
        const double golden = M_PI * (3.0 - std::sqrt(5.0));
        for (int i = 0; i < 60; ++i) {
            const double polar = M_PI * (0.62 + 0.36 * (i + 0.5) / 60.0);
            const double r = 14.99 * std::sin(polar);
            const double p[3] = {100.0 + r * std::cos(golden * i), 60.0 + r * std::sin(golden * i),
                                 20.0 + 14.99 * std::cos(polar)};
            const double down[3] = {0, 0, -1};
            JovSupport::SUP_AddSupportPointManual(p, down, 0.2);
        }
        modelMs += since(t);
        t = std::chrono::steady_clock::now();
        JovSupport::SUP_GenSupportDataWOMesh(&records);
        recordsMs += since(t);
        JovSupport::SUP_Release();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["model_ms"] = modelMs / n;
    state.counters["records_ms"] = recordsMs / n;
    state.counters["records"] = records;
}
BENCHMARK(BM_ModelAndRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// The slicing of the automatic run alone (SliceInMemory: the slicer in
// memory and the slice records) on a 30 mm sphere 5 mm over the plate, of
// the reduced run's 501 k triangles (Arg 501000) or the whole million.
void BM_SliceInMemory(benchmark::State& state) {
    const auto triangles = static_cast<std::size_t>(state.range(0));
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(15.0f, triangles);
    soup.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
    const std::vector<std::uint8_t> image = JovSupport::test::ImageOf(soup);
    const std::u16string slicer =
        jov::Utf8ToUtf16((jov::platform::ApplicationFolder() /
                          jov::platform::DynamicLibrary::FileName("layerslicer"))
                             .string());
    std::size_t layers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<SupportPointsList>();
        state.ResumeTiming();
        // As the run does it: parallel regions take the threads the load leaves.
        const jov::platform::ThreadsByLoad threads;
        if (list->SliceInMemory(image, slicer) != SupportPointsList::SliceRoute::kSliced)
            state.SkipWithError("not sliced");
        layers = list->polygonLayers.layers.size();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["facets"] = static_cast<double>(soup.TriangleCount());
}
BENCHMARK(BM_SliceInMemory)
    ->Arg(501000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(7);

// A bunny-like model of 1 M triangles, 40 mm tall, 3 mm over the plate: its
// feet and ears make layers of several regions.
void BM_BunnyGeneration(benchmark::State& state) {
    static const std::vector<std::uint8_t> image = [] {
        jov::testing::Soup soup = jov::testing::Bunny(10.0f, 1000, 500);
        float lowest = 0;
        for (std::size_t i = 2; i < soup.corners.size(); i += 3)
            lowest = std::min(lowest, soup.corners[i]);
        soup.Transform(0, 0, 0, 100.0f, 60.0f, 3.0f - lowest);
        return JovSupport::test::ImageOf(soup);
    }();
    Generation(state, image);
}
BENCHMARK(BM_BunnyGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The mesh images of the records of 2,000 cylinder supports: one request
// after another (threads 0), or made together on a team of that many
// threads. Wall and process CPU milliseconds.
void BM_RecordImages(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const auto& image = ModelImage();
    std::size_t records = 0;
    double cpuMs = 0;
    const int previous = omp_get_max_threads();
    omp_set_num_threads(std::max(threads, 1));
    for (auto _ : state) {
        state.PauseTiming();
        auto generator =
            std::make_unique<SupportMeshsCylinder>(1, 0, 0.0f, 0, 0, 0, 200.0f, 120.0f);
        StlImageToTopoModel(image.data(), image.size(), generator->model);
        generator->Symbols = Points(2000);
        generator->Generate2();
        records = generator->_items2.size();
        state.ResumeTiming();
        const double cpu = CpuSeconds();
        if (threads == 0) {
            for (std::size_t i = 0; i < records; ++i)
                benchmark::DoNotOptimize(generator->MeshImage(i).data());
        } else {
            generator->MakeMeshImages(0, records);
        }
        cpuMs += 1000.0 * (CpuSeconds() - cpu);
        state.PauseTiming();
        generator.reset();
        state.ResumeTiming();
    }
    omp_set_num_threads(previous);
    state.counters["records"] = static_cast<double>(records);
    state.counters["cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RecordImages)
    ->Arg(0)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
