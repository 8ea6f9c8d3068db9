#pragma once
// The supports and support symbols of one model, by support kind group
// (2 AUTO/USER, 3 CONE, 4 TREE/TREEBRANCH), and the support meshes they
// share. The scene reads these lists for the model's total box and its
// information record; support editing fills them.
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "Engine/Model/ObjectIdList.h"

class MeshData;
class ModelObject;

class SupportData : public QObject {
    Q_OBJECT
  public:
    explicit SupportData(const QString& modelId);
    /// Releases the support meshes it holds.
    ~SupportData() override;

    QString GetModelId() const { return modelId_; }
    QList<ModelObject*> GetSupportObjects(int kind) const { return supports_.value(kind); }
    QList<ModelObject*> GetSymbolObjects(int kind) const { return symbols_.value(kind); }
    void AddSupportObject(int kind, ModelObject* object) { supports_[kind].append(object); }
    void AddSymbolObject(int kind, ModelObject* object) { symbols_[kind].append(object); }

    /// Files mesh under key, taking over the caller's reference; false (the
    /// caller keeps it) when key is present.
    bool AddSupportMesh(const QString& key, MeshData* mesh);
    /// Shares the mesh of key with a new holder (one more reference); null
    /// when the key is unknown.
    MeshData* GetSupportMesh(const QString& key) const;

  signals:
    void signalDeleteSupportObject(QString id);
    void signalSupportSelected(QString id);

  private:
    QString modelId_;
    QMap<int, QList<ModelObject*>> supports_;
    QMap<int, QList<ModelObject*>> symbols_;
    IdObjectList<MeshData> meshes_;
};
