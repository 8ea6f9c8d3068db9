// Unsupported islands left by automatic supports. Each model of the support
// fixtures (and a few plain shapes) gets an automatic run as the program makes
// it, on both printers, lifted and not, with the page's defaults (inner
// supports off); model and supports are cut into 0.05 mm layers of 0.05 mm
// pixels, and every lit region over nothing lit in the layer below counts as
// an island. Counters: islands (all, and over 0.1 mm²), the largest island,
// points found and kept, support records, the supports' volume and the run's
// time (point search and build, without meshing; the best of three runs, on
// the wall clock and in processor time).
//
// --islands_table prints one line per case, for the closing note of a change;
// --oriented turns every model first as the program's automatic orientation
// does for the printer (through orientkit, whose genetic search may turn a
// model differently from one run to the next); --islands_detail lists every
// island; --write_models=<folder> keeps each case's model as an STL file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AutoSupportHarness.h"
#include "orientkit/Orientkit.h"
#include "testing/TempFolder.h"

namespace {

using namespace JovSupport::test;

bool g_table = false;
bool g_oriented = false;
bool g_detail = false;
std::string g_writeModels;

// The model turned as the program's automatic orientation turns it: the
// library's steps on the soup about its centre, then only the rotation.
jov::testing::Soup Oriented(const jov::testing::Soup& model, const PrinterCase& printer) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i + 2 < model.corners.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], model.corners[i + a]);
            hi[a] = std::max(hi[a], model.corners[i + a]);
        }
    std::vector<float> soup = model.corners;
    for (std::size_t i = 0; i + 2 < soup.size(); i += 3)
        for (int a = 0; a < 3; ++a) soup[i + a] -= (lo[a] + hi[a]) / 2;
    const double plate[3] = {printer.plateWidth, printer.plateDepth,
                             printer.plateWidth > 120 ? 200.0 : 100.0};
    const int candidates = Auto_Orientation(soup.data(), static_cast<int>(soup.size()), plate);
    for (int i = 0; i < candidates; ++i) ConvexForNet(i);
    InitializeForNet();
    if (!IsPCA()) {
        const int generations = GATimes();
        for (int i = 0; i < generations; ++i) GAForNet(i);
        InitializeOfGAForNet();
    }
    MakeOrientationForNet();
    for (int step = 1; !OutSideTest(step) && step <= 18 * 18 * 18; ++step) {
    }
    const float* m = Orientation(0);
    jov::testing::Soup turned = model;
    for (std::size_t i = 0; m && i + 2 < soup.size(); i += 3)
        for (int a = 0; a < 3; ++a)
            turned.corners[i + a] =
                m[4 * a] * soup[i] + m[4 * a + 1] * soup[i + 1] + m[4 * a + 2] * soup[i + 2];
    Free();
    return turned;
}

void Run(benchmark::State& state, const jov::testing::Soup& model, const PrinterCase& printer,
         bool lift, const std::string& name) {
    jov::testing::TempFolder folder("islandbench");
    const jov::testing::Soup placed = g_oriented ? Oriented(model, printer) : model;
    if (!g_writeModels.empty()) {
        std::string file = g_writeModels + "/" + name + "-" + printer.name + ".stl";
        for (std::size_t i = g_writeModels.size() + 1; i < file.size(); ++i)
            if (file[i] == ' ') file[i] = '_';
        jov::testing::WriteBinaryStl(file, placed);
    }
    AutoRun run;
    double best = 0, bestCpu = 0;
    for (auto _ : state) {
        run = RunAutomaticSupports(placed, printer, lift, false, folder.Path());
        if (best == 0 || run.ms < best) best = run.ms;
        if (bestCpu == 0 || run.cpuMs < bestCpu) bestCpu = run.cpuMs;
    }
    run.ms = best;
    run.cpuMs = bestCpu;
    const jov::testing::IslandReport islands = IslandsOf(run);
    state.counters["islands"] = islands.Count();
    state.counters["islands_0.1"] = islands.Count(0.1);
    state.counters["largest_mm2"] = islands.Largest();
    state.counters["found"] = static_cast<double>(run.found.size());
    state.counters["kept"] = static_cast<double>(run.kept.size());
    state.counters["records"] = static_cast<double>(run.records.size());
    state.counters["volume_mm3"] = run.supportVolume;
    state.counters["run_ms"] = run.ms;
    state.counters["cpu_ms"] = run.cpuMs;
    if (g_detail)
        for (const jov::testing::Island& i : islands.islands)
            std::printf("%s %s %s: island of %.4f mm2 at (%.3f, %.3f, %.3f)\n", name.c_str(),
                        printer.name, lift ? "lift" : "no lift", i.area, i.x, i.y, i.z);
    if (g_table)
        std::printf("| %s%s | %s | %s | %d | %d | %.3f | %zu | %zu | %zu | %.1f | %.0f | %.0f |\n",
                    name.c_str(), g_oriented ? " (oriented)" : "", printer.name,
                    lift ? "lift" : "no lift", islands.Count(), islands.Count(0.1),
                    islands.Largest(), run.found.size(), run.kept.size(), run.records.size(),
                    run.supportVolume, run.ms, run.cpuMs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--islands_table") == 0)
            g_table = true;
        else if (std::strcmp(argv[i], "--oriented") == 0)
            g_oriented = true;
        else if (std::strcmp(argv[i], "--islands_detail") == 0)
            g_detail = true;
        else if (std::strncmp(argv[i], "--write_models=", 15) == 0)
            g_writeModels = argv[i] + 15;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    static const std::vector<jov::testing::NamedSoup> models = IslandModels();
    for (const jov::testing::NamedSoup& m : models) {
        for (const PrinterCase* printer : {&kZerin10A, &kArvo120}) {
            for (bool lift : {true, false}) {
                const std::string name = m.name;
                std::string id =
                    "BM_Islands/" + name + "/" + printer->name + (lift ? "/lift" : "/flat");
                for (char& c : id)
                    if (c == ' ') c = '_';
                benchmark::RegisterBenchmark(id.c_str(),
                                             [&m, printer, lift, name](benchmark::State& s) {
                                                 Run(s, m.soup, *printer, lift, name);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(3);
            }
        }
    }
    benchmark::Initialize(&count, args.data());
    if (g_table)
        std::printf(
            "| model | printer | lift | islands | over 0.1 mm² | largest mm² | found | kept | "
            "records | volume mm³ | ms | cpu ms "
            "|\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
