// Timings of the mesh library at 1 M triangles. Import, repair and check go
// through the exported interface; the ordered reduction (reached through the exports
// only for coloured files) runs on the core directly, as does the support
// task's reduction through the indexed mesh, beside its exported call. The Scale series run
// every stage with 8 threads on spheres of 10 k to 4 M triangles and fit the
// growth in the triangle count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <omp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "MeshModel.h"
#include "ProcessFigures.h"
#include "ScanLike.h"
#include "jovmesh/JovMesh.h"
#include "testing/MeshFixtures.h"

namespace {

constexpr std::size_t kTriangles = 1000000;

const jov::testing::Soup& Sphere() {
    static const jov::testing::Soup sphere = jov::testing::Sphere(50, 1000, 501);
    return sphere;
}

std::filesystem::path TempFile(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("jovmesh-bench-" + std::to_string(getpid()) + "-" + name);
}

/// Writes the sphere once per run as a binary or an ASCII STL file.
const std::filesystem::path& StlFile(bool ascii) {
    static std::filesystem::path paths[2];
    std::filesystem::path& path = paths[ascii];
    if (!path.empty()) return path;
    path = TempFile(ascii ? "ascii.stl" : "binary.stl");
    const jov::testing::Soup& s = Sphere();
    if (ascii)
        jov::testing::WriteAsciiStl(path.string(), s);
    else
        jov::testing::WriteBinaryStl(path.string(), s);
    return path;
}

struct CleanUp {
    ~CleanUp() {
        std::error_code ec;
        std::filesystem::remove(TempFile("ascii.stl"), ec);
        std::filesystem::remove(TempFile("binary.stl"), ec);
        std::filesystem::remove(TempFile("scan.stl"), ec);
    }
} cleanUp;

/// The scan-like model of 1 M triangles as a binary STL file, written once.
const std::filesystem::path& ScanFile() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = TempFile("scan.stl");
        jov::testing::WriteBinaryStl(file.string(), jov::bench::ScanLike(50.0f, kTriangles));
        return file;
    }();
    return path;
}

// Import of the scan-like file, then its repair, as the program does on
// opening a model; CPU of all threads, the peak memory above the resident
// size before and the file's size.
void BM_ScanImportRepair(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    const bool repair = state.range(1) != 0;
    const std::string path = ScanFile().string();
    const double before = jov::bench::StatusMiB("VmRSS:");
    jov::bench::ResetPeakMemory();
    const double cpu = jov::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        float* soup = nullptr;
        unsigned count = 0;
        importFileStep(path.c_str(), &soup, &count);
        if (count == 0) state.SkipWithError("import failed");
        if (repair && count) {
            float* out = nullptr;
            unsigned outCount = 0;
            modelRepairFromData(&soup, &count, &out, &outCount, nullptr);
            benchmark::DoNotOptimize(out);
        }
        freeAllArray();
    }
    state.counters["process_cpu_s"] = benchmark::Counter(jov::bench::ProcessCpuSeconds() - cpu,
                                                         benchmark::Counter::kAvgIterations);
    state.counters["peak_mib"] = jov::bench::PeakMemoryMiB() - before;
    state.counters["file_mib"] = double(std::filesystem::file_size(path)) / (1 << 20);
}

