// OBJ faces of four or more corners go through the library's polygon
// triangulator.
#include "ObjReader.h"
#include "PolygonTriangulator.h"

namespace jovmesh::io {

// Each corner carries its zero-based vertex and texture indices beside its position, so the
// triangles come back as indices rather than coordinates. The corners must all be in place before
// Triangulate runs, and its triangles are read only afterwards. ReadFace checks the vertex indices
// again before using them.
std::vector<PolygonFaceTriangle> SplitPolygonFace(const std::vector<PolygonFaceCorner>& ring) {
    PolygonTriangulator triangulator;
    triangulator.corners.reserve(ring.size());
    for (const PolygonFaceCorner& c : ring) {
        PolygonCorner corner;
        corner.x = c.x;
        corner.y = c.y;
        corner.z = c.z;
        corner.vertexIndex = c.vertexIndex;
        corner.uvIndex = c.uvIndex;
        triangulator.corners.push_back(corner);
    }
    triangulator.Triangulate();
    std::vector<PolygonFaceTriangle> result;
    result.reserve(triangulator.triangles.size());
    for (const PolygonTriangle& t : triangulator.triangles)
        result.push_back({{t.vertexIndex[0], t.vertexIndex[1], t.vertexIndex[2]},
                          {t.uvIndex[0], t.uvIndex[1], t.uvIndex[2]}});
    return result;
}

}  // namespace jovmesh::io
