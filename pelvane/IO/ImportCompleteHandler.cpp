#include "IO/ImportCompleteHandler.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Common/PhysicalMemoryChecker.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/Behavior.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/LargeArray.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfObjectParser.h"
#include "JovFile/ThreemfReader.h"
#include "JovFile/ThreemfReaderParser.h"

namespace {

/// soup without the triangles that have a corner not finite; null when
/// every triangle is finite (the usual case, with no copy).
std::unique_ptr<QVector<float>> WithoutNonFinite(const QVector<float>& soup) {
    const auto finite = [&](int t) {
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(soup[t + k])) return false;
        return true;
    };
    int t = 0;
    const int whole = soup.size() - soup.size() % 9;
    while (t < whole && finite(t)) t += 9;
    if (t == whole) return nullptr;
    auto kept = std::make_unique<QVector<float>>(soup.mid(0, t));
    for (; t < whole; t += 9)
        if (finite(t)) kept->append(soup.mid(t, 9));
    qWarning() << "Triangles with corners that are not finite left out:"
               << (whole - kept->size()) / 9;
    return kept;
}

/// The code of a model file that gave no triangles.
int NoTrianglesCode(FileFormat format) {
    switch (format) {
        case FORMAT_STEP:
            return LoadResult::kStepUnreadable;
        case FORMAT_IGES:
            return LoadResult::kIgesUnreadable;
        case FORMAT_PROJECT_LEGACY:
            return LoadResult::kProjectUnreadable;
        default:
            return LoadResult::kStlUnreadable;
    }
}

// The rotate/scale part of a placement: its fourth column set to (0, 0, 0, 1).
QMatrix4x4 WithoutTranslation(QMatrix4x4 matrix) {
    matrix.setColumn(3, QVector4D(0, 0, 0, 1));
    return matrix;
}

QVector3D TranslationOf(const QMatrix4x4& matrix) {
    return matrix.column(3).toVector3D();
}

float VolumeOf(const BoundingBox& box) {
    return box.IsEmpty() ? 0.0f : box.SizeX() * box.SizeZ() * box.SizeY();
}

bool EnoughMemoryFor(int triangles) {
    return PhysicalMemoryChecker::IsMemorySufficient(
        PhysicalMemoryChecker::TriangleBytes(quint64(std::max(0, triangles))));
}

}  // namespace

ImportCompleteHandler::ImportCompleteHandler(SceneManager* scene)
    : mostTrianglesPerMesh_(int(kMostVectorFloats / 9)), scene_(scene) {}

bool ImportCompleteHandler::RefuseFile() {
    errorCode_ = UnreadableFileCode(FileFormat(fileFormat_));
    return false;
}

void ImportCompleteHandler::SetSupportLoaders(SupportSymbolLoader symbols,
                                              LegacySupportLoader legacy,
                                              SupportGenerateCanceller canceller) {
    loadSupportSymbols_ = std::move(symbols);
    loadLegacySupports_ = std::move(legacy);
    cancelSupportGenerate_ = std::move(canceller);
}

int ImportCompleteHandler::OnImportComplete(ImportOutputDataBase* output, FileFormat format,
                                            const QString& path) {
    modelIds_.clear();
    floorHeights_.clear();
    cancelRequested_ = false;
    busy_ = true;
    meshesAdded_ = false;
    errorCode_ = 0;
    scene_->SetDrawEnabled(false);
    fileFormat_ = format;

    bool ok = false;
    if (qobject_cast<ImportOutputDataVertexList*>(output)) {
        ok = ImportVertexList(output, path);
    } else if (format == FORMAT_3MF) {
        ok = BeginStandard3mf(output, path);
        if (ok) return stepped_ ? int(RUNNING) : Step(-1);
    } else {
        ok = ImportProject(output, path);
    }
    return Finish(ok);
}

int ImportCompleteHandler::Finish(bool ok) {
    int result = DONE;
    if (!ok) {
        if (errorCode_ == 0) errorCode_ = LoadResult::kProjectUnreadable;
        result = FAILED;
    }
    if (cancelRequested_) result = CANCELLED;

    cancelRequested_ = false;
    busy_ = false;
    meshesAdded_ = false;
    scene_->SetDrawEnabled(true);
    return result;
}