// The peer's read with all its checks and fixes on the same file, as a
// child process: its wall, CPU and peak memory. Skipped where it is missing.
void BM_ScanPeerRepair(benchmark::State& state) {
    const char* peer = "/usr/bin/admesh";
    if (access(peer, X_OK) != 0) {
        state.SkipWithError("the peer (admesh) is not installed");
        return;
    }
    const std::string path = ScanFile().string();
    double cpu = 0, peak = 0;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>(peer), const_cast<char*>(path.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        if (posix_spawn(&child, peer, &actions, nullptr, argv, environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("the peer did not start");
            return;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        peak = std::max(peak, double(usage.ru_maxrss) / 1024);
    }
    state.counters["process_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["peak_mib"] = peak;
}

void ImportStl(benchmark::State& state, bool ascii) {
    const std::string path = StlFile(ascii).string();
    for (auto _ : state) {
        float* out = nullptr;
        unsigned count = 0;
        importFileStep(path.c_str(), &out, &count);
        benchmark::DoNotOptimize(out);
        freeAllArray();
        if (count != kTriangles) state.SkipWithError("import failed");
    }
}
void BM_ImportBinaryStl(benchmark::State& state) {
    ImportStl(state, false);
}
void BM_ImportAsciiStl(benchmark::State& state) {
    ImportStl(state, true);
}

void BM_Repair(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    jov::testing::Soup soup = Sphere();
    for (std::size_t t = 0; t < soup.TriangleCount(); t += 997)
        std::swap_ranges(&soup.corners[9 * t], &soup.corners[9 * t + 3], &soup.corners[9 * t + 3]);
    const double cpu = jov::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        float* in = soup.corners.data();
        unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
        float* out = nullptr;
        modelRepairFromData(&in, &inCount, &out, &count, nullptr);
        freeAllArray();
    }
    // CPU seconds of all threads per repair (the CPU column is this thread's).
    state.counters["process_cpu_s"] = benchmark::Counter(jov::bench::ProcessCpuSeconds() - cpu,
                                                         benchmark::Counter::kAvgIterations);
}

// Reading a binary STL file, building the mesh and checking it, as the
// preprocessor call does without a reduction.
void BM_Check(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    const std::string path = StlFile(false).string();
    const double cpu = jov::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        float* out = nullptr;
        unsigned count = 0;
        benchmark::DoNotOptimize(
            meshPreprocessorCtrlFromFile(path.c_str(), 0, -1.0f, &out, &count, nullptr));
        freeAllArray();
        if (count != kTriangles) state.SkipWithError("check failed");
    }
    state.counters["process_cpu_s"] = benchmark::Counter(jov::bench::ProcessCpuSeconds() - cpu,
                                                         benchmark::Counter::kAvgIterations);
}

// One random reduction to half the facets through the exported call; the
// facets it gives.
unsigned ReduceToHalf(jov::testing::Soup& soup) {
    float* in = soup.corners.data();
    unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
    float* out = nullptr;
    meshReduceFromData(0.5f, &in, &inCount, &out, &count, nullptr);
    freeAllArray();
    return count;
}

void BM_RandomReduce(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    jov::testing::Soup soup = Sphere();
    std::fflush(stdout);
    for (auto _ : state) benchmark::DoNotOptimize(ReduceToHalf(soup));
}

/// The support task's model: a 30 mm sphere of 1 M triangles, 5 mm over the
/// plate's middle.
const jov::testing::Soup& SupportSphere() {
    static const jov::testing::Soup sphere = [] {
        jov::testing::Soup s = jov::testing::SphereWithTriangles(15.0f, kTriangles);
        s.Transform(0, 0, 0, 100.0f, 60.0f, 20.0f);
        return s;
    }();
    return sphere;
}

// The support task's reduction to 501,000 facets through the exported call.
void BM_SupportReduce(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    jov::testing::Soup soup = SupportSphere();
    const double cpu = jov::bench::ProcessCpuSeconds();
    for (auto _ : state)
        if (ReduceToHalf(soup) != 501000) state.SkipWithError("unexpected facet count");
    state.counters["process_cpu_s"] = benchmark::Counter(jov::bench::ProcessCpuSeconds() - cpu,
                                                         benchmark::Counter::kAvgIterations);
}

// The same result through the indexed mesh: build, Reduce, export.
void BM_SupportReduceThroughMesh(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    const jov::testing::Soup& soup = SupportSphere();
    const double cpu = jov::bench::ProcessCpuSeconds();
    for (auto _ : state) {
        jovmesh::MeshModel mesh;
        mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
        mesh.Reduce(0.5f);
        std::vector<float> out;
        out.reserve(9 * mesh.liveFacetCount());
        for (const jovmesh::MeshFacet& f : mesh.facets)
            if (!f.deleted)
                for (int k = 0; k < 3; ++k) {
                    const jovmesh::MeshVertex& v = mesh.vertices[f.v[k]];
                    out.insert(out.end(), {v.x, v.y, v.z});
                }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["process_cpu_s"] = benchmark::Counter(jov::bench::ProcessCpuSeconds() - cpu,
                                                         benchmark::Counter::kAvgIterations);
}

void BM_OrderedReduce(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    const jov::testing::Soup& soup = Sphere();
    std::vector<float> colours(soup.corners.size(), 1.0f);
    for (std::size_t i = 0; i < colours.size(); i += 3) colours[i] = float(i % 255) / 255.0f;
    for (auto _ : state) {
        state.PauseTiming();
        jovmesh::MeshModel mesh;
        mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), colours.data(), nullptr,
                           nullptr);
        state.ResumeTiming();
        mesh.Reduce(0.5);
        benchmark::DoNotOptimize(mesh.facets.data());
    }
}

/// A sphere of about n triangles, generated once per size.
const jov::testing::Soup& SphereOf(std::size_t n) {
    static std::map<std::size_t, jov::testing::Soup> spheres;
    auto it = spheres.find(n);
    if (it == spheres.end())
        it = spheres.emplace(n, jov::testing::SphereWithTriangles(50, n)).first;
    return it->second;
}

