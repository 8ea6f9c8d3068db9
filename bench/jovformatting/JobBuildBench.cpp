// 1,000-layer jobs for the Arvo120 vR and the Arvo150 vR built through the
// exports as the program builds them (pool, recycled buffers, jovfile),
// by thread count, beside the JBIG floor: the T.85 encoder alone on the same
// layer images, one thread.
#include <benchmark/benchmark.h>

#include "ProcessFigures.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

#include "GenerateLayerBase.h"
#include "LayerFixtures.h"
#include "jovcompressor/JovCompressor.h"
#include "jovfile/JovFile.h"
#include "jovformatting/JovFormatting.h"
#include "testing/TempFolder.h"

using jov::bench::PeakMemoryMiB;
using jov::bench::ProcessCpuSeconds;
using jov::bench::ResetPeakMemory;

namespace {

constexpr int kLayers = 1000;
constexpr int kImages = 8;  // distinct layer images, one per buffer

struct Model {
    const char* name;
    int width, height, extraBytes;
    bool crops;
};
constexpr Model kArvo120{"Arvo120 vR", 1920, 1080, 0, false};
constexpr Model kArvo150{"Arvo150 vR", 3552, 3552, 2, true};

// Discs of growing radius: a part-sized cross-section, as a real layer has.
std::vector<std::vector<unsigned char>> Images(const Model& m) {
    std::vector<std::vector<unsigned char>> images;
    for (int i = 0; i < kImages; ++i) {
        images.push_back(
            JovFormatting::test::DiscLayer(m.width, m.height, m.height / 8 + i * m.height / 40));
    }
    return images;
}

std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The program draws each layer into a free buffer; here the buffers hold the
// fixture images already, layer i reads image i % 8, and the image indices
// still pace the layers exactly as the program's buffers do.
void BuildJob(benchmark::State& state, const Model& m) {
    const int threads = static_cast<int>(state.range(0));
    const std::vector<std::vector<unsigned char>> images = Images(m);
    jov::testing::TempFolder dir("jovformatting-bench");
    const std::string path = dir.File("job.vxn");
    ResetPeakMemory();
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        API_Initial(m.name, kLayers, 0, false, 0, 0, 0);
        API_SetFile(Wide(path).c_str());
        API_SetThreadNumber(threads);
        for (int i = 0; i < kLayers; ++i) {
            const int index = i < threads ? i : API_GetAvailableImageIndex(60000);
            const std::vector<unsigned char>& image = images[std::size_t(i % kImages)];
            API_GenerateLayerDataThread3(i, index, image.data(), int(image.size()), nullptr);
        }
        API_WaitAllThreads2(200000);
        if (API_GeneratePrintFile() != 0) state.SkipWithError("the job was not generated");
        API_Close();
    }
    state.counters["layers_per_s"] =
        benchmark::Counter(double(kLayers) * state.iterations(), benchmark::Counter::kIsRate);
    // CPU time per layer over all threads: what the layers cost whatever the
    // machine's load; wall time at n threads approaches it divided by n.
    state.counters["cpu_ms_per_layer"] =
        (ProcessCpuSeconds() - cpuBefore) * 1000 / (double(kLayers) * state.iterations());
    state.counters["peak_MiB"] = PeakMemoryMiB();
    state.counters["images_MiB"] = double(kImages) * double(images[0].size()) / (1 << 20);
}

// The JBIG floor: the same layer images, cropped and headed as the library
// does it, through the T.85 encoder alone on one thread.
void JbigFloor(benchmark::State& state, const Model& m) {
    std::vector<std::vector<unsigned char>> encoded;
    for (const std::vector<unsigned char>& pixels : Images(m)) {
        JovFormatting::LayerRaster raster;
        JovFormatting::LayerRowInfo info = JovFormatting::GenerateLayerBase::ScanLayerRows(
            pixels.data(), m.width, m.height, m.extraBytes, false, raster);
        if (!m.crops) {
            info.firstRow = 0;
            info.lastRow = m.height - 1;
        }
        std::size_t size = 0, header = 0;
        const unsigned char* image = JovFormatting::GenerateLayerBase::BuildLayerImage(
            raster, info.firstRow, info.lastRow, size, header);
        encoded.emplace_back(image, image + size);
    }
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        for (int i = 0; i < kLayers; ++i) {
            unsigned size = 0;
            unsigned char* out = encode_jbig85(encoded[std::size_t(i % kImages)].data(), &size);
            benchmark::DoNotOptimize(out);
            free_memory(out);
        }
    }
    state.counters["layers_per_s"] =
        benchmark::Counter(double(kLayers) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_layer"] =
        (ProcessCpuSeconds() - cpuBefore) * 1000 / (double(kLayers) * state.iterations());
}

void BM_JobArvo120vR(benchmark::State& state) {
    BuildJob(state, kArvo120);
}
void BM_JobArvo150vR(benchmark::State& state) {
    BuildJob(state, kArvo150);
}
void BM_JbigFloorArvo120vR(benchmark::State& state) {
    JbigFloor(state, kArvo120);
}
void BM_JbigFloorArvo150vR(benchmark::State& state) {
    JbigFloor(state, kArvo150);
}

// One whole job per thread count.
void JobThreadCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_JbigFloorArvo120vR)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JobArvo120vR)->Apply(JobThreadCounts);
BENCHMARK(BM_JbigFloorArvo150vR)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JobArvo150vR)->Apply(JobThreadCounts);
