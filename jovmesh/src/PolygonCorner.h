#pragma once
// A corner of a polygon face, also a point of the sweep triangulation.
#include <cstdint>
#include <vector>

namespace jovmesh {

struct SweepEdge;

struct PolygonCorner {
    double x = 0, y = 0, z = 0;  ///< position; plane coordinates for projected points
    std::int32_t vertexIndex = 0;
    std::int32_t uvIndex = -1;  ///< negative for none
    bool isBoundingPoint = false;
    std::vector<SweepEdge*> edges;  ///< ring edges whose upper end this is (sweep only)
};

/// A ring edge; lower is the end with the smaller y (smaller x on equal y).
struct SweepEdge {
    PolygonCorner* lower = nullptr;
    PolygonCorner* upper = nullptr;
};

}  // namespace jovmesh
