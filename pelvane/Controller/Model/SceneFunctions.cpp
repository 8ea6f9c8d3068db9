/*
 * Stateless helpers for matrices, vectors, colours and ids, apart from the one shared buffer in
 * ToGLColor.
 */
#include "Controller/Model/SceneFunctions.h"

#include <QUuid>

QString CreateUuidString() {
    return QUuid::createUuid().toString();
}

const double* ToGLColor(const QColor& color) {
    static double rgba[4];
    rgba[0] = color.redF();
    rgba[1] = color.greenF();
    rgba[2] = color.blueF();
    rgba[3] = color.alphaF();
    return rgba;
}

QMatrix4x4 RemoveScaleFromMatrix(const QMatrix4x4& matrix) {
    QMatrix4x4 result = matrix;
    // A column of length zero stays zero, as normalized() returns a null vector for it.
    for (int c = 0; c < 3; ++c) result.setColumn(c, matrix.column(c).normalized());
    return result;
}

QVector3D GetTranslation(const QMatrix4x4& matrix) {
    return matrix.column(3).toVector3D();
}

QVector4D MultiplyMatrixVector(const QMatrix4x4& matrix, const QVector4D& vector) {
    return matrix * vector;
}

QVector3D RoundVector3(const QVector3D& vector, int decimals) {
    // For example, 1.26 with one decimal becomes the text "1.3" and then the float nearest 1.3.
    auto round = [decimals](float value) {
        return QString::number(value, 'f', decimals).toFloat();
    };
    return QVector3D(round(vector.x()), round(vector.y()), round(vector.z()));
}
