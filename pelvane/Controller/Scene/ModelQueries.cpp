/*
 * Answers questions about models and supports by id, and gathers their meshes for export and
 * placing. It keeps no state: everything is looked up in the model and support registries, and the
 * object pointers returned are not the caller's to delete. Mesh requests start at RegisteredMesh
 * for the model and ForEachVisibleSupport for its supports. The results are either interleaved
 * facet floats, meshes with their matrix still to be applied, or world coordinates as doubles.
 * Unknown ids are skipped or give an empty or null result.
 */
#include "Controller/Scene/ModelQueries.h"

#include <QHash>

#include "Common/ModelObjectTool.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

static_assert(sizeof(QVector3D) == 3 * sizeof(float), "corners are read as three floats each");

namespace {
// Null for an unknown id as well as for a model without a mesh; the callers test for both at once.
const MeshData* RegisteredMesh(const QString& id) {
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
    return data ? data->GetMesh() : nullptr;
}

void AppendFacets(QVector<float>& out, const MeshData* mesh, const QMatrix4x4& matrix) {
    if (!mesh || !mesh->Vertices() || !mesh->Normals()) return;
    out += MakeFacetArray(*mesh->Vertices(), *mesh->Normals(), matrix);
}

void AppendWorldMesh(ExportMeshes& out, const MeshData* mesh, const QMatrix4x4& matrix) {
    if (!mesh || mesh->VertexCount() == 0) return;
    // Placing takes the corners only.
    out.append(ExportMesh{*mesh->Vertices(), QVector<QVector3D>(), matrix});
}

/// Each visible support of the model with a mesh: cone, tree, point group.
template <typename Visit>
void ForEachVisibleSupport(const QString& modelId, Visit visit) {
    // The support gives the mesh key and its own matrix, while the mesh comes from the model's
    // SupportData. A support whose key finds no mesh is passed over. The order of the groups fixes
    // the order of the supports in the exported arrays.
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return;
    for (int group : {CONE, TREE, USER}) {
        for (const SupportObject* support : data->GetSupportObjects(group)) {
            if (!support->IsVisible()) continue;
            MeshData* mesh = nullptr;
            if (!data->FindSupportMesh(support->GetMeshKey(), mesh)) continue;
            visit(*support, mesh);
        }
    }
}
}  // namespace

ModelObject* FindModelObjectById(const QString& id) {
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
    return data ? data->GetModel() : nullptr;
}

// Both ways give the same list: in the order of ids, with repeated ids repeated and unknown ones
// left out. It can thus be shorter than ids, and positions in the two need not match.
QList<ModelObject*> FindModelObjectsByIds(const QList<QString>& ids) {
    QList<ModelObject*> objects;
    if (ids.size() < 8) {
        for (const QString& id : ids) {
            if (ModelObject* object = FindModelObjectById(id)) objects.append(object);
        }
        return objects;
    }
    // The ids of a whole file's models: one pass over the registry, the
    // first entry of an id as a search finds it.
    QHash<QString, ModelObject*> byId;
    const IdObjectList<ModelData>& registry = ModelDataRegistry();
    byId.reserve(registry.size());
    // QHash::insert would replace an earlier entry, so the test keeps the first one.
    for (const auto& entry : registry)
        if (!byId.contains(entry.first)) byId.insert(entry.first, entry.second->GetModel());
    objects.reserve(ids.size());
    for (const QString& id : ids) {
        if (ModelObject* object = byId.value(id, nullptr)) objects.append(object);
    }
    return objects;
}

// Measures the mesh under the given matrix instead of the model's own, so a pose can be tried
// without moving the model. A block of 10 x 20 x 30 turned by 90 degrees about z measures 20 x 10
// x 30. Supports are not included.
QVector3D GetModelSizeWithMatrix(const QString& id, const QMatrix4x4& matrix) {
    BoundingBox box;
    const MeshData* mesh = RegisteredMesh(id);
    if (mesh && mesh->VertexCount() > 0) {
        box = ModelObjectToolProvider::Instance().GetTool()->GetBoundingBox(
            matrix, mesh->Vertices()->constData(), mesh->VertexCount());
    }
    return box.GetMax() - box.GetMin();
}

// Writes six floats per vertex, the normal and then the position, so a triangle takes 18. The
// matrix is applied to the positions; normals are copied as given, and a vertex without one gets
// zeros.
QVector<float> MakeFacetArray(const QVector<QVector3D>& vertices, const QVector<QVector3D>& normals,
                              const QMatrix4x4& matrix) {
    QVector<float> out;
    out.reserve(vertices.size() * 6);
    for (int i = 0; i < vertices.size(); ++i) {
        const QVector3D n = i < normals.size() ? normals[i] : QVector3D();
        // The fourth component of 1 makes the matrix's translation take effect.
        const QVector3D p = (matrix * QVector4D(vertices[i], 1.0f)).toVector3D();
        out << n.x() << n.y() << n.z() << p.x() << p.y() << p.z();
    }
    return out;
}

