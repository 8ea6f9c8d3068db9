#include "IO/FileToVerticesTask.h"

#include "JovFile/JovFile.h"

FileToVerticesTask::FileToVerticesTask(QString path, FileFormat format,
                                       ImportOutputDataBase* output)
    : jovFile_(std::make_unique<JovFile>(format)), path_(std::move(path)), output_(output) {
    connect(jovFile_.get(), &JovFile::signalLoadPercentage, this,
            &FileToVerticesTask::OnLoadPercentage);
    connect(jovFile_.get(), &JovFile::signalLoadCancel, this, &FileToVerticesTask::OnLoadCancel);
}

FileToVerticesTask::~FileToVerticesTask() {
    CancelAndWait();
}

void FileToVerticesTask::Cancel() {
    jovFile_->CancelAll();
}

void FileToVerticesTask::run() {
    const int result = jovFile_->LoadFile(path_, output_);
    if (result != 0) emit signalFailed(result);
}
