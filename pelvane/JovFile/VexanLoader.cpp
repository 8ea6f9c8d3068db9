/*
 * Loads the model embedded in a print job by one of two routes, chosen by the run-time type of the
 * output. A 3MF reader output gets the project by way of a temporary file, while a vertex list
 * receives the vertices directly. Both routes put a new container reader in reader_ and return its
 * load code at once when it is not 0. The cancel signal is sent in one place, after the route has
 * returned.
 */
#include "JovFile/VexanLoader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>

#include "Common/ErrorDetail.h"
#include "Common/PathHelper.h"
#include "Controller/SceneTypes.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfReader.h"
#include "Jovvxn/VexanFileReader.h"

VexanLoader::VexanLoader() = default;

// Defined here because destroying the unique_ptr needs the complete VexanFileReader, which the
// header only declares.
VexanLoader::~VexanLoader() = default;

int VexanLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    const int result = qobject_cast<ImportOutputData3mfReader*>(output)
                           ? LoadFileByVXS(path, output)
                           : LoadFileBySTL(path, output);
    if (IsCancelled()) emit signalImportCancel(FORMAT_PRINT_JOB);
    return result;
}

// An empty path with r at 0 means the temporary file failed; a nonzero r means the container did.
// On success the caller must delete the file.
QString VexanLoader::ExtractProject(const QString& path, int& r) {
    reader_ = std::make_unique<VexanFileReader>();
    r = reader_->Load(path);
    if (r != 0) return QString();
    const std::vector<char> bytes = reader_->ReadSTL();
    reader_->Close();
    // A file of its own, made exclusively, so that no other import nor
    // anyone else's file is read or overwritten in its place.
    QTemporaryFile file(PathCombine(GetTempFolderPath(), QStringLiteral("adfsd-XXXXXX.3mf")));
    // The file has to outlive this object, since it is read by path after the return.
    file.setAutoRemove(false);
    if (!file.open()) {
        qWarning().noquote() << "Cannot create the project file of the job:" << file.errorString();
        return QString();
    }
    const qint64 size = qint64(bytes.size());
    // Flushing is part of the test because buffered bytes may fail only when they reach the disk.
    const bool written = file.write(bytes.data(), size) == size && file.flush();
    file.close();
    if (!written) {
        qWarning().noquote() << "Cannot write the project file of the job:" << file.errorString();
        QFile::remove(file.fileName());
        return QString();
    }
    return file.fileName();
}

int VexanLoader::LoadFileByVXS(const QString& path, ImportOutputDataBase* output) {
    qInfo() << "Load vxn file with vxs.";
    int r = 0;
    const QString project = ExtractProject(path, r);
    if (r != 0) return r;
    if (project.isEmpty()) {
        ErrorDetail::Note(LoadResult::kPrintJobUnloadable, QDir::toNativeSeparators(path));
        return LoadResult::kPrintJobUnloadable;
    }
    // The cast is unchecked; LoadFile takes this route only after its qobject_cast to the same
    // type succeeded.
    auto* holder = static_cast<ImportOutputData3mfReader*>(output);
    // 100 is the completion message: it waits until the project is read.
    int last = 0;
    auto progress = [this, &last](int percent) {
        const int shown = std::min(percent, 99);
        // Progress never steps back: 40, 30, 100 is shown as 40, 99.
        if (shown >= last) {
            last = shown;
            emit signalLoadPercentage(shown);
        }
        return !IsCancelled();
    };
    const bool read =
        holder->GetReader()->ReadProjectFile(project.toUtf8().toStdString(), progress);
    // Removed whether or not the read succeeded, as nothing else deletes the copy.
    QFile::remove(project);
    // A project that does not read is the job's failure, not a success with
    // nothing in it.
    const int err = read || IsCancelled() ? 0 : LoadResult::kPrintJobUnloadable;
    if (err != 0) ErrorDetail::Note(err, QDir::toNativeSeparators(path));
    qInfo().noquote() << "Load vxn file with vxs finished: err=" + QString::number(err);
    if (read && !IsCancelled()) emit signalLoadPercentage(100);
    return err;
}

int VexanLoader::LoadFileBySTL(const QString& path, ImportOutputDataBase* output) {
    qInfo() << "Load vxn file with stl.";
    auto* holder = qobject_cast<ImportOutputDataVertexList*>(output);
    if (!holder) return LoadResult::kSuccess;
    reader_ = std::make_unique<VexanFileReader>();
    const int r = reader_->Load(path);
    if (r != 0) return r;
    QVector<float> vertices = reader_->ReadModelVertices([this](int percent) {
        emit signalLoadPercentage(std::min(percent, 99));
        return !IsCancelled();
    });
    // After a cancel the vertices read so far are dropped and the output gets no new array.
    if (!IsCancelled()) {
        *holder->AppendArray() = std::move(vertices);
        emit signalLoadPercentage(100);
    }
    reader_->Close();
    return LoadResult::kSuccess;
}
