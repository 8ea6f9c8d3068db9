/*
 * Runs one JovFile load on a worker thread and passes the loader's progress and cancel signals on
 * as its own. The loader is made in the constructor, so Cancel has something to act on before run
 * begins.
 */
#include "IO/FileToVerticesTask.h"

#include <new>

#include "JovFile/JovFile.h"
#include "JovFile/LoadResult.h"

FileToVerticesTask::FileToVerticesTask(QString path, FileFormat format,
                                       std::shared_ptr<ImportOutputDataBase> output)
    : jovFile_(std::make_unique<JovFile>(format)),
      path_(std::move(path)),
      output_(std::move(output)) {
    connect(jovFile_.get(), &JovFile::signalLoadPercentage, this,
            &FileToVerticesTask::OnLoadPercentage);
    connect(jovFile_.get(), &JovFile::signalLoadCancel, this, &FileToVerticesTask::OnLoadCancel);
}

FileToVerticesTask::~FileToVerticesTask() {
    // Waits here because run uses this class's members, which are destroyed right after this body.
    WaitForEnd();
}

void FileToVerticesTask::Cancel() {
    jovFile_->CancelAll();
}

void FileToVerticesTask::run() {
    // A model too large for memory fails its import; nothing leaves the thread.
    int result = LoadResult::kOutOfMemory;
    try {
        result = jovFile_->LoadFile(path_, output_.get());
    } catch (const std::bad_alloc&) {
        result = LoadResult::kOutOfMemory;
    }
    // A zero result emits nothing from here.
    if (result != 0) emit signalFailed(result);
}