bool ImportCompleteHandler::ImportVertexList(ImportOutputDataBase* output, const QString& path) {
    modelIds_.clear();
    const int place = fileFormat_ == FORMAT_PROJECT_LEGACY ? 0 : 1;
    auto* list = static_cast<ImportOutputDataVertexList*>(output)->GetList();
    for (const QVector<float>* soup : *list) {
        // Corners that are not finite would make the whole model's box and
        // placement not a number; an array without triangles makes no model.
        const std::unique_ptr<QVector<float>> finite = WithoutNonFinite(*soup);
        const QVector<float>& triangles = finite ? *finite : *soup;
        if (triangles.size() < 9) continue;
        scene_->ClearSelection();
        QString id;
        scene_->AddMesh(triangles, path, id, false, place);
        if (!id.isEmpty()) modelIds_.append(id);
        if (cancelRequested_) break;
    }
    if (cancelRequested_) return true;
    // A file that gave no triangles is an error, not an empty success.
    if (modelIds_.isEmpty()) {
        errorCode_ = NoTrianglesCode(FileFormat(fileFormat_));
        return false;
    }
    if (fileFormat_ != FORMAT_PROJECT_LEGACY) return true;
    meshesAdded_ = true;
    if (!loadLegacySupports_) {
        qInfo() << "Legacy project loaded without its supports: no support loader.";
        return true;
    }
    // The models are in the scene by now and the legacy supports are left
    // out in any case: a support section that cannot be read costs nothing
    // but a log line, never the models it came with.
    if (!loadLegacySupports_(path))
        qWarning() << "Legacy project's supports could not be read; its models are kept:" << path;
    return true;
}

struct ImportCompleteHandler::StandardRun {
    explicit StandardRun(JovCore::ThreemfReader* reader) : parser(reader) {}
    ThreemfObjectParser parser;
    QList<ThreemfObject*> objects;
    int next = 0;
    QString path;
    QList<QRectF> occupied;
    /// The models made, in file order; a pointer turns null should one go.
    QList<QPointer<ModelObject>> made;
    QPointer<ModelObject> reference;
    float largestVolume = 0.0f;
    /// The models selected before, selected again after a cancel.
    QList<QPointer<ModelObject>> selectedBefore;
};

// A run still going holds no scene object but through guarded pointers; the
// scene may be gone already.
ImportCompleteHandler::~ImportCompleteHandler() = default;

bool ImportCompleteHandler::BeginStandard3mf(ImportOutputDataBase* output, const QString& path) {
    modelIds_.clear();
    auto* holder = qobject_cast<ImportOutputData3mfReader*>(output);
    if (!holder || !holder->GetReader()) {
        errorCode_ = LoadResult::kThreemfUnreadable;
        return false;
    }
    auto run = std::make_unique<StandardRun>(holder->GetReader());
    ThreemfObjectParser& parser = run->parser;
    if (!parser.Parse()) {
        errorCode_ = LoadResult::kThreemfUnreadable;
        return false;
    }
    run->objects = parser.GetObjects(false);
    // A file that would add nothing, or leave a mesh empty, is refused
    // before anything is added: a mesh larger than one import array, or no
    // mesh with a triangle at all (an empty build, empty meshes).
    bool anyTriangle = false;
    for (const ThreemfObject* object : run->objects) {
        int count = 0;
        if (!holder->GetReader()->GetTriangleCount(object->GetObjectId(), count)) continue;
        if (count > mostTrianglesPerMesh_) {
            qWarning() << "3MF mesh too large to import:" << count << "triangles";
            return RefuseFile();
        }
        anyTriangle = anyTriangle || count > 0;
    }
    if (!anyTriangle) {
        qWarning() << "3MF file without a mesh to import:" << path;
        return RefuseFile();
    }
    if (!EnoughMemoryFor(parser.GetTriangleCount())) {
        errorCode_ = LoadResult::kOutOfMemory;
        return false;
    }
    run->path = path;
    run->occupied = PlatformPlacer().GetOccupiedRects();
    for (ModelObject* model : scene_->GetSelectedObjects(false)) run->selectedBefore.append(model);
    // Each model is added alone in the selection, as the last one stays;
    // the scene's follow-ups are made once for the whole file.
    scene_->ClearSelection();
    scene_->BeginMeshBatch();
    run_ = std::move(run);
    return true;
}

int ImportCompleteHandler::GetStepPercent() const {
    if (!run_ || run_->objects.isEmpty()) return 100;
    if (cancelRequested_) return 100 - int(100LL * run_->made.size() / run_->objects.size());
    return int(100LL * run_->next / run_->objects.size());
}

