#include "Controller/Model/ArrowObject.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Scene/SceneSetting.h"

ArrowObject::ArrowObject(DrawImplementor* implementor) : SimpleObject(implementor) {
    SetType(OBJECTTYPE::ARROW);
    if (implementor) implementor->SetColor(SceneSetting::Instance()->GetColors()[26]);
}

void ArrowObject::SetDirection(const QVector3D& position, const QVector3D& direction) {
    const QVector3D up(0.0f, 0.0f, 1.0f);
    const float length = direction.length();
    QMatrix4x4 matrix;
    if (length > 0.0f) {
        QVector3D axis = QVector3D::crossProduct(up, direction);
        // In float: (1, 0, 1) then comes out at 45 degrees, not 44.999.
        const float cosine = std::clamp(QVector3D::dotProduct(up, direction) / length, -1.0f, 1.0f);
        const int degrees = int(qRadiansToDegrees(std::acos(cosine)));
        // Straight down: the cross product vanishes; any horizontal axis turns
        // the arrow over without mirroring it.
        if (axis.isNull()) axis = QVector3D(1.0f, 0.0f, 0.0f);
        matrix.rotate(float(degrees), axis);
    }
    matrix.setColumn(3, QVector4D(position, 1.0f));
    matrix_ = matrix;
}
