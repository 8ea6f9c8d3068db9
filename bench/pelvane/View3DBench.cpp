// The 3D view's frame: the draw pass over ten models of 1 M triangles each,
// and the thumbnail pass with its save. Needs an X server with OpenGL; run
// under `xvfb-run -a` (Mesa's llvmpipe figures are only a smoke check of a
// real GPU's).
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "Controller/Scene/SceneManager.h"
#include "Controller/View3DControl.h"
#include "ShownView.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace {

/// A shown view with count tori of about trianglesEach triangles on the plate.
class ViewScene {
  public:
    ViewScene(int count, std::size_t trianglesEach) : folder_("pelvane-view3d-bench") {
        view_ = benchview::ShowView(folder_.Path());
        const int n = 1000;
        const int m = int(trianglesEach / (2 * n));
        const jov::testing::Soup torus = jov::testing::Torus(6.0f, 2.0f, n, m);
        const QVector<float> soup(torus.corners.begin(), torus.corners.end());
        view_->makeCurrent();
        for (int i = 0; i < count; ++i) {
            QString id;
            view_->GetScene()->AddMesh(soup, QStringLiteral("torus.stl"), id, false, 1);
        }
        view_->doneCurrent();
        triangles_ = std::size_t(count) * torus.TriangleCount();
    }
    View3DControl* View() const { return view_.get(); }
    std::size_t Triangles() const { return triangles_; }

  private:
    jov::testing::TempFolder folder_;
    std::unique_ptr<View3DControl> view_;
    std::size_t triangles_ = 0;
};

// Made on first use and deleted in main while the application still exists:
// a GL widget outliving it crashes in its context's teardown.
std::unique_ptr<ViewScene> tenModels;

ViewScene& TenModels() {
    if (!tenModels) tenModels = std::make_unique<ViewScene>(10, 1000000);
    return *tenModels;
}

void BM_FrameTenMillionTriangles(benchmark::State& state) {
    ViewScene& scene = TenModels();
    View3DControl* view = scene.View();
    view->makeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    for (auto _ : state) {
        view->GetScene()->Draw(false);
        gl->glFinish();
    }
    view->doneCurrent();
    state.counters["triangles"] = double(scene.Triangles());
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameTenMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailPassAndSave(benchmark::State& state) {
    ViewScene& scene = TenModels();
    View3DControl* view = scene.View();
    QTemporaryDir folder;
    const QString path = folder.filePath("Thumbnail.png");
    view->makeCurrent();
    view->GetScene()->ResizeFramebuffer();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    for (auto _ : state) {
        view->GetScene()->Draw(true);
        benchmark::DoNotOptimize(view->GetScene()->SaveThumbnail(path));
        gl->glFinish();
    }
    view->doneCurrent();
}
BENCHMARK(BM_ThumbnailPassAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    tenModels.reset();
    benchmark::Shutdown();
    return 0;
}
