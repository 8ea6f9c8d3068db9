#pragma once
// Questions about the scene's models, answered through the two registries
// as they are at the call: objects by id, sizes under a matrix, world arrays
// of a model's triangles (alone or with its visible supports) and the ids
// that leave a box. No state. GUI thread only, but for WorldVerticesOf.
#include <QList>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>
#include <QVector>

#include "JovFile/ExportMesh.h"

class ModelObject;
class SupportObject;

/// The ModelObject registered under id, or null.
ModelObject* FindModelObjectById(const QString& id);
/// In the list's order; ids without an object are skipped.
QList<ModelObject*> FindModelObjectsByIds(const QList<QString>& ids);
/// Per-axis extent of the object's mesh corners under matrix; an id that
/// is not registered measures the empty box (-19999998 on every axis).
QVector3D GetModelSizeWithMatrix(const QString& id, const QMatrix4x4& matrix);
/// Six floats a corner: the stored normal, then the corner under matrix.
QVector<float> MakeFacetArray(const QVector<QVector3D>& vertices, const QVector<QVector3D>& normals,
                              const QMatrix4x4& matrix);
/// The object's mesh under its model matrix; empty without one.
QVector<float> GetModelFacetArray(const QString& id);
/// The visible supports of the model, each under its own matrix: cone,
/// then tree, then point group.
QVector<float> GetSupportFacetArray(const QString& modelId);
/// The same two as meshes that share the scene's arrays, appended to out;
/// an STL export makes their facets as it writes them.
void AppendModelExportMesh(ExportMeshes& out, const QString& id);
void AppendSupportExportMeshes(ExportMeshes& out, const QString& modelId);
/// World positions (three doubles a corner) of the model's mesh followed by
/// those of its visible supports in the same group order.
QVector<double> GetWorldVerticesWithSupports(const QString& modelId);
/// The meshes GetWorldVerticesWithSupports places, each with its object's
/// matrix; their arrays are shared with the scene, so taking them copies no
/// triangle and a worker can place them (WorldVerticesOf) while the user
/// goes on editing.
ExportMeshes GetWorldMeshesWithSupports(const QString& modelId);
/// World positions (three doubles a corner) of every corner of the meshes,
/// in order. Reads only its argument: any thread.
QVector<double> WorldVerticesOf(const ExportMeshes& meshes);
/// The support with that id in any model's support data, or null.
SupportObject* FindSupportObjectData(const QString& id);
/// All supports of the model, in group order.
QList<SupportObject*> GetSupportObjectsOfModel(const QString& modelId);
/// The ids, in list order, of the registered objects whose world box is not
/// inside lo..hi with a tolerance of 0.01 mm.
QList<QString> GetIdsOutsideBox(const QVector3D& lo, const QVector3D& hi,
                                const QList<QString>& ids);
