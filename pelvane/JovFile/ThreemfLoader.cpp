#include "JovFile/ThreemfLoader.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>

#include "Controller/SceneTypes.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfReader.h"

int ThreemfLoader::GetFileFormat() const {
    return FORMAT_PROJECT;
}

int ThreemfLoader::GetErrorCode() const {
    return LoadResult::kProjectUnreadable;
}

int StdThreemfLoader::GetFileFormat() const {
    return FORMAT_3MF;
}

int StdThreemfLoader::GetErrorCode() const {
    return LoadResult::kThreemfUnreadable;
}

int ThreemfLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    auto* holder = qobject_cast<ImportOutputData3mfReader*>(output);
    if (!QFileInfo(path).isFile() || !holder || !holder->GetReader()) {
        qWarning().noquote() << "Cannot read the 3MF file" << path;
        return GetErrorCode();
    }
    int last = 0;
    // 100 is the completion message: it waits until the model is read.
    auto progress = [this, &last](int percent) {
        const int shown = std::min(percent, 99);
        if (shown >= last) {
            last = shown;
            emit signalLoadPercentage(shown);
        }
        return !IsCancelled();
    };
    // Project and floor files are the program's own layout; a standard 3MF
    // file is lib3mf's to read.
    const std::string utf8 = path.toUtf8().toStdString();
    JovCore::ThreemfReader* reader = holder->GetReader();
    const bool read = GetFileFormat() == FORMAT_3MF ? reader->ReadFile(utf8, progress)
                                                    : reader->ReadProjectFile(utf8, progress);
    if (IsCancelled()) {
        emit signalImportCancel(GetFileFormat());
        return LoadResult::kSuccess;
    }
    if (!read) {
        qWarning().noquote() << "lib3mf cannot read" << path << "error"
                             << holder->GetReader()->GetError();
        // A package whose model would not fit in memory is refused as such.
        if (holder->GetReader()->GetPackageCheck() ==
            ThreemfPackageCheck::Result::kNotEnoughMemory) {
            return LoadResult::kOutOfMemory;
        }
        return GetErrorCode();
    }
    emit signalLoadPercentage(100);
    return LoadResult::kSuccess;
}
