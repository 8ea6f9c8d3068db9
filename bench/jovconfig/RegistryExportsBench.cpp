// 1,000 mixed registry reads and writes through the exports of
// libjovconfig.so, on a registry store in a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "jovconfig/JovConfig.h"

namespace {

void UseTemporaryRegistry() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jovconfig-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        setenv("JOV_REGISTRY_DIR", pattern.c_str(), 1);
        return pattern;
    }();
}

// Three reads per write, over 20 value names, as the program's settings use.
void BM_MixedRegistryReadsAndWrites(benchmark::State& state) {
    UseTemporaryRegistry();
    jov_wchar names[20][16];
    for (int i = 0; i < 20; ++i) {
        std::u16string name = u"Value" + std::u16string(1, char16_t(u'A' + i));
        name.copy(reinterpret_cast<char16_t*>(names[i]), name.size());
        names[i][name.size()] = 0;
        setSettingsRegistry(names[i], u"1.0");
    }
    jov_wchar buffer[256];
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const jov_wchar* name = names[i % 20];
            if (i % 4 == 0) {
                benchmark::DoNotOptimize(setSettingsRegistry(name, u"1.02"));
            } else if (i % 4 == 1) {
                getSettingsRegistry(buffer, 256, name, u"");
            } else if (i % 4 == 2) {
                getBaseRegistry(buffer, 256, name, u"none");
            } else {
                getCustomizedRegistry(buffer, 256, u"\\SOFTWARE\\Pelvane_Zerin", u"jovsetting",
                                      name, u"");
            }
            benchmark::DoNotOptimize(buffer[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MixedRegistryReadsAndWrites)->Unit(benchmark::kMillisecond);

}  // namespace
