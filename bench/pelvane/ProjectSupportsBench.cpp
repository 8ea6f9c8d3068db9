// Opening a project's supports: a slab standing on a grid of cone supports
// made by the cone structure, collected as a project save collects them, and
// loaded into a fresh scene as a project opens them. Reports the resident
// memory per support the load adds, its time and the meshes the supports
// draw. The second argument 1 gives every cone a length of its own (a
// hundredth of a micrometre apart), so that no two shapes repeat. Needs an X
// server with OpenGL: run it under xvfb-run -a.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSet>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>

#include "ConeGrid.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/ProjectScene.h"
#include "ProcessFigures.h"
#include "ShownView.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_OpenProjectSupports(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool distinct = state.range(1) != 0;
    jov::testing::TempFolder folder("pelvane-project-supports-bench");
    std::unique_ptr<View3DControl> view = benchview::ShowView(folder.Path());
    SceneManager* scene = view->GetScene();
    view->makeCurrent();

    // The supports a project would hold, made once by the cone structure.
    QList<ProjectSupportRecord> records;
    {
        benchview::AddCones(scene, benchview::AddSlabForCones(scene, count), count);
        for (const ProjectModel& stored : CollectProjectScene(scene).models)
            for (const ProjectSupport& support : stored.supports)
                if (support.isSymbol ? support.hidden : support.visible)
                    records.append(support.record);
    }
    if (records.size() < count) state.SkipWithError("the supports were not all made");
    if (distinct) {
        for (int k = 0; k < records.size(); ++k) records[k].length += 1e-5 * double(k);
    }

    double addedMiB = 0, seconds = 0, cpuSeconds = 0, triangles = 0, meshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene->ResetScene();
        scene->EnsureSceneInitialized();
        Flush();
        const QString id = benchview::AddSlabForCones(scene, count);
        Flush();
        // What the reset freed goes back to the system, so that the load's
        // own memory shows in the resident size.
        malloc_trim(0);
        const double before = jov::bench::StatusMiB("VmRSS:");
        const double cpuBefore = jov::bench::ProcessCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        state.ResumeTiming();
        scene->LoadSupportSymbols(records, id);
        state.PauseTiming();
        seconds = timer.elapsed() / 1000.0;
        cpuSeconds = jov::bench::ProcessCpuSeconds() - cpuBefore;
        Flush();
        addedMiB = jov::bench::StatusMiB("VmRSS:") - before;
        triangles = 0;
        QSet<const MeshData*> drawn;
        if (const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id)) {
            for (const SupportObject* support : data->GetAllSupportObjects()) {
                MeshData* mesh = nullptr;
                if (data->FindSupportMesh(support->GetMeshKey(), mesh)) {
                    triangles += mesh->TriangleCount();
                    drawn.insert(mesh);
                }
            }
        }
        meshes = double(drawn.size());
        state.ResumeTiming();
    }
    view->doneCurrent();
    state.counters["supports"] = double(count);
    state.counters["records"] = double(records.size());
    state.counters["KiB_per_support"] = addedMiB * 1024.0 / double(count);
    state.counters["load_s"] = seconds;
    state.counters["load_cpu_s"] = cpuSeconds;
    state.counters["triangles_per_support"] = triangles / double(count);
    state.counters["meshes"] = meshes;
}
BENCHMARK(BM_OpenProjectSupports)
    ->ArgNames({"supports", "distinct"})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({20000, 0})
    ->Args({1000, 1})
    ->Args({4000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