/// The sphere of about n triangles as an STL file, written once per size.
std::string ScaleFile(std::size_t n, bool ascii) {
    const std::filesystem::path path =
        TempFile((std::to_string(n) + (ascii ? "-ascii.stl" : "-binary.stl")).c_str());
    if (!std::filesystem::exists(path)) {
        if (ascii)
            jov::testing::WriteAsciiStl(path.string(), SphereOf(n));
        else
            jov::testing::WriteBinaryStl(path.string(), SphereOf(n));
    }
    return path.string();
}

struct ScaleCleanUp {
    ~ScaleCleanUp() {
        std::error_code ec;
        for (std::size_t n : {10000, 100000, 1000000, 4000000})
            for (const char* kind : {"-ascii.stl", "-binary.stl"})
                std::filesystem::remove(TempFile((std::to_string(n) + kind).c_str()), ec);
    }
} scaleCleanUp;

// Every size runs its call twice untimed first: the 4 M runs make one timed
// iteration, and the first calls of a process pay the kernel's clearing of
// the fresh pages they touch (up to 1.2 s at 4 M on a freshly booted virtual
// machine), which later calls, and the many iterations of the smaller sizes,
// do not.
template <typename Call>
void TimeScaled(benchmark::State& state, Call call) {
    omp_set_num_threads(8);
    call(nullptr);
    call(nullptr);
    for (auto _ : state) call(&state);
    state.SetComplexityN(state.range(0));
}

void ScaleImport(benchmark::State& state, bool ascii) {
    const std::size_t n = std::size_t(state.range(0));
    const std::string path = ScaleFile(n, ascii);
    const std::size_t expected = SphereOf(n).TriangleCount();
    TimeScaled(state, [&](benchmark::State* timed) {
        float* out = nullptr;
        unsigned count = 0;
        importFileStep(path.c_str(), &out, &count);
        benchmark::DoNotOptimize(out);
        freeAllArray();
        if (timed && count != expected) timed->SkipWithError("import failed");
    });
}
void BM_ScaleImportBinary(benchmark::State& state) {
    ScaleImport(state, false);
}
void BM_ScaleImportAscii(benchmark::State& state) {
    ScaleImport(state, true);
}

void BM_ScaleRepair(benchmark::State& state) {
    jov::testing::Soup soup = SphereOf(std::size_t(state.range(0)));
    for (std::size_t t = 0; t < soup.TriangleCount(); t += 997)
        std::swap_ranges(&soup.corners[9 * t], &soup.corners[9 * t + 3], &soup.corners[9 * t + 3]);
    TimeScaled(state, [&](benchmark::State*) {
        float* in = soup.corners.data();
        unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
        float* out = nullptr;
        modelRepairFromData(&in, &inCount, &out, &count, nullptr);
        freeAllArray();
    });
}

void BM_ScaleRandomReduce(benchmark::State& state) {
    jov::testing::Soup soup = SphereOf(std::size_t(state.range(0)));
    TimeScaled(state, [&](benchmark::State*) { benchmark::DoNotOptimize(ReduceToHalf(soup)); });
}

void BM_ScaleOrderedReduce(benchmark::State& state) {
    const jov::testing::Soup& soup = SphereOf(std::size_t(state.range(0)));
    std::vector<float> colours(soup.corners.size(), 1.0f);
    for (std::size_t i = 0; i < colours.size(); i += 3) colours[i] = float(i % 255) / 255.0f;
    TimeScaled(state, [&](benchmark::State* timed) {
        if (timed) timed->PauseTiming();
        jovmesh::MeshModel mesh;
        mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), colours.data(), nullptr,
                           nullptr);
        if (timed) timed->ResumeTiming();
        mesh.Reduce(0.5);
        benchmark::DoNotOptimize(mesh.facets.data());
    });
}

void ScaleSizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t n : {10000, 100000, 1000000, 4000000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
}

}  // namespace

BENCHMARK(BM_ImportBinaryStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repair)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanImportRepair)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"threads", "repair"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ScanPeerRepair)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomReduce)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupportReduce)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupportReduceThroughMesh)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedReduce)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleImportBinary)->Apply(ScaleSizes);
BENCHMARK(BM_ScaleImportAscii)->Apply(ScaleSizes);
BENCHMARK(BM_ScaleRepair)->Apply(ScaleSizes);
BENCHMARK(BM_ScaleRandomReduce)->Apply(ScaleSizes);
BENCHMARK(BM_ScaleOrderedReduce)->Apply(ScaleSizes);
