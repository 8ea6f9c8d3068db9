// The support base with its easy-release tabs under 2,000 support feet spread
// over a 150 mm plate: one base under all feet (plates over 149 mm), and the
// clustered bases of a 149 mm plate. Counters: cells, cuboids and tabs.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "base/SupportMeshsBed.h"
#include "platform/DebugOutput.h"

namespace {

using namespace JovSupport;

// Feet spread at random over a 120 mm square in the middle, with room for tabs.
std::vector<SupportDataPtr> Feet(std::size_t n) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> place(15.0f, 135.0f);
    std::vector<SupportDataPtr> feet;
    for (std::size_t i = 0; i < n; ++i) {
        auto r = std::make_shared<SupportData>();
        r->type = 17;
        r->position = {place(random), place(random), 0.0f};
        feet.push_back(r);
    }
    return feet;
}

void BaseAndTabs(benchmark::State& state) {
    jov::platform::SetDebugCapture([](const std::string&) {});  // keep the log lines quiet
    const float plate = static_cast<float>(state.range(0));
    const std::vector<SupportDataPtr> feet = Feet(2000);
    std::size_t counts[3] = {0, 0, 0};
    for (auto _ : state) {
        SupportMeshsBed bed(plate, plate, 1.2f, true);
        bed.inputRecords = feet;
        bed.modelBox = {15.0, 15.0, 0.0, 135.0, 135.0, 30.0};
        bed.BuildBed();
        counts[0] = counts[1] = counts[2] = 0;
        for (const SupportDataPtr& r : bed._items2) {
            if (r->type == 15) ++counts[0];
            if (r->type == 16) ++counts[1];
            if (r->type == 18) ++counts[2];
        }
        benchmark::DoNotOptimize(bed._items2.data());
    }
    state.counters["cells"] = static_cast<double>(counts[0]);
    state.counters["cuboids"] = static_cast<double>(counts[1]);
    state.counters["tabs"] = static_cast<double>(counts[2]);
    jov::platform::SetDebugCapture({});
}

}  // namespace

BENCHMARK(BaseAndTabs)->Arg(150)->Arg(149)->Unit(benchmark::kMillisecond)->Iterations(3);
