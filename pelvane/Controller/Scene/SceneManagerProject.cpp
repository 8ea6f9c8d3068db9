// The scene's side of model files: the merged and per-model facet arrays of
// the STL exports, and the supports of imported project files.
#include <QDebug>

#include <algorithm>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/SupportCoreReader.h"
#include "JovFile/SupportLoader.h"
#include "JovFile/ThreemfTypes.h"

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
    QList<Support_VXS> points;
    points.reserve(records.size());
    for (const ProjectSupportRecord& record : records) {
        Support_VXS info;
        info.kind = record.supType;
        info.contactSize = record.depthAdjust;
        info.topRadius = record.topRadius;
        info.bottomRadius = record.bottomRadius;
        info.length = record.length;
        info.moduleId = record.moduleId;
        std::copy(record.transform.begin(), record.transform.end(), info.transform);
        points.append(info);
    }
    // Thousands of supports each add an object: one information update for
    // all of them.
    loadingSupports_ = true;
    informationDeferred_ = false;
    supportControl_->ImportSupports(points, modelId);
    loadingSupports_ = false;
    UpdateGumball();
    if (informationDeferred_) {
        informationDeferred_ = false;
        emit signalUpdateInformation();
    }
}

bool SceneManager::LoadSupports(const QString& path) {
    using namespace MeshIOInOut;
    SupportLoader loader;
    if (loader.Load(path) != 0) return false;
    // The models of the project were added in file order.
    const QList<ModelInfo> models = GetModelMeshes(true);
    for (int i = 0; i < models.size(); ++i) {
        const QString& id = models[i].id;
        const QVector3D centre = models[i].worldCenter;
        for (const ISupportCoreReader* reader : loader.GetReaders(i)) {
            switch (reader->GetKind()) {
                case ISupportCoreReader::CONE:
                    supportControl_->LoadConeSupports(static_cast<const ConeReader*>(reader), id,
                                                      centre);
                    break;
                case ISupportCoreReader::TREE:
                    supportControl_->LoadTreeSupports(static_cast<const TreeReader*>(reader), id,
                                                      centre);
                    break;
                case ISupportCoreReader::CYLINDER:
                    supportControl_->LoadManualSupports(static_cast<const CylinderReader*>(reader),
                                                        id, centre);
                    break;
                case ISupportCoreReader::BED:
                    break;
                default:
                    qWarning() << "Legacy project support of an unknown kind:" << reader->GetKind();
                    return false;
            }
        }
    }
    return true;
}
