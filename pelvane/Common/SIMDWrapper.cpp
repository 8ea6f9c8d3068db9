/*
 * Calls the geometry exports of the loaded library with Qt types turned into plain float arrays.
 * Each operation resolves its export, checks its counts and copies the matrix into columns for the
 * call. Without the export or enough vertices it ends early: no box, no hit, or an untouched
 * destination.
 */
#include "Common/SIMDWrapper.h"

#include <QString>

#include "jovsimd/jovsimd.h"

namespace {

struct Columns {
    float c[4][4];
    explicit Columns(const QMatrix4x4& m) {
        // Element (row, col) is at col * 4 + row, so a translation sits at indices 12 to 14 and
        // lands in c[3][0] to c[3][2].
        const float* data = m.constData();  // column-major
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                c[col][row] = data[col * 4 + row];
            }
        }
    }
};

}  // namespace

SIMDWrapper::SIMDWrapper() : LibraryBinding("jovsimd", "Failed to load SIMD.dll") {}

SIMDWrapper& SIMDWrapper::Instance() {
    static SIMDWrapper* const binding = new SIMDWrapper();
    binding->EnsureLoaded();
    return *binding;
}

float SIMDWrapper::RoundToThreeDecimals(float value) {
    // Both conversions use the C locale, so a desktop with decimal commas does not disturb them.
    // 1.23456 becomes "1.235" and then 1.235. Rounding goes to the nearest value, so a bound can
    // move inward by up to 0.0005.
    return QString::number(static_cast<double>(value), 'f', 3).toFloat();
}

std::optional<SIMDWrapper::Box> SIMDWrapper::GetBoundingBoxSSE(const QMatrix4x4& transform,
                                                               const float* vertices,
                                                               int vertexCount) const {
    auto f = Resolve<decltype(&::GetBoundingBoxSSE)>("GetBoundingBoxSSE");
    if (f == nullptr || vertices == nullptr || vertexCount < 1) {
        return std::nullopt;
    }
    const Columns m(transform);
    Box box{};
    // The outputs are passed in the order that Box documents; ModelObjectToolSIMD relies on it
    // when it picks the corners.
    f(m.c[0], m.c[1], m.c[2], m.c[3], vertices, vertexCount, &box[0], &box[1], &box[2], &box[3],
      &box[4], &box[5]);
    for (float& bound : box) {
        bound = RoundToThreeDecimals(bound);
    }
    return box;
}

bool SIMDWrapper::RayIntersectTriangleOriginalSSE(const QMatrix4x4& transform,
                                                  const float* vertices, int vertexCount,
                                                  const QVector3D& origin,
                                                  const QVector3D& direction, int* hitTriangle,
                                                  float* hitDistance) const {
    auto f =
        Resolve<decltype(&::RayIntersectTriangleOriginalSSE)>("RayIntersectTriangleOriginalSSE");
    if (f == nullptr || vertices == nullptr || vertexCount < 3) {
        return false;
    }
    const Columns m(transform);
    const float o[3] = {origin.x(), origin.y(), origin.z()};
    const float d[3] = {direction.x(), direction.y(), direction.z()};
    return f(m.c[0], m.c[1], m.c[2], m.c[3], vertices, vertexCount, o, d, hitTriangle, hitDistance);
}

void SIMDWrapper::ToWorldCoordinateSSE(const QMatrix4x4& transform, const float* source,
                                       float* destination, int floatCount) const {
    auto f = Resolve<decltype(&::ToWorldCoordinateSSE)>("ToWorldCoordinateSSE");
    if (f != nullptr && floatCount >= 3) {
        const Columns m(transform);
        // Integer division drops a partial vertex: 10 floats give 3 vertices, and the tenth is not
        // counted.
        f(m.c[0], m.c[1], m.c[2], m.c[3], source, destination, floatCount / 3);
    }
}

void SIMDWrapper::ToWorldCoordinateDoubleSSE(const QMatrix4x4& transform, const float* source,
                                             double* destination, int floatCount) const {
    auto f = Resolve<decltype(&::ToWorldCoordinateDoubleSSE)>("ToWorldCoordinateDoubleSSE");
    // As in the float version, 2 floats or fewer leave the destination untouched.
    if (f != nullptr && floatCount >= 3) {
        const Columns m(transform);
        f(m.c[0], m.c[1], m.c[2], m.c[3], source, destination, floatCount / 3);
    }
}
