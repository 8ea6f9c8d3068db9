#include "JovFile/StlSaver.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

#include "JovFile/LoadResult.h"
#include "JovFile/ReplacingFile.h"

namespace {
constexpr int kFacetBytes = 50;
constexpr int kBlockFacets = 65536;
}  // namespace

void StlSaver::SaveFile(QString path) {
    WriteBinary(path, exportArray_, exportArray_.size());
}

bool StlSaver::WriteBinary(QString path, const QVector<float>& exportArray, int floatCount) {
    const int count = qMax(0, qMin(floatCount, exportArray.size())) / 18;
    ReplacingFile target(path);
    if (!target.Open()) {
        qWarning().noquote() << "Cannot write the STL file" << path;
        emit signalSaveFailed(LoadResult::kSaveFailed);
        return false;
    }
    QFile* file = target.Device();
    char header[84] = {};
    qToLittleEndian<qint32>(count, header + 80);
    bool written = file->write(header, sizeof header) == qint64(sizeof header);

    const float* source = exportArray.constData();
    QByteArray block;
    int last = 0;
    for (int done = 0; written && done < count && !IsCancelled();) {
        const int facets = qMin(kBlockFacets, count - done);
        block.fill('\0', facets * kFacetBytes);
        char* record = block.data();
        for (int k = 0; k < facets; ++k, record += kFacetBytes, source += 18) {
            const float values[12] = {source[0],  source[1],  source[2],  source[3],
                                      source[4],  source[5],  source[9],  source[10],
                                      source[11], source[15], source[16], source[17]};
            for (int c = 0; c < 12; ++c) qToLittleEndian<float>(values[c], record + 4 * c);
        }
        written = file->write(block) == block.size();
        done += facets;
        // 100 is the completion message: it waits until the file is in place.
        const int percent = qMin(99, int(qint64(done) * 100 / count));
        if (percent != last) {
            last = percent;
            emit signalSavePercentage(percent);
        }
    }
    if (IsCancelled()) {
        target.Discard();
        return false;
    }
    if (!written || !target.Commit()) {
        qWarning().noquote() << "Cannot write the STL file" << path;
        target.Discard();
        emit signalSaveFailed(LoadResult::kSaveFailed);
        return false;
    }
    emit signalSavePercentage(100);
    return true;
}
