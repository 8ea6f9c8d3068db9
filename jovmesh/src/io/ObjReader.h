#pragma once
// Wavefront OBJ files ("v", "vt", "f", "usemtl") into a triangle soup.
#include <string>
#include <vector>

#include "MeshImport.h"

namespace jovmesh::io {

/// One corner of an OBJ face handed to the polygon triangulator.
struct PolygonFaceCorner {
    double x, y, z;
    int vertexIndex;  ///< zero-based
    int uvIndex;      ///< zero-based; negative for none
};

/// One triangle of a triangulated face; entry k of both arrays is one corner.
struct PolygonFaceTriangle {
    int vertexIndex[3];
    int uvIndex[3];
};

using PolygonFaceSplitter =
    std::vector<PolygonFaceTriangle> (*)(const std::vector<PolygonFaceCorner>& ring);

/// The library's polygon triangulator for faces of four or more corners.
std::vector<PolygonFaceTriangle> SplitPolygonFace(const std::vector<PolygonFaceCorner>& ring);

/// The parts of text between occurrences of delimiter, empty parts included.
std::vector<std::string> SplitByDelimiter(const std::string& text, const std::string& delimiter);

/// Reads an OBJ file. Face indices are one-based and must name "v" (and,
/// when given, "vt") lines read before the face: a face that names any other
/// record ends the read with an empty result. The result is the rebuilt
/// mesh's soup: corners, colour bytes, texture coordinates (0, 0 for
/// untextured triangles) and materials.
class ObjReader {
  public:
    explicit ObjReader(PolygonFaceSplitter splitter = &SplitPolygonFace) : splitter_(splitter) {}
    /// True when at least one triangle was read; otherwise *out is empty.
    bool Read(const std::string& path, ImportedSoup* out);

  private:
    PolygonFaceSplitter splitter_;
};

}  // namespace jovmesh::io
