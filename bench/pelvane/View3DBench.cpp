// The 3D view's frame: the draw pass over ten models of 1 M triangles each,
// the thumbnail pass with its save, and a frame of one model standing on
// 2,000 cone supports (goal: under 16 ms). Needs an X server with OpenGL; run
// under `xvfb-run -a` (Mesa's llvmpipe figures are only a smoke check of a
// real GPU's).
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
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

/// A shown view with a 60 x 36 mm slab 10 mm over the plate standing on a
/// 50 x 40 grid of cone supports, each with its own mesh from the support
/// library.
class SupportedSlab {
  public:
    SupportedSlab() : folder_("pelvane-support-draw-bench") {
        view_ = benchview::ShowView(folder_.Path());
        SceneManager* scene = view_->GetScene();
        const jov::testing::Soup slab = jov::testing::Box(0, 0, 0, 60, 36, 4);
        const QVector<float> soup(slab.corners.begin(), slab.corners.end());
        view_->makeCurrent();
        QString id;
        scene->AddMesh(soup, QStringLiteral("slab.stl"), id, false, 1);
        ModelObject* model = scene->GetSelectedObjects(true).value(0);
        if (model) model->Translate(QVector3D(0, 0, 10));
        const BoundingBox box = model ? model->GetBoundingBox() : BoundingBox();
        SupportConeStructure cones;
        cones.SetModelId(id);
        QObject::connect(&cones, &SupportStrucutreBase::signalAddObject, scene,
                         &SceneManager::OnAddObject);
        const QVector3D low = box.GetMin();
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 40; ++j)
                cones.AddAtPoint(QVector3D(low.x() + 0.6f + 1.2f * float(i),
                                           low.y() + 0.45f + 0.9f * float(j), low.z()),
                                 QVector3D(0, 0, -1), 0.5, false);
        view_->doneCurrent();
        const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id);
        if (!data) return;
        for (const SupportObject* support : data->GetSupportObjects(CONE)) {
            ++supports_;
            MeshData* mesh = nullptr;
            if (data->FindSupportMesh(support->GetMeshKey(), mesh))
                triangles_ += mesh->TriangleCount();
        }
    }
    View3DControl* View() const { return view_.get(); }
    int Supports() const { return supports_; }
    double Triangles() const { return triangles_; }

  private:
    jov::testing::TempFolder folder_;
    std::unique_ptr<View3DControl> view_;
    int supports_ = 0;
    double triangles_ = 0;
};

std::unique_ptr<SupportedSlab> supportedSlab;

void BM_FrameTwoThousandSupports(benchmark::State& state) {
    tenModels.reset();
    if (!supportedSlab) supportedSlab = std::make_unique<SupportedSlab>();
    View3DControl* view = supportedSlab->View();
    if (supportedSlab->Supports() != 2000) state.SkipWithError("the supports were not all made");
    view->makeCurrent();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    for (auto _ : state) {
        view->GetScene()->Draw(false);
        gl->glFinish();
    }
    view->doneCurrent();
    state.counters["supports"] = supportedSlab->Supports();
    state.counters["triangles"] = supportedSlab->Triangles();
}
BENCHMARK(BM_FrameTwoThousandSupports)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    tenModels.reset();
    supportedSlab.reset();
    benchmark::Shutdown();
    return 0;
}
