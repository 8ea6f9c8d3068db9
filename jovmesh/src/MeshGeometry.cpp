/*
 * Small vector and box helpers for mesh vertices, computed in double even where the coordinates
 * are stored as float.
 */
#include "MeshGeometry.h"

#include <cmath>

namespace jovmesh {

// An empty list returns the inverted starting box, with min at 1000000 and max at -1000000.
VertexBox boundingBox(const std::vector<VertexPosition>& points) {
    double lo[3] = {1000000.0, 1000000.0, 1000000.0};
    double hi[3] = {-1000000.0, -1000000.0, -1000000.0};
    for (const VertexPosition& p : points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] < lo[a]) lo[a] = c[a];
            if (c[a] > hi[a]) hi[a] = c[a];
        }
    }
    VertexBox box;
    box.min = {float(lo[0]), float(lo[1]), float(lo[2]), -1};
    box.max = {float(hi[0]), float(hi[1]), float(hi[2]), -1};
    return box;
}

Vec3d normalize(const Vec3d& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that a NaN length also takes this exit.
    if (!(length > 0.001)) return {};
    Vec3d r{v.x / length, v.y / length, v.z / length};
    // Small components are cleared after the division and the result is not rescaled, so its
    // length can fall slightly below 1.
    if (std::fabs(r.x) < 0.001) r.x = 0;
    if (std::fabs(r.y) < 0.001) r.y = 0;
    if (std::fabs(r.z) < 0.001) r.z = 0;
    return r;
}

Vec3d facetNormal(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    return facetNormal(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

// Points from a to b, not from b to a.
Vec3d difference(const MeshVertex& a, const MeshVertex& b) {
    return {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
}

}  // namespace jovmesh
