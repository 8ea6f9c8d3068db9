/*
 * Answers geometry questions about a model's vertices by handing them to SIMDWrapper. Callers take
 * the tool from the provider; the SIMD class converts vertex pointers to float pointers and the
 * wrapper's bounds to a BoundingBox. The base class has neutral answers for the box and the ray
 * test, so a derived tool must supply only the coordinate conversions.
 */
#include "Common/ModelObjectTool.h"

#include "Common/SIMDWrapper.h"

// Floats reinterprets the array in place; padding in QVector3D would misplace every corner after
// the first.
static_assert(sizeof(QVector3D) == 3 * sizeof(float), "vertex arrays are three floats a corner");

namespace {

const float* Floats(const QVector3D* vertices) {
    return reinterpret_cast<const float*>(vertices);
}

}  // namespace

BoundingBox ModelObjectToolBase::GetBoundingBox(const QMatrix4x4&, const QVector3D*, int) const {
    return BoundingBox();
}

bool ModelObjectToolBase::RayIntersectTriangle(const QMatrix4x4&, const QVector3D*, int,
                                               const QVector3D&, const QVector3D&, int*,
                                               float*) const {
    return false;
}

BoundingBox ModelObjectToolSIMD::GetBoundingBox(const QMatrix4x4& transform,
                                                const QVector3D* vertices, int vertexCount) const {
    BoundingBox box;
    const auto bounds =
        SIMDWrapper::Instance().GetBoundingBoxSSE(transform, Floats(vertices), vertexCount);
    if (bounds) {
        // Minimum and maximum alternate by axis: {-1, 2, 0, 5, 3, 4} gives the corners (2, 5, 4)
        // and (-1, 0, 3).
        const SIMDWrapper::Box& b = *bounds;
        box.Expand(QVector3D(b[1], b[3], b[5]));
        box.Expand(QVector3D(b[0], b[2], b[4]));
    }
    return box;
}

void ModelObjectToolSIMD::ToWorldCoordinateDouble(const QMatrix4x4& transform, const float* source,
                                                  double* destination, int floatCount) const {
    // The count is in floats here, not in vertices as for the box: three corners are 9.
    SIMDWrapper::Instance().ToWorldCoordinateDoubleSSE(transform, source, destination, floatCount);
}

void ModelObjectToolSIMD::ToWorldCoordinate(const QMatrix4x4& transform, const float* source,
                                            float* destination, int floatCount) const {
    SIMDWrapper::Instance().ToWorldCoordinateSSE(transform, source, destination, floatCount);
}

bool ModelObjectToolSIMD::RayIntersectTriangle(const QMatrix4x4& transform,
                                               const QVector3D* vertices, int vertexCount,
                                               const QVector3D& origin, const QVector3D& direction,
                                               int* hitTriangle, float* hitDistance) const {
    // With fewer than three vertices the result is false and both outputs keep their old values.
    return SIMDWrapper::Instance().RayIntersectTriangleOriginalSSE(
        transform, Floats(vertices), vertexCount, origin, direction, hitTriangle, hitDistance);
}

// The provider keeps the tool for the whole run, so callers of GetTool must not delete it.
ModelObjectToolProvider::ModelObjectToolProvider() : tool_(new ModelObjectToolSIMD()) {}

ModelObjectToolProvider& ModelObjectToolProvider::Instance() {
    static ModelObjectToolProvider* const provider = new ModelObjectToolProvider();
    return *provider;
}
