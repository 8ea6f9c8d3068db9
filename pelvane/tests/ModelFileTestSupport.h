#pragma once
// Fixture files and signal recorders of the model-file tests.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <string>
#include <vector>

#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

inline QString ToQString(const std::string& path) {
    return QString::fromStdString(path);
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A binary STL image: zero header, count field as given, count records.
inline std::string BinaryStlImage(quint32 countField, int records, const char* header = "") {
    std::string bytes(84 + 50 * std::size_t(records), '\0');
    bytes.replace(0, std::string(header).size(), header);
    qToLittleEndian<quint32>(countField, bytes.data() + 80);
    for (int i = 0; i < records; ++i)
        for (int c = 0; c < 9; ++c)
            qToLittleEndian<float>(float(i * 9 + c), bytes.data() + 84 + 50 * i + 12 + 4 * c);
    return bytes;
}

/// The soup's corners as the loaders give them.
inline QVector<float> ToVector(const jov::testing::Soup& soup) {
    return QVector<float>(soup.corners.begin(), soup.corners.end());
}

/// An export array (normal and position per corner) from an import array.
inline QVector<float> ExportArrayOf(const QVector<float>& corners) {
    QVector<float> out;
    for (int t = 0; t + 9 <= corners.size(); t += 9)
        for (int c = 0; c < 3; ++c)
            out << 0.0f << 0.0f << 1.0f << corners[t + 3 * c] << corners[t + 3 * c + 1]
                << corners[t + 3 * c + 2];
    return out;
}
