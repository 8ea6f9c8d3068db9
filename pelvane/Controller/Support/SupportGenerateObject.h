#pragma once
// Turns one support record into a scene object of a model, placed by the
// record's transform and filed in the model's SupportData, and a generated
// triangle soup into a shared mesh record attached to such an object. It
// makes the objects but does not announce them: the caller emits its own
// signalAddObject, then attaches the mesh. Stateless; callers make one for
// the operation they need. GUI thread only.
#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"

class MeshData;
class ModelObject;
class SupportObject;
class SymbolObject;

class SupportGenerateObject : public QObject {
    Q_OBJECT
  public:
    explicit SupportGenerateObject(QObject* parent = nullptr);

    /// A new support of modelId for mode, filed in the mode's group (none
    /// for a mode outside AUTO..TREEBRANCH), standing at the model's world
    /// centre with the record's transform as base matrix. Its id goes into
    /// objectId. Null (objectId cleared) when modelId names no registered
    /// model.
    SupportObject* CreateSupportObject(const QString& modelId, SupportMode mode, Support_VXS record,
                                       QString& objectId);
    /// The same for a symbol (a TreeObject for TREE and TREEBRANCH) with its
    /// direction.
    SymbolObject* CreateSymbolObject(const QString& modelId, SupportMode mode, Support_VXS record,
                                     const QVector3D& direction, QString& objectId);
    /// Builds a new record named "Support" from the soup (nine floats a
    /// triangle), or takes the filed record of the same corners, and
    /// attaches it to objectId of modelId; the model's total box follows.
    /// The vector stays the caller's.
    void AddSupportMesh(const QString& modelId, const QString& objectId,
                        const QVector<float>* mesh);
    /// Attaches mesh, a record filed for modelId, to objectId with one more
    /// reference; the model's total box follows.
    void AttachFiledMesh(const QString& modelId, const QString& objectId, MeshData* mesh);

  private:
    /// Hands record's reference to objectId and grows or updates the box.
    static void Attach(SupportData* data, ModelObject* model, const QString& objectId,
                       MeshData* record);
};
