#include "Engine/Model/ModelData.h"

#include <QList>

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
    // No model's own call is under way when the whole scene goes, so the
    // models are deleted at once, after their supports: a later deletion
    // never comes when no event loop runs after it (the program's end).
    QList<ModelObject*> objects;
    const auto models = ModelDataRegistry();
    ModelDataRegistry().clear();
    for (const auto& entry : models) {
        objects.append(entry.second->TakeModel());
        delete entry.second;
    }
    const auto supports = SupportDataRegistry();
    SupportDataRegistry().clear();
    for (const auto& entry : supports) delete entry.second;
    qDeleteAll(objects);
}
