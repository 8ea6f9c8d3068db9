#pragma once
// What the project writer takes of a scene: every model and floor block in
// the order of the model registry, with its mesh, transform, visibility and
// its supports and symbols. Taken on the GUI thread (CollectProjectScene, or
// SnapshotProjectScene, which leaves the meshes shared with the scene), so
// the saving thread never reads the live scene.
#include <QHash>
#include <QList>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "JovFile/ThreemfTypes.h"

class SceneManager;

/// One support or support symbol of a model.
struct ProjectSupport {
    QString id;
    bool isSymbol = false;
    /// Symbols: hidden by the user; only hidden symbols are written.
    bool hidden = false;
    /// Supports: only visible supports are written.
    bool visible = true;
    /// The record's project fields; its transform is the one it was made with.
    ProjectSupportRecord record;
    /// The object's current model matrix, which the file keeps.
    QMatrix4x4 modelMatrix;
};

struct ProjectModel {
    QString id;
    /// The shared mesh record's uuid and name (the path it was loaded from).
    QString meshId;
    QString meshName;
    bool visible = true;
    /// A floor block (object kind 8): no support components.
    bool floorBlock = false;
    QMatrix4x4 modelMatrix;
    QVector3D position;
    /// The recorded rotations; the identity for a floor block.
    QMatrix4x4 rotationMatrix;
    /// In the file's order: cone symbols, cone supports, tree symbols, tree
    /// supports, symbols and supports of the automatic and manual kinds.
    QList<ProjectSupport> supports;
};

struct ProjectScene {
    QList<ProjectModel> models;
    /// Mesh id -> triangle soup, nine floats a triangle in the mesh's own
    /// coordinates.
    QHash<QString, QVector<float>> meshes;
};

/// The same as taken from the scene: each mesh's corners (three a triangle,
/// in the mesh's own coordinates) still shared with the scene's mesh record,
/// so that taking it copies no triangle.
struct ProjectSceneSnapshot {
    QList<ProjectModel> models;
    QHash<QString, QVector<QVector3D>> corners;
};

/// The models and floor blocks of the model registry with their meshes and
/// support data. GUI thread.
ProjectScene CollectProjectScene(const SceneManager* scene);
/// The same without turning the meshes into soups. GUI thread; cheap.
ProjectSceneSnapshot SnapshotProjectScene(const SceneManager* scene);
/// The soup of corners: their whole triangles, nine floats each, in order.
/// Any thread.
QVector<float> MeshSoup(const QVector<QVector3D>& corners);
