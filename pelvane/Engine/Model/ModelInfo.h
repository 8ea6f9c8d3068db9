#pragma once
// A value snapshot of one registered scene object for the tool pages, the
// project writer and print-job production: its transform, boxes and sizes,
// flags and the support settings shown for it. Objects other than models
// fill only id, mesh name, model matrix, triangle count, total box and type.
// Lengths in mm. GUI thread only.
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include <cstdint>

#include "Engine/Model/BoundingBox.h"

class ModelData;

class ModelInfo {
  public:
    ModelInfo() = default;
    /// The snapshot of data's object as it is now; data must not be null.
    explicit ModelInfo(const ModelData* data);

    QString id;
    /// Name of the object's mesh: the path it was imported from.
    QString meshName;
    QMatrix4x4 modelMatrix;
    std::int32_t triangleCount = 0;
    /// Size of modelBox.
    QVector3D meshSize;
    /// Size of importBox.
    QVector3D importSize;
    /// The rotation centre in the world.
    QVector3D worldCenter;
    QVector3D scale;
    /// The mesh's box without the translation, as it was when the model was
    /// added to the scene.
    BoundingBox importBox;
    /// The mesh's world box.
    BoundingBox modelBox;
    /// The world box of the mesh with its visible supports and symbols.
    BoundingBox totalBox;
    QMatrix4x4 rotateScaleMatrix;
    QMatrix4x4 rotationMatrix;
    bool outOfBoundary = false;
    bool selected = false;
    /// The floor the model stands on; 0 for the platform.
    std::int32_t floorIndex = 0;
    /// The OBJECTTYPE value.
    std::int32_t objectType = 0;
    /// DepthAdjust and kind of the parameter record of the last visible,
    /// selected support that is not being placed; tree supports win over
    /// cone supports.
    double supportDepthAdjust = 0.0;
    std::int32_t supportType = 0;
    /// Visible tree supports that are not being placed.
    std::int32_t treeSupportCount = 0;
};
