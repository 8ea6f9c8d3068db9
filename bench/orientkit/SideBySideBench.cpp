// Side by side in one run, for ratios on a shared machine: one
// Auto_OrientationForQT call on the 1 M-triangle sphere and on the noisy 1 M
// model at 1 and 8 threads, the hull alone (ours and Qhull's through the
// hull library's core) and the qconvex program on the same points. Each run
// happens in a child process of its own, which reports the time, the peak
// memory (ChildRun.h; for qconvex read while it runs) and the CPU time
// (cpu_s); the one-minute load average before each run is a counter.
// qconvex's own figure for the hull after reading its input is the counter
// qhull_s. It runs beside the libraries, where the orientation library finds
// the hull library.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "ConvexHull.h"
#include "IrregularMeshes.h"
#include "orientkit/Orientkit.h"
#include "testing/MeshFixtures.h"

namespace {

const std::vector<float>& Model(bool noisy) {
    static std::map<bool, jov::testing::Soup> cache;
    auto it = cache.find(noisy);
    if (it == cache.end()) {
        jov::testing::Soup soup;
        if (noisy) {
            soup = jov::orient::test::NoisySphere(30, 1'000'000);
        } else {
            soup = jov::testing::SphereWithTriangles(30, 1'000'000);
            soup.Transform(0.3f, 0.2f, 0.1f, 0, 0, 0);
        }
        it = cache.emplace(noisy, std::move(soup)).first;
    }
    return it->second.corners;
}

double Load() {
    double load[1] = {-1};
    getloadavg(load, 1);
    return load[0];
}

void Report(benchmark::State& state, const jov::bench::ChildReport& r) {
    state.SetIterationTime(r.seconds);
    state.counters["peak_MiB"] = r.peakMiB;
    state.counters["cpu_s"] = r.cpuSeconds;
}

void BM_Orientation(benchmark::State& state, bool noisy) {
    const std::vector<float>& soup = Model(noisy);
    const int threads = static_cast<int>(state.range(0));
    setenv("JOV_ORIENTKIT_SEED", "1", 1);
    for (auto _ : state) {
        state.counters["load1"] = Load();
        const jov::bench::ChildReport r = jov::bench::RunInChild([&soup, threads] {
            omp_set_num_threads(threads);
            const double plate[3] = {128, 128, 200};
            benchmark::DoNotOptimize(Auto_OrientationForQT(
                soup.data(), static_cast<int>(soup.size()), plate, 0, nullptr));
        });
        if (r.seconds < 0) return state.SkipWithError("the child process failed");
        Report(state, r);
    }
}
void BM_OrientationSphere(benchmark::State& state) {
    BM_Orientation(state, false);
}
void BM_OrientationNoisySphere(benchmark::State& state) {
    BM_Orientation(state, true);
}

void BM_Hull(benchmark::State& state, bool noisy, jov::hull::HullEngine engine) {
    const std::vector<float>& soup = Model(noisy);
    const std::vector<double> points(soup.begin(), soup.end());
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.counters["load1"] = Load();
        const jov::bench::ChildReport r = jov::bench::RunInChild([&points, threads, engine] {
            omp_set_num_threads(threads);
            std::vector<double> out;
            jov::hull::ComputeConvexHull(points.data(), points.size() / 3, out, engine);
            benchmark::DoNotOptimize(out.data());
        });
        if (r.seconds < 0) return state.SkipWithError("the child process failed");
        Report(state, r);
    }
}
void BM_HullOwnSphere(benchmark::State& state) {
    BM_Hull(state, false, jov::hull::HullEngine::Own);
}
void BM_HullQhullSphere(benchmark::State& state) {
    BM_Hull(state, false, jov::hull::HullEngine::Qhull);
}
void BM_HullOwnNoisySphere(benchmark::State& state) {
    BM_Hull(state, true, jov::hull::HullEngine::Own);
}

// The peak resident size (VmHWM) of process pid once it runs program, else -1.
double ProgramPeakKiB(pid_t pid, const char* program) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    bool named = false;
    double peak = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Name:", 5) == 0) {
            char name[64] = "";
            named = std::sscanf(line + 5, "%63s", name) == 1 && std::strcmp(name, program) == 0;
        } else if (named && std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::atof(line + 6);
        }
    }
    std::fclose(f);
    return peak;
}

// qconvex on every corner of the soup, written with all digits; its peak
// memory is read from the kernel every 2 ms while it runs.
void BM_Qconvex(benchmark::State& state, bool noisy) {
    const char* program = "/usr/bin/qconvex";
    if (access(program, X_OK) != 0) return state.SkipWithError("no qconvex (package qhull-bin)");
    const std::vector<float>& soup = Model(noisy);
    const auto input = std::filesystem::temp_directory_path() /
                       ("jov-qconvex-" + std::to_string(getpid()) + ".txt");
    const auto output = input.string() + ".out";
    if (FILE* f = std::fopen(input.c_str(), "w")) {
        std::fprintf(f, "3\n%zu\n", soup.size() / 3);
        for (std::size_t i = 0; i + 2 < soup.size(); i += 3)
            std::fprintf(f, "%.17g %.17g %.17g\n", double(soup[i]), double(soup[i + 1]),
                         double(soup[i + 2]));
        std::fclose(f);
    }
    for (auto _ : state) {
        state.counters["load1"] = Load();
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen(output.c_str(), "w", stdout) ||
                !std::freopen(output.c_str(), "a", stderr))
                _exit(127);
            execl(program, program, "Qt", "s", "Ts", "TI", input.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // The child's own peak after exec: its rusage would count the
        // benchmark's pages it held before.
        double peakKiB = -1;
        while (pid > 0 && wait4(pid, &status, WNOHANG, &usage) == 0) {
            peakKiB = std::max(peakKiB, ProgramPeakKiB(pid, "qconvex"));
            usleep(2000);
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return state.SkipWithError("qconvex failed");
        state.SetIterationTime(wall);
        double hull = -1;
        if (FILE* f = std::fopen(output.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, f))
                if (const char* p = std::strstr(line, "CPU seconds to compute hull (after input):"))
                    hull = std::atof(p + std::strlen("CPU seconds to compute hull (after input):"));
            std::fclose(f);
        }
        state.counters["qhull_s"] = hull;
        state.counters["cpu_s"] = jov::bench::CpuSeconds(usage);
        state.counters["peak_MiB"] = peakKiB / 1024.0;
    }
    std::filesystem::remove(input);
    std::filesystem::remove(output);
}
void BM_QconvexSphere(benchmark::State& state) {
    BM_Qconvex(state, false);
}
void BM_QconvexNoisySphere(benchmark::State& state) {
    BM_Qconvex(state, true);
}

#define ONCE ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_QconvexSphere) ONCE;
BENCHMARK(BM_OrientationSphere)->Arg(8)->Arg(1) ONCE;
BENCHMARK(BM_HullOwnSphere)->Arg(8)->Arg(1) ONCE;
BENCHMARK(BM_HullQhullSphere)->Arg(1) ONCE;
BENCHMARK(BM_QconvexNoisySphere) ONCE;
BENCHMARK(BM_OrientationNoisySphere)->Arg(8)->Arg(1) ONCE;
BENCHMARK(BM_HullOwnNoisySphere)->Arg(8)->Arg(1) ONCE;

}  // namespace
