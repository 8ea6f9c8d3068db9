#pragma once
// Conversions between Qt matrices, lib3mf transform records and the texts
// the project file keeps in part numbers.
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include <array>

#include "JovFile/ThreemfTypes.h"

/// Column c of the result is (m[0][c], m[1][c], m[2][c], c == 3 ? 1 : 0).
QMatrix4x4 ModelTransformToMatrix(const ThreemfTransform& transform);
/// m[r][c] = matrix(r, c) for rows 0 to 2; the inverse of ModelTransformToMatrix.
ThreemfTransform MatrixToModelTransform(const QMatrix4x4& matrix);
/// values: sixteen floats column after column (Qt's storage order).
ThreemfTransform ArrayToModelTransform(const float* values);
/// The first three entries of column 3.
QVector3D GetMatrixTranslation(const QMatrix4x4& matrix);
/// Column 3 becomes (0, 0, 0, 1).
void ClearMatrixTranslation(QMatrix4x4& matrix);
/// The point at distance d along the local Z axis of the row-major 3 x 4
/// matrix m from its origin, its Z raised by b x c (summed in double).
QVector3D TransformAxisPoint(float d, const float m[3][4], float b, double c);
/// Replaces the matrix by its transpose (its stored values read row-major).
void MatrixFromArrayTransposed(QMatrix4x4& matrix);

/// Twelve numbers, the first three entries of each column, column after
/// column, six decimals with trailing zeros and point removed.
QString MatrixToText(const QMatrix4x4& matrix);
/// The inverse of MatrixToText: exactly twelve parts split at single spaces
/// (text that is no number reads 0); any other count gives the identity.
QMatrix4x4 MatrixFromText(const QString& text);

/// (key, MatrixToText(matrix)).
PartNumberEntry MakeMatrixEntry(const QString& key, const QMatrix4x4& matrix);
/// The six entries "Length", "SupType", "ModuleID", "TopRadius",
/// "DepthAdjust", "BottomRadius" (doubles with format g, precision 6).
PartNumberEntries MakeSupportEntries(const ProjectSupportRecord& record);
/// Reads the six entries by position, whatever their keys; false (record
/// untouched) when fewer than six are given. The transform is left as it is.
bool SupportRecordFromEntries(const PartNumberEntries& entries, ProjectSupportRecord& record);
/// True when every length, radius and transform value of the record is a
/// finite number no larger in size than kMostSupportExtentMm.
bool SupportRecordIsSound(const ProjectSupportRecord& record);

/// key ":" value "#" for each entry in order.
QString MakePartNumberText(const PartNumberEntries& entries);
/// Splits at "#" and then ":" the way repeated delimited reads do; pieces
/// that do not give exactly two parts are dropped.
PartNumberEntries SplitPartNumberText(const QString& text);
