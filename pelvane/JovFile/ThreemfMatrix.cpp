/*
 * Moves placements between QMatrix4x4, the 3 x 4 transform record and text, and packs support
 * values into key and value text. The text and the sixteen-float array run column after column
 * while the record is indexed row first, so the index sums here swap the two. Support values go
 * out through MakeSupportEntries and MakePartNumberText and come back through SplitPartNumberText
 * and SupportRecordFromEntries, which relies on their order.
 */
#include "JovFile/ThreemfMatrix.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

#include "Common/StringHelper.h"

bool ThreemfTransform::operator==(const ThreemfTransform& other) const {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Exact comparison: values one rounding step apart differ, and a NaN makes a transform
            // unequal even to itself.
            if (m[r][c] != other.m[r][c]) return false;
        }
    }
    return true;
}

QMatrix4x4 ModelTransformToMatrix(const ThreemfTransform& transform) {
    QMatrix4x4 matrix;
    for (int c = 0; c < 4; ++c) {
        matrix.setColumn(c, QVector4D(transform.m[0][c], transform.m[1][c], transform.m[2][c],
                                      c == 3 ? 1.0f : 0.0f));
    }
    return matrix;
}

ThreemfTransform MatrixToModelTransform(const QMatrix4x4& matrix) {
    ThreemfTransform transform;
    for (int r = 0; r < 3; ++r) {
        // Row 3 is dropped, so the way back restores only matrices whose last row is 0 0 0 1.
        for (int c = 0; c < 4; ++c) transform.m[r][c] = matrix(r, c);
    }
    return transform;
}

ThreemfTransform ArrayToModelTransform(const float* values) {
    ThreemfTransform transform;
    for (int r = 0; r < 3; ++r) {
        // Steps over values 3, 7, 11 and 15, the bottom row; m[1][3] comes from values[13].
        for (int c = 0; c < 4; ++c) transform.m[r][c] = values[4 * c + r];
    }
    return transform;
}

QVector3D GetMatrixTranslation(const QMatrix4x4& matrix) {
    return QVector3D(matrix(0, 3), matrix(1, 3), matrix(2, 3));
}

void ClearMatrixTranslation(QMatrix4x4& matrix) {
    matrix.setColumn(3, QVector4D(0, 0, 0, 1));
}

QVector3D TransformAxisPoint(float d, const float m[3][4], float b, double c) {
    // The float sum is widened before b x c is added, and the total is rounded to float once at
    // the end. With an identity m, d = 2, b = 0.5 and c = 3, z is 2 + 1.5 = 3.5.
    const double z = static_cast<double>(d * m[2][2] + m[2][3]) + static_cast<double>(b) * c;
    return QVector3D(d * m[0][2] + m[0][3], d * m[1][2] + m[1][3], static_cast<float>(z));
}

void MatrixFromArrayTransposed(QMatrix4x4& matrix) {
    matrix = matrix.transposed();
}

QString MatrixToText(const QMatrix4x4& matrix) {
    QStringList parts;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) parts.append(FormatNumberTrimmed(matrix(r, c), 6));
    }
    return parts.join(QLatin1Char(' '));
}

QMatrix4x4 MatrixFromText(const QString& text) {
    // Empty parts count, so one doubled space in a good text makes thirteen parts and gives the
    // identity.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 12) return QMatrix4x4();
    ThreemfTransform transform;
    // k = 10 lands in row 1, column 3, the y translation.
    for (int k = 0; k < 12; ++k) transform.m[k % 3][k / 3] = parts[k].toFloat();
    return ModelTransformToMatrix(transform);
}

PartNumberEntry MakeMatrixEntry(const QString& key, const QMatrix4x4& matrix) {
    return {key, MatrixToText(matrix)};
}

PartNumberEntries MakeSupportEntries(const ProjectSupportRecord& record) {
    // Six significant digits: 1234.5678 is kept as 1234.57.
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    return {{QStringLiteral("Length"), number(record.length)},
            {QStringLiteral("SupType"), QString::number(record.supType)},
            {QStringLiteral("ModuleID"), QString::number(record.moduleId)},
            {QStringLiteral("TopRadius"), number(record.topRadius)},
            {QStringLiteral("DepthAdjust"), number(record.depthAdjust)},
            {QStringLiteral("BottomRadius"), number(record.bottomRadius)}};
}

bool SupportRecordFromEntries(const PartNumberEntries& entries, ProjectSupportRecord& record) {
    if (entries.size() < 6) return false;
    // Text that is no number gives 0 without failing, and entries past the sixth are ignored.
    record.length = entries[0].second.toDouble();
    record.supType = entries[1].second.toInt(nullptr, 10);
    record.moduleId = entries[2].second.toInt(nullptr, 10);
    record.topRadius = entries[3].second.toDouble();
    record.depthAdjust = entries[4].second.toDouble();
    record.bottomRadius = entries[5].second.toDouble();
    return true;
}

bool SupportRecordIsSound(const ProjectSupportRecord& record) {
    auto sound = [](double v) { return std::isfinite(v) && std::abs(v) <= kMostSupportExtentMm; };
    if (!sound(record.length) || !sound(record.topRadius) || !sound(record.bottomRadius) ||
        !sound(record.depthAdjust)) {
        return false;
    }
    return std::all_of(record.transform.begin(), record.transform.end(), sound);
}

QString MakePartNumberText(const PartNumberEntries& entries) {
    QString text;
    for (const PartNumberEntry& entry : entries) {
        // Nothing is escaped, so a key or value must hold neither ':' nor '#'.
        text += entry.first + QLatin1Char(':') + entry.second + QLatin1Char('#');
    }
    return text;
}

namespace {

// Pieces as repeated delimited line reads give them: no piece after a
// trailing delimiter, none at all for an empty text.
QStringList SplitLikeReads(const QString& text, QChar delimiter) {
    QStringList pieces = text.split(delimiter, Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
}

}  // namespace

PartNumberEntries SplitPartNumberText(const QString& text) {
    PartNumberEntries entries;
    for (const QString& piece : SplitLikeReads(text, QLatin1Char('#'))) {
        const QStringList parts = SplitLikeReads(piece, QLatin1Char(':'));
        // An entry with an empty value is dropped, since "b:" splits into one part: "a:1#b:#"
        // gives only (a, 1).
        if (parts.size() == 2) entries.append({parts[0], parts[1]});
    }
    return entries;
}
