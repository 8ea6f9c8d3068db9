#include "JovFile/StlLoader.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "Common/PhysicalMemoryChecker.h"
#include "Controller/SceneTypes.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LargeArray.h"
#include "JovFile/LoadResult.h"
#include "platform/Numbers.h"

namespace {

constexpr qint64 kHeaderBytes = 80;
constexpr qint64 kImageStart = 84;
constexpr qint64 kFacetBytes = 50;
constexpr quint64 kCountLimit = quint64(1) << 31;
// Facets read per block: 400 KB of file data, small enough to stay in the
// cache between the read and the copy and to map few fresh pages.
constexpr int kBlockFacets = 8192;
constexpr qint64 kAsciiBytesPerFacet = 193;

// What may follow "solid" on the first line of an ASCII file: the name
// after a space or a tab, or the end of the line.
bool IsNameSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first word of a line, lower-cased.
QByteArray Keyword(const QByteArray& line) {
    const QByteArray words = line.simplified();
    const int end = words.indexOf(' ');
    return (end < 0 ? words : words.left(end)).toLower();
}

int Percent(qint64 done, qint64 total) {
    return total > 0 ? int(done * 100 / total) : 100;
}

}  // namespace

bool IsBinaryStlSize(quint64 size, quint32 count) {
    return count < kCountLimit && size == quint64(kImageStart) + quint64(kFacetBytes) * count;
}

bool IsBinaryStlBuffer(const std::vector<char>& bytes) {
    if (bytes.size() < std::size_t(kImageStart)) return false;
    const quint32 count = qFromLittleEndian<quint32>(bytes.data() + kHeaderBytes);
    return IsBinaryStlSize(bytes.size(), count);
}

int StlLoader::DetectType(QString path) {
    // A FIFO or device would block the open or the reads for ever.
    if (!QFileInfo(path).isFile()) return NOT_STL;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return NOT_STL;
    const qint64 size = file.size();
    if (size < 15) return NOT_STL;

    const QByteArray start = file.read(6);
    if (start.size() == 6 && start.left(5).toLower() == "solid" && IsNameSeparator(start.at(5))) {
        // "solid" alone on its line has no name; the line feed is read.
        const QByteArray name = start.at(5) == '\n' ? QByteArray() : file.readLine();
        const QByteArray endMarker = ("endsolid " + name).trimmed();
        const QByteArray second = file.readLine().trimmed().toLower();
        if (second.startsWith("facet ") || second.startsWith(endMarker)) return ASCII_STL;
        if (!file.seek(0)) return NOT_STL;
    }
    if (size < kImageStart || !file.seek(kHeaderBytes)) return NOT_STL;
    const QByteArray countBytes = file.read(4);
    if (countBytes.size() < 4) return NOT_STL;
    const quint32 count = qFromLittleEndian<quint32>(countBytes.constData());
    return IsBinaryStlSize(quint64(size), count) ? BINARY_STL : NOT_STL;
}

int StlLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    const int type = DetectType(path);
    if (type == NOT_STL) return LoadResult::kStlUnreadable;
    auto* list = qobject_cast<ImportOutputDataVertexList*>(output);
    if (!list) return LoadResult::kSuccess;
    QVector<float>* array = list->AppendArray();

    int result = LoadResult::kSuccess;
    if (type == ASCII_STL) {
        result = LoadAscii(this, path, array, memoryCheck_);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return LoadResult::kStlUnreadable;
        QDataStream stream(&file);
        int last = 0;
        result = LoadBinary(&stream, array, memoryCheck_, [this, &last](int percent) {
            last = percent;
            emit signalLoadPercentage(percent);
            return !IsCancelled();
        });
        if (result == LoadResult::kSuccess && !IsCancelled() && last != 100)
            emit signalLoadPercentage(100);
    }
    if (IsCancelled()) emit signalImportCancel(FORMAT_STL);
    return result;
}

