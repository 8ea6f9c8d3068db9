#include "core/SupportData.h"

#include <cmath>
#include <limits>

namespace JovSupport {

namespace {

// A rotation of the identity by degrees about one axis, inverted in place:
// the usual rotation for column vectors.
Matrix4 AxisRotation(int axis, float degrees) {
    Matrix4 q;
    if (axis == 0) q.RotateX(degrees);
    if (axis == 1) q.RotateY(degrees);
    if (axis == 2) q.RotateZ(degrees);
    if (q.m[3] == 0.0f && q.m[7] == 0.0f && q.m[11] == 0.0f && q.m[15] == 1.0f)
        q.InverseAffine();
    else
        q.Inverse();
    return q;
}

}  // namespace

void SupportData::UpdateTransform() {
    if (std::isnan(position.x)) {
        workMatrix = transMatrix;
        return;
    }
    Matrix4 t;
    t.m[3] = position.x;
    t.m[7] = position.y;
    t.m[11] = position.z;

    const float sx = scale.x == 0.0f ? 1.0f : scale.x;
    const float sy = scale.y == 0.0f ? 1.0f : scale.y;
    const float sz = scale.z == 0.0f ? 1.0f : scale.z;
    Matrix4 s;
    s.m = {sx,        sy * 0.0f, sz * 0.0f, 0.0f, sx * 0.0f, sy,   sz * 0.0f, 0.0f,
           sx * 0.0f, sy * 0.0f, sz,        0.0f, 0.0f,      0.0f, 0.0f,      1.0f};

    workMatrix = AxisRotation(0, rotation.x);
    workMatrix = workMatrix.Multiply(AxisRotation(1, rotation.y));
    workMatrix = workMatrix.Multiply(AxisRotation(2, rotation.z));
    rotMatrix = workMatrix.Multiply(rotMatrix);  // rotMatrix * R

    Matrix4 p = rotMatrix;
    p.Transpose();
    workMatrix = s.Multiply(p);           // P * S
    workMatrix = workMatrix.Multiply(t);  // T * (P * S)
    transMatrix = workMatrix;
}

double SupportData::OrientToDirection() {
    direction.Normalize();
    if (direction.x == 0.0 && direction.y == 0.0 && direction.z == -1.0) return 0.0;
    // A zero direction has no angle; turning by one would fill the
    // transforms with NaN, so the record keeps its orientation.
    if (direction.x == 0.0 && direction.y == 0.0 && direction.z == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    float ax = static_cast<float>(direction.y);
    float ay = static_cast<float>(-direction.x);
    // Straight up has no rotation axis; turning about a zero axis would mirror
    // the mesh inside out, so turn half a circle about x instead.
    if (ax == 0.0f && ay == 0.0f) ax = 1.0f;
    const double angle = std::acos(-direction.z / direction.Length());
    if (angle != 0.0) {
        const Matrix4 m = Matrix4::AxisAngle(static_cast<float>(angle), ax, ay, 0.0f);
        orientMatrix = m;
        rotMatrix = m;
    }
    orientMatrix.Transpose();
    rotMatrix.Transpose();
    return angle;
}

void SupportData::UpdateBoundingBox() {
    for (const TopoVertex& v : mesh.vertices) boundingBox.Add(workMatrix.Apply(v.position));
}

}  // namespace JovSupport