int ImportCompleteHandler::Step(int budgetMs) {
    if (!run_) return busy_ ? int(FAILED) : int(DONE);
    QElapsedTimer clock;
    clock.start();
    const auto spent = [&] { return budgetMs >= 0 && clock.elapsed() >= budgetMs; };
    StandardRun& run = *run_;
    if (stepped_ && cancelRequested_) {
        if (!RemoveStandardModels(budgetMs)) return RUNNING;
        run_.reset();
        scene_->EndMeshBatch();
        return Finish(true);
    }
    while (run.next < run.objects.size()) {
        const ThreemfObject& object = *run.objects[run.next++];
        const QVector<float> triangles = run.parser.GetVertices(object);
        // An empty mesh makes no model.
        if (triangles.size() >= 9) {
            if (!run.made.isEmpty() && run.made.last()) run.made.last()->SetSelected(false);
            QString id;
            scene_->AddMesh(triangles, run.path, id, false, 0);
            auto* model = static_cast<ModelObject*>(scene_->Objects().FindById(id));
            if (model && model->GetType() == OBJECTTYPE::MODEL) {
                modelIds_.append(id);
                run.made.append(model);
                const QMatrix4x4 world = run.parser.GetWorldMatrix(object);
                model->GetBehavior()->MultiplyRotateScale(WithoutTranslation(world));
                model->Translate(TranslationOf(world));
                model->UpdateTotalBoundingBox();
                // The largest model is the reference; the first of equal
                // ones, and the first model when none has a positive volume.
                const float volume = VolumeOf(model->GetModelBoundingBox());
                if (!run.reference || volume > run.largestVolume) {
                    run.reference = model;
                    run.largestVolume = volume;
                }
            }
        }
        if (run.next < run.objects.size() && spent()) return RUNNING;
        if (stepped_ && cancelRequested_) return RUNNING;
    }
    const bool ok = PlaceStandardGroup();
    run_.reset();
    scene_->EndMeshBatch();
    return Finish(ok);
}

bool ImportCompleteHandler::RemoveStandardModels(qint64 budgetMs) {
    QElapsedTimer clock;
    clock.start();
    StandardRun& run = *run_;
    // First made, first gone: each is found near the front of the scene's
    // registries, behind the models that were there before.
    while (!run.made.isEmpty()) {
        const QPointer<ModelObject> model = run.made.takeFirst();
        if (model) model->Delete();
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs && !run.made.isEmpty()) return false;
    }
    modelIds_.clear();
    for (const QPointer<ModelObject>& model : run.selectedBefore)
        if (model) model->SetSelected(true);
    return true;
}

bool ImportCompleteHandler::PlaceStandardGroup() {
    StandardRun& run = *run_;
    ModelObject* reference = run.reference;
    if (!reference) return RefuseFile();

    const QVector3D centre = reference->GetWorldCenter();
    reference->Translate(-centre);
    reference->UpdateTotalBoundingBox();
    BoundingBox group;
    group.Merge(reference->GetModelBoundingBox());

    const SceneSetting* setting = SceneSetting::Instance();
    const double sizeX = setting->PlatformWidth(), sizeY = setting->PlatformDepth(),
                 sizeZ = setting->PlatformHeight();
    QList<ModelObject*> grouped{reference};
    QList<ModelObject*> outliers;
    for (ModelObject* model : run.made) {
        if (!model || model == reference) continue;
        model->Translate(-centre);
        model->UpdateTotalBoundingBox();
        const QVector3D d = model->GetWorldCenter() - reference->GetWorldCenter();
        if (std::abs(d.x()) > 1.5 * sizeX || std::abs(d.y()) > 1.5 * sizeY ||
            std::abs(d.z()) > sizeZ) {
            outliers.append(model);
        } else {
            grouped.append(model);
            group.Merge(model->GetModelBoundingBox());
        }
    }

    const PlatformPlacer placer;
    const QRectF footprint = group.ToRectF();
    const QPointF spot = placer.FindFreePosition(run.occupied, footprint);
    const QPointF offset = spot.isNull() ? QPointF() : spot - footprint.center();
    const QVector3D move(float(offset.x()), float(offset.y()), -group.GetMin().z());
    for (ModelObject* model : grouped) {
        model->Translate(move);
        model->UpdateTotalBoundingBox();
    }
    const BoundingBox referenceBox = reference->GetModelBoundingBox();
    for (ModelObject* model : outliers) {
        const float height = model->GetModelBoundingBox().SizeZ();
        model->GetBehavior()->SetPosition(
            QVector3D(referenceBox.GetMin().x(), referenceBox.GetMin().y(), height / 2));
        model->UpdateTotalBoundingBox();
    }
    return true;
}

