/*
 * Turns a list of models and their shared meshes into a filled ThreemfWriter. Make groups the
 * models by mesh id and converts each group's mesh once, adding the supports as it goes; a second
 * pass adds the components objects, and a last loop the build items. That order is needed because
 * the writer looks names up at the moment of each call. The meshes lie in soups_ or corners_,
 * depending on the constructor used, and SoupOf gives both the same form.
 */
#include "JovFile/ThreemfWriterMaker.h"

#include <QDebug>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <utility>

#include "JovFile/ThreemfMatrix.h"
#include "JovFile/ThreemfWriter.h"
#include "JovFile/VertexDeduplication.h"

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Only the part after the last dot counts, in any case: "base.FLOOR" is a floor, "floor" and
// "base.floor.stl" are not.
bool IsFloorByName(const QString& meshName) {
    return QFileInfo(meshName).suffix().compare(QLatin1String("floor"), Qt::CaseInsensitive) == 0;
}

bool IsWritten(const ProjectSupport& support) {
    return support.isSymbol ? support.hidden : support.visible;
}

}  // namespace

ThreemfWriterMaker::ThreemfWriterMaker(const SceneManager* scene)
    : ThreemfWriterMaker(SnapshotProjectScene(scene)) {}

ThreemfWriterMaker::ThreemfWriterMaker(ProjectScene scene)
    : models_(std::move(scene.models)), soups_(std::move(scene.meshes)) {}

ThreemfWriterMaker::ThreemfWriterMaker(ProjectSceneSnapshot scene)
    : models_(std::move(scene.models)), corners_(std::move(scene.corners)) {}

ThreemfWriterMaker::~ThreemfWriterMaker() = default;

// The size counts floats, and the pointer borrows from the maker's own containers. An unknown mesh
// id gives a null pointer with size 0.
std::pair<const float*, std::size_t> ThreemfWriterMaker::SoupOf(const QString& meshId) const {
    static_assert(sizeof(QVector3D) == 3 * sizeof(float), "corners are read as three floats");
    const auto soup = soups_.constFind(meshId);
    if (soup != soups_.cend()) return {soup->constData(), std::size_t(soup->size())};
    const auto corners = corners_.constFind(meshId);
    if (corners == corners_.cend()) return {nullptr, 0};
    // Whole triangles, as MeshSoup takes them.
    const int count = corners->size() - corners->size() % 3;
    // Eight corners are cut to six, which gives 18 floats, or two triangles.
    return {reinterpret_cast<const float*>(corners->constData()), std::size_t(count) * 3};
}

// Two passes make the result independent of the models' order: the first notes each hidden model's
// mesh once, the second takes out those that a visible model shares.
QStringList ThreemfWriterMaker::CollectHiddenMeshes() const {
    QStringList hidden;
    for (const ProjectModel& model : models_) {
        if (!model.visible && !hidden.contains(model.meshId)) hidden.append(model.meshId);
    }
    for (const ProjectModel& model : models_) {
        if (model.visible) hidden.removeAll(model.meshId);
    }
    return hidden;
}

void ThreemfWriterMaker::AddSupportObjects(const ProjectModel& model) {
    for (const ProjectSupport& support : model.supports) {
        if (IsWritten(support)) {
            writer_->AddSupportObject(Utf8(support.id), MakeSupportEntries(support.record));
        }
    }
}

// For a missing child AddComponent returns false without setting the writer's error, so the
// results can be ignored here.
void ThreemfWriterMaker::AddSupportComponents(const ProjectModel& model) {
    // Every support and symbol is asked for; those not written above find no
    // child and add nothing.
    for (const ProjectSupport& support : model.supports) {
        writer_->AddComponent(Utf8(model.id), Utf8(support.id),
                              ArrayToModelTransform(support.modelMatrix.constData()));
    }
}

// Failed() covers only the conversion of meshes; geometry that the writer itself refuses shows in
// the returned writer's GetError().
JovCore::ThreemfWriter* ThreemfWriterMaker::Make(const std::function<bool(int)>& progress) {
    qInfo() << "Start";
    writer_ = std::make_unique<JovCore::ThreemfWriter>();
    failed_ = false;

    const QStringList hiddenMeshes = CollectHiddenMeshes();
    // The map's sorted keys give the ascending mesh order. The pointers lead into models_, which
    // must not change while they are in use.
    QMap<QString, QList<const ProjectModel*>> groups;
    for (const ProjectModel& model : models_) {
        if (!hiddenMeshes.contains(model.meshId)) groups[model.meshId].append(&model);
    }

    qInfo() << "Convert3mf";
    const int groupCount = groups.size();
    bool stopped = false;
    int k = 0;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group, ++k) {
        bool cancelled = false;
        auto groupProgress = [&](int p) {
            if (!progress) return true;
            // With four groups, the second one (k = 1) at 50 % gives 150 / 4 = 37.5, reported as
            // 37. The last group would reach 100, so the cap keeps that value for the end.
            const int overall = std::min(99, static_cast<int>(float(100 * k + p) / groupCount));
            cancelled = !progress(overall);
            return !cancelled;
        };
        const std::pair<const float*, std::size_t> soup = SoupOf(group.key());
        std::vector<float> vertices;
        std::vector<std::uint32_t> triangles;
        if (!DeduplicateVertices(soup.first, soup.second, vertices, triangles, groupProgress)) {
            // The conversion returns false for a failure and for a cancel alike; only the flag set
            // in groupProgress tells them apart.
            failed_ = !cancelled;
            stopped = true;
            break;
        }
        // A group exists only once a model has been appended, so first() is valid. This model's
        // mesh name decides the type for all models sharing the mesh.
        const ProjectModel* first = group.value().first();
        // The writer keeps the arrays; they are not needed here again.
        if (IsFloorByName(first->meshName)) {
            writer_->AddMeshObject(Utf8(group.key()), std::move(vertices), std::move(triangles));
        } else {
            writer_->AddModelMeshObject(Utf8(group.key()), std::move(vertices),
                                        std::move(triangles));
        }
        for (const ProjectModel* model : group.value()) AddSupportObjects(*model);
    }

    if (!stopped) {
        for (const QList<const ProjectModel*>& group : groups) {
            for (const ProjectModel* model : group) {
                // A hidden model gets into a group when a visible one shares its mesh.
                if (!model->visible) continue;
                writer_->AddComponentsObject(
                    Utf8(model->id),
                    {MakeMatrixEntry(QStringLiteral("transformR"), model->rotationMatrix)});
                QMatrix4x4 placement = model->modelMatrix;
                // Replaces the matrix's own translation with the model's position; the 1 keeps the
                // last column that of an affine transform.
                placement.setColumn(3, QVector4D(model->position, 1.0f));
                writer_->AddComponent(Utf8(model->id), Utf8(model->meshId),
                                      MatrixToModelTransform(placement));
                if (!model->floorBlock) AddSupportComponents(*model);
            }
        }
        qInfo() << "build objects";
        for (const ProjectModel& model : models_) {
            if (model.visible) {
                // The placement already sits in the components; repeating it here would apply it
                // twice.
                writer_->AddBuildItem(Utf8(model.id), ThreemfTransform::Identity());
            }
        }
    }

    qInfo() << "End";
    // Also sent after a stop, and the answer is no longer looked at.
    if (progress) progress(100);
    return writer_.get();
}