int StlLoader::LoadAscii(FileLoadBase* loader, QString path, QVector<float>* out,
                         bool memoryCheck) {
    const qint64 size = QFileInfo(path).size();
    if (memoryCheck &&
        !PhysicalMemoryChecker::IsMemorySufficient(
            PhysicalMemoryChecker::TriangleBytes(quint64(size / kAsciiBytesPerFacet))))
        return LoadResult::kOutOfMemory;

    QFile file(path);
    // Inside a facet: from its "facet" line to its "endfacet" (or the
    // solid's end). A text that stops there was cut.
    bool inFacet = false;
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
        qint64 consumed = 0;
        int last = 0;
        while (!loader->IsCancelled() && !file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.isEmpty()) break;
            consumed += line.size();
            if (!line.contains("vertex")) {
                if (line.contains("facet") || line.contains("solid")) {
                    const QByteArray keyword = Keyword(line);
                    if (keyword == "facet")
                        inFacet = true;
                    else if (keyword == "endfacet" || keyword == "endsolid")
                        inFacet = false;
                }
                continue;
            }
            // Spaces, tabs and the carriage return of CR LF files all end a
            // number; a piece that is no number reads as 0. Only a line that
            // starts with the word gives a corner ("solid vertexpart" does
            // not), and always three numbers, so corners never shift.
            const QList<QByteArray> pieces = line.simplified().split(' ');
            if (pieces.first() != "vertex") continue;
            if (out->size() > kMostVectorFloats - 3) {
                out->clear();
                return LoadResult::kOutOfMemory;
            }
            for (int k = 1; k <= 3; ++k) {
                std::optional<double> value;
                if (k < pieces.size())
                    value = jov::platform::ParseLeadingDouble(
                        std::string_view(pieces[k].constData(), std::size_t(pieces[k].size())));
                out->append(value ? float(*value) : 0.0f);
            }
            // 100 is the completion message: the loop never reports it.
            const int percent = qMin(99, Percent(consumed, size));
            if (percent != last) {
                last = percent;
                emit loader->signalLoadPercentage(percent);
            }
        }
        file.close();
    }
    if (loader->IsCancelled()) return LoadResult::kSuccess;
    // Loading the facets before a cut would lose the rest without a word.
    if (inFacet) {
        qWarning().noquote() << "The ASCII STL file ends inside a facet:" << path;
        out->clear();
        return LoadResult::kStlUnreadable;
    }
    // A facet closed with fewer than three corners must not leave a partial
    // triangle at the end.
    out->resize(out->size() - out->size() % 9);
    emit loader->signalLoadPercentage(100);
    return LoadResult::kSuccess;
}

int StlLoader::LoadBinary(QDataStream* stream, QVector<float>* out, bool memoryCheck,
                          const std::function<bool(int)>& progress) {
    out->clear();
    QIODevice* device = stream->device();
    if (!device || !device->seek(kHeaderBytes)) return LoadResult::kStlUnreadable;
    stream->setByteOrder(QDataStream::LittleEndian);
    stream->setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 rawCount = 0;
    *stream >> rawCount;
    if (stream->status() != QDataStream::Ok || rawCount >= kCountLimit)
        return LoadResult::kStlUnreadable;
    const qint64 count = rawCount;
    if (!device->isSequential() && device->size() < kImageStart + kFacetBytes * count)
        return LoadResult::kStlUnreadable;

    if (memoryCheck && !PhysicalMemoryChecker::IsMemorySufficient(
                           PhysicalMemoryChecker::TriangleBytes(quint64(count))))
        return LoadResult::kOutOfMemory;
    if (count * 9 > kMostVectorFloats) return LoadResult::kOutOfMemory;
    // Every float is written below, or zeroed when the read stops early: a
    // fresh array needs no zero fill first.
    const int floats = int(count * 9);
    if (out->capacity() >= floats)
        AllocateLargeArray(*out, floats);
    else
        *out = UninitializedLargeArray<float>(floats);

    float* target = out->data();
    float* const end = target + floats;
    QByteArray block;
    int last = 0;
    // The facet at which the whole percent changes next.
    qint64 nextPercentAt = 0;
    for (qint64 done = 0; done < count;) {
        const int facets = int(qMin<qint64>(kBlockFacets, count - done));
        block.resize(facets * int(kFacetBytes));
        if (stream->readRawData(block.data(), block.size()) != block.size()) {
            out->clear();
            return LoadResult::kStlUnreadable;
        }
        const char* record = block.constData();
        for (int k = 0; k < facets; ++k, record += kFacetBytes, target += 9, ++done) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
            std::memcpy(target, record + 12, 36);
#else
            for (int c = 0; c < 9; ++c) target[c] = qFromLittleEndian<float>(record + 12 + 4 * c);
#endif
            if (!progress || done + 1 < nextPercentAt) continue;
            const int percent = Percent(done + 1, count);
            // The first facet count that gives percent + 1.
            nextPercentAt = ((percent + 1) * count + 99) / 100;
            if (percent == last) continue;
            last = percent;
            if (!progress(percent)) {
                // What was not read keeps zeros.
                std::fill(target + 9, end, 0.0f);
                return LoadResult::kSuccess;
            }
        }
    }
    return LoadResult::kSuccess;
}
