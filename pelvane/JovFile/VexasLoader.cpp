/*
 * Reads a legacy project record by record, each into an array of its own that is moved to the
 * output once complete. LoadFile supplies the output's append function to ReadFile and turns its
 * answer into a result code, looking at cancellation first.
 */
#include "JovFile/VexasLoader.h"

#include <QDebug>

#include "Controller/SceneTypes.h"
#include "JovFile/CoreFileReader.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"

bool VexasLoader::IsLegacyProjectFile(const QString& path) {
    MeshIOInOut::CoreFileReader reader;
    return reader.Open(path) == MeshIOInOut::CoreFileReader::OK;
}

bool VexasLoader::ReadFile(const QString& path, const std::function<QVector<float>*()>& append) {
    MeshIOInOut::CoreFileReader reader;
    if (reader.Open(path) != MeshIOInOut::CoreFileReader::OK) return false;
    const int count = int(reader.Index().size());
    for (int i = 0; i < count; ++i) {
        int last = 0;
        auto progress = [&](int p) {
            // Each record counts for an equal share: with 4 records, record 1 at 50 gives 150 / 4
            // = 37.
            const int overall = std::min(99, (i * 100 + p) / count);
            if (overall > last) {
                last = overall;
                emit signalLoadPercentage(overall);
            }
        };
        auto cancel = [this](bool& stop) { stop = IsCancelled(); };
        QVector<float> vertices;
        const int error = reader.ReadObject(i, vertices, progress, cancel);
        // Tested before the error code, so that a read stopped by the user is not logged as a
        // damaged record. Arrays appended earlier stay in the output.
        if (IsCancelled()) return true;
        if (error != MeshIOInOut::CoreFileReader::OK) {
            // The file changed after it was indexed: its records are no
            // longer where the index says.
            qWarning().noquote() << "Legacy project record" << i << "cannot be read:" << path;
            return false;
        }
        *append() = std::move(vertices);
    }
    emit signalLoadPercentage(100);
    return true;
}

int VexasLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    auto* list = qobject_cast<ImportOutputDataVertexList*>(output);
    // An output of another type skips the read and ends as unreadable.
    const bool read = list && ReadFile(path, [list] { return list->AppendArray(); });
    if (IsCancelled()) {
        emit signalImportCancel(FORMAT_PROJECT_LEGACY);
        return LoadResult::kSuccess;
    }
    if (!read) {
        qWarning().noquote() << "Cannot read the legacy project file" << path;
        return LoadResult::kProjectUnreadable;
    }
    return LoadResult::kSuccess;
}
