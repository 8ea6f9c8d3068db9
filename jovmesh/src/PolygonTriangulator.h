#pragma once
// Triangulation of one polygon face of a mesh file: three corners pass
// through, four are split along the diagonal of smaller total area, five or
// more are projected into their plane and swept.
#include <memory>
#include <vector>

#include "PolygonCorner.h"

namespace jovmesh {

/// One result triangle; entry k of both arrays belongs to one corner.
struct PolygonTriangle {
    std::int32_t vertexIndex[3];
    std::int32_t uvIndex[3];
};

enum class PolygonKind { Triangle = 0, Quad = 1, General = 3, Degenerate = 4 };

struct Vec3dPlain {
    double x, y, z;
};

/// b - a of two corners' positions.
Vec3dPlain CornerDifference(const PolygonCorner& a, const PolygonCorner& b);

class PolygonTriangulator {
  public:
    std::vector<std::unique_ptr<PolygonCorner>> projected;
    std::vector<PolygonCorner> corners;  ///< ring order, appended by the caller
    std::vector<PolygonTriangle> triangles;
    PolygonKind kind = PolygonKind::Degenerate;

    /// Empties triangles, classifies and applies the rule of the kind.
    void Triangulate();
    void Classify();
    void ProjectToPlane();
};

}  // namespace jovmesh
