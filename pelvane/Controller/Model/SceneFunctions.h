#pragma once
// Small matrix, vector, colour and id helpers of the scene.
#include <QColor>
#include <QMatrix4x4>
#include <QString>
#include <QVector3D>
#include <QVector4D>

/// A new random id in braced form (38 characters).
QString CreateUuidString();
/// Red, green, blue, alpha in 0..1, in one static array that every call
/// overwrites.
const double* ToGLColor(const QColor& color);
/// The first three columns normalised; the fourth kept.
QMatrix4x4 RemoveScaleFromMatrix(const QMatrix4x4& matrix);
QVector3D GetTranslation(const QMatrix4x4& matrix);
QVector4D MultiplyMatrixVector(const QMatrix4x4& matrix, const QVector4D& vector);
/// Each component rounded through its text with the given decimals.
QVector3D RoundVector3(const QVector3D& vector, int decimals);
