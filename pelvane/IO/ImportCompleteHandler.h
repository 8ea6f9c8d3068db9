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
//
// With steps on, a standard 3MF file gives 3 (running) instead, and the
// view calls Step from its event loop, each call within a time budget,
// until it gives the end result; a cancel then takes the models of the
// file out again.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "Controller/SceneTypes.h"
#include "JovFile/ThreemfTypes.h"

class ImportOutputDataBase;
class SceneManager;

class ImportCompleteHandler {
  public:
    /// OnImportComplete results.
    enum Result { DONE = 0, CANCELLED = 1, FAILED = 2, RUNNING = 3 };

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
    ~ImportCompleteHandler();
    ImportCompleteHandler(const ImportCompleteHandler&) = delete;
    ImportCompleteHandler& operator=(const ImportCompleteHandler&) = delete;

    int OnImportComplete(ImportOutputDataBase* output, FileFormat format, const QString& path);
    /// A cancel made while OnImportComplete runs (from a handler it calls);
    /// sets a flag and returns: the meshes stop after the one being added,
    /// and a legacy project whose meshes are in stops its support loading.
    void Cancel();
    /// On: a standard 3MF file's models are added by Step calls after
    /// OnImportComplete gave RUNNING, and a cancel removes those added.
    void SetStepped(bool stepped) { stepped_ = stepped; }
    /// Adds models for about budgetMs (at least one each call; a negative
    /// budget: all); RUNNING while some are left, then the end result.
    int Step(int budgetMs);
    /// How far the models of a running import are added, 0 to 100.
    int GetStepPercent() const;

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
    struct StandardRun;
    /// The checks of a standard 3MF file and the start of its run.
    bool BeginStandard3mf(ImportOutputDataBase* output, const QString& path);
    /// Removes the models of a cancelled run within the budget; true when done.
    bool RemoveStandardModels(qint64 budgetMs);
    /// The models of the run as one group on a free spot, outliers beside.
    bool PlaceStandardGroup();
    /// The end of any import: the result for ok and a cancel.
    int Finish(bool ok);
    bool ImportProject(ImportOutputDataBase* output, const QString& path);

    /// The file's code (UnreadableFileCode of the import's format) and false.
    bool RefuseFile();

    std::unique_ptr<StandardRun> run_;
    bool stepped_ = false;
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
