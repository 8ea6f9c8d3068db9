// Opening a standard 3MF of one small mesh placed by 20,000 and by 100,000
// build items: the scene's adding of every instance after the package's
// read, in the steps the window takes (the job maker takes them in one go).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Common/SIMDWrapper.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/MeshUploader.h"
#include "IO/ImportCompleteHandler.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfLoader.h"
#include "JovFile/ThreemfWriter.h"

namespace {

// A 2 mm box set count times on a grid of 3 mm steps.
std::string WriteInstances(const QTemporaryDir& folder, int count) {
    std::vector<float> vertices;
    for (int i = 0; i < 8; ++i)
        vertices.insert(vertices.end(),
                        {(i & 1) ? 2.0f : 0, (i & 2) ? 2.0f : 0, (i & 4) ? 2.0f : 0});
    const std::vector<std::uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6,
                                                  0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7,
                                                  0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    JovCore::ThreemfWriter writer;
    writer.AddModelMeshObject("box", vertices, triangles);
    for (int i = 0; i < count; ++i) {
        ThreemfTransform t;
        t.m[0][3] = float(i % 100) * 3.0f;
        t.m[1][3] = float(i / 100 % 100) * 3.0f;
        t.m[2][3] = float(i / 10000) * 3.0f;
        writer.AddBuildItem("box", t);
    }
    const std::string path = QDir(folder.path()).filePath("instances.3mf").toStdString();
    writer.WriteFile(path, {});
    return path;
}

void BM_OpenInstances(benchmark::State& state) {
    SIMDWrapper::Instance();
    SceneSetting::Instance()->SetPlatformSize(300, 300, 300);
    NullMeshUploader uploader;
    MeshUploader::SetCurrent(&uploader);
    QTemporaryDir folder;
    const QString path = QString::fromStdString(WriteInstances(folder, int(state.range(0))));
    int models = 0;
    double beginMs = 0, longestStepMs = 0, endMs = 0;
    for (auto _ : state) {
        SceneManager scene;
        scene.EnsureSceneInitialized();
        ImportCompleteHandler handler(&scene);
        // In the window's steps of 40 ms: the work before the first step,
        // the longest step and the checks after the last one are what the
        // GUI thread does at once.
        handler.SetStepped(true);
        auto output = std::make_unique<ImportOutputData3mfReader>();
        StdThreemfLoader loader;
        if (loader.LoadFile(path, output.get()) != LoadResult::kSuccess) {
            state.SkipWithError("the file did not read");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        int result = handler.OnImportComplete(output.get(), FORMAT_3MF, path);
        beginMs = double(clock.nsecsElapsed()) / 1e6;
        while (result == ImportCompleteHandler::RUNNING) {
            clock.restart();
            result = handler.Step(40);
            longestStepMs = std::max(longestStepMs, double(clock.nsecsElapsed()) / 1e6);
        }
        clock.restart();
        scene.UpdateChecks();
        endMs = double(clock.nsecsElapsed()) / 1e6;
        if (result != ImportCompleteHandler::DONE) {
            state.SkipWithError("the file did not open");
            break;
        }
        models = handler.GetModelIds().size();
        state.PauseTiming();
        output.reset();
        scene.ResetScene();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["models"] = models;
    state.counters["begin_ms"] = beginMs;
    state.counters["longest_step_ms"] = longestStepMs;
    state.counters["checks_ms"] = endMs;
    MeshUploader::SetCurrent(nullptr);
}
BENCHMARK(BM_OpenInstances)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
