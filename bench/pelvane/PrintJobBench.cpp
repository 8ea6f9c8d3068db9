// The whole print job of a 1 M-triangle sphere of 60 mm at 0.05 mm layers
// through the program's pipeline (project save, slicing, parsing, drawing,
// encoding and writing), on the Arvo120 vR (1920 x 1080) and on a
// 3024 x 3024 printer (Zerin 1.0A, standard quality), with 1, 2, 4 and 8
// writer threads. Counters: the seconds of each phase as the pipeline
// reports them (save, slice, format = parse + draw + encode + write) and the
// peak resident memory of the run.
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

}  // namespace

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
