#pragma once
// The export of an array as binary STL, or of the scene through a
// ThreemfWriterMaker as a project file, on a save thread:
//
//   auto* exporter = new ExportModel(exportArray);  // or ExportModel(maker)
//   connect(exporter, &ExportBase::signalSavePercentage, ...);   // report on
//   connect(exporter, &ExportBase::signalExportComplete, ...);   // file in place
//   connect(exporter, &ExportBase::signalExportFailed, ...);     // old file kept
//   exporter->Export(path, true);
//
// The array, the meshes and the maker are shared with the save task. Deleting
// the ExportModel cancels a running save (the old file stays) and waits for
// it, at most TransferTaskBase::WaitBoundMs (a thread still running then is
// left to end on its own, with what it writes).
#include <QString>
#include <QVector>

#include <memory>

#include "IO/ExportBase.h"
#include "IO/VerticesToFileTask.h"

class ThreemfWriterMaker;

class ExportModel : public ExportBase {
    Q_OBJECT

  public:
    /// Binary STL of an export array (18 floats a triangle).
    explicit ExportModel(const QVector<float>& exportArray, QObject* parent = nullptr);
    /// Binary STL of a scene's meshes, made into facets as they are written.
    explicit ExportModel(const ExportMeshes& meshes, QObject* parent = nullptr);
    /// The project file.
    explicit ExportModel(std::shared_ptr<ThreemfWriterMaker> maker, QObject* parent = nullptr);
    /// Releases the task (cancel and a bounded wait).
    ~ExportModel() override;

    void Export(QString path, bool report) override;
    void Cancel() override;

    QString GetPath() const { return path_; }
    /// Whether this task writes the project file (not an STL).
    bool IsProject() const { return maker_ != nullptr; }
    VerticesToFileTask* GetTask() const { return task_.get(); }

  public slots:
    /// With reporting on, re-emits progress; on 100 emits signalExportComplete.
    void OnSavePercentage(int percent);
    void OnExportFailed(int errorCode) { emit signalExportFailed(errorCode); }

  private:
    QString path_;
    bool report_ = true;
    TransferTaskPtr<VerticesToFileTask> task_;
    QVector<float> exportArray_;
    ExportMeshes meshes_;
    bool fromMeshes_ = false;
    std::shared_ptr<ThreemfWriterMaker> maker_;
};
