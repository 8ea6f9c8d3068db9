#pragma once
// Saves an export array or the meshes of a scene as binary STL, or the scene
// through a 3MF writer maker as a project file, on its own thread. The task
// holds (shares) everything its thread reads, so that it outlives a thread
// left to end on its own.
#include <QString>
#include <QVector>

#include <memory>

#include "IO/TransferTaskBase.h"
#include "JovFile/ExportMesh.h"

class JovFile;
class ThreemfWriterMaker;

class VerticesToFileTask : public TransferTaskBase {
    Q_OBJECT

  public:
    /// A JovFile of format 0 over the array (implicitly shared).
    VerticesToFileTask(QString path, const QVector<float>& exportArray);
    /// A JovFile of format 0 over the meshes (implicitly shared).
    VerticesToFileTask(QString path, const ExportMeshes& meshes);
    /// A JovFile of format 6 over the maker.
    VerticesToFileTask(QString path, std::shared_ptr<ThreemfWriterMaker> maker);

    /// Cancels the saver, also one that the thread has not made yet.
    void Cancel() override;
    JovFile* GetJovFile() const { return jovFile_.get(); }

  public slots:
    void OnSavePercentage(int percent) { emit signalSavePercentage(percent); }
    void OnSaveFailed(int errorCode) { emit signalFailed(errorCode); }

  protected:
    ~VerticesToFileTask() override;
    void run() override;

  private:
    void Connect();

    std::unique_ptr<JovFile> jovFile_;
    QString path_;
    QVector<float> exportArray_;
    ExportMeshes meshes_;
    bool fromMeshes_ = false;
    std::shared_ptr<ThreemfWriterMaker> maker_;
};
