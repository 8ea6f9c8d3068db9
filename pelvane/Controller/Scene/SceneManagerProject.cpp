// The scene's side of model files: the merged and per-model facet arrays of
// the STL exports, and the supports of imported project files.
#include <QDebug>
#include <QMatrix4x4>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/SupportLoader.h"
#include "JovFile/ThreemfTypes.h"

namespace {

// The kind group a stored record is filed in; records of no known kind go
// with the manual supports.
int SymbolModeOf(std::int32_t supType) {
    return supType >= AUTO && supType <= TREEBRANCH ? supType : USER;
}

}  // namespace

ExportMeshes SceneManager::GetSceneVertices() {
    ExportMeshes meshes;
    for (ObjectBase* object : objects_.ModelsAndFloors()) {
        auto* model = qobject_cast<ModelObject*>(object);
        if (!model || !model->IsVisible() || !IsInScene(model->GetId())) continue;
        AppendModelExportMesh(meshes, model->GetId());
        if (model->GetType() == OBJECTTYPE::FLOOR) {
            floorFileMode_ = true;
            continue;
        }
        AppendSupportExportMeshes(meshes, model->GetId());
    }
    return meshes;
}

QVector<float> SceneManager::GetModelVertices(const QString& id) const {
    return IsInScene(id) ? GetModelFacetArray(id) : QVector<float>();
}

void SceneManager::LoadSupportSymbols(const QList<ProjectSupportRecord>& records,
                                      const QString& modelId) {
    SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!supports) return;
    // Until support editing rebuilds supports from their points, each stored
    // record is kept as a hidden symbol of its kind, so that the next save
    // writes it back unchanged.
    for (const ProjectSupportRecord& record : records) {
        const int mode = SymbolModeOf(record.supType);
        SymbolObject* symbol = ObjectFactory::NewSymbolObject(modelId, mode);
        if (!symbol) continue;
        Support_VXS info;
        info.kind = record.supType;
        info.contactSize = record.depthAdjust;
        info.topRadius = record.topRadius;
        info.bottomRadius = record.bottomRadius;
        info.length = record.length;
        info.moduleId = record.moduleId;
        const QMatrix4x4 placement = QMatrix4x4(record.transform.data()).transposed();
        symbol->GetBehavior()->SetBaseMatrixAndUpdate(placement);
        symbol->SetSymbolInfo(info);
        symbol->SyncRecordMatrix();
        symbol->SetHidden(true);
        symbol->SetVisible(false);
        supports->AddSymbolObject(symbol, mode, symbol->GetId());
    }
    supportControl_->Mode(NOTSUPPORT, false);
    UpdateGumball();
}

bool SceneManager::LoadSupports(const QString& path) {
    using MeshIOInOut::ISupportCoreReader;
    SupportLoader loader;
    if (loader.Load(path) != 0) return false;
    // The models of the project were added in file order.
    const QList<ModelObject*> models = GetModelObjects(true);
    for (int i = 0; i < models.size(); ++i) {
        int kept = 0;
        for (const ISupportCoreReader* reader : loader.GetReaders(i)) {
            switch (reader->GetKind()) {
                case ISupportCoreReader::CYLINDER:
                case ISupportCoreReader::CONE:
                case ISupportCoreReader::TREE:
                    ++kept;
                    break;
                case ISupportCoreReader::BED:
                    break;
                default:
                    qWarning() << "Legacy project support of an unknown kind:" << reader->GetKind();
                    return false;
            }
        }
        if (kept > 0) {
            qInfo() << "Legacy supports of" << models[i]->GetId() << "not rebuilt:" << kept
                    << "support groups; support editing is not available in this build.";
        }
    }
    return true;
}
