#pragma once
// Small geometric helpers shared by the passes of the mesh library.
#include <cmath>
#include <cstdint>
#include <vector>

#include "MeshModel.h"

namespace jovmesh {

struct Vec3d {
    double x = 0, y = 0, z = 0;
};

/// A vertex position copied out of the mesh (rotated copies in hole filling).
struct VertexPosition {
    float x = 0, y = 0, z = 0;
    std::int32_t index = -1;
};

inline VertexPosition PositionOf(const MeshVertex& v) {
    return {v.x, v.y, v.z, v.index};
}

struct VertexBox {
    VertexPosition min, max;
};

/// Minimum and maximum corner, compared in double, from the sentinels
/// 1,000,000 / -1,000,000 (also the result for an empty list).
VertexBox boundingBox(const std::vector<VertexPosition>& points);

/// Unit vector with components below 0.001 cleared; zero when the length is at
/// most 0.001.
Vec3d normalize(const Vec3d& v);

/// Unit normal (b - a) x (c - b), computed in float; zero for a degenerate triangle.
Vec3d facetNormal(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
inline Vec3d facetNormal(float ax, float ay, float az, float bx, float by, float bz, float cx,
                         float cy, float cz) {
    const float ux = bx - ax, uy = by - ay, uz = bz - az;
    const float wx = cx - bx, wy = cy - by, wz = cz - bz;
    const float nx = uy * wz - uz * wy;
    const float ny = uz * wx - ux * wz;
    const float nz = ux * wy - uy * wx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0.0f)) return {};
    return {nx / length, ny / length, nz / length};
}

/// b - a in double.
Vec3d difference(const MeshVertex& a, const MeshVertex& b);

inline double Dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d Add(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace jovmesh
