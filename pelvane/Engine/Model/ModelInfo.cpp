/*
 * Copies the state of one registered object into plain values, in stages that may stop early. Id
 * and mesh facts come first, then the matrix, total box and type, then the fields meant for models
 * alone. Support settings come last, found by id in the separate support registry; without an
 * entry there they keep their defaults.
 */
#include "Engine/Model/ModelInfo.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace {
bool Counted(const SupportObject* support) {
    return support->IsVisible() && !support->IsEditing();
}
}  // namespace

ModelInfo::ModelInfo(const ModelData* data) {
    const ModelObject* model = data->GetModel();
    const MeshData* mesh = data->GetMesh();
    id = data->GetId();
    if (mesh) {
        meshName = mesh->Name();
        triangleCount = mesh->TriangleCount();
    }
    if (!model) return;
    modelMatrix = model->GetMatrix();
    totalBox = model->GetBoundingBox();
    objectType = std::int32_t(model->GetType());
    if (model->GetType() != OBJECTTYPE::MODEL) return;

    worldCenter = model->GetWorldCenter();
    outOfBoundary = model->IsOutOfBoundary();
    selected = model->IsSelected();
    scale = model->GetScale();
    rotateScaleMatrix = model->GetRotateScaleMatrix();
    rotationMatrix = model->GetRotationMatrix();
    importBox = model->GetImportBoundingBox();
    importSize = importBox.GetMax() - importBox.GetMin();
    modelBox = model->GetModelBoundingBox();
    meshSize = modelBox.GetMax() - modelBox.GetMin();
    floorIndex = model->GetFloorIndex();

    const SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), id);
    if (!supports) return;
    // Each call overwrites the one before, so the last support taken decides both values.
    auto take = [this](const SupportObject* support) {
        const Support_VXS record = support->GetSupportInfo();
        supportDepthAdjust = record.contactSize;
        supportType = record.kind;
    };
    for (const SupportObject* support : supports->GetSupportObjects(CONE)) {
        if (Counted(support) && support->IsSelected()) take(support);
    }
    // Running after the cone loop lets a selected tree support replace what a cone left. With one
    // selected cone and two counted trees, one of them selected, that tree's values stay and
    // treeSupportCount is 2.
    for (const SupportObject* support : supports->GetSupportObjects(TREE)) {
        if (!Counted(support)) continue;
        ++treeSupportCount;
        if (support->IsSelected()) take(support);
    }
}
