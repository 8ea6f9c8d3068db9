/*
 * Writes triangles as a binary STL file, from a float array or from meshes with matrices.
 * WriteBinary and WriteMeshes count the triangles and hand WriteFacets a filler; WriteFacets owns
 * the file, the blocks, progress and cancel. The filler keeps its read position between calls, so
 * blocks must be requested in file order, once each. A failure goes out through ReportSaveFailure,
 * a cancel does not.
 */
#include "JovFile/StlSaver.h"

#include <QDebug>
#include <QVector4D>
#include <QtEndian>

#include <climits>
#include <cstring>

#include "JovFile/LoadResult.h"
#include "JovFile/ReplacingFile.h"

namespace {
constexpr int kFacetBytes = 50;
constexpr int kBlockFacets = 65536;

// One facet record: normal, three corners (12 floats), zero attribute; the
// record is zero already.
void PutFacet(char* record, const float (&values)[12]) {
    // Fills bytes 0 to 47; the last two, the attribute, keep the caller's zeros.
    for (int c = 0; c < 12; ++c) qToLittleEndian<float>(values[c], record + 4 * c);
}

QVector3D Placed(const QMatrix4x4& matrix, const QVector3D& corner) {
    // w = 1 lets the matrix's translation act; toVector3D drops w without dividing, which suits
    // affine matrices.
    return (matrix * QVector4D(corner, 1.0f)).toVector3D();
}
}  // namespace

void StlSaver::SaveFile(QString path) {
    if (fromMeshes_)
        WriteMeshes(path, meshes_);
    else
        WriteBinary(path, exportArray_, exportArray_.size());
}

bool StlSaver::WriteBinary(QString path, const QVector<float>& exportArray, int floatCount) {
    // Clamped to the array and to whole triangles: 40 floats give 2, a negative floatCount 0.
    const int count = qMax(0, qMin(floatCount, exportArray.size())) / 18;
    const float* source = exportArray.constData();
    return WriteFacets(path, count, [&source](char* record, int facets) {
        for (int k = 0; k < facets; ++k, record += kFacetBytes, source += 18) {
            // Each corner is a normal, then a position; the first corner's normal serves the whole
            // facet.
            PutFacet(record,
                     {source[0], source[1], source[2], source[3], source[4], source[5], source[9],
                      source[10], source[11], source[15], source[16], source[17]});
        }
    });
}

bool StlSaver::WriteMeshes(QString path, const ExportMeshes& meshes) {
    qint64 count = 0;
    for (const ExportMesh& mesh : meshes) count += mesh.vertices.size() / 3;
    if (count > INT_MAX) {
        qWarning().noquote() << "Too many triangles for one STL file:" << count << path;
        ReportSaveFailure(path, QString());
        return false;
    }
    // Kept across blocks. count holds the same whole triangles, so the search below ends inside
    // the list: with 6, 2 and 3 vertices count is 3, and the third facet steps over the second
    // mesh.
    int mesh = 0;
    int triangle = 0;
    return WriteFacets(path, count, [&](char* record, int facets) {
        for (int k = 0; k < facets; ++k, record += kFacetBytes, ++triangle) {
            // Meshes without a whole triangle are passed over.
            while (triangle >= meshes[mesh].vertices.size() / 3) {
                ++mesh;
                triangle = 0;
            }
            const ExportMesh& m = meshes[mesh];
            const int first = 3 * triangle;
            const QVector3D n = first < m.normals.size() ? m.normals[first] : QVector3D();
            const QVector3D a = Placed(m.matrix, m.vertices[first]);
            const QVector3D b = Placed(m.matrix, m.vertices[first + 1]);
            const QVector3D c = Placed(m.matrix, m.vertices[first + 2]);
            PutFacet(record, {n.x(), n.y(), n.z(), a.x(), a.y(), a.z(), b.x(), b.y(), b.z(), c.x(),
                              c.y(), c.z()});
        }
    });
}

bool StlSaver::WriteFacets(const QString& path, qint64 count, const FacetFiller& fill) {
    ReplacingFile target(path);
    if (!target.Open()) {
        qWarning().noquote() << "Cannot write the STL file" << path;
        ReportSaveFailure(path, target.ErrorString(), target.OutOfSpace());
        return false;
    }
    QFile* file = target.Device();
    char header[84] = {};
    qToLittleEndian<qint32>(qint32(count), header + 80);
    bool written = file->write(header, sizeof header) == qint64(sizeof header);

    QByteArray block;
    int last = 0;
    for (qint64 done = 0; written && done < count && !IsCancelled();) {
        // 70000 facets go as 65536 and 4464; progress is 93, then 99.
        const int facets = int(qMin<qint64>(kBlockFacets, count - done));
        block.fill('\0', facets * kFacetBytes);
        fill(block.data(), facets);
        written = file->write(block) == block.size();
        done += facets;
        // 100 is the completion message: it waits until the file is in place.
        const int percent = qMin(99, int(done * 100 / count));
        if (percent != last) {
            last = percent;
            emit signalSavePercentage(percent);
        }
    }
    // Tested before the write result, so a cancelled save ends without a failure report.
    if (IsCancelled()) {
        target.Discard();
        return false;
    }
    // Notes the write error before ErrorString is read; the test below then skips Commit, so a
    // short file cannot replace the target.
    if (!written) target.SetErrorOf(*file);
    if (!written || !target.Commit()) {
        qWarning().noquote() << "Cannot write the STL file" << path;
        const QString reason = target.ErrorString();
        const bool forSpace = target.OutOfSpace();
        target.Discard();
        ReportSaveFailure(path, reason, forSpace);
        return false;
    }
    // With no facets the loop is skipped, yet an 84-byte file is committed and 100 sent.
    emit signalSavePercentage(100);
    return true;
}