namespace {
// Unlike AppendWorldMesh this passes the normals on as well. The vertices stay in the mesh's own
// coordinates, with the matrix beside them.
void AppendExportMesh(ExportMeshes& out, const MeshData* mesh, const QMatrix4x4& matrix) {
    if (!mesh || !mesh->Vertices() || !mesh->Normals()) return;
    out.append(ExportMesh{*mesh->Vertices(), *mesh->Normals(), matrix});
}
}  // namespace

void AppendModelExportMesh(ExportMeshes& out, const QString& id) {
    if (const ModelObject* object = FindModelObjectById(id))
        AppendExportMesh(out, RegisteredMesh(id), object->GetMatrix());
}

void AppendSupportExportMeshes(ExportMeshes& out, const QString& modelId) {
    // Adds to what out already holds, so a caller can put the model and its supports into one
    // list.
    ForEachVisibleSupport(modelId, [&](const SupportObject& support, const MeshData* mesh) {
        AppendExportMesh(out, mesh, support.GetMatrix());
    });
}

QVector<float> GetModelFacetArray(const QString& id) {
    QVector<float> out;
    if (const ModelObject* object = FindModelObjectById(id)) {
        AppendFacets(out, RegisteredMesh(id), object->GetMatrix());
    }
    return out;
}

QVector<float> GetSupportFacetArray(const QString& modelId) {
    QVector<float> out;
    ForEachVisibleSupport(modelId, [&](const SupportObject& support, const MeshData* mesh) {
        AppendFacets(out, mesh, support.GetMatrix());
    });
    return out;
}

QVector<double> GetWorldVerticesWithSupports(const QString& modelId) {
    return WorldVerticesOf(GetWorldMeshesWithSupports(modelId));
}

ExportMeshes GetWorldMeshesWithSupports(const QString& modelId) {
    ExportMeshes out;
    // The model comes first and its visible supports follow. The model's own visibility is not
    // asked, and an unknown id leaves out the model part.
    if (const ModelObject* object = FindModelObjectById(modelId)) {
        AppendWorldMesh(out, RegisteredMesh(modelId), object->GetMatrix());
    }
    ForEachVisibleSupport(modelId, [&](const SupportObject& support, const MeshData* mesh) {
        AppendWorldMesh(out, mesh, support.GetMatrix());
    });
    return out;
}

// The sizes are summed first, so the output is allocated once and each mesh is written straight to
// its place. Meshes of 300 and 150 vertices need 900 + 450 = 1350 doubles, the second starting at
// 900.
QVector<double> WorldVerticesOf(const ExportMeshes& meshes) {
    int total = 0;
    for (const ExportMesh& mesh : meshes) total += mesh.vertices.size() * 3;
    QVector<double> out(total);
    int start = 0;
    for (const ExportMesh& mesh : meshes) {
        const int floats = mesh.vertices.size() * 3;
        if (floats == 0) continue;
        // The last argument counts floats, not vertices. Reading the vertices as plain floats
        // depends on the size checked by the static_assert above.
        ModelObjectToolProvider::Instance().GetTool()->ToWorldCoordinateDouble(
            mesh.matrix, reinterpret_cast<const float*>(mesh.vertices.constData()),
            out.data() + start, floats);
        start += floats;
    }
    return out;
}

// Tries one model's supports after another and stops at the first match, as the id does not tell
// which model the support belongs to.
SupportObject* FindSupportObjectData(const QString& id) {
    for (const SupportData* data : ObjectIdList::Objects(SupportDataRegistry())) {
        SupportObject* support = nullptr;
        if (data && data->FindSupportObject(id, support)) return support;
    }
    return nullptr;
}

QList<SupportObject*> GetSupportObjectsOfModel(const QString& modelId) {
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    return data ? data->GetAllSupportObjects() : QList<SupportObject*>();
}

// Ids without a model are left out of the answer, so a missing id does not mean that the model
// lies inside.
QList<QString> GetIdsOutsideBox(const QVector3D& lo, const QVector3D& hi,
                                const QList<QString>& ids) {
    constexpr double t = 0.01;
    QList<QString> outside;
    for (const QString& id : ids) {
        const ModelObject* object = FindModelObjectById(id);
        if (!object) continue;
        const BoundingBox b = object->GetBoundingBox();
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis) {
            // A box may overstep each side by less than 0.01. With lo at 0, a minimum of -0.005
            // passes and one of -0.02 does not; a box that just touches the limits counts as
            // inside.
            inside = inside && double(b.GetMin()[axis]) + t > double(lo[axis]) &&
                     double(b.GetMax()[axis]) < double(hi[axis]) + t;
        }
        if (!inside) outside.append(id);
    }
    return outside;
}
