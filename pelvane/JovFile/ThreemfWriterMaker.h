#pragma once
// Fills a 3MF writer with the project layout of a scene: one mesh object
// per shared mesh (in ascending order of the mesh id), support objects,
// one components object per visible model with its mesh and support
// components, and one build item per visible model.
#include <QObject>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "JovFile/ProjectScene.h"

namespace JovCore {
class ThreemfWriter;
}

class ThreemfWriterMaker : public QObject {
    Q_OBJECT
  public:
    /// Takes the scene's snapshot now (GUI thread); its meshes stay shared
    /// with the scene, and Make, on the saving thread, reads them.
    explicit ThreemfWriterMaker(const SceneManager* scene);
    explicit ThreemfWriterMaker(ProjectScene scene);
    explicit ThreemfWriterMaker(ProjectSceneSnapshot scene);
    ~ThreemfWriterMaker() override;

    /// A new writer holding the layout; the maker owns it until the next
    /// Make. progress gets 0 to 99 while meshes are converted, then 100; its
    /// false stops the conversion. The result is also returned after a stop
    /// (Failed() tells a failure apart from a cancel).
    JovCore::ThreemfWriter* Make(const std::function<bool(int)>& progress);
    /// True when the last Make stopped because a mesh could not be
    /// converted (not because progress asked to stop).
    bool Failed() const { return failed_; }

  private:
    /// Mesh ids that only hidden models use.
    QStringList CollectHiddenMeshes() const;
    void AddSupportObjects(const ProjectModel& model);
    void AddSupportComponents(const ProjectModel& model);
    /// The mesh's soup: nine floats a triangle, from either form it was given in.
    std::pair<const float*, std::size_t> SoupOf(const QString& meshId) const;

    QList<ProjectModel> models_;
    /// Mesh id -> soup (given a ProjectScene) or corners (given a snapshot).
    QHash<QString, QVector<float>> soups_;
    QHash<QString, QVector<QVector3D>> corners_;
    std::unique_ptr<JovCore::ThreemfWriter> writer_;
    bool failed_ = false;
};
