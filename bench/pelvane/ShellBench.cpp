#include <QDateTime>
#include <QLibrary>
#include <QString>

#include <benchmark/benchmark.h>

#include "Common/JovConfigWrapper.h"
#include "Common/LogMessageHandler.h"
#include "testing/TempFolder.h"

namespace {

const QString kConfigLibrary = QStringLiteral(JOV_BENCH_BIN_DIR "/libjovconfig.so");

// Whole log lines through the handler: format, open, append, close, with
// every thread writing to the same daily file.
void BM_LogLines(benchmark::State& state) {
    static jov::testing::TempFolder* folder = nullptr;
    if (state.thread_index() == 0) {
        folder = new jov::testing::TempFolder("pelvane-bench-log");
        LogSettings::SetFolder(QString::fromStdString(folder->Path()));
    }
    const QMessageLogContext context("ShellBench.cpp", 17, "void BM_LogLines(benchmark::State&)",
                                     "default");
    const QString message = QStringLiteral("Printer status 0, layer 120 of 480, 25 %");
    for (auto _ : state) {
        LogMessageHandler(QtInfoMsg, context, message);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        LogSettings::SetFolder(QString());
        delete folder;
        folder = nullptr;
    }
}
BENCHMARK(BM_LogLines)->Threads(1)->Threads(8)->UseRealTime();

// A binding method: the export is looked up by name on every call.
void BM_BindingCall(benchmark::State& state) {
    static JovConfigWrapper binding;
    binding.EnsureLoaded(kConfigLibrary);
    const QString name = QStringLiteral("Arvo120 vR");
    for (auto _ : state) {
        benchmark::DoNotOptimize(binding.toPrinterType(name));
    }
}
BENCHMARK(BM_BindingCall);

// The same export called through an address resolved once.
void BM_DirectCall(benchmark::State& state) {
    static QLibrary library(kConfigLibrary);
    library.load();
    auto toPrinterType = reinterpret_cast<int (*)(const char*)>(library.resolve("toPrinterType"));
    const QString name = QStringLiteral("Arvo120 vR");
    for (auto _ : state) {
        benchmark::DoNotOptimize(toPrinterType(name.toUtf8().constData()));
    }
}
BENCHMARK(BM_DirectCall);

// Only the name lookup the binding adds to each call.
void BM_ResolveOnly(benchmark::State& state) {
    static JovConfigWrapper binding;
    binding.EnsureLoaded(kConfigLibrary);
    for (auto _ : state) {
        benchmark::DoNotOptimize(binding.ResolveAddress("toPrinterType"));
    }
}
BENCHMARK(BM_ResolveOnly);

}  // namespace
