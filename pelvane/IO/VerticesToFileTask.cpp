/*
 * Runs one save on its own thread: the constructor fixes the format and keeps the source, run()
 * passes that source to the matching JovFile call, and JovFile's progress and failure signals are
 * re-emitted as the task's.
 */
#include "IO/VerticesToFileTask.h"

#include "JovFile/JovFile.h"
#include "JovFile/ThreemfWriterMaker.h"

VerticesToFileTask::VerticesToFileTask(QString path, const QVector<float>& exportArray)
    : jovFile_(std::make_unique<JovFile>(FORMAT_STL)),
      path_(std::move(path)),
      exportArray_(exportArray) {
    Connect();
}

VerticesToFileTask::VerticesToFileTask(QString path, const ExportMeshes& meshes)
    : jovFile_(std::make_unique<JovFile>(FORMAT_STL)),
      path_(std::move(path)),
      meshes_(meshes),
      fromMeshes_(true) {
    Connect();
}

VerticesToFileTask::VerticesToFileTask(QString path, std::shared_ptr<ThreemfWriterMaker> maker)
    : jovFile_(std::make_unique<JovFile>(FORMAT_PROJECT)),
      path_(std::move(path)),
      maker_(std::move(maker)) {
    Connect();
}

VerticesToFileTask::~VerticesToFileTask() {
    // The base destructor's wait would come too late: the members that run() uses are destroyed
    // before it.
    WaitForEnd();
}

void VerticesToFileTask::Connect() {
    // With the default connection type, an emit from the save thread is queued to the thread the
    // task object lives on.
    connect(jovFile_.get(), &JovFile::signalSavePercentage, this,
            &VerticesToFileTask::OnSavePercentage);
    connect(jovFile_.get(), &JovFile::signalSaveFailed, this, &VerticesToFileTask::OnSaveFailed);
}

void VerticesToFileTask::Cancel() {
    jovFile_->CancelAll();
}

void VerticesToFileTask::run() {
    // Both STL constructors give the same format, so fromMeshes_ picks the source; an empty mesh
    // list still goes the mesh way.
    if (jovFile_->GetFileFormat() == FORMAT_PROJECT)
        jovFile_->SaveWithThreemfWriter(path_, maker_.get());
    else if (fromMeshes_)
        jovFile_->SaveFile(path_, meshes_);
    else
        jovFile_->SaveFile(path_, &exportArray_);
}
