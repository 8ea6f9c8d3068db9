#pragma once
// Ties one scene object to its mesh, and the two process-wide registries:
// the ModelData of every model, floor block and preview, and the SupportData
// of every model and preview, by object id. The registries own their
// objects. GUI thread only.
#include <QObject>
#include <QString>

#include "Engine/Model/ObjectIdList.h"

class MeshData;
class ModelObject;
class SupportData;

class ModelDataBase : public QObject {
    Q_OBJECT
  public:
    /// Takes over one reference of mesh that the caller already holds.
    ModelDataBase(ModelObject* model, MeshData* mesh);
    /// Deletes the object later and releases the mesh, freeing it when no
    /// holder is left.
    ~ModelDataBase() override;

    QString GetId() const { return id_; }
    ModelObject* GetModel() const { return model_; }
    MeshData* GetMesh() const { return mesh_; }
    /// Hands the object to the caller, who deletes it; the destructor then
    /// only releases the mesh.
    ModelObject* TakeModel() {
        ModelObject* model = model_;
        model_ = nullptr;
        return model;
    }

  private:
    QString id_;
    ModelObject* model_;
    MeshData* mesh_;
};

class ModelData : public ModelDataBase {
    Q_OBJECT
  public:
    using ModelDataBase::ModelDataBase;
};

IdObjectList<ModelData>& ModelDataRegistry();
IdObjectList<SupportData>& SupportDataRegistry();

/// Deletes the first entry of id in each registry; false when neither had it.
bool RemoveFromRegistries(const QString& id);
/// Deletes every entry of both registries, in list order.
void ClearRegistries();
