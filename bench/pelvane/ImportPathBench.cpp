// The whole import of a 1 M-triangle binary STL as the program runs it:
// the view starts the load task on its thread, the completion turns the
// triangles into a model on the GUI thread and uploads its buffers into the
// view's context, and the view repaints with the model on the plate. The
// goal: under 250 ms from the file to the drawn model. A second benchmark
// times the completion and upload alone, a third each step of the path.
// Needs an X server with OpenGL: run under xvfb-run -a. Under Mesa's
// software renderer the upload copies into fresh memory of the driver's,
// which it zero-fills first: mapped a 4 KiB page at a time, that memory
// costs more than all the rest of the path. Like the program, the benchmark
// starts itself again with malloc asking for huge pages where the kernel
// only gives them on request.
#include <QApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Common/HugePageMalloc.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "IO/ImportCompleteHandler.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/StlLoader.h"
#include "ShownView.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

constexpr std::size_t kTriangles = 1000000;
constexpr int kThreads = 8;

/// A shown view and a 1 M-triangle binary STL file.
class ImportScene {
  public:
    ImportScene() : folder_("pelvane-import-path-bench") {
        const std::string file = folder_.File("million.stl");
        jov::testing::WriteBinaryStl(file, jov::testing::SphereWithTriangles(20, kTriangles));
        path_ = QString::fromStdString(file);
        view_ = benchview::ShowView(folder_.Path());
    }
    View3DControl* View() const { return view_.get(); }
    const QString& Path() const { return path_; }

    /// Empties the plate again, outside the timing.
    void Clear() {
        const SceneSetting* setting = SceneSetting::Instance();
        view_->ResetWorkspace(setting->PlatformWidth(), setting->PlatformDepth(),
                              setting->PlatformHeight());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void Finish() {
        view_->makeCurrent();
        QOpenGLContext::currentContext()->functions()->glFinish();
        view_->doneCurrent();
    }

  private:
    jov::testing::TempFolder folder_;
    QString path_;
    std::unique_ptr<View3DControl> view_;
};

// Made on first use and deleted in main while the application still exists.
std::unique_ptr<ImportScene> importScene;

ImportScene& Scene() {
    if (!importScene) importScene = std::make_unique<ImportScene>();
    return *importScene;
}

void BM_ImportStlFileToDrawnModel(benchmark::State& state) {
    ImportScene& scene = Scene();
    View3DControl* view = scene.View();
    bool done = false;
    int error = 0;
    const auto completed =
        QObject::connect(view, &View3DControl::signalImportComplete, [&done] { done = true; });
    const auto failed = QObject::connect(view, &View3DControl::signalErrorCode, [&](int code) {
        error = code;
        done = true;
    });
    for (auto _ : state) {
        done = false;
        if (!view->ImportFile(scene.Path())) {
            state.SkipWithError("the import did not start");
            break;
        }
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        scene.Finish();
        state.PauseTiming();
        if (error != 0) {
            state.SkipWithError("the import failed");
            break;
        }
        scene.Clear();
        state.ResumeTiming();
    }
    QObject::disconnect(completed);
    QObject::disconnect(failed);
    state.counters["threads"] = kThreads;
    state.SetItemsProcessed(state.iterations() * std::int64_t(kTriangles));
}
BENCHMARK(BM_ImportStlFileToDrawnModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompletionAndUpload(benchmark::State& state) {
    ImportScene& scene = Scene();
    View3DControl* view = scene.View();
    ImportOutputDataVertexList output;
    StlLoader loader;
    if (loader.LoadFile(scene.Path(), &output) != 0) state.SkipWithError("the load failed");
    ImportCompleteHandler* handler = view->GetImportCompleteHandler();
    for (auto _ : state) {
        view->makeCurrent();
        const int result = handler->OnImportComplete(&output, FORMAT_STL, scene.Path());
        QOpenGLContext::currentContext()->functions()->glFinish();
        view->doneCurrent();
        state.PauseTiming();
        if (result != ImportCompleteHandler::DONE) state.SkipWithError("the completion failed");
        scene.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kTriangles));
}
BENCHMARK(BM_CompletionAndUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The same path cut into its steps, each timed on its own: the file read
/// alone (what any reader pays), the STL load (read and parse), the mesh
/// arrays, the GL upload, the model's entry into the scene (boxes, place,
/// checks) and the first frame that shows it. Counters give each step's
/// milliseconds an import.
void BM_ImportSteps(benchmark::State& state) {
    ImportScene& scene = Scene();
    View3DControl* view = scene.View();
    SceneManager* manager = view->GetScene();
    using Clock = std::chrono::steady_clock;
    double read = 0, load = 0, arrays = 0, upload = 0, model = 0, draw = 0;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        {
            QFile file(scene.Path());
            file.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(file.readAll().size());
        }
        read += since(start);

        start = Clock::now();
        ImportOutputDataVertexList output;
        StlLoader loader;
        if (loader.LoadFile(scene.Path(), &output) != 0) state.SkipWithError("the load failed");
        load += since(start);

        view->makeCurrent();
        start = Clock::now();
        auto* mesh = new MeshData(scene.Path());
        MeshBuilder().BuildArrays(*output.GetList()->first(), mesh);
        arrays += since(start);

        start = Clock::now();
        MeshBuilder().UploadBuffers(mesh);
        mesh->AddRef();
        QOpenGLContext::currentContext()->functions()->glFinish();
        upload += since(start);

        start = Clock::now();
        QString id;
        manager->ClearSelection();
        manager->AddModelObject(mesh, id, 1);
        manager->CheckImportedSize();
        model += since(start);
        view->doneCurrent();

        start = Clock::now();
        view->repaint();
        scene.Finish();
        draw += since(start);

        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    const double n = double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["read_ms"] = read / n;
    state.counters["load_ms"] = load / n;
    state.counters["arrays_ms"] = arrays / n;
    state.counters["upload_ms"] = upload / n;
    state.counters["model_ms"] = model / n;
    state.counters["draw_ms"] = draw / n;
}
BENCHMARK(BM_ImportSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // As the program starts: malloc asks for huge pages where the kernel
    // waits to be asked. GLIBC_TUNABLES=glibc.malloc.hugetlb=0 times the
    // path without them.
    RestartWithHugePageMalloc();
    // The program's worker threads: the goal is stated for 8.
    setenv("OMP_NUM_THREADS", "8", 0);
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    importScene.reset();
    benchmark::Shutdown();
    return 0;
}
