#pragma once
// Turns a finished import into scene objects, on the GUI thread: one model
// per triangle soup; the mesh objects of a standard 3MF file as one group on
// a free spot of the platform (outliers set beside the largest model); or
// the models, floors and supports of a project file with their stored
// transforms. The scene's drawing is off while it works.
//
// The 3D view calls it from its completion slot:
//
//   const int r = handler.OnImportComplete(import->GetOutput(), format, import->GetPath());
//   // 0 done, 1 cancelled (objects made so far stay), 2 failed: GetErrorCode()
//   // GetModelIds(): ids made, in order; GetFloorHeights(): floors found
#include <QList>
#include <QString>

#include <functional>

#include "Controller/SceneTypes.h"
#include "JovFile/ThreemfTypes.h"

class ImportOutputDataBase;
class SceneManager;

class ImportCompleteHandler {
  public:
    /// OnImportComplete results.
    enum Result { DONE = 0, CANCELLED = 1, FAILED = 2 };

    /// Hands a project's support records of one model to the scene.
    using SupportSymbolLoader =
        std::function<void(const QList<ProjectSupportRecord>& records, const QString& modelId)>;
    /// Loads a legacy project's supports from its file; false on failure.
    /// Their generation may go on after it returned (the scene tells).
    using LegacySupportLoader = std::function<bool(const QString& path)>;
    /// Stops the running manual support generation.
    using SupportGenerateCanceller = std::function<void()>;

    /// scene is not owned and must outlive the handler.
    explicit ImportCompleteHandler(SceneManager* scene);

    int OnImportComplete(ImportOutputDataBase* output, FileFormat format, const QString& path);
    /// A cancel made while OnImportComplete runs (from a handler it calls);
    /// sets a flag and returns: the meshes stop after the one being added,
    /// and a legacy project whose meshes are in stops its support loading.
    void Cancel();

    QList<QString> GetModelIds() const { return modelIds_; }
    QList<float> GetFloorHeights() const { return floorHeights_; }
    int GetErrorCode() const { return errorCode_; }
    bool IsBusy() const { return busy_; }
    bool IsCancelRequested() const { return cancelRequested_; }
    bool AreMeshesAdded() const { return meshesAdded_; }

    /// The links to support editing. Without them a project's supports are
    /// left out (logged) and a legacy project loads without supports.
    void SetSupportLoaders(SupportSymbolLoader symbols, LegacySupportLoader legacy,
                           SupportGenerateCanceller canceller);
    /// The most triangles one mesh of a 3MF or project file may have (what
    /// one import array holds); a file with a larger mesh is refused with
    /// its format's code before anything is added. For tests: a lower one.
    void SetMostTrianglesPerMesh(int triangles) { mostTrianglesPerMesh_ = triangles; }

  private:
    bool ImportVertexList(ImportOutputDataBase* output, const QString& path);
    bool ImportStandard3mf(ImportOutputDataBase* output, const QString& path);
    bool ImportProject(ImportOutputDataBase* output, const QString& path);

    /// The file's code (UnreadableFileCode of the import's format) and false.
    bool RefuseFile();

    int mostTrianglesPerMesh_;
    QList<QString> modelIds_;
    QList<float> floorHeights_;
    SceneManager* scene_;
    int errorCode_ = 0;
    bool cancelRequested_ = false;
    bool busy_ = false;
    bool meshesAdded_ = false;
    int fileFormat_ = FORMAT_STL;
    SupportSymbolLoader loadSupportSymbols_;
    LegacySupportLoader loadLegacySupports_;
    SupportGenerateCanceller cancelSupportGenerate_;
};
