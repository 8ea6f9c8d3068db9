#include "Engine/Model/ModelData.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshData.h"

ModelDataBase::ModelDataBase(ModelObject* model, MeshData* mesh)
    : id_(model ? model->GetId() : QString()), model_(model), mesh_(mesh) {}

ModelDataBase::~ModelDataBase() {
    if (model_) model_->deleteLater();
    MeshData::ReleaseAndFree(mesh_);
}

IdObjectList<ModelData>& ModelDataRegistry() {
    static IdObjectList<ModelData> registry;
    return registry;
}

IdObjectList<SupportData>& SupportDataRegistry() {
    static IdObjectList<SupportData> registry;
    return registry;
}

bool RemoveFromRegistries(const QString& id) {
    ModelData* data = ObjectIdList::Take(ModelDataRegistry(), id);
    SupportData* support = ObjectIdList::Take(SupportDataRegistry(), id);
    delete data;
    delete support;
    return data || support;
}

void ClearRegistries() {
    const auto models = ModelDataRegistry();
    ModelDataRegistry().clear();
    for (const auto& entry : models) delete entry.second;
    const auto supports = SupportDataRegistry();
    SupportDataRegistry().clear();
    for (const auto& entry : supports) delete entry.second;
}
