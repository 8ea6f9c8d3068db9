/*
 * Ties a support to its owner through SupportDataRegistry: the owner's id leads to the support
 * data, which yields both the owner model and the support's mesh. The box is stored without the
 * owner's world origin, and SetClipHeight adds that origin back to compare with a world height.
 * Colours follow from kind and valid flag together, but only at the moment ApplyTypeColors runs.
 * The free functions here also serve the symbols.
 */
#include "Controller/Model/SupportObject.h"

#include "Common/ModelObjectTool.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

ModelObject* SupportOwner(const QString& modelId) {
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    return data ? data->GetModel() : nullptr;
}

BoundingBox SupportMeshBox(const ModelObject& object, const QString& modelId) {
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return BoundingBox();
    MeshData* mesh = nullptr;
    if (!data->FindSupportMesh(object.GetMeshKey(), mesh) || mesh->VertexCount() == 0) {
        return BoundingBox();
    }
    QMatrix4x4 m = object.GetMatrix();
    const QVector3D origin = data->GetModel() ? data->GetModel()->GetWorldOrigin() : QVector3D();
    // With the owner's origin at (10, 0, 0) and the support at (12, 0, 5), the box is built around
    // (2, 0, 5), so moving both together leaves it unchanged.
    m.setColumn(3, QVector4D(m.column(3).toVector3D() - origin, 1.0f));
    return ModelObjectToolProvider::Instance().GetTool()->GetBoundingBox(
        m, mesh->Vertices()->constData(), mesh->VertexCount());
}

// transform must hold 16 floats. The translation lands at indices 3, 7 and 11.
void MatrixToRecord(const QMatrix4x4& matrix, float* transform) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            transform[row * 4 + column] = matrix(row, column);
    }
}

SupportObject::SupportObject(ModelDrawImplementor* implementor, const QString& modelId)
    : ModelObject(implementor), modelId_(modelId) {
    SetType(OBJECTTYPE::SUPPORT);
}

void SupportObject::SetSupportType(int type) {
    ApplyTypeColors(type);
    supportType_ = type;
}

void SupportObject::ApplyTypeColors(int type) {
    const QColor* p = SceneSetting::Instance()->GetColors();
    switch (type) {
        case AUTO:
        case USER:
            SetHoverColors(p[21], p[21], p[23], p[24]);
            break;
        case CONE:
            SetHoverColors(p[16], p[18], p[19], p[20]);
            break;
        case TREE:
        case TREEBRANCH:
            SetHoverColors(valid_ ? p[10] : p[15], p[12], p[13], p[14]);
            break;
        default:
            break;
    }
}

// Leaves the stored kind alone. Entry 15 appears only if SetValid(false) came first; otherwise the
// valid tree colour is used.
void SupportObject::ShowInvalidColor() {
    ApplyTypeColors(TREEBRANCH);
}

void SupportObject::SyncRecordMatrix() {
    MatrixToRecord(GetMatrix(), record_.transform);
}

void SupportObject::UpdateBoundingBox() {
    SetLocalBoundingBox(SupportMeshBox(*this, modelId_));
}

void SupportObject::SetClipHeight(double z) {
    if (GetMeshKey().isEmpty()) return;
    const ModelObject* owner = SupportOwner(modelId_);
    const QVector3D t = owner ? owner->GetWorldOrigin() : QVector3D();
    const BoundingBox local = GetLocalBoundingBox();
    // Both bounds are strict: with the origin at z 5 and a local box from 0 to 10, heights between
    // 5 and 15 cut, but 5 and 15 themselves do not.
    const bool cut =
        !local.IsEmpty() && z > t.z() + local.GetMin().z() && z < t.z() + local.GetMax().z();
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetClip(cut, z);
}
