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

struct SceneManager::LegacySupportLoad {
    SupportLoader loader;
    QList<ModelInfo> models;
    /// The model whose readers are read, the next of them, and where the
    /// first segment of no known kind stands (the load ends there).
    int model = -1;
    QList<MeshIOInOut::ISupportCoreReader*> readers;
    int next = 0;
    int stopModel = -1;
    int stopReader = -1;
};

namespace {
bool IsKnownSegment(int kind) {
    using MeshIOInOut::ISupportCoreReader;
    return kind == ISupportCoreReader::CONE || kind == ISupportCoreReader::TREE ||
           kind == ISupportCoreReader::CYLINDER || kind == ISupportCoreReader::BED;
}
}  // namespace

bool SceneManager::LoadSupports(const QString& path) {
    using namespace MeshIOInOut;
    if (legacyLoad_) {
        qWarning() << "Legacy project supports refused while others load:" << path;
        return false;
    }
    auto load = std::make_shared<LegacySupportLoad>();
    if (load->loader.Load(path) != 0) return false;
    // The models of the project were added in file order.
    load->models = GetModelMeshes(true);
    // A reader lives until the next model's are read: the kinds are looked
    // at first, the segments read again as they are loaded.
    for (int i = 0; i < load->models.size() && load->stopModel < 0; ++i) {
        const QList<ISupportCoreReader*> readers = load->loader.GetReaders(i);
        for (int k = 0; k < readers.size(); ++k) {
            if (IsKnownSegment(readers[k]->GetKind())) continue;
            qWarning() << "Legacy project support of an unknown kind:" << readers[k]->GetKind();
            load->stopModel = i;
            load->stopReader = k;
            break;
        }
    }
    const bool known = load->stopModel < 0;
    legacyLoad_ = load;
    ContinueLoadingSupports();
    return known;
}

void SceneManager::ContinueLoadingSupports() {
    using namespace MeshIOInOut;
    while (legacyLoad_) {
        LegacySupportLoad& load = *legacyLoad_;
        if (load.model == load.stopModel && load.next == load.stopReader) break;
        if (load.next >= load.readers.size()) {
            if (++load.model >= load.models.size()) break;
            load.readers = load.loader.GetReaders(load.model);
            load.next = 0;
            continue;
        }
        const ISupportCoreReader* reader = load.readers[load.next];
        const QString id = load.models[load.model].id;
        const QVector3D centre = load.models[load.model].worldCenter;
        switch (reader->GetKind()) {
            case ISupportCoreReader::CONE:
                ++load.next;
                supportControl_->LoadConeSupports(static_cast<const ConeReader*>(reader), id,
                                                  centre);
                break;
            case ISupportCoreReader::TREE:
                ++load.next;
                supportControl_->LoadTreeSupports(static_cast<const TreeReader*>(reader), id,
                                                  centre);
                break;
            case ISupportCoreReader::CYLINDER:
                // A set waits for a generation that runs; its own goes on at
                // its end.
                if (supportControl_->IsGenerating()) return;
                ++load.next;
                if (supportControl_->LoadManualSupports(static_cast<const CylinderReader*>(reader),
                                                        id, centre))
                    return;
                break;
            default:
                ++load.next;
                break;
        }
    }
    if (!legacyLoad_) return;
    legacyLoad_.reset();
    emit signalSupportsLoaded();
}
