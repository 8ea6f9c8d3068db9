// 100,000 power-row lookups by text key: through the export that
// jovformatting calls, and straight on a model's table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CatalogueNames.h"
#include "PowerTableBase.h"
#include "jovresinsettings/JovResinSettings.h"

namespace {

// Looks up the same eleven keys by two routes. One benchmark sets the printer by name and then
// passes strings on every call; the other turns the strings into indices before its timed loop and
// passes only integers and the height. Both cycle through the keys and add up the sizes they get
// back, so the results are used. Items are counted per lookup, which makes the two rates
// comparable.
constexpr int kLookups = 100000;

struct TextKey {
    std::string code;
    std::string resin;
    double heightMm;
};

/// The standard-quality combinations of the Zerin Ultrafine table.
std::vector<TextKey> UltrafineKeys() {
    return {
        {"E1", "L_PURPLE", 0.1},      {"E1", "L_CLEAR", 0.05},         {"E3", "L_BLACK", 0.025},
        {"F1", "L_CASTABLE", 0.05},   {"F2", "L_CASTABLE_F2", 0.025},  {"G2", "L_BIOMEDICAL", 0.1},
        {"E2", "L_GREY", 0.05},       {"D3", "L_RIGID", 0.1},          {"K1", "L_HIGH_TEMP", 0.025},
        {"MODEL", "L_TARSAWAX", 0.1}, {"SPLINT", "L_TARSASMILE", 0.05}};
}

void BM_PowerRowByStrExport(benchmark::State& state) {
    // The lookup call takes no printer argument, so the printer is set once here, outside the
    // timed loop.
    Set_printertype("VEMMO TARSA XS");
    const std::vector<TextKey> keys = UltrafineKeys();
    for (auto _ : state) {
        long long values = 0;
        for (int i = 0; i < kLookups; ++i) {
            // With 11 keys, 100,000 lookups make 9,090 full rounds and 10 more, so the last key is
            // read once less than the others.
            const TextKey& key = keys[static_cast<std::size_t>(i) % keys.size()];
            int count = 0;
            const int* row = GetPowerTable_By_Str(key.code.c_str(), key.resin.c_str(), key.heightMm,
                                                  0, 0, &count);
            benchmark::DoNotOptimize(row);
            values += count;
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PowerRowByStrExport)->Unit(benchmark::kMillisecond);

void BM_PowerTableFindRow(benchmark::State& state) {
    auto table = JovResin::CreatePowerTable(7);
    struct IndexKey {
        int code, resin;
        double heightMm;
    };
    std::vector<IndexKey> keys;
    for (const TextKey& key : UltrafineKeys()) {
        // A code or resin added to UltrafineKeys must exist in these name tables, because the
        // result of Find is dereferenced directly.
        keys.push_back({*JovResin::MaterialCodeNames().Find(key.code),
                        *JovResin::ResinKeyNames().Find(key.resin), key.heightMm});
    }
    for (auto _ : state) {
        long long values = 0;
        for (int i = 0; i < kLookups; ++i) {
            const IndexKey& key = keys[static_cast<std::size_t>(i) % keys.size()];
            values += static_cast<long long>(
                table->FindRow(key.code, key.resin, key.heightMm, 0, 0).size());
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PowerTableFindRow)->Unit(benchmark::kMillisecond);

}  // namespace
