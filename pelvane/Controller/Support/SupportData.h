#pragma once
// The supports and support symbols of one model, by support kind group
// (point: AUTO and USER, cone: CONE, tree: TREE and TREEBRANCH), and the
// support meshes they share, filed by mesh key. Every object that draws a
// record holds one reference on it; a record stays filed until the last
// object of this registry that draws it goes. The scene reads these lists
// for the model's total box and its information record; support editing
// fills them. GUI thread only.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <cstddef>
#include <cstdint>

#include "Controller/SceneTypes.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/ObjectIdList.h"

class MeshData;
class ModelObject;
class SupportObject;
class SymbolObject;

/// The 120-byte parameter record of one support element or symbol, as the
/// support library reports it. The scene reads kind, contactSize and the
/// transform (row-major, translation in elements 3, 7 and 11); the rest is
/// carried unchanged.
struct Support_VXS {
    std::int32_t kind = 0;
    double contactSize = 0.0;
    double topRadius = 0.0;
    double bottomRadius = 0.0;
    double length = 0.0;
    float transform[16] = {};
    /// First reserved word: the module id stored in project files, then four
    /// bytes that nothing fills.
    std::int32_t moduleId = 0;
    std::int32_t reserved0 = 0;
    std::uint64_t reserved1 = 0;
};
static_assert(sizeof(Support_VXS) == 120);
static_assert(offsetof(Support_VXS, contactSize) == 8);
static_assert(offsetof(Support_VXS, length) == 32);
static_assert(offsetof(Support_VXS, transform) == 40);
static_assert(offsetof(Support_VXS, moduleId) == 104);
static_assert(offsetof(Support_VXS, reserved1) == 112);

class SupportData : public QObject {
    Q_OBJECT
  public:
    explicit SupportData(const QString& modelId);
    /// The support set of model (not owned; may be null).
    explicit SupportData(ModelObject* model);
    /// Deletes the objects it holds and releases the support meshes.
    ~SupportData() override;

    QString GetModelId() const { return modelId_; }
    ModelObject* GetModel() const { return model_; }

    /// Files object in the group of mode (nothing for a mode of no group or
    /// an id that is present) and connects its deletion and selection.
    void AddSupportObject(SupportObject* object, int mode, const QString& id);
    /// The same for a symbol; only its deletion is connected.
    void AddSymbolObject(SymbolObject* object, int mode, const QString& id);
    /// The objects of the group of mode in adding order; empty for no group.
    QList<SupportObject*> GetSupportObjects(int mode) const;
    QList<SymbolObject*> GetSymbolObjects(int mode) const;
    /// Point, then cone, then tree supports.
    QList<SupportObject*> GetAllSupportObjects() const;
    /// Looks id up in the point, cone and tree groups; a later group wins.
    bool FindSupportObject(const QString& id, SupportObject*& object) const;
    bool FindSymbolObject(const QString& id, SymbolObject*& object) const;

    /// The mesh filed under key, without a reference; false when unknown.
    bool FindSupportMesh(const QString& key, MeshData*& mesh) const;
    /// A filed mesh whose corners are, bit for bit, the triangles of soup
    /// (nine floats a triangle), without a reference; null when none is.
    /// Supports of one shape draw one record: each object's own matrix
    /// places it, and an edit gives the edited object a record of its own.
    MeshData* FindSameShape(const QVector<float>& soup) const;
    /// The filed mesh noted for recipe (what the support library makes a
    /// record's mesh from), without a reference; null when none is.
    MeshData* FindRecipe(const QByteArray& recipe) const;
    /// Notes the record filed under key as the mesh of recipe; the note goes
    /// with the record.
    void NoteRecipe(const QByteArray& recipe, const QString& key);
    /// Files mesh under its uuid unless present and points the object of id
    /// at it. The caller hands over one reference, which the object keeps;
    /// the reference on the record it drew before is released. Without an
    /// object of that id the registry keeps the reference until it goes.
    void AttachMesh(const QString& id, MeshData* mesh);
    /// References this registry holds on the record filed under key.
    int HeldReferences(const QString& key) const { return held_.value(key); }

    /// Trunk symbol id to the ids of its branch symbols.
    QMap<QString, QList<QString>> GetTreeBranchMap() const;
    bool LinkTreeBranch(const QString& trunkId, const QString& branchId);
    bool SetTreeBranchPoint(const QString& symbolId, const QVector3D& point);
    /// Clones the source's visible supports and its visible or user-hidden
    /// symbols for newModelId, sharing their meshes.
    void CopyFrom(const QString& newModelId, const SupportData* source);
    bool IsTrunkSelected() const { return trunkSelected_; }

  signals:
    void signalDeleteSupportObject(QString id);
    void signalSupportSelected(QString id);

  public slots:
    /// Announces the removal, then frees the object's mesh and deletes it.
    void OnObjectDelete(QString id);
    void OnModelSelectedChanged(QString id, OBJECTTYPE type, bool selected);

  private:
    /// Point 0, cone 1, tree 2: the slot of the group of mode; -1 for a mode
    /// of no group.
    static int GroupSlot(int mode);
    /// Files mesh under key with the hash of its corners.
    void FileMesh(const QString& key, MeshData* mesh);
    /// Takes the entry of key out of the mesh list and the shape index.
    void UnfileMesh(const QString& key);
    /// Gives back one reference on the record of key; the entry goes with
    /// the last one.
    void ReleaseMesh(const QString& key);

    QString modelId_;
    ModelObject* model_ = nullptr;
    bool trunkSelected_ = false;
    IndexedIdList<MeshData> meshes_;
    QHash<QString, int> held_;
    /// Object id to the key of the record it holds a reference on.
    QHash<QString, QString> drawn_;
    /// The hash of each filed mesh's corners, and the keys under each hash.
    QHash<QString, std::size_t> shapeOf_;
    QMultiHash<std::size_t, QString> shapes_;
    /// Recipe to the key of its record, and each key's recipes.
    QHash<QByteArray, QString> recipes_;
    QMultiHash<QString, QByteArray> recipesOf_;
    /// The point, cone and tree groups, in adding order.
    IndexedIdList<SupportObject> supports_[3];
    IndexedIdList<SymbolObject> symbols_[3];
};
