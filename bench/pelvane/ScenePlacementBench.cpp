// The scene's placement costs: packing the footprints of 100 models with
// the rectangle packer, and placing 100 models one after another on a plate
// by the free-space search (each placement checks every footprint before
// it).
#include <QRectF>
#include <QVector3D>

#include <benchmark/benchmark.h>

#include <random>

#include "Common/SIMDWrapper.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/RectanglePacker.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace {

// Footprints between 5 and 25 mm a side, the same for every run.
QVector<PackedRect> Footprints(int count) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> side(5, 25);
    QVector<PackedRect> rects(count);
    for (int i = 0; i < count; ++i) {
        rects[i].width = side(random);
        rects[i].height = side(random);
        rects[i].name = QString::number(i);
    }
    return rects;
}

void BM_PackHundredFootprints(benchmark::State& state) {
    const QVector<PackedRect> items = Footprints(100);
    int placed = 0;
    for (auto _ : state) {
        RectanglePacker packer;
        packer.Init(1, 1);
        for (PackedRect r : items) packer.InsertGrowing(r, 299, 299);
        placed = packer.UsedRects().size();
        benchmark::DoNotOptimize(placed);
        packer.Clear();
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PackHundredFootprints)->Unit(benchmark::kMillisecond);

// A model over a two-triangle soup spanning its box, registered the way the
// scene registers models.
ModelObject* RegisteredModel(float w, float d) {
    ModelObject* model = ObjectFactory::NewModelObject();
    auto* mesh = new MeshData(QStringLiteral("bench.stl"));
    MeshBuilder().Build({0, 0, 0, w, 0, 0, w, d, 5, 0, 0, 0, w, d, 5, 0, d, 5}, mesh);
    model->SetMeshData(mesh);
    ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, mesh));
    model->UpdateBoundingBox();
    model->UpdateTotalBoundingBox();
    return model;
}

void BM_PlaceHundredModels(benchmark::State& state) {
    // Boxes come from the SIMD library beside the program.
    SIMDWrapper::Instance();
    SceneSetting::Instance()->SetPlatformSize(300, 300, 300);
    const QVector<PackedRect> items = Footprints(100);
    PlatformPlacer placer;
    for (auto _ : state) {
        state.PauseTiming();
        ClearRegistries();
        QVector<ModelObject*> models;
        for (const PackedRect& r : items) models << RegisteredModel(r.width, r.height);
        state.ResumeTiming();
        for (ModelObject* model : models) {
            const QPointF c = placer.PlaceModel(model);
            const QPointF now = model->GetBoundingBox().ToRectF().center();
            model->Translate(QVector3D(float(c.x() - now.x()), float(c.y() - now.y()), 0.0f));
        }
    }
    ClearRegistries();
    SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
}
BENCHMARK(BM_PlaceHundredModels)->Unit(benchmark::kMillisecond);

}  // namespace
