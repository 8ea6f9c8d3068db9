#include "JovFile/ObjLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/LargeArray.h"
#include "JovFile/LoadResult.h"
#include "platform/Numbers.h"

namespace {

float ParseFloat(const QString& text) {
    const std::optional<double> value = jov::platform::ParseLeadingDouble(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
    return value ? float(*value) : 0.0f;
}

// The position index of one face corner ("7", "7/2", "7//3"), or -1 when it
// is no index into the positions read so far.
int CornerIndex(const QString& part, int positionCount) {
    bool ok = false;
    const int index = part.left(part.indexOf(QLatin1Char('/'))).toInt(&ok, 10);
    if (!ok || index < 1 || index > positionCount) return -1;
    return index - 1;
}

/// False when the face would not fit in out.
bool AppendFace(const QStringList& parts, const QVector<float>& positions, QVector<float>* out) {
    const int positionCount = positions.size() / 3;
    QVector<int> corners;
    corners.reserve(parts.size() - 1);
    for (int k = 1; k < parts.size(); ++k) {
        const int corner = CornerIndex(parts[k], positionCount);
        if (corner < 0) return true;  // the whole face is skipped
        corners.append(corner);
    }
    if (corners.size() >= 3 &&
        qint64(out->size()) + 9 * qint64(corners.size() - 2) > kMostVectorFloats)
        return false;
    for (int k = 2; k < corners.size(); ++k)
        for (const int corner : {corners[0], corners[k - 1], corners[k]})
            out->append(
                {positions[3 * corner], positions[3 * corner + 1], positions[3 * corner + 2]});
    return true;
}

}  // namespace

int ObjLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    // There is no OBJ message of its own: a file that vanished, or a FIFO or
    // device that would block the read for ever, reads as an unreadable
    // model file.
    if (!QFileInfo(path).isFile()) return LoadResult::kStlUnreadable;
    auto* list = qobject_cast<ImportOutputDataVertexList*>(output);
    if (!list) return LoadResult::kSuccess;
    QVector<float>* out = list->AppendArray();
    if (!ParseFile(this, path, out)) {
        out->clear();
        return LoadResult::kOutOfMemory;
    }
    // Said, so that the import ends as a cancelled one.
    if (IsCancelled()) emit signalImportCancel(FORMAT_OBJ);
    return LoadResult::kSuccess;
}

bool ObjLoader::ParseFile(FileLoadBase* loader, QString path, QVector<float>* out) {
    const int total = CountTextLines(path);
    QFile file(path);
    int last = 0;
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        QVector<float> positions;
        int counter = 0;
        QString line;
        while (!loader->IsCancelled() && stream.readLineInto(&line)) {
            // Runs of spaces or tabs part the fields like one space.
            line = line.simplified().toLower();
            ++counter;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QStringList parts = line.split(QLatin1Char(' '));
            const QString& keyword = parts.first();
            if (keyword == QLatin1String("v")) {
                for (int k = 1; k <= 3; ++k)
                    positions.append(k < parts.size() ? ParseFloat(parts[k]) : 0.0f);
            } else if (keyword == QLatin1String("f")) {
                if (!AppendFace(parts, positions, out)) return false;
            }
            // 100 is the completion message: the loop never reports it.
            const int percent = total > 0 ? qMin(99, int(qint64(counter) * 100 / total)) : 0;
            if (percent != last) {
                last = percent;
                emit loader->signalLoadPercentage(percent);
            }
        }
        file.close();
    }
    if (!loader->IsCancelled()) emit loader->signalLoadPercentage(100);
    return true;
}
