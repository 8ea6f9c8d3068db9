// Timings of the mesh library at 1 M triangles. Import and repair go through
// the exported interface; the ordered reduction (reached through the exports
// only for coloured files) runs on the core directly.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "MeshModel.h"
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
    }
} cleanUp;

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
    for (auto _ : state) {
        float* in = soup.corners.data();
        unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
        float* out = nullptr;
        modelRepairFromData(&in, &inCount, &out, &count, nullptr);
        freeAllArray();
    }
}

void BM_RandomReduce(benchmark::State& state) {
    omp_set_num_threads(int(state.range(0)));
    jov::testing::Soup soup = Sphere();
    std::fflush(stdout);
    for (auto _ : state) {
        float* in = soup.corners.data();
        unsigned inCount = unsigned(soup.TriangleCount()), count = 0;
        float* out = nullptr;
        meshReduceFromData(0.5f, &in, &inCount, &out, &count, nullptr);
        freeAllArray();
    }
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

}  // namespace

BENCHMARK(BM_ImportBinaryStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAsciiStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repair)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomReduce)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedReduce)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
