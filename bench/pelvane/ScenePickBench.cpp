// One mouse move's worth of scene geometry on a model of about one million
// triangles: its world bounding box and a pick (box pass, then triangle
// pass) through the SIMD library, each against a plain scalar loop over
// the same soup. The goal is under 16 ms each.
#include <QMatrix4x4>
#include <QVector3D>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

#include "Common/SIMDWrapper.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Raycasting/PickObject.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingBase.h"
#include "testing/MeshFixtures.h"

namespace {

// The sphere registered as a scene model, turned and moved off the origin.
ModelObject* Model() {
    // The lambda runs once, on the first call, and the four benchmarks then share the one model.
    // Each of them calls Model() before its timing loop, so loading the library and building the
    // mesh are not measured.
    static ModelObject* model = [] {
        SIMDWrapper::Instance().EnsureLoaded(QStringLiteral(JOV_BENCH_BIN_DIR "/libjovsimd.so"));
        const jov::testing::Soup soup = jov::testing::SphereWithTriangles(10.0f, 1000000);
        auto* mesh = new MeshData(QStringLiteral("bench.stl"));
        MeshBuilder().Build(QVector<float>(soup.corners.begin(), soup.corners.end()), mesh);
        auto* object = new ModelObject(new ModelDrawImplementor);
        object->SetMeshData(mesh);
        ObjectIdList::Add(ModelDataRegistry(), object->GetId(), new ModelData(object, mesh));
        object->RotateByAngles(QVector3D(10, 20, 30));
        object->Translate(QVector3D(32, 20, 10));
        // The boxes are refreshed only after the turn and the move, because LookDown aims the
        // camera at the centre of the model's bounding box.
        object->UpdateBoundingBox();
        object->UpdateTotalBoundingBox();
        return object;
    }();
    return model;
}

const QVector<QVector3D>& Corners() {
    // Reads the registry's first entry, so Model() must have run before. The list holds three
    // corners in a row per triangle, which is why its size is divided by 3 for the item counts.
    return *ModelDataRegistry().first().second->GetMesh()->Vertices();
}

// Looks down at the model's centre: the pick ray goes through it.
void LookDown() {
    const QVector3D centre = Model()->GetBoundingBox().GetCenter();
    QMatrix4x4 view;
    // The camera looks along -z, so the up vector has to be another axis; y serves here.
    view.lookAt(centre + QVector3D(0, 0, 150), centre, QVector3D(0, 1, 0));
    QMatrix4x4 projection;
    // The aspect ratio matches the 800 x 600 viewport below, which puts pixel (400, 300) on the
    // view axis. The sphere of radius 10 seen from 150 away lies well between the planes at 1 and
    // 1000.
    projection.perspective(30.0f, 800.0f / 600.0f, 1.0f, 1000.0f);
    ViewState::SetCurrent(ViewState::Make(view, projection, QSize(800, 600), 1.0));
}

void BM_WorldBoxSimd(benchmark::State& state) {
    ModelObject* model = Model();
    for (auto _ : state) {
        model->UpdateBoundingBox();
        benchmark::DoNotOptimize(model->GetLocalBoundingBox());
    }
    state.SetItemsProcessed(state.iterations() * Corners().size() / 3);
}
BENCHMARK(BM_WorldBoxSimd)->Unit(benchmark::kMillisecond);

void BM_WorldBoxScalar(benchmark::State& state) {
    const QMatrix4x4 matrix = Model()->GetMatrix();
    const QVector<QVector3D>& corners = Corners();
    for (auto _ : state) {
        BoundingBox box;
        // Each corner is mapped before the box grows; turning a finished local box instead would
        // give a looser one.
        for (const QVector3D& corner : corners) box.Expand(matrix.map(corner));
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * corners.size() / 3);
}
BENCHMARK(BM_WorldBoxScalar)->Unit(benchmark::kMillisecond);

void BM_PickSimd(benchmark::State& state) {
    Model();
    LookDown();
    bool hit = false;
    for (auto _ : state) {
        PickResult result;
        // The triangle pass runs only when the box pass reports a hit, and both work on the same
        // result.
        hit = PickObjects(0, 400, 300, &result) && PickObjects(1, 400, 300, &result);
        benchmark::DoNotOptimize(result);
    }
    // Shows 1 or 0 for the last iteration. A 0 means the time may cover the box pass alone.
    state.counters["hit"] = hit;
    state.SetItemsProcessed(state.iterations() * Corners().size() / 3);
}
BENCHMARK(BM_PickSimd)->Unit(benchmark::kMillisecond);

// Moller-Trumbore over every triangle, each corner mapped by the matrix.
void BM_PickScalar(benchmark::State& state) {
    Model();
    LookDown();
    const QMatrix4x4 matrix = Model()->GetMatrix();
    const QVector<QVector3D>& corners = Corners();
    // The ray depends on the view set by LookDown, and it is in world space, so the loop maps each
    // corner by the model's matrix.
    const Ray ray = RaycastingBase::MakeRay(400, 300, ViewState::Current());
    bool hit = false;
    for (auto _ : state) {
        float best = std::numeric_limits<float>::max();
        for (int i = 0; i + 2 < corners.size(); i += 3) {
            const QVector3D v0 = matrix.map(corners[i]);
            const QVector3D e1 = matrix.map(corners[i + 1]) - v0;
            const QVector3D e2 = matrix.map(corners[i + 2]) - v0;
            const QVector3D p = QVector3D::crossProduct(ray.direction, e2);
            const float det = QVector3D::dotProduct(e1, p);
            // A determinant near zero means the ray runs parallel to the triangle, and dividing by
            // it would blow up. Both signs pass, so triangles facing away count too.
            if (det > -1e-8f && det < 1e-8f) continue;
            const float inv = 1.0f / det;
            const QVector3D s = ray.origin - v0;
            const float u = QVector3D::dotProduct(s, p) * inv;
            if (u < 0.0f || u > 1.0f) continue;
            const QVector3D q = QVector3D::crossProduct(s, e1);
            const float v = QVector3D::dotProduct(ray.direction, q) * inv;
            // For example, u = 0.7 and v = 0.5 are each in range, but their sum of 1.2 lies beyond
            // the edge opposite v0.
            if (v < 0.0f || u + v > 1.0f) continue;
            const float t = QVector3D::dotProduct(e2, q) * inv;
            // A negative t lies behind the ray's origin. The ray crosses the closed sphere twice,
            // and the minimum keeps the nearer crossing.
            if (t >= 0.0f) best = std::min(best, t);
        }
        // If no triangle was hit, best still holds its starting maximum.
        hit = best < std::numeric_limits<float>::max();
        benchmark::DoNotOptimize(best);
    }
    state.counters["hit"] = hit;
    state.SetItemsProcessed(state.iterations() * corners.size() / 3);
}
BENCHMARK(BM_PickScalar)->Unit(benchmark::kMillisecond);

}  // namespace
