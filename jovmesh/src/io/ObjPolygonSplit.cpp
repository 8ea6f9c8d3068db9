#include "ObjReader.h"

namespace jovmesh::io {

std::vector<PolygonFaceTriangle> SplitPolygonFace(const std::vector<PolygonFaceCorner>& ring) {
    (void)ring;
    return {};
}

}  // namespace jovmesh::io
