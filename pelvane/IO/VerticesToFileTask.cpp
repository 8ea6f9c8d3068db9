#include "IO/VerticesToFileTask.h"

#include "JovFile/JovFile.h"

VerticesToFileTask::VerticesToFileTask(QString path, QVector<float>* exportArray)
    : jovFile_(std::make_unique<JovFile>(FORMAT_STL)),
      path_(std::move(path)),
      exportArray_(exportArray) {
    Connect();
}

VerticesToFileTask::VerticesToFileTask(QString path, ThreemfWriterMaker* maker)
    : jovFile_(std::make_unique<JovFile>(FORMAT_PROJECT)), path_(std::move(path)), maker_(maker) {
    Connect();
}

VerticesToFileTask::~VerticesToFileTask() {
    CancelAndWait();
}

void VerticesToFileTask::Connect() {
    connect(jovFile_.get(), &JovFile::signalSavePercentage, this,
            &VerticesToFileTask::OnSavePercentage);
    connect(jovFile_.get(), &JovFile::signalSaveFailed, this, &VerticesToFileTask::OnSaveFailed);
}

void VerticesToFileTask::Cancel() {
    jovFile_->CancelAll();
}

void VerticesToFileTask::run() {
    if (jovFile_->GetFileFormat() == FORMAT_PROJECT)
        jovFile_->SaveWithThreemfWriter(path_, maker_);
    else
        jovFile_->SaveFile(path_, exportArray_);
}
