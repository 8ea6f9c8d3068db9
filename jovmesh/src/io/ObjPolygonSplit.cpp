// OBJ faces of four or more corners go through the library's polygon
// triangulator.
#include "ObjReader.h"

#if __has_include("PolygonTriangulator.h")
#include "PolygonTriangulator.h"
#define JOVMESH_HAS_POLYGON_TRIANGULATOR 1
#endif

namespace jovmesh::io {

bool PolygonSplitterAvailable() {
#ifdef JOVMESH_HAS_POLYGON_TRIANGULATOR
    return true;
#else
    return false;
#endif
}

std::vector<PolygonFaceTriangle> SplitPolygonFace(const std::vector<PolygonFaceCorner>& ring) {
    std::vector<PolygonFaceTriangle> result;
#ifdef JOVMESH_HAS_POLYGON_TRIANGULATOR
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
    result.reserve(triangulator.triangles.size());
    for (const PolygonTriangle& t : triangulator.triangles)
        result.push_back({{t.vertexIndex[0], t.vertexIndex[1], t.vertexIndex[2]},
                          {t.uvIndex[0], t.uvIndex[1], t.uvIndex[2]}});
#else
    (void)ring;
#endif
    return result;
}

}  // namespace jovmesh::io
