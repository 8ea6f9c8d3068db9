#pragma once
// The scene of the support benchmarks: a 100 mm sphere 5 mm over a
// 200 x 120 mm plate, registered as a model with its support data, and the
// main they share.
#include <QApplication>
#include <QEventLoop>
#include <QVector>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "testing/MeshFixtures.h"
#include "tests/RegisteredModel.h"

namespace supportbench {

/// The sphere of about triangles triangles, centred at (100, 60, 55).
inline QVector<float> SphereSoup(std::size_t triangles) {
    jov::testing::Soup sphere = jov::testing::SphereWithTriangles(50.0f, triangles);
    sphere.Transform(0, 0, 0, 100.0f, 60.0f, 55.0f);
    return QVector<float>(sphere.corners.begin(), sphere.corners.end());
}

/// A registered model over soup with its support data.
inline ModelObject* AddModel(const QVector<float>& soup) {
    auto* mesh = new MeshData(QStringLiteral("sphere.stl"));
    MeshBuilder().Build(soup, mesh);
    return AddRegisteredModel(mesh);
}

/// Starts the control's generation of mode for the model and runs the
/// event loop until it ends; whether it was recorded.
inline bool GenerateAndWait(SupportControl& control, SupportMode mode, const QString& modelId) {
    bool generated = false;
    QEventLoop loop;
    QObject::connect(&control, &SupportControl::signalGenerateFinished, &loop,
                     [&](const QString&, bool made) {
                         generated = made;
                         loop.quit();
                     });
    if (!control.Generate(mode, modelId)) return false;
    loop.exec();
    return generated;
}

/// Empties the registries (and, with undo, both undo stacks first) and
/// deletes what was left for deferred deletion.
inline void Clear(bool undo) {
    if (undo) {
        UndoManager::Instance()->Clear(false);
        UndoManager::Instance()->Clear(true);
    }
    ClearRegistries();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Runs the registered benchmarks at 8 threads (the goals are stated for
/// them) over an offscreen application and the 200 x 120 mm plate.
inline int Main(int argc, char** argv) {
    setenv("OMP_NUM_THREADS", "8", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    SceneSetting::Instance()->SetPlatformSize(200.0, 120.0, 200.0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace supportbench
