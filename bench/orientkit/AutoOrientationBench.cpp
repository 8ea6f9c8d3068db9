// One call of Auto_OrientationForQT on a sphere and on an irregular model
// (a sphere with a hashed radius), 10 k to 4 M triangles. Each run happens in
// a child process of its own, which reports the call's time and its peak
// memory: the resident-set high-water mark (getrusage ru_maxrss) minus the
// resident size just before the call (/proc/self/statm), so the mesh that
// the parent generated does not count. It runs beside the libraries, where
// the orientation library finds the hull library.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "IrregularMeshes.h"
#include "orientkit/Orientkit.h"
#include "testing/MeshFixtures.h"

namespace {

struct ChildReport {
    double seconds = -1;
    double peakMiB = -1;
};

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

ChildReport RunInChild(const std::vector<float>& soup) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = ResidentKiB();
        const double plate[3] = {128, 128, 200};
        const auto start = std::chrono::steady_clock::now();
        const float* m =
            Auto_OrientationForQT(soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(m);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        ChildReport r;
        r.seconds = std::chrono::duration<double>(end - start).count();
        r.peakMiB = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    ChildReport r;
    if (pid > 0) {
        if (read(fds[0], &r, sizeof r) != sizeof r) r = {};
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return r;
}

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
        const ChildReport r = RunInChild(soup);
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