bool ImportCompleteHandler::ImportProject(ImportOutputDataBase* output, const QString& path) {
    modelIds_.clear();
    floorHeights_.clear();
    auto* holder = qobject_cast<ImportOutputData3mfReader*>(output);
    if (!holder || !holder->GetReader()) return false;
    ThreemfReaderParser parser(holder->GetReader());
    // A build item that leads to no mesh object makes the file unreadable,
    // and a mesh larger than one import array would make an empty model: the
    // file is refused whole before anything is added.
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        if (!parser.HasMesh(i)) {
            qWarning() << "Project build item without a mesh object:" << i;
            return RefuseFile();
        }
        if (parser.GetTriangleCount(i) > mostTrianglesPerMesh_) {
            qWarning() << "Project mesh too large to import:" << parser.GetTriangleCount(i)
                       << "triangles";
            return RefuseFile();
        }
    }
    // Supports whose sizes or placement are no finite numbers of a sensible
    // size would give a job of infinite height: such a project is refused.
    QVector<QList<ProjectSupportRecord>> supportsOf(parser.GetBuildItemCount());
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        supportsOf[i] = parser.GetSupports(i);
        const auto unsound = std::count_if(
            supportsOf[i].cbegin(), supportsOf[i].cend(),
            [](const ProjectSupportRecord& record) { return !SupportRecordIsSound(record); });
        if (unsound > 0) {
            qWarning() << "Project supports with values out of range:" << unsound << "of"
                       << supportsOf[i].size() << "in build item" << i;
            return RefuseFile();
        }
    }
    if (!EnoughMemoryFor(parser.GetTotalTriangleCount())) {
        errorCode_ = LoadResult::kOutOfMemory;
        return false;
    }
    const bool floorFile = QFileInfo(path).suffix().toLower() == QLatin1String("floor");
    QHash<int, QString> madeFrom;
    QList<float> floorPositions;
    for (int i = 0; i < parser.GetBuildItemCount(); ++i) {
        QVector<float> triangles;
        QMatrix4x4 placement, rotation;
        int objectId = 0;
        if (!parser.GetModel(i, triangles, placement, rotation, objectId)) return false;
        const bool floorItem = parser.IsFloorObject(objectId);
        if (floorItem) {
            const float z = placement(2, 3);
            if (!floorPositions.contains(z)) {
                floorPositions.append(z);
                floorHeights_.append(placement(2, 2));
            }
        }
        ModelObject* model = nullptr;
        if (madeFrom.contains(objectId)) {
            if (floorItem) continue;
            // Every second item of one object is a copy of the model made
            // for the item before it.
            const QString earlier = madeFrom.take(objectId);
            model = scene_->DuplicateModel(earlier, false);
            if (!model) continue;
            model->GetBehavior()->SetRotateScaleMatrix(QMatrix4x4());
        } else {
            // An empty mesh makes no model.
            if (triangles.size() < 9) continue;
            scene_->ClearSelection();
            QString id;
            // A floor mesh keeps the floor suffix in its name, by which the
            // next save marks it as a floor again.
            const QString name = floorItem && !floorFile ? path + QStringLiteral(".floor") : path;
            scene_->AddMesh(triangles, name, id, floorItem, 1);
            madeFrom.insert(objectId, id);
            model = FindModelObjectById(id);
            if (!model) {
                if (!id.isEmpty()) modelIds_.append(id);  // a floor template
                continue;
            }
        }
        modelIds_.append(model->GetId());
        Behavior* behavior = model->GetBehavior();
        behavior->SetRotateScaleMatrix(WithoutTranslation(placement));
        behavior->SetRotationMatrix(rotation);
        behavior->SetPosition(TranslationOf(placement));
        model->UpdateTotalBoundingBox();
        if (floorFile || floorItem) continue;
        const QList<ProjectSupportRecord>& supports = supportsOf[i];
        if (supports.isEmpty()) continue;
        if (loadSupportSymbols_)
            loadSupportSymbols_(supports, model->GetId());
        else
            qInfo() << "Project supports left out: no support loader.";
    }
    // An empty build, or one of empty meshes only, loaded nothing.
    if (modelIds_.isEmpty() && floorHeights_.isEmpty()) {
        qWarning() << "Project file without a mesh to import:" << path;
        return RefuseFile();
    }
    return true;
}

void ImportCompleteHandler::Cancel() {
    if (!busy_) return;
    cancelRequested_ = true;
    // The meshes stop after the one being added; a legacy project whose
    // meshes are in stops its support loading.
    if (fileFormat_ == FORMAT_PROJECT_LEGACY && meshesAdded_ && cancelSupportGenerate_)
        cancelSupportGenerate_();
}
