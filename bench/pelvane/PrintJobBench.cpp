// The whole print job of a 1 M-triangle sphere of 60 mm at 0.05 mm layers
// through the program's pipeline (project save, slicing, parsing, drawing,
// encoding and writing), on the Arvo120 vR (1920 x 1080) and on a
// 3024 x 3024 printer (Zerin 1.0A, standard quality), with 1, 2, 4 and 8
// writer threads. Counters: the seconds of each phase as the pipeline
// reports them (save, slice, format = parse + draw + encode + write) and the
// peak resident memory of the run; BM_JbigAlone times the JBIG encoding of
// the same layers alone on one thread, the measure of the goal at 8 threads.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "Common/PathHelper.h"
#include "Common/StartupObjects.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshUploader.h"
#include "Jovvxn/DefaultResinData.h"
#include "Jovvxn/VexanFileWrapper.h"
#include "Setting/ComponentVersions.h"
#include "Setting/PrinterSetting.h"
#include "jovcompressor/JovCompressor.h"
#include "platform/Export.h"
#include "platform/HostVersion.h"

JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

namespace {

// A UV sphere of radius r standing on the plate: rings x segments x 2 triangles.
QVector<float> Sphere(float r, int rings, int segments) {
    QVector<float> soup;
    soup.reserve(rings * segments * 18);
    const auto at = [&](int i, int j, float out[3]) {
        const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
        out[0] = float(r * std::sin(theta) * std::cos(phi));
        out[1] = float(r * std::sin(theta) * std::sin(phi));
        out[2] = float(r - r * std::cos(theta));
    };
    float a[3], b[3], c[3], d[3];
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
            for (const float* p : {a, b, c, a, c, d}) soup << p[0] << p[1] << p[2];
        }
    }
    return soup;
}

long PeakResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    if (status) std::fclose(status);
    return kib;
}

void ResetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A calibration file of scale 1 for the Arvo120 vR, chosen in the settings.
void ProvideDcf() {
    QByteArray dcf("DCF1");
    dcf += "a\nb\nc\nAA:BB:CC\ne\n";
    for (int v : {10000, 10000, 10000, 0, 0, 0}) dcf += char(v >> 8), dcf += char(v & 0xFF);
    dcf += "f\n***EOF***";
    QFile file(PathCombine(GetDcfFolderPath(), QStringLiteral("bench.dcf")));
    if (file.open(QIODevice::WriteOnly)) file.write(dcf);
    PrinterSetting::Instance().SetDcfFileName(QStringLiteral("bench.dcf"));
}

void BM_PrintJob(benchmark::State& state) {
    const int printerType = int(state.range(0));
    const int threads = int(state.range(1));
    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    double platform[3];
    View3DControl::PlatformSizeOf(printerType, platform);
    SceneSetting::Instance()->SetPlatformSize(platform[0], platform[1], platform[2]);
    PrinterSetting::Instance().SetScale(1, 1);
    auto scene = std::make_unique<SceneManager>();
    scene->EnsureSceneInitialized();
    QString id;
    scene->AddMesh(Sphere(30, 500, 1000), QStringLiteral("sphere.stl"), id, false, 0);
    const QString target = QDir::temp().filePath(QStringLiteral("pelvane-bench-job.vxn"));
    double seconds[4] = {};
    long peak = 0;
    for (auto _ : state) {
        ResetPeak();
        VexanFileWrapper wrapper(scene.get(), printerType, DefaultResinData(printerType, 0.05));
        wrapper.SetThreadCount(threads);
        QElapsedTimer clock;
        std::atomic<int> phase{1};
        std::atomic<bool> done{false}, failed{false};
        double last = 0;
        wrapper.SetProgressCallback([&](VexanFilePhase p, int) {
            if (int(p) != phase) {
                const double now = clock.nsecsElapsed() / 1e9;
                seconds[phase] += now - last;
                last = now;
                phase = int(p);
            }
            return true;
        });
        wrapper.SetFinishedCallback([&](bool aborted) {
            failed = aborted;
            done = true;
        });
        clock.start();
        if (!wrapper.SaveVxnAsync(target)) {
            state.SkipWithError("the job did not start");
            break;
        }
        while (!done) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        seconds[phase] += clock.nsecsElapsed() / 1e9 - last;
        if (failed) {
            state.SkipWithError("the job failed");
            break;
        }
        peak = std::max(peak, PeakResidentKiB());
    }
    state.counters["save_s"] = seconds[1] / state.iterations();
    state.counters["slice_s"] = seconds[2] / state.iterations();
    state.counters["format_s"] = seconds[3] / state.iterations();
    state.counters["peak_MiB"] = double(peak) / 1024;
    QFile::remove(target);
    scene->ResetScene();
    scene.reset();
    MeshUploader::SetCurrent(nullptr);
}

// The JBIG encoding alone of the same job's layers, on one thread: each
// layer of the sphere as the library hands it to the encoder (the rows with
// content of a one-bit image), so the whole job can be set against it.
void BM_JbigAlone(benchmark::State& state) {
    const int printerType = int(state.range(0));
    const QSize image = VexanFileWrapper::GetImageSize(printerType, 0);
    const double pixelsPerMm = printerType == 5 ? 1920 / 115.2 : 3024 / 128.0;
    const int stride = image.width() / 8;
    const double r = 30, h = 0.05;
    const int layers = int(2 * r / h);
    std::vector<unsigned char> buffer;
    for (auto _ : state) {
        for (int k = 0; k < layers; ++k) {
            const double z = (k + 0.5) * h - r;
            const double radiusPx = std::sqrt(std::max(0.0, r * r - z * z)) * pixelsPerMm;
            const int rows = std::max(1, int(2 * radiusPx));
            const std::string header =
                "P4\n" + std::to_string(image.width()) + " " + std::to_string(rows) + ".";
            buffer.assign(header.size() + std::size_t(rows) * stride, 0);
            std::copy(header.begin(), header.end(), buffer.begin());
            unsigned char* bits = buffer.data() + header.size();
            const double cx = image.width() / 2.0;
            for (int y = 0; y < rows; ++y) {
                const double dy = y + 0.5 - rows / 2.0;
                const double half = std::sqrt(std::max(0.0, radiusPx * radiusPx - dy * dy));
                for (int x = std::max(0, int(cx - half));
                     x < std::min(image.width(), int(cx + half)); ++x)
                    bits[std::size_t(y) * stride + x / 8] |=
                        static_cast<unsigned char>(0x80 >> (x % 8));
            }
            unsigned size = 0;
            // The Arvo120 vR's layers are T.85, the Zerin 1.0A's T.82.
            unsigned char* encoded = printerType == 5 ? encode_jbig85(buffer.data(), &size)
                                                      : encode_jbig(buffer.data(), &size);
            benchmark::DoNotOptimize(encoded);
            free_memory(encoded);
        }
    }
    state.counters["layers"] = layers;
}

}  // namespace

BENCHMARK(BM_JbigAlone)
    ->ArgName("printer")
    ->Arg(5)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_PrintJob)
    ->ArgNames({"printer", "threads"})
    ->ArgsProduct({{5, 1}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BuildStartupObjects();
    ComponentVersions::Instance().Initialize();
    ProvideDcf();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
