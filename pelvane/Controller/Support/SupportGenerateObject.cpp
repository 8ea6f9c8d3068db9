#include "Controller/Support/SupportGenerateObject.h"

#include <QMatrix4x4>

#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace {
// The registry of modelId and its model; the model comes from the model
// registry when the support data was made without one.
SupportData* FindData(const QString& modelId, ModelObject*& model) {
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    model = data ? data->GetModel() : nullptr;
    if (data && !model) {
        if (const ModelData* entry = ObjectIdList::Find(ModelDataRegistry(), modelId))
            model = entry->GetModel();
    }
    return data;
}

// Stands object at the model's world centre with the record's row-major
// transform as its base matrix: with position and centre equal, its model
// matrix is that transform.
void Place(ModelObject* object, const ModelObject* model, const Support_VXS& record) {
    if (model) object->SetCenter(model->GetWorldCenter());
    object->GetBehavior()->SetBaseMatrixAndUpdate(QMatrix4x4(record.transform));
}
}  // namespace

SupportGenerateObject::SupportGenerateObject(QObject* parent) : QObject(parent) {}

SupportObject* SupportGenerateObject::CreateSupportObject(const QString& modelId, SupportMode mode,
                                                          Support_VXS record, QString& objectId) {
    ModelObject* model = nullptr;
    SupportData* data = FindData(modelId, model);
    if (!data) {
        objectId.clear();
        return nullptr;
    }
    SupportObject* support = ObjectFactory::NewSupportObject(modelId);
    objectId = support->GetId();
    support->SetSupportInfo(record);
    data->AddSupportObject(support, mode, objectId);
    Place(support, model, record);
    support->SetSupportType(mode);
    return support;
}

SymbolObject* SupportGenerateObject::CreateSymbolObject(const QString& modelId, SupportMode mode,
                                                        Support_VXS record,
                                                        const QVector3D& direction,
                                                        QString& objectId) {
    ModelObject* model = nullptr;
    SupportData* data = FindData(modelId, model);
    if (!data) {
        objectId.clear();
        return nullptr;
    }
    SymbolObject* symbol = ObjectFactory::NewSymbolObject(modelId, mode);
    objectId = symbol->GetId();
    symbol->SetSymbolInfo(record);
    symbol->SetDirection(direction);
    data->AddSymbolObject(symbol, mode, objectId);
    Place(symbol, model, record);
    symbol->SetSymbolType(mode);
    return symbol;
}

void SupportGenerateObject::AddSupportMesh(const QString& modelId, const QString& objectId,
                                           const QVector<float>* mesh) {
    ModelObject* model = nullptr;
    SupportData* data = FindData(modelId, model);
    if (!data || !mesh) return;
    // A shape the model's supports already draw is drawn from that record,
    // with its buffers; a new shape gets its own.
    MeshData* record = data->FindSameShape(*mesh);
    if (record) {
        record->AddRef();
    } else {
        record = new MeshData(QStringLiteral("Support"));
        const MeshBuilder builder;
        builder.Build(*mesh, record);
    }
    Attach(data, model, objectId, record);
}

void SupportGenerateObject::AttachFiledMesh(const QString& modelId, const QString& objectId,
                                            MeshData* mesh) {
    ModelObject* model = nullptr;
    SupportData* data = FindData(modelId, model);
    if (!data || !mesh) return;
    Attach(data, model, objectId, mesh->AddRef());
}

void SupportGenerateObject::Attach(SupportData* data, ModelObject* model, const QString& objectId,
                                   MeshData* record) {
    // An object's first mesh grows the model's total box; a replaced mesh
    // may shrink it, which takes the walk over all its supports.
    SupportObject* support = nullptr;
    SymbolObject* symbol = nullptr;
    ModelObject* object = nullptr;
    if (data->FindSupportObject(objectId, support)) {
        object = support;
    } else if (data->FindSymbolObject(objectId, symbol)) {
        object = symbol;
    }
    const bool first = object && object->GetMeshKey().isEmpty();
    // The builder's (or the shared record's new) reference goes to the
    // object (or to the registry when no object has that id).
    data->AttachMesh(objectId, record);
    if (!model) return;
    if (first) {
        model->MergeIntoTotalBoundingBox(object);
    } else {
        model->UpdateTotalBoundingBox();
    }
}
