#include "Controller/Support/SupportData.h"

#include "Engine/Model/MeshData.h"

SupportData::SupportData(const QString& modelId) : modelId_(modelId) {}

SupportData::~SupportData() {
    for (MeshData* mesh : ObjectIdList::Objects(meshes_)) MeshData::ReleaseAndFree(mesh);
}

bool SupportData::AddSupportMesh(const QString& key, MeshData* mesh) {
    return ObjectIdList::Add(meshes_, key, mesh);
}

MeshData* SupportData::GetSupportMesh(const QString& key) const {
    MeshData* mesh = ObjectIdList::Find(meshes_, key);
    return mesh ? mesh->AddRef() : nullptr;
}
