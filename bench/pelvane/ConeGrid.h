#pragma once
// A slab 10 mm over the plate standing on a grid of cone supports made by the
// cone structure, for the benchmarks that save and open many supports.
#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <cmath>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportStructures.h"
#include "testing/MeshFixtures.h"

namespace benchview {

constexpr float kConePitchX = 1.2f;
constexpr float kConePitchY = 0.9f;

/// The grid's columns for count cones; rows follow.
inline int ConeColumns(int count) {
    return int(std::ceil(std::sqrt(double(count) * kConePitchY / kConePitchX)));
}

/// Adds a slab wide enough for a grid of count cones to scene and lifts it
/// 10 mm; its id, empty when it could not be added.
inline QString AddSlabForCones(SceneManager* scene, int count) {
    const int columns = ConeColumns(count);
    const int rows = (count + columns - 1) / columns;
    const jov::testing::Soup slab =
        jov::testing::Box(0, 0, 0, kConePitchX * float(columns), kConePitchY * float(rows), 4);
    QString id;
    scene->AddMesh(QVector<float>(slab.corners.begin(), slab.corners.end()),
                   QStringLiteral("slab.stl"), id, false, 1);
    ModelObject* model = scene->GetSelectedObjects(true).value(0);
    if (!model) return QString();
    model->Translate(QVector3D(0, 0, 10));
    return id;
}

/// Stands the selected model, added by AddSlabForCones as id, on count cones
/// made by the cone structure.
inline void AddCones(SceneManager* scene, const QString& id, int count) {
    ModelObject* model = scene->GetSelectedObjects(true).value(0);
    if (!model) return;
    const int columns = ConeColumns(count);
    const QVector3D low = model->GetBoundingBox().GetMin();
    SupportConeStructure cones;
    cones.SetModelId(id);
    QObject::connect(&cones, &SupportStrucutreBase::signalAddObject, scene,
                     &SceneManager::OnAddObject);
    for (int k = 0; k < count; ++k)
        cones.AddAtPoint(QVector3D(low.x() + kConePitchX * (0.5f + float(k % columns)),
                                   low.y() + kConePitchY * (0.5f + float(k / columns)), low.z()),
                         QVector3D(0, 0, -1), 0.5, false);
}

}  // namespace benchview
