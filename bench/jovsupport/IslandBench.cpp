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
// --islands_table prints one line per case, for the closing note of a change.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AutoSupportHarness.h"
#include "testing/TempFolder.h"

namespace {

using namespace JovSupport::test;

bool g_table = false;

void Run(benchmark::State& state, const jov::testing::Soup& model, const PrinterCase& printer,
         bool lift, const std::string& name) {
    jov::testing::TempFolder folder("islandbench");
    AutoRun run;
    double best = 0, bestCpu = 0;
    for (auto _ : state) {
        run = RunAutomaticSupports(model, printer, lift, false, folder.Path());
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
    if (g_table)
        std::printf("| %s | %s | %s | %d | %d | %.3f | %zu | %zu | %zu | %.1f | %.0f | %.0f |\n",
                    name.c_str(), printer.name, lift ? "lift" : "no lift", islands.Count(),
                    islands.Count(0.1), islands.Largest(), run.found.size(), run.kept.size(),
                    run.records.size(), run.supportVolume, run.ms, run.cpuMs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--islands_table") == 0)
            g_table = true;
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
