/*
 * Copies what a project save needs out of the live registries. SnapshotProjectScene walks the
 * model registry and records models, floor blocks, supports and symbols, while mesh corners stay
 * shared with the scene under their mesh id. CollectProjectScene takes that snapshot and turns the
 * corners into float soups through MeshSoup, which reads just its argument and so can run later on
 * another thread.
 */
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/ProjectScene.h"

#include <algorithm>

namespace {

// A support's or symbol's entry: its record's project fields and its
// current model matrix, which the file keeps as the component transform.
ProjectSupport SupportOf(const ModelObject& object, const Support_VXS& info, bool isSymbol,
                         bool hidden) {
    ProjectSupport support;
    support.id = object.GetId();
    support.isSymbol = isSymbol;
    support.hidden = hidden;
    support.visible = object.IsVisible();
    support.modelMatrix = object.GetBehavior()->GetModelMatrix();
    support.record.supType = info.kind;
    support.record.depthAdjust = info.contactSize;
    support.record.topRadius = info.topRadius;
    support.record.bottomRadius = info.bottomRadius;
    support.record.length = info.length;
    support.record.moduleId = info.moduleId;
    // constData gives the 16 values column by column, so record.transform holds the current matrix
    // in column-major order.
    std::copy(support.modelMatrix.constData(), support.modelMatrix.constData() + 16,
              support.record.transform.begin());
    return support;
}

}  // namespace

// One or two corners left after the last whole triangle are dropped: 7 vertices give 6 corners and
// 18 floats.
QVector<float> MeshSoup(const QVector<QVector3D>& vertices) {
    QVector<float> soup;
    // Whole triangles, three corners each, in their order.
    const int corners = vertices.size() - vertices.size() % 3;
    soup.reserve(corners * 3);
    for (int k = 0; k < corners; ++k) {
        const QVector3D& v = vertices[k];
        soup << v.x() << v.y() << v.z();
    }
    return soup;
}

ProjectScene CollectProjectScene(const SceneManager* source) {
    ProjectSceneSnapshot snapshot = SnapshotProjectScene(source);
    ProjectScene scene;
    // Moves the model list alone; snapshot.corners stays intact for the loop below.
    scene.models = std::move(snapshot.models);
    for (auto mesh = snapshot.corners.cbegin(); mesh != snapshot.corners.cend(); ++mesh)
        scene.meshes.insert(mesh.key(), MeshSoup(mesh.value()));
    return scene;
}

ProjectSceneSnapshot SnapshotProjectScene(const SceneManager*) {
    ProjectSceneSnapshot scene;
    for (const auto& entry : ModelDataRegistry()) {
        const ModelData* data = entry.second;
        const ModelObject* object = data ? data->GetModel() : nullptr;
        const MeshData* mesh = data ? data->GetMesh() : nullptr;
        // A null data pointer has left both null, so this test covers it too.
        if (!object || !mesh) continue;
        const bool floorBlock = object->GetType() == OBJECTTYPE::FLOOR;
        if (!floorBlock && object->GetType() != OBJECTTYPE::MODEL) continue;
        ProjectModel model;
        model.id = object->GetId();
        model.meshId = mesh->Uuid();
        model.meshName = mesh->Name();
        model.visible = object->IsVisible();
        model.floorBlock = floorBlock;
        const Behavior* behavior = object->GetBehavior();
        model.modelMatrix = behavior->GetModelMatrix();
        model.position = behavior->GetPosition();
        if (!floorBlock) model.rotationMatrix = behavior->GetRotationMatrix();
        if (const SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), model.id)) {
            // Mode outside, symbols before supports inside: this nesting produces the order that
            // ProjectModel::supports promises.
            for (int mode : {CONE, TREE, USER}) {
                // The preview that follows the pointer is no placed object.
                for (const SymbolObject* symbol : supports->GetSymbolObjects(mode)) {
                    if (!symbol || symbol->IsEditing()) continue;
                    // Visibility is recorded here and filters nothing; choosing by the flags is
                    // left to the reader of the list.
                    model.supports.append(
                        SupportOf(*symbol, symbol->GetSymbolInfo(), true, symbol->IsHidden()));
                }
                for (const SupportObject* support : supports->GetSupportObjects(mode)) {
                    if (!support || support->IsEditing()) continue;
                    model.supports.append(
                        SupportOf(*support, support->GetSupportInfo(), false, support->IsHidden()));
                }
            }
        }
        // Models sharing a mesh id add its corners once. The QVector copy is implicitly shared, so
        // no triangle is copied, and a later change to the scene's vector detaches from it. A mesh
        // without vertices still gets an empty entry.
        if (!scene.corners.contains(model.meshId))
            scene.corners.insert(model.meshId,
                                 mesh->Vertices() ? *mesh->Vertices() : QVector<QVector3D>());
        scene.models.append(model);
    }
    return scene;
}
