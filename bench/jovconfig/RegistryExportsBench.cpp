// 1,000 mixed registry reads and writes through the exports of
// libjovconfig.so, on a registry store in a fresh temporary folder; and the
// settings traffic of a program start over a large settings file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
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

// A start's settings traffic, 56 reads and 2 writes through the exports, over
// a settings file that also holds range(1) sibling keys (range(0) == 0) or
// range(1) values of the settings key (range(0) == 1). Each iteration starts
// from a file the store has not read yet, as a new process does.
void BM_StartOverLargeSettings(benchmark::State& state) {
    UseTemporaryRegistry();
    const bool values = state.range(0) == 1;
    const int count = static_cast<int>(state.range(1));
    const std::filesystem::path file =
        std::filesystem::path(getenv("JOV_REGISTRY_DIR")) / "HKEY_CURRENT_USER.reg";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "JOVREG 1\nK SOFTWARE\nK SOFTWARE\\Pelvane_Zerin\n"
               "K SOFTWARE\\Pelvane_Zerin\\jovsetting\n";
        for (int i = 0; i < count; ++i) {
            if (values) {
                out << "V SOFTWARE\\Pelvane_Zerin\\jovsetting\t1\tSetting" << i << "\t0.05\n";
            } else {
                out << "K SOFTWARE\\Pelvane_Zerin\\Key" << i << "\n";
            }
        }
        out << "END\n";
    }
    jov_wchar buffer[256];
    jov_wchar name[16] = {u'S', u'e', u't', u't', u'i', u'n', u'g', u'7', 0};
    long long stamp = 1;
    for (auto _ : state) {
        // A new time stamp: the store sees a file it has not read.
        const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
        ++stamp;
        utimensat(AT_FDCWD, file.c_str(), times, 0);
        for (int i = 0; i < 56; ++i) {
            getSettingsRegistry(buffer, 256, name, u"");
            benchmark::DoNotOptimize(buffer[0]);
        }
        benchmark::DoNotOptimize(setSettingsRegistry(u"Consent", u"1"));
        benchmark::DoNotOptimize(setSettingsRegistry(u"LastStart", u"1"));
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(file) / 1024) + " KB");
}
BENCHMARK(BM_StartOverLargeSettings)
    ->ArgNames({"values", "count"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({0, 50000})
    ->Args({1, 50000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
