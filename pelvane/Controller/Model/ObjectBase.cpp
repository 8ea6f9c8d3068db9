/*
 * Gives each scene object an id and ownership of its drawer, and computes the local box from the
 * mesh registered under that id.
 */
#include "Controller/Model/ObjectBase.h"

#include "Common/ModelObjectTool.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/SceneFunctions.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

ObjectBase::ObjectBase(DrawImplementor* implementor)
    : id_(CreateUuidString()), implementor_(implementor) {}

ObjectBase::~ObjectBase() {
    delete implementor_;
}

void ObjectBase::Draw() {
    if (!IsVisible() || !implementor_) return;
    implementor_->Draw(GetMatrix());
}

void ObjectBase::SetPosition(const QVector3D& position) {
    if (implementor_) implementor_->SetPosition(position);
}

void ObjectBase::SetImplementor(DrawImplementor* implementor) {
    // The old drawer is deleted first, so implementor must not be the one already held; null is
    // allowed and makes Draw do nothing.
    delete implementor_;
    implementor_ = implementor;
}

void ObjectBase::UpdateBoundingBox() {
    QMatrix4x4 matrix = GetMatrix();
    // Drops the translation, so the box stays valid while the object is moved; ModelObject adds
    // the world origin on reading.
    matrix.setColumn(3, QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id_);
    const MeshData* mesh = data ? data->GetMesh() : nullptr;
    if (!mesh || mesh->VertexCount() == 0) {
        // Without a mesh the box becomes empty instead of keeping an earlier mesh's extent.
        localBox_ = BoundingBox();
        return;
    }
    localBox_ = ModelObjectToolProvider::Instance().GetTool()->GetBoundingBox(
        matrix, mesh->Vertices()->constData(), mesh->VertexCount());
}

SimpleObject::SimpleObject(DrawImplementor* implementor) : ObjectBase(implementor) {
    SetType(OBJECTTYPE::SIMPLE);
}
